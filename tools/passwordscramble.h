#pragma once

#include <cstddef>
#include <cstdint>

namespace telvo {

// The stored password value: the password zero-padded to this many bytes.
constexpr size_t kStoredPasswordSize = 256;
constexpr uint32_t kPasswordScrambleMultiplier = 0x41C64E6Du;

// Obfuscation seeded by the UIN, not encryption. Scrambles the first 255
// bytes (at most length) in place; the last byte stays as it is. Applying it
// twice gives the original bytes back.
void scramblePassword(uint32_t uin, unsigned char* bytes, size_t length = kStoredPasswordSize);

}  // namespace telvo
