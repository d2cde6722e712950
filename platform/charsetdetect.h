#pragma once

#include <string>
#include <string_view>

namespace telvo::platform {

// The charset name the detector gives for the bytes ("WINDOWS-1251",
// "KOI8-R", "SHIFT_JIS" ...), empty when it names none.
std::string detectCharset(std::string_view bytes);

}  // namespace telvo::platform
