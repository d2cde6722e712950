// How telvo-ctl shows message types and texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace telvo::ctl {

// "message", "url", "chat", "file", ... or "type N".
std::string messageTypeName(uint16_t type);
// The fields of a text split at its 0xFE separators.
std::vector<std::string> messageFields(const std::string& text);
// YYYY-MM-DD HH:MM:SS
std::string timestamp(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                      unsigned second);

}  // namespace telvo::ctl
