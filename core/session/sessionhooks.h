// Calls from the session core into parts that other core folders own.
//
// The session starts, ticks and stops before every part of the core exists, so
// it reaches them through this table instead of linking their exports. Each
// owner fills its entries once, from a static initialiser in its own folder:
//
//     static const bool kHooked = [] {
//         telvo::sessionHooks().setMode = &ICQSetMode;
//         return true;
//     }();
//
// A null entry means "not there yet": the session logs a line where the result
// matters (request answers -1) and goes on. Entries are filled while the
// library loads, before any session thread runs, and never change afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "telvo/types.h"

namespace telvo {

struct SessionHooks {
    // --- protocol (net/, core/protocol/) ---
    // Body of the UDP receiver thread; returns when running is 0 or its socket fails.
    void (*udpReceiver)(ICQSession* session) = nullptr;
    // ICQSetMode: status word, -1 offline.
    int (*setMode)(ICQSession* session, int32_t mode) = nullptr;
    // ICQDisconnect: offline as the user chose it, no automatic logon after.
    int (*disconnect)(ICQSession* session) = nullptr;
    // The token of the last message through the server this thread queued (0
    // none), and what became of a token's message: 0 waiting, 1 delivered,
    // 2 not delivered, 3 unknown.
    uint32_t (*lastQueuedMessage)() = nullptr;
    int (*messageDelivery)(ICQSession* session, uint32_t token) = nullptr;
    // Once a second: resends and the reconnect count-down.
    void (*protocolSecond)(ICQSession* session) = nullptr;
    // Once a minute: keep-alive.
    void (*protocolMinute)(ICQSession* session) = nullptr;
    // Sends the status again (birthday flag, configuration reload).
    void (*sendStatus)(ICQSession* session) = nullptr;
    // Sends the security settings when they changed (configuration reload).
    void (*sendSecurity)(ICQSession* session) = nullptr;
    // ICQMsgServer with no window, no second text: 1 when sent.
    // codepage: -1 the contact's
    int (*msgServer)(ICQSession* session, uint32_t uin, uint16_t type, const char* text,
                     int codepage) = nullptr;
    // ICQConnectionState: ICQ_CONNECTION_* and the seconds to the next logon.
    int (*connectionState)(ICQSession* session, int32_t* retryIn) = nullptr;
    // ICQMessageRoomIn: bytes left for the text in the code page it goes to uin in.
    int (*messageRoom)(ICQSession* session, uint32_t uin, const char* text, const char* secondText,
                       int direct, int codepage) = nullptr;
    // ICQRetryNow: logs on at once when a logon is planned.
    int (*retryNow)(ICQSession* session) = nullptr;
    // ICQGetHostID, ICQCheckVersion, ICQCancelSocket, ICQCloseSocket.
    uint32_t (*getHostId)() = nullptr;
    int (*checkVersion)(ICQSession* session) = nullptr;
    int (*cancelSocket)(int32_t socket) = nullptr;
    int (*closeSocket)(int32_t socket) = nullptr;

