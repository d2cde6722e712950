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
    std::string server;    // "host" or "host:port"; empty: as stored
};

// The server a new UIN logs on to until the user names another.
constexpr const char* kDefaultServer = "localhost";
constexpr int kDefaultServerPort = 4000;

// The UIN's server as "host:port", the default for a UIN the profile does not know.
std::string storedServer(platform::ProfileStore* profile, const std::string& uin);
// Splits "host[:port]"; false when the host is empty or the port not 1 to 65535.
bool parseServer(const std::string& text, std::string* host, int* port);

constexpr size_t kLogonFieldChars = 39;
constexpr size_t kStoredPasswordBytes = 256;

// Reads "MAIN"/"UIN" into the parameters; true when a stored password can be
// used ("REMEMBERPW" set and "PASSWORD" exactly 256 bytes).
bool storedLogon(platform::ProfileStore* profile, LogonParameters* parameters);

// After the dialog: "MAIN"/"UIN", "REMEMBERPW" and the server of that UIN.
// A UIN new to the profile is a first start: its settings are complete with
// the dialog (no Options notebook opens), no warning says its contact file
// is missing, and received files go to downloads (when not empty). True then.
bool recordDialogLogon(platform::ProfileStore* profile, const LogonParameters& parameters,
                       const std::string& downloads = {});

}  // namespace telvo::loader
