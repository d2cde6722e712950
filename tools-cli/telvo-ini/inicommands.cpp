#include "tools-cli/telvo-ini/inicommands.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <termios.h>

#include <unistd.h>

#include "platform/desktop/keyring.h"
#include "platform/profile/profilestore.h"
#include "tools/passwordscramble.h"
#include "tools/profilepath.h"

namespace telvo::ini {
namespace {

// Wrong usage whose message was given already.
constexpr int kUsageReported = -kUsage;
constexpr size_t kMaxPassword = 9;  // what a session keeps of it
constexpr char kPasswordKey[] = "PASSWORD";

using platform::ProfileStore;

struct Context {
    const Options& options;
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    std::string path;
};

std::unique_ptr<ProfileStore> openStore(Context& c, bool create) {
    if (!create && access(c.path.c_str(), F_OK) != 0) {
        c.err << "telvo-ini: no profile at " << c.path << "\n";
        return nullptr;
    }
    std::string error;
    auto store = platform::openProfileStore(c.path, &error);
    if (!store)
        c.err << "telvo-ini: " << error << "\n";
    return store;
}

std::string toHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

bool fromHex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2)
        return false;
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = nibble(hex[i]), low = nibble(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

bool missingApplication(Context& c, ProfileStore& store, const std::string& app) {
    if (!store.keys(app).empty())
        return false;
    c.err << "telvo-ini: no application \"" << app << "\" in " << c.path << "\n";
    return true;
}

int list(Context& c, const std::vector<std::string>& args) {
    auto store = openStore(c, false);
    if (!store)
        return kMissing;
    if (args.empty()) {
        for (const std::string& app : store->applications()) c.out << app << "\n";
        return kOk;
    }
    if (missingApplication(c, *store, args[0]))
        return kMissing;
    for (const std::string& key : store->keys(args[0])) c.out << key << "\n";
    return kOk;
}

int get(Context& c, const std::vector<std::string>& args) {
    if (args.size() != 2)
        return kUsage;
    if (args[1] == kPasswordKey) {
        c.err << "telvo-ini: the stored password is never shown\n";
        return kUsageReported;
    }
    auto store = openStore(c, false);
    if (!store)
        return kMissing;
    if (missingApplication(c, *store, args[0]))
        return kMissing;
    std::optional<std::string> value = store->read(args[0], args[1]);
    if (!value) {
        c.err << "telvo-ini: no key \"" << args[1] << "\" in application \"" << args[0] << "\"\n";
        return kMissing;
    }
    if (c.options.hex) {
        c.out << toHex(*value) << "\n";
    } else {
        // a text ends at its first zero, as the readers of settings take it
        c.out << value->substr(0, value->find('\0')) << "\n";
    }
    return kOk;
}

int set(Context& c, const std::vector<std::string>& args) {
    if (args.size() != 3)
        return kUsage;
    std::string value = args[2];
    if (c.options.hex && !fromHex(args[2], value)) {
        c.err << "telvo-ini: \"" << args[2] << "\" is not hexadecimal bytes\n";
        return kUsageReported;
    }
    auto store = openStore(c, true);
    if (!store)
        return kMissing;
    if (!store->write(args[0], args[1], value.data(), value.size())) {
        c.err << "telvo-ini: could not write " << args[0] << "/" << args[1] << "\n";
        return kMissing;
    }
    return kOk;
}

int remove(Context& c, const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2)
        return kUsage;
    auto store = openStore(c, false);
    if (!store)
        return kMissing;
    if (missingApplication(c, *store, args[0]))
        return kMissing;
    if (args.size() == 1) {
        store->deleteApplication(args[0]);
        return kOk;
    }
    if (!store->deleteKey(args[0], args[1])) {
        c.err << "telvo-ini: no key \"" << args[1] << "\" in application \"" << args[0] << "\"\n";
        return kMissing;
    }
    return kOk;
}

bool parseUin(const std::string& text, uint32_t& uin) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value == 0 || value > 0xFFFFFFFFull)
        return false;
    uin = static_cast<uint32_t>(value);
    return true;
}

// Reads one line; on a terminal without echo.
std::string readPassword(Context& c) {
    termios saved{};
    bool terminal =
        &c.in == &std::cin && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        c.err << "Password: " << std::flush;
    }
    std::string line;
    std::getline(c.in, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        c.err << "\n";
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

int password(Context& c, const std::vector<std::string>& args) {
    uint32_t uin = 0;
    if (args.size() != 1 || !parseUin(args[0], uin)) {
        c.err << "telvo-ini: password needs a UIN (a number from 1 to 4294967295)\n";
        return kUsage;
    }
    std::string secret = readPassword(c);
    if (secret.empty()) {
        c.err << "telvo-ini: no password given on standard input\n";
        return kUsage;
    }
    if (secret.size() > kMaxPassword || secret.find('\0') != std::string::npos) {
        c.err << "telvo-ini: a password has at most " << kMaxPassword << " characters\n";
        return kUsage;
    }
    auto store = openStore(c, true);
    if (!store)
        return kMissing;
    std::string app = std::to_string(static_cast<int32_t>(uin));
    // a profile named on the command line is never the user's keyring unless asked
    bool keyring = c.options.profile.empty() || c.options.keyring;
    if (keyring &&
        platform::keyringStore(uin, store->path(), secret) == platform::KeyringResult::Done) {
        store->deleteKey(app, kPasswordKey);
        if (!store->write(app, platform::kKeyringMarkerKey, "1", 1) ||
            !store->write(app, "REMEMBERPW", "1", 1)) {
            c.err << "telvo-ini: could not mark the password in " << c.path << "\n";
            return kMissing;
        }
        c.out << "Password stored for UIN " << uin << " in the desktop keyring (profile "
              << store->path() << ")\n";
        return kOk;
    }
    if (c.options.keyring) {
        c.err << "telvo-ini: no desktop keyring answered; nothing stored\n";
        return kMissing;
    }
    unsigned char value[kStoredPasswordSize] = {};
    secret.copy(reinterpret_cast<char*>(value), secret.size());
    scramblePassword(uin, value, sizeof value);
    store->deleteKey(app, platform::kKeyringMarkerKey);
    if (!store->write(app, kPasswordKey, value, sizeof value) ||
        !store->write(app, "REMEMBERPW", "1", 1)) {
        c.err << "telvo-ini: could not store the password in " << c.path << "\n";
        return kMissing;
    }
    c.out << "Password stored for UIN " << uin << " in " << c.path << " (scrambled)\n";
    return kOk;
}

}  // namespace

int runCommand(const Options& options, std::istream& in, std::ostream& out, std::ostream& err) {
    Context c{options, in, out, err,
              options.profile.empty() ? defaultProfilePath() : options.profile};
    const std::string& command = options.words.front();
    std::vector<std::string> args(options.words.begin() + 1, options.words.end());
    int status = kUsage;
    if (command == "list") {
        status = args.size() <= 1 ? list(c, args) : kUsage;
    } else if (command == "get") {
        status = get(c, args);
    } else if (command == "set") {
        status = set(c, args);
    } else if (command == "delete") {
        status = remove(c, args);
    } else if (command == "password") {
        return password(c, args);
    } else {
        err << "telvo-ini: unknown command \"" << command << "\" (see --help)\n";
        return kUsage;
    }
    if (status == kUsage)
        err << "telvo-ini: wrong arguments for " << command << " (see --help)\n";
    return status == kUsageReported ? kUsage : status;
}

}  // namespace telvo::ini
