// Server commands to their handlers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "telvo/session.h"

namespace telvo::protocol {

struct Incoming {
    ICQSession* session;
    uint16_t command;
    const uint8_t* parameters;
    size_t length;
    uint32_t address;  // network order
    uint16_t port;     // host order
};

using Handler = void (*)(const Incoming& packet);

struct HandlerEntry {
    uint16_t command;
    size_t minimumLength;  // shorter parameter blocks are dumped and dropped
    Handler handler;
};

// False when the command has no handler.
bool dispatchCommand(ICQSession* session, uint16_t command, const uint8_t* parameters,
                     size_t length, uint32_t address, uint16_t port);

// Handler groups, each in its own file.
void onLogonReply(const Incoming& packet);
void onGoAway(const Incoming& packet);
void onTryAgain(const Incoming& packet);
void onRejected(const Incoming& packet);
void onUserOnline(const Incoming& packet);
void onUserOffline(const Incoming& packet);
void onStatusChanged(const Incoming& packet);
void onListProcessed(const Incoming& packet);
void onStoredMessage(const Incoming& packet);
void onMessage(const Incoming& packet);
void onStoredEnd(const Incoming& packet);

}  // namespace telvo::protocol
