// The password in the desktop's keyring (the Secret Service on the session
// bus). Items carry application "telvo", the UIN and the profile's full path,
// so two profiles with one UIN never share an item. Calls never prompt (a
// locked keyring counts as none) and give up after two seconds.
#pragma once

#include <cstdint>
#include <string>

namespace telvo::platform {

enum class KeyringResult {
    Done,
    NotFound,     // the keyring answered and holds no such item
    Unavailable,  // no provider, locked, timed out, or built without one
};

// A provider may be asked: a session bus is named and "TELVO_KEYRING" is not 0.
bool keyringReachable();

KeyringResult keyringStore(uint32_t uin, const std::string& profilePath,
                           const std::string& password);
KeyringResult keyringLookup(uint32_t uin, const std::string& profilePath, std::string* password);
KeyringResult keyringForget(uint32_t uin, const std::string& profilePath);

// The profile's marker (UIN application) that the password is in the keyring.
inline constexpr char kKeyringMarkerKey[] = "PWKeyring";

}  // namespace telvo::platform
