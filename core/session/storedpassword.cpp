// The remembered password: in the desktop keyring when one answers (the
// profile then keeps only a marker), else scrambled in the profile.
#include <cstring>

#include "core/session/sessionthreads.h"
#include "core/session/settings.h"
#include "platform/desktop/keyring.h"
#include "platform/profile/profilestore.h"
#include "tools/passwordscramble.h"

namespace telvo::session {

namespace {

// Length of the scrambled profile value; readStoredPassword takes a value of another length as no
// password.
constexpr size_t kStoredBytes = kStoredPasswordSize;
constexpr char kPasswordKey[] = "PASSWORD";
using platform::KeyringResult;
using platform::kKeyringMarkerKey;

std::string pathOf(TelvoProfile profile) {
    platform::ProfileStore* store = platform::profileStore(profile);
    return store != nullptr ? store->path() : std::string();
}

// The marker alone decides where a password is looked for. A missing marker reads as 0, which
// sends the reader to the scrambled profile value.
bool inKeyring(TelvoProfile profile, uint32_t uin) {
    return readNumber(profile, uinApplication(uin), kKeyringMarkerKey, 0) != 0;
}

// The marker is set and the profile copy deleted after the keyring reports Done, so a refusal
// leaves the profile as it was and storePassword can fall back to scrambling.
bool storeInKeyring(TelvoProfile profile, uint32_t uin, const char* password) {
    if (platform::keyringStore(uin, pathOf(profile), password) != KeyringResult::Done)
        return false;
    writeText(profile, uinApplication(uin), kKeyringMarkerKey, "1");
    deleteKey(profile, uinApplication(uin), kPasswordKey);
    return true;
}

// Needs size to be at least 1, since size - 1 would wrap at 0. A value of 10 bytes for a buffer of
// 8 is cut to 7, with the terminator at index 7.
void copyOut(const char* value, size_t length, char* password, size_t size) {
    if (length >= size)
        length = size - 1;
    std::memcpy(password, value, length);
    password[length] = 0;
}

}  // namespace

bool storePassword(TelvoProfile profile, uint32_t uin, const char* password) {
    if (profile == 0 || password == nullptr || password[0] == 0)
        return false;
    if (storeInKeyring(profile, uin, password))
        return true;
    uint8_t value[kStoredBytes] = {};
    // The buffer starts zeroed and its last byte is left alone, so a longer password is cut and
    // still ends in a null.
    std::strncpy(reinterpret_cast<char*>(value), password, kStoredBytes - 1);
    scramblePassword(uin, value, sizeof value);
    // A marker left from earlier would send readStoredPassword to the keyring, past the value
    // written next.
    deleteKey(profile, uinApplication(uin), kKeyringMarkerKey);
    return writeBytes(profile, uinApplication(uin), kPasswordKey, value, sizeof value);
}

bool readStoredPassword(TelvoProfile profile, uint32_t uin, char* password, size_t size) {
    if (size == 0)
        return false;
    password[0] = 0;
    if (inKeyring(profile, uin)) {
        std::string secret;
        if (platform::keyringLookup(uin, pathOf(profile), &secret) != KeyringResult::Done)
            return false;
        copyOut(secret.data(), strnlen(secret.c_str(), secret.size()), password, size);
        return password[0] != 0;
    }
    auto stored = readValue(profile, uinApplication(uin), kPasswordKey);
    if (!stored || stored->size() != kStoredBytes)
        return false;
    uint8_t value[kStoredBytes];
    std::memcpy(value, stored->data(), kStoredBytes);
    // The same call scrambles and restores, so both sides must pass the same uin and the full
    // length.
    scramblePassword(uin, value, sizeof value);
    size_t length = strnlen(reinterpret_cast<const char*>(value), kStoredBytes);
    copyOut(reinterpret_cast<const char*>(value), length, password, size);
    // an empty stored password counts as none
    if (length == 0)
        return false;
    if (platform::keyringReachable())
        storeInKeyring(profile, uin, password);  // the first logon that finds it moves it
    return true;
}

void forgetPassword(TelvoProfile profile, uint32_t uin) {
    if (profile == 0)
        return;
    deleteKey(profile, uinApplication(uin), kPasswordKey);
    // Ask for the marker before it is deleted below. A reachable keyring is told to forget even
    // without a marker.
    if (inKeyring(profile, uin) || platform::keyringReachable())
        platform::keyringForget(uin, pathOf(profile));
    deleteKey(profile, uinApplication(uin), kKeyringMarkerKey);
}

}  // namespace telvo::session