    // --- contacts (core/contacts/) ---
    void (*loadContacts)(ICQSession* session) = nullptr;
    void (*saveContacts)(ICQSession* session) = nullptr;
    // Steps the contacts' blinking icons; true when any changed.
    bool (*blinkContacts)(ICQSession* session) = nullptr;
    // True while a contact has messages waiting (its icon blinks).
    bool (*contactsBlinking)(ICQSession* session) = nullptr;
    // Once a second: gives memory back after bulk work on the list.
    void (*contactsSecond)(ICQSession* session) = nullptr;
    void (*rebuildContactView)(ICQSession* session) = nullptr;
    void (*contactsMinute)(ICQSession* session) = nullptr;
    // Every twelfth minute: stale user-database entries.
    void (*sweepUserDatabase)(ICQSession* session) = nullptr;
    void (*releaseContactWindows)(ICQSession* session) = nullptr;
    // 0 and *mode set; -1 when the UIN is not a contact (nothing written).
    int (*contactMode)(ICQSession* session, uint32_t uin, int32_t* mode) = nullptr;
    // 0 and *open = 1 when the contact's peer socket is above zero; -1 when not a contact.
    int (*contactPeerOpen)(ICQSession* session, uint32_t uin, int* open) = nullptr;
    // User-field query: 0, or -1 when the UIN is not a live contact.
    int (*queryUserField)(ICQSession* session, uint32_t uin, int selector, char* buffer,
                          size_t size) = nullptr;
    // Code-page steps of the configuration load.
    void (*loadCodepages)(ICQSession* session) = nullptr;
    // why text cannot go to uin in codepage (-1 the contact's); empty when it can
    std::string (*unsendable)(ICQSession* session, uint32_t uin, std::string_view text,
                              int codepage) = nullptr;
    // a code page number or name; -1 when none is known
    int (*parseCodepage)(std::string_view text) = nullptr;

    // --- peer (core/peer/) ---
    // ICQMsgDirect with no window, no second text, no flags: 1 when sent.
    int (*msgDirect)(ICQSession* session, uint32_t uin, uint16_t type, const char* text,
                     int codepage) = nullptr;
    // Request 5 type 3: 0 started or already connected, -1 not a contact, -2 refused.
    int (*connectContact)(ICQSession* session, uint32_t uin) = nullptr;
    void (*transfersSecond)(ICQSession* session) = nullptr;
    void (*cancelTransfers)(ICQSession* session) = nullptr;
    void (*removeTransfers)(ICQSession* session) = nullptr;

    // --- control requests (core/control/) ---
    // Request types 8 and up: false when the type is not one of them.
    bool (*controlRequest)(ICQSession* session, std::vector<uint8_t>& block, int* result) = nullptr;

    // --- notifications and windows (core/notify/, core/windows/) ---
    // Blink step: connecting animation and the System button.
    void (*blinkStep)(ICQSession* session, int blinkCounter) = nullptr;
    // Posts a message to every registered window of the session.
    void (*broadcast)(ICQSession* session, uint32_t message, TelvoParam first,
                      TelvoParam second) = nullptr;
    // Raises a session event (UM_SYSTEMEVENT).
    void (*systemEvent)(ICQSession* session, int event, TelvoParam parameter) = nullptr;
    // Destroys every window of the session on the interface thread.
    void (*destroyWindows)(ICQSession* session) = nullptr;
    // After-start-up interface job; posted to the interface thread.
    void (*afterStartup)(ICQSession* session) = nullptr;
    // The history search index, once the contacts are loaded.
    void (*startHistoryIndex)(ICQSession* session) = nullptr;

    // --- extensions, options, tools, dialogs ---
    void (*loadPlugins)(ICQSession* session) = nullptr;
    void (*unloadPlugins)(ICQSession* session) = nullptr;
    void (*openOptions)(ICQSession* session) = nullptr;
    // ICQMessageBox with a text of the core's string table.
    void (*messageBox)(ICQSession* session, int textId) = nullptr;
    void (*verifyEvent)(ICQSession* session) = nullptr;
    void (*removeAutoAway)(ICQSession* session) = nullptr;
    void (*terminateDialogs)(ICQSession* session, uint32_t dialogManager) = nullptr;

    // --- interface (gui/) ---
    // The mouse pointer, for the "MoveMouse" nudge: false when unknown.
    bool (*pointerPosition)(int* x, int* y) = nullptr;
    void (*movePointer)(int x, int y) = nullptr;

    // Threads other parts start (logon, peer, file, chat, go offline): how many
    // still run. ICQStop waits for 0 before it frees anything.
    int (*otherThreadsAlive)(ICQSession* session) = nullptr;
    // After every thread of the session ended: the protocol's own state goes.
    void (*releaseProtocol)(ICQSession* session) = nullptr;
};

SessionHooks& sessionHooks();

}  // namespace telvo
