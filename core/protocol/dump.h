#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "telvo/session.h"

namespace telvo::protocol {

// Writes message and a hex dump to the system log when it is open. address in
// network order (0 = unknown), port in host order. Logon packets are dumped
// with their password bytes masked.
void dumpPacket(ICQSession* session, const ICQUser* user, const char* message, size_t length,
                const uint8_t* packet, uint32_t address, uint16_t port);
// Writes the summaries of suppressed dumps whose minute ended (the minute tick).
void settleDumps(ICQSession* session);
// The dump lines alone (79 characters each), for tests and the server's log.
std::string dumpLines(const uint8_t* packet, size_t length);

}  // namespace telvo::protocol
