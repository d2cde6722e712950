// Sending server packets: building, queueing for acknowledgement, resends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "telvo/protocol.h"
#include "telvo/session.h"

namespace telvo::protocol {

constexpr uint16_t kCmdAck = 10;
constexpr uint16_t kCmdKeepAlive = 1070;
constexpr uint16_t kCmdDisconnect = 1080;
constexpr uint16_t kCmdLogonCompletion = 1100;

// Builds, scrambles, queues and sends to the login server. False when nothing was sent.
bool sendCommand(ICQSession* session, uint16_t command, const void* parameters, size_t length);
// The same towards an explicit address (network order) and port (host order).
bool sendTo(ICQSession* session, uint32_t address, uint16_t port, uint16_t command,
            const void* parameters, size_t length);
// Message blocks are built apart and may pass the 512-byte limit.
bool sendLong(ICQSession* session, uint16_t command, const void* parameters, size_t length);
bool sendKeepAlive(ICQSession* session);
// Acknowledges a server packet once, not queued.
void sendAck(ICQSession* session, uint32_t address, uint16_t port, uint16_t sequence1,
             uint16_t sequence2);
// Sends the disconnect notice "NOTIFY:OFF" times when the server knows us.
void sendDisconnectNotice(ICQSession* session);
// One datagram on the session's socket (port in network order); the socket
// layer's result. Safe against the receiver closing the socket meanwhile.
int sendDatagram(ICQSession* session, uint32_t address, uint16_t port, const uint8_t* bytes,
                 size_t length);
// Takes the socket out of the session and closes it once no send uses it.
void closeUdpSocket(ICQSession* session);

// An acknowledgement of this session arrived: removes the pending packet with
// both its sequence numbers, moves the logon chain.
void acknowledged(ICQSession* session, uint32_t sessionId, uint16_t firstSequence,
                  uint16_t secondSequence);
// Sends the pending packets of a command again (the logon's own schedule).
void resendCommand(ICQSession* session, uint16_t command);
// Drops the pending packets of a command that was answered otherwise.
void removePending(ICQSession* session, uint16_t command);
// Timer: resends every pending packet; offline when one ran out.
void resendPending(ICQSession* session);
void clearPending(ICQSession* session);

// What became of a message through the server, by the token sendMessage gave.
enum class Delivery : uint8_t {
    Waiting = ICQ_DELIVERY_WAITING,
    Delivered = ICQ_DELIVERY_DELIVERED,
    NotDelivered = ICQ_DELIVERY_NOT_DELIVERED,
    Unknown = ICQ_DELIVERY_UNKNOWN
};
Delivery deliveryOf(ICQSession* session, uint32_t token);
// The token of the last message this thread queued (0 none).
uint32_t lastQueuedMessage();
// Messages remembered for telvo-ctl send --wait.
constexpr size_t kDeliveriesKept = 256;
size_t pendingCount(ICQSession* session);
// Gives the message of token the text it is recorded with (the history's
// form, before conversion), for its mark when it is not delivered.
void describeMessage(ICQSession* session, uint32_t token, const std::string& text);

}  // namespace telvo::protocol
