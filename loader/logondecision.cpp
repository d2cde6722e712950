/*
 * Decides whether a start can do without the dialog, and records what the dialog was told. Both
 * functions use "MAIN"/"UIN" to find the user and then that UIN as the section name for the rest.
 * The check only proves that a password exists; it never hands the password out.
 */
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

void recordDialogLogon(platform::ProfileStore* profile, const LogonParameters& parameters) {
    if (profile == nullptr || parameters.uin.empty())
        return;
    // The UIN is written without a terminating zero, and the flag below as a single character.
    profile->write("MAIN", "UIN", parameters.uin.data(), parameters.uin.size());
    const char* remember = parameters.savePassword ? "1" : "0";
    profile->write(parameters.uin, "REMEMBERPW", remember, 1);
}

}  // namespace telvo::loader
