// Value encodings of the profile: pure functions over text.
#include <cstring>

#include "tools/kitinternal.h"

namespace telvo::kit {

std::string decimal(int32_t value) {
    return std::to_string(value);
}

int32_t parseNumber(const char* text) {
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' ||
           *text == '\v') {
        ++text;
    }
    bool negative = false;
    // The increment steps over either sign, but only a minus sets the flag.
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    // Unsigned arithmetic makes the wrap well defined. For "-5" the result is 0 - 5 = 0xFFFFFFFB,
    // which reads as -5.
    uint32_t value = 0;
    while (*text >= '0' && *text <= '9') value = value * 10u + static_cast<uint32_t>(*text++ - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

void copyText(std::string_view text, char* buffer, int size) {
    if (!buffer || size <= 0)
        return;
    // Size is at least 1 here, so size - 1 cannot turn into a huge unsigned value. Size 1 leaves
    // just the terminator.
    size_t length = text.size() < static_cast<size_t>(size - 1) ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
}

std::string_view cutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    // This indexes the first byte to be dropped. If it is a continuation byte, the cut would split
    // a character: a two-byte character with maxBytes 1 steps back to 0 and gives an empty text.
    size_t end = maxBytes;
    // step back over continuation bytes so a character is never split
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace telvo::kit
