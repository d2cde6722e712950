// Profile access of the session core: the encodings every reader shares (text
// without a terminating zero, numbers as signed decimal text).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "telvo/types.h"

namespace telvo::session {

std::string uinApplication(uint32_t uin);

std::optional<std::string> readValue(TelvoProfile profile, const std::string& application,
                                     const std::string& key);
// The value up to its first zero byte, at most maxLength bytes; fallback when absent.
std::string readText(TelvoProfile profile, const std::string& application, const std::string& key,
                     const std::string& fallback, size_t maxLength = 255);
int32_t readNumber(TelvoProfile profile, const std::string& application, const std::string& key,
                   int32_t fallback);
bool writeText(TelvoProfile profile, const std::string& application, const std::string& key,
               const std::string& text);
bool writeBytes(TelvoProfile profile, const std::string& application, const std::string& key,
                const void* data, size_t length);
bool deleteKey(TelvoProfile profile, const std::string& application, const std::string& key);

// Decimal conversion of the profile's number encoding: blanks, sign, digits.
int32_t parseNumber(const std::string& text);

}  // namespace telvo::session
