#include "tools-cli/telvo-ctl/ctlcommands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace telvo::ctl {

namespace {

// Request types of the session's control requests (core/control).
constexpr uint8_t kConnect = 3;
constexpr uint8_t kQueryConnection = 4;

}  // namespace

const std::vector<Command>& commands() {
    // a new command is one line here
    static const std::vector<Command> all = {
        {"search",
         "UIN2 | [--nick N] [--first F] [--last L] [--email E] [--timeout S]",
         {"--nick", "--first", "--last", "--email", "--timeout"},
         &runSearch},
        {"info", "UIN2 [--timeout S]", {"--timeout"}, &runInfo},
        {"add", "UIN2 [NICK]", {}, &runAdd},
        {"remove", "UIN2", {}, &runRemove},
        {"send-url", "UIN2 URL DESCRIPTION", {}, &runSendUrl},
        {"send-file",
         "UIN2 PATH... [--description TEXT] [--timeout S]",
         {"--description", "--timeout"},
         &runSendFile},
        {"accept", "UIN2", {}, &runAccept},
        {"reject", "UIN2 [REASON]", {}, &runReject},
        {"chat", "UIN2 [TEXT] [--timeout S]", {"--timeout"}, &runChat},
        {"read", "UIN2", {}, &runRead},
        {"history", "UIN2 [--last N]", {"--last"}, &runHistory},
        {"away-text", "[TEXT]", {}, &runAwayText},
        {"system", "", {}, &runSystem},
        {"auth-request", "UIN2 TEXT", {}, &runAuthRequest},
        {"auth-grant", "UIN2", {}, &runAuthGrant},
        {"auth-deny", "UIN2 [TEXT]", {}, &runAuthDeny},
        {"codepage", "UIN2 [NUMBER|NAME|default]", {}, &runCodepage},
    };
    return all;
}

const Command* findCommand(const std::string& name) {
    for (const Command& command : commands())
        if (name == command.name)
            return &command;
    return nullptr;
}

std::optional<Invocation> invocationFor(const Command& command, Channel channel, bool json,
                                        const std::vector<std::string>& arguments,
                                        std::string* error) {
    Invocation invocation{channel, json, {}, {}};
    for (size_t at = 0; at < arguments.size(); ++at) {
        const std::string& word = arguments[at];
        // Options may stand before, between or after the words. A lone -- is too short to count as
        // one and becomes a word.
        if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
            bool known = false;
            for (const std::string& option : command.options) known = known || option == word;
            if (!known) {
                *error = "unknown option " + word + " for " + command.name;
                return std::nullopt;
            }
            if (at + 1 >= arguments.size()) {
                *error = word + " needs a value";
                return std::nullopt;
            }
            // Stepping past the value keeps it from being read as an option itself, even if it
            // starts with --. An option given twice keeps its last value.
            invocation.named[word] = arguments[++at];
        } else {
            invocation.words.push_back(word);
        }
    }
    return invocation;
}

std::optional<uint32_t> uinArgument(const std::string& text) {
    // Ten digits are enough for 4294967295 and can't overflow strtoull; 4294967296 also has ten
    // and is caught by the range check below.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    // Checked first because strtoull would also take leading blanks and a sign.
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value == 0 || value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::optional<long> numberOption(const Invocation& invocation, const std::string& name,
                                 long fallback, long low, long high) {
    auto found = invocation.named.find(name);
    if (found == invocation.named.end())
        return fallback;
    // strtol sets errno on overflow but doesn't clear it on success, so an old error would look
    // like a new one.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(found->second.c_str(), &end, 10);
    // *end refuses trailing characters, as in 30s. An empty value needs its own test, since it
    // converts to 0 with end at the final zero.
    if (errno != 0 || found->second.empty() || *end != 0 || value < low || value > high)
        return std::nullopt;
    return value;
}

int usageError(const std::string& reason) {
    std::fprintf(stderr, "telvo-ctl: %s (see telvo-ctl --help)\n", reason.c_str());
    return kExitRefused;
}

int ensurePeerConnection(const Channel& channel, uint32_t uin, std::chrono::seconds timeout) {
    auto open = [&](int* exit) {
        std::vector<uint8_t> block(11, 0);
        block[2] = kQueryConnection;
        for (int i = 0; i < 4; ++i) block[3 + i] = static_cast<uint8_t>(uin >> (8 * i));
        std::vector<uint8_t> answer = channel.classic(block, exit);
        return answer.size() >= 11 && answer[0] == 0 && answer[1] == 0 && answer[7] != 0;
    };
    int exit = kExitDone;
    if (open(&exit))
        return kExitDone;
    if (exit != kExitDone)
        return exit;
    std::vector<uint8_t> connect(7, 0);
    connect[2] = kConnect;
    for (int i = 0; i < 4; ++i) connect[3 + i] = static_cast<uint8_t>(uin >> (8 * i));
    std::vector<uint8_t> answer = channel.classic(connect, &exit);
    if (exit != kExitDone)
        return exit;
    if (answer.size() < 2 || (answer[0] | answer[1] << 8) != 0) {
        std::fprintf(stderr, "telvo-ctl: no peer connection to %u can be made\n", uin);
        return kExitRefused;
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (open(&exit))
            return kExitDone;
        if (exit != kExitDone)
            return exit;
        pause(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "telvo-ctl: no peer connection to %u in time (connecting)\n", uin);
    return kExitTimedOut;
}

void emit(const Invocation& invocation, const std::string& text, const std::string& json) {
    std::fputs((invocation.json ? json : text).c_str(), stdout);
    std::fputc('\n', stdout);
    // Lets a program reading through a pipe see each line at once.
    std::fflush(stdout);
}

}  // namespace telvo::ctl
