#include <cstring>

#include "core/session/sessionthreads.h"
#include "core/session/settings.h"
#include "tools/passwordscramble.h"

namespace telvo::session {

namespace {

constexpr size_t kStoredBytes = kStoredPasswordSize;
}  // namespace

bool storePassword(TelvoProfile profile, uint32_t uin, const char* password) {
    if (profile == 0 || password == nullptr || password[0] == 0)
        return false;
    uint8_t value[kStoredBytes] = {};
    std::strncpy(reinterpret_cast<char*>(value), password, kStoredBytes - 1);
    scramblePassword(uin, value, sizeof value);
    return writeBytes(profile, uinApplication(uin), "PASSWORD", value, sizeof value);
}

bool readStoredPassword(TelvoProfile profile, uint32_t uin, char* password, size_t size) {
    if (size == 0)
        return false;
    password[0] = 0;
    auto stored = readValue(profile, uinApplication(uin), "PASSWORD");
    if (!stored || stored->size() != kStoredBytes)
        return false;
    uint8_t value[kStoredBytes];
    std::memcpy(value, stored->data(), kStoredBytes);
    scramblePassword(uin, value, sizeof value);
    size_t length = strnlen(reinterpret_cast<const char*>(value), kStoredBytes);
    if (length >= size)
        length = size - 1;
    std::memcpy(password, value, length);
    password[length] = 0;
    // an empty stored password counts as none
    return length != 0;
}

}  // namespace telvo::session
