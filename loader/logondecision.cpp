#include "loader/logondecision.h"

#include <cstdlib>
#include <vector>

#include "platform/desktop/keyring.h"
#include "platform/profile/profilestore.h"
#include "tools/passwordscramble.h"

namespace telvo::loader {

// The UIN is filled in before the later checks, so a false result can still leave it for the
// dialog to show.
bool storedLogon(platform::ProfileStore* profile, LogonParameters* parameters) {
    *parameters = {};
    if (profile == nullptr)
        return false;
    auto uin = profile->read("MAIN", "UIN");
    if (uin) {
        // Cuts at the first zero byte; without one, find gives npos and the whole value is kept.
        parameters->uin = uin->substr(0, uin->find('\0'));
        if (parameters->uin.size() > kLogonFieldChars)
            parameters->uin.resize(kLogonFieldChars);
    }
    if (parameters->uin.empty())
        return false;
    auto remember = profile->read(parameters->uin, "REMEMBERPW");
    if (!remember || std::atoi(remember->c_str()) == 0)
        return false;
    const auto number = static_cast<uint32_t>(std::strtoul(parameters->uin.c_str(), nullptr, 10));
    auto marker = profile->read(parameters->uin, platform::kKeyringMarkerKey);
    // A set marker makes the keyring's answer final: "PASSWORD" is not tried when the lookup
    // fails.
    if (marker && std::atoi(marker->c_str()) != 0) {
        std::string secret;
        return platform::keyringLookup(number, profile->path(), &secret) ==
                   platform::KeyringResult::Done &&
               !secret.empty() && secret[0] != 0;
    }
    auto stored = profile->read(parameters->uin, "PASSWORD");
    if (!stored || stored->size() != kStoredPasswordBytes)
        return false;
    // an empty stored password counts as none, or the start would end quietly
    std::vector<unsigned char> bytes(stored->begin(), stored->end());
    scramblePassword(number, bytes.data(), bytes.size());
    return bytes[0] != 0;
}

std::string storedServer(platform::ProfileStore* profile, const std::string& uin) {
    std::string host = kDefaultServer;
    int port = kDefaultServerPort;
    if (profile != nullptr && !uin.empty()) {
        if (auto stored = profile->read(uin, "SERVER"); stored && !stored->empty())
            host = stored->substr(0, stored->find('\0'));
        if (auto stored = profile->read(uin, "SRVPort"); stored && std::atoi(stored->c_str()) > 0)
            port = std::atoi(stored->c_str());
    }
    return host + ":" + std::to_string(port);
}

bool parseServer(const std::string& text, std::string* host, int* port) {
    size_t colon = text.rfind(':');
    *host = text.substr(0, colon);
    *port = kDefaultServerPort;
    if (colon != std::string::npos) {
        std::string digits = text.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        *port = std::atoi(digits.c_str());
    }
    while (!host->empty() && host->back() == ' ') host->pop_back();
    while (!host->empty() && host->front() == ' ') host->erase(0, 1);
    return !host->empty() && host->find(' ') == std::string::npos && *port >= 1 && *port <= 65535;
}

bool recordDialogLogon(platform::ProfileStore* profile, const LogonParameters& parameters,
                       const std::string& downloads) {
    if (profile == nullptr || parameters.uin.empty())
        return false;
    const bool firstStart = profile->keys(parameters.uin).empty();
    profile->write("MAIN", "UIN", parameters.uin.data(), parameters.uin.size());
    const char* remember = parameters.savePassword ? "1" : "0";
    profile->write(parameters.uin, "REMEMBERPW", remember, 1);
    std::string host;
    int port = 0;
    if (!parameters.server.empty() && parseServer(parameters.server, &host, &port)) {
        std::string number = std::to_string(port);
        profile->write(parameters.uin, "SERVER", host.data(), host.size());
        profile->write(parameters.uin, "SRVPort", number.data(), number.size());
    }
    if (firstStart) {
        profile->write(parameters.uin, "Configure", "2", 1);
        profile->write(parameters.uin, "FirstStart", "1", 1);
        if (!downloads.empty())
            profile->write(parameters.uin, "Received", downloads.data(), downloads.size());
    }
    return firstStart;
}

}  // namespace telvo::loader
