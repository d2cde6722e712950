// Opening a URL in the user's browser without giving the URL any say in
// what runs.
#include "tools/browserlaunch.h"

#include "platform/spawn.h"
#include "telvo/kit.h"
#include "tools/kitinternal.h"

namespace telvo::kit {
namespace {

constexpr int kSettingSize = 256;  // at most 255 characters
constexpr char kDefaultBrowser[] = "xdg-open";
constexpr char kDefaultParameters[] = "%s";

// Quotes may open inside a word: -a "b c"d gives the words -a and b cd. A backslash has no special
// meaning, and an unclosed quote runs to the end of the text.
std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from the word's contents so that "" yields an empty word instead of none.
    bool inWord = false;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

// The shell takes everything between single quotes literally except the quote itself, so that one
// closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string singleQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace

bool isLaunchableUrl(const std::string& url) {
    if (url.empty() || url[0] == '-')
        return false;
    for (char c : url) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and
        // would be refused as control characters.
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

std::vector<std::string> browserArguments(const std::string& parameters, const std::string& url) {
    std::vector<std::string> words = splitWords(parameters);
    for (std::string& word : words) {
        // Built in a second string, so a "%s" inside the URL itself is not filled in again.
        std::string filled;
        for (size_t i = 0; i < word.size(); ++i) {
            // There is no escape for the placeholder: "%%s" gives a percent sign followed by the
            // URL. Any other percent sign is copied as it is, and a template without "%s" leaves
            // the URL out.
            if (word[i] == '%' && i + 1 < word.size() && word[i + 1] == 's') {
                filled += url;
                ++i;
            } else {
                filled += word[i];
            }
        }
        word = filled;
    }
    return words;
}

std::string quotedCommand(const std::string& program, const std::vector<std::string>& arguments) {
    // With exec the program takes the place of the shell, so no shell stays behind waiting for the
    // browser.
    std::string command = "exec " + singleQuoted(program);
    for (const std::string& argument : arguments) command += " " + singleQuoted(argument);
    return command;
}

}  // namespace telvo::kit

extern "C" int ICQOpenURL(ICQSession* session, const char* url) {
    using namespace telvo::kit;
    return guarded<int>(ICQ_URL_REFUSED, [&] {
        if (!url || !isLaunchableUrl(url))
            return ICQ_URL_REFUSED;
        char browser[kSettingSize];
        char parameters[kSettingSize];
        ICQLoadString(session, "url:BROWSER", sizeof browser, browser, kDefaultBrowser);
        ICQLoadString(session, "url:PARMS", sizeof parameters, parameters, kDefaultParameters);
        // An empty name would become '' in the command line, which the shell cannot run.
        if (!browser[0])
            return ICQ_URL_REFUSED;
        std::string command = quotedCommand(browser, browserArguments(parameters, url));
        // our own fixed shell: the quoting above is written for it
        pid_t started = telvo::platform::spawnDetached(command, telvo::platform::kDefaultShell);
        // A positive process id counts as success; how the browser fares afterwards is not checked
        // here.
        return started > 0 ? 0 : ICQ_URL_REFUSED;
    });
}
