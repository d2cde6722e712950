/*
 * XORs a buffer in place with a byte stream from a linear congruential sequence that starts at the
 * UIN.
 */
#include "tools/passwordscramble.h"

namespace telvo {

void scramblePassword(uint32_t uin, unsigned char* bytes, size_t length) {
    if (!bytes)
        return;
    // Length 256 gives 255, length 10 gives 10.
    const size_t scrambled = length < kStoredPasswordSize - 1 ? length : kStoredPasswordSize - 1;
    uint32_t state = uin;
    for (size_t i = 0; i < scrambled; ++i) {
        state = state * kPasswordScrambleMultiplier + 1;
        bytes[i] ^= static_cast<unsigned char>(state >> 16);
    }
}

}  // namespace telvo
