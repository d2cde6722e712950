// Calls from the contact list and message delivery into parts other core
// folders own whose exports are not published yet (windows, protocol, peer,
// tools). History, scripts, plug-ins and event dispatch are called directly
// (telvo/events.h, telvo/history.h).
// Entries are filled once while the library loads (by their owner's folder or
// by contactshooks.cpp once the owner's export exists); a null entry means
// "not there": that side effect is skipped. The session's own table
// (core/session/sessionhooks.h) serves what it already carries: socket
// cancel, security settings, broadcasts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "telvo/types.h"

namespace telvo::contacts {

struct ContactHooks {
    // --- notifications and windows ---
    // 1 when automatic opening is on for the current status (ICQAutoOpen).
    int (*autoOpen)(ICQSession* session) = nullptr;
    // Shows a record in a message window (uin 0 for a system item).
    void (*showMessage)(ICQSession* session, TelvoWindow window, uint32_t uin,
                        ICQMessage* message) = nullptr;

    int (*userClick)(ICQUser* user, int compose) = nullptr;
    int (*systemClick)(ICQSession* session) = nullptr;

    // --- protocol ---
    // The system log's hex dump of data after a line naming the user.
    void (*dumpPacket)(ICQSession* session, ICQUser* user, const char* message, size_t length,
                       const void* data) = nullptr;
    // Command 0x053C: add the UIN to the server's list.
    void (*addToServerList)(ICQSession* session, uint32_t uin) = nullptr;
    // The "you were added" message (type 12) through the server.
    void (*sendYouWereAdded)(ICQSession* session, uint32_t uin) = nullptr;
    // Command 0x06B8: list 1 invisible / 2 visible, state 1 set / 0 cleared.
    void (*updateServerList)(ICQSession* session, uint32_t uin, int list, int state) = nullptr;
    // Sends the own basic information (the owner runs it on a thread of its own).
    void (*sendBasicInfo)(ICQSession* session) = nullptr;
    // Forces the birthday check at the next timer pass.
    void (*forceBirthdayCheck)(ICQSession* session) = nullptr;

    // --- peer, chat and file transfer ---
    // ICQRejectRequest: refuses a peer's chat or file request with a reason.
    int (*rejectRequest)(ICQUser* user, ICQMessage* message, const char* reason) = nullptr;
    // ICQAcceptRequest of a file request: 1 when accepted.
    int (*acceptRequest)(ICQUser* user, ICQMessage* message) = nullptr;
    // Starts a direct connection when the peer can be reached and none runs.
    void (*connectPeer)(ICQSession* session, uint32_t uin) = nullptr;
    // Minute step of a chat being set up with the user.
    void (*advancePendingChat)(ICQSession* session, ICQUser* user) = nullptr;

    // --- tools ---
    // Recreates the desktop object.
    void (*createObject)(ICQSession* session) = nullptr;
};

ContactHooks& contactHooks();

}  // namespace telvo::contacts
