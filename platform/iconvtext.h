#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvo::platform {

// Local text is UTF-8, IBM code page 1208.
inline constexpr int kCodepageUtf8 = 1208;

// The iconv name of an IBM/Windows code page number (1208 and 65001 UTF-8,
// 1250-1258, 874, 932, 936, 949, 950, 437, 850, 852, 855, 866, 878 and 20866
// KOI8-R, 1004, 915, 1283, 1025, 28591-28605 ...), or null when unknown.
const char* iconvCodepageName(int codepage);
bool isKnownCodepage(int codepage);

enum class KeepBytes {
    Controls,               // 0x00, 0x09, 0x0A, 0x0D stay raw
    ControlsAndSeparators,  // and the 0xFE field separators
};

// Converts text from one code page to another into a new string (its length
// may change). The kept bytes pass raw and each run between them is converted
// on its own; a character the target cannot show, and an invalid sequence of
// the source, become one space. nullopt when a code page is unknown.
std::optional<std::string> convertCodepage(std::string_view text, int fromCodepage, int toCodepage,
                                           KeepBytes keep = KeepBytes::ControlsAndSeparators);

// The distinct characters of UTF-8 text, in order of appearance, that the code
// page has no equivalent for (each one UTF-8 character). Empty for UTF-8 and
// for an unknown code page, which the caller checks with isKnownCodepage.
std::vector<std::string> unmappableCharacters(std::string_view utf8, int codepage);

// Whether the text is well-formed UTF-8 (ASCII is).
bool isValidUtf8(std::string_view text);

// The longest prefix of at most maxBytes that ends on a UTF-8 character
// boundary (for cutting local text to a byte limit).
size_t utf8Boundary(std::string_view text, size_t maxBytes);

}  // namespace telvo::platform
