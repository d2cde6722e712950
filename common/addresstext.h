#pragma once

#include <cstdint>

namespace telvo {

// Dotted decimal form of an IPv4 address in network byte order; buffer holds at least 16 bytes.
char* addressToText(uint32_t networkOrderAddress, char* buffer);

}  // namespace telvo
