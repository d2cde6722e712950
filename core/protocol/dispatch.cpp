#include "core/protocol/dispatch.h"

#include "core/protocol/codec/v5codec.h"
#include "core/protocol/dump.h"
#include "core/protocol/extrahandlers.h"

namespace telvo::protocol {

namespace {

// In the order the table is searched; the most frequent commands first. Each
// minimum is what its handler needs to act: servers differ in what they add
// (a logon reply without the address, a user-online notice that stops after
// the status word, an end of stored messages or of a search without anything).
const HandlerEntry kHandlers[] = {
    {90, 0, onLogonReply},      {110, 21, onUserOnline},
    {420, 8, onStatusChanged},  {120, 4, onUserOffline},
    {220, 14, onStoredMessage}, {260, 8, onMessage},
    {230, 0, onStoredEnd},      {280, 4, onBasicInfo},
    {300, 6, onUserNotice},     {40, 0, onGoAway},
    {250, 0, onTryAgain},       {540, 0, onListProcessed},
    {160, 0, onSearchEnd},      {140, 4, onUserFound},
    {100, 0, onRejected},       {60, 0, onRejected},
    {480, 0, onInfoSaved},      {490, 0, onInfoNotSaved},
    {500, 0, onAuthorizeSaved}, {510, 0, onAuthorizeNotSaved},
    {990, 3, onInfoService},    {290, 4, onExtendedInfo},
    {240, 0, onGoAway},
};

}  // namespace

bool dispatchCommand(ICQSession* session, uint16_t command, const uint8_t* parameters,
                     size_t length, uint32_t address, uint16_t port) {
    for (const HandlerEntry& entry : kHandlers) {
        if (entry.command != command)
            continue;
        // A block that is too short still counts as handled: true keeps the caller from taking the
        // command for one without a handler.
        if (length < entry.minimumLength) {
            dumpPacket(session, nullptr, "Invalid packet size", length, parameters, address, port);
            return true;
        }
        // The packet is a temporary and borrows the caller's parameter bytes, so a handler must
        // copy what it needs after returning.
        entry.handler({session, command, parameters, length, address, port});
        return true;
    }
    return false;
}

}  // namespace telvo::protocol
