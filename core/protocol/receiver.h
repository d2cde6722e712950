// The UDP receiver thread and what it does with each datagram.
#pragma once

#include <cstddef>
#include <cstdint>

#include "telvo/session.h"

namespace telvo::protocol {

constexpr uint16_t kCmdCombined = 530;

// Body of the receiver thread (session hook udpReceiver).
void udpReceiverMain(ICQSession* session);
// One datagram from address (network order), port (host order).
void processDatagram(ICQSession* session, const uint8_t* data, size_t length, uint32_t address,
                     uint16_t port);
// One server packet (header included) after validation: acknowledgement or handler.
void dispatchPacket(ICQSession* session, const uint8_t* packet, size_t length, uint32_t address,
                    uint16_t port);

}  // namespace telvo::protocol
