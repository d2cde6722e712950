/*
 * Writes an IPv4 address as text through inet_ntop, or an empty string if that fails.
 */
#include "common/addresstext.h"

#include <cstring>

#include <arpa/inet.h>

namespace telvo {

char* addressToText(uint32_t networkOrderAddress, char* buffer) {
    in_addr address{};
    address.s_addr = networkOrderAddress;
    if (!inet_ntop(AF_INET, &address, buffer, 16))
        buffer[0] = '\0';
    return buffer;
}

}  // namespace telvo
