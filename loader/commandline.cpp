/*
 * Walks the arguments once, left to right, and writes each option's effect straight into the
 * profile, so later options see what earlier ones stored. The state they share is the current UIN
 * application, the profile section that -c, -s and -r write to: it starts from the stored UIN and
 * changes with -u. Put -u before the options meant for that UIN.
 */
#include "loader/commandline.h"

#include <cstdio>
#include <cstdlib>

#include "platform/desktop/keyring.h"
#include "platform/profile/profilestore.h"

namespace telvo::loader {

namespace {

constexpr size_t kUinApplicationChars = 19;

std::string readTextValue(platform::ProfileStore* profile, const std::string& application,
                          const std::string& key) {
    auto value = profile->read(application, key);
    if (!value)
        return {};
    // Without a NUL, find gives npos and substr keeps the whole value.
    return value->substr(0, value->find('\0'));
}

void writeTextValue(platform::ProfileStore* profile, const std::string& application,
                    const std::string& key, const std::string& text) {
    static const char kEmpty = 0;
    profile->write(application, key, text.empty() ? &kEmpty : text.data(), text.size());
}

}  // namespace

void applyCommandLine(const std::vector<std::string>& arguments, platform::ProfileStore* profile,
                      const CommandLineEffects& effects) {
    std::string application;
    if (profile != nullptr) {
        application = readTextValue(profile, "MAIN", "UIN");
        if (application.size() > kUinApplicationChars)
            application.resize(kUinApplicationChars);
    }
    // the first argument is the program itself
    for (size_t at = 1; at < arguments.size(); ++at) {
        const std::string& option = arguments[at];
        if (option.empty() || option[0] != '-')
            continue;
        std::string value;
        // The value is only looked at, not consumed: the loop reaches it next and skips it for
        // lacking a dash. In "-u -o 1", -u gets an empty value and -o gets "1".
        if (at + 1 < arguments.size() && !arguments[at + 1].empty() && arguments[at + 1][0] != '-')
            value = arguments[at + 1];
        // Only the second character selects the option, so "-reset" acts as "-r". A lone "-" gives
        // 0 and ends in the default beep.
        char letter = option.size() > 1 ? option[1] : 0;
        switch (letter) {
            case 'u':
                if (profile != nullptr)
                    writeTextValue(profile, "MAIN", "UIN", value);
                // An empty value leaves no application, and the section writes of later -c, -s and
                // -r are then skipped.
                application = value;
                break;
            case 'c':
                // The key is joined to the letter: "-cSERVER host" stores "host" under SERVER.
                if (profile != nullptr && option.size() > 2 && !application.empty())
                    writeTextValue(profile, application, option.substr(2), value);
                break;
            case 's':
                // FORCEIP is emptied even when no UIN is known; SERVER needs one.
                if (profile != nullptr) {
                    writeTextValue(profile, "MAIN", "FORCEIP", "");
                    if (!application.empty())
                        writeTextValue(profile, application, "SERVER", value);
                }
                break;
            case 'i':
                if (profile != nullptr)
                    writeTextValue(profile, "MAIN", "FORCEIP", value);
                break;
            case 'o':
                if (profile != nullptr)
                    writeTextValue(profile, "MAIN", "Create", value);
                break;
            case 'r':
                if (profile != nullptr && !application.empty()) {
                    writeTextValue(profile, application, "REMEMBERPW", "0");
                    profile->deleteKey(application, "PASSWORD");
                    // The keyring entry is addressed by the numeric UIN together with the profile
                    // path.
                    platform::keyringForget(
                        static_cast<uint32_t>(std::strtoul(application.c_str(), nullptr, 10)),
                        profile->path());
                    profile->deleteKey(application, platform::kKeyringMarkerKey);
                }
                break;
            case 'd':
                if (effects.debugFiles)
                    effects.debugFiles();
                break;
            case 'p':
                break;  // used when the profile was located
            default:
                if (effects.beep)
                    effects.beep();
                break;
        }
    }
}

void openDebugFiles() {
    // If the first stream can't be reopened, standard output stays where it was.
    if (std::freopen("Telvo.dbg", "w", stderr) == nullptr)
        return;
    if (std::freopen("Telvo.out", "w", stdout) == nullptr)
        return;
}

}  // namespace telvo::loader
