#include <cstring>

#include "core/session/sessionthreads.h"
#include "core/session/settings.h"

namespace telvo::session {

namespace {

constexpr size_t kStoredBytes = 256;
// Any fixed odd multiplier works; writer and reader must share it.
constexpr uint32_t kScrambleMultiplier = 0x41C64E6Du;

// Obfuscation seeded by the UIN, not encryption; the last byte stays as it is.
// Applying it twice gives the original bytes back.
void scramblePassword(uint32_t uin, uint8_t* value, size_t length) {
    uint32_t state = uin;
    for (size_t i = 0; i + 1 < length; ++i) {
        state = state * kScrambleMultiplier + 1;
        value[i] ^= static_cast<uint8_t>(state >> 16);
    }
}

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
