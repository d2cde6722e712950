// Whether the loader can log on with the stored password or must ask.
#pragma once

#include <string>

namespace telvo::platform {
class ProfileStore;
}

namespace telvo::loader {

// The logon parameters the dialog fills.
struct LogonParameters {
    std::string uin;
    bool savePassword = false;
    std::string password;  // empty: ICQStart uses the stored one
};

constexpr size_t kLogonFieldChars = 39;
constexpr size_t kStoredPasswordBytes = 256;

// Reads "MAIN"/"UIN" into the parameters; true when a stored password can be
// used ("REMEMBERPW" set and "PASSWORD" exactly 256 bytes).
bool storedLogon(platform::ProfileStore* profile, LogonParameters* parameters);

// After the dialog: "MAIN"/"UIN" and "REMEMBERPW" of that UIN.
void recordDialogLogon(platform::ProfileStore* profile, const LogonParameters& parameters);

}  // namespace telvo::loader
