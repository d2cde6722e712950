// Connects the contact list to the session's timer, start and stop.
#include "common/lockedlist.h"
#include "core/contacts/contactstate.h"
#include "core/contacts/deliveryhooks.h"
#include "core/contacts/listview.h"
#include "core/contacts/messagequeue.h"
#include "core/contacts/userrecord.h"
#include "core/protocol/dump.h"
#include "core/protocol/transport.h"
#include "core/session/sessionhooks.h"
#include "telvo/chat.h"
#include "telvo/codepage.h"
#include "telvo/contacts.h"
#include "telvo/kit.h"
#include "telvo/peer.h"
#include "telvo/protocol.h"

namespace telvo::protocol {
// The own details as a "you were added" (12) or authorization (6) message.
int sendUserDetails(ICQSession* session, TelvoWindow window, uint32_t uin, uint16_t type,
                    const char* reason);
}  // namespace telvo::protocol

namespace telvo::contacts {

namespace {

constexpr uint16_t kCmdAddedToList = 0x053C;
constexpr uint16_t kCmdUpdateList = 0x06B8;
constexpr uint16_t kTypeAdded = 12;

void addToServerList(ICQSession* session, uint32_t uin) {
    uint8_t parameters[4];
    for (int i = 0; i < 4; ++i) parameters[i] = static_cast<uint8_t>(uin >> (8 * i));
    telvo::protocol::sendCommand(session, kCmdAddedToList, parameters, sizeof parameters);
}

void updateServerList(ICQSession* session, uint32_t uin, int list, int state) {
    uint8_t parameters[6];
    for (int i = 0; i < 4; ++i) parameters[i] = static_cast<uint8_t>(uin >> (8 * i));
    parameters[4] = static_cast<uint8_t>(list);
    parameters[5] = static_cast<uint8_t>(state);
    telvo::protocol::sendCommand(session, kCmdUpdateList, parameters, sizeof parameters);
}

// The parts whose exports exist are called through their real functions.
ContactHooks defaultHooks() {
    ContactHooks hooks;
    hooks.rejectRequest = &ICQRejectRequest;
    hooks.acceptRequest = &ICQAcceptRequest;
    hooks.connectPeer = [](ICQSession* session, uint32_t uin) {
        telvo::peer::connectContact(session, uin);
    };
    hooks.advancePendingChat = &telvo::chat::minuteTick;
    hooks.createObject = [](ICQSession* session) { ICQCreateObject(session); };
    hooks.dumpPacket = [](ICQSession* session, ICQUser* user, const char* message, size_t length,
                          const void* data) {
        telvo::protocol::dumpPacket(session, user, message, length,
                                    static_cast<const uint8_t*>(data), 0, 0);
    };
    hooks.addToServerList = &addToServerList;
    hooks.sendYouWereAdded = [](ICQSession* session, uint32_t uin) {
        telvo::protocol::sendUserDetails(session, 0, uin, kTypeAdded, "");
    };
    hooks.updateServerList = &updateServerList;
    hooks.sendBasicInfo = [](ICQSession* session) { ICQSendBasicInfo(session); };
    // the timer checks the birthday whenever the day it last saw changes
    hooks.forceBirthdayCheck = [](ICQSession* session) { session->lastDay.store(0); };
    return hooks;
}

}  // namespace

ContactHooks& contactHooks() {
    static ContactHooks hooks = defaultHooks();
    return hooks;
}

namespace {

void saveContacts(ICQSession* session) {
    saveContactFileIfChanged(session);
}

// The timer's minute: housekeeping, then the contact file when it changed.
void contactsMinute(ICQSession* session) {
    minuteHousekeeping(session);
    freeLeftQueues(session);
    if (ContactState* state = contactState(session))
        state->live.releaseRetired();
    saveContactFileIfChanged(session);
}

// At stop, after every window and thread of the session is gone: no record
// keeps a handle, and the message queues go before the list itself.
void releaseContactWindows(ICQSession* session) {
    forEachUser(session, [](ICQUser* user) {
        user->messageWindow.store(0);
        user->messageThread.store(-1);
        user->shownMessage.store(nullptr);
        if (user->messageQueue)
            destroyList(&user->messageQueue);
        return false;
    });
    session->systemShown.store(nullptr);
}

void contactsSecond(ICQSession* session) {
    giveBackIfDue(session);
}

int contactMode(ICQSession* session, uint32_t uin, int32_t* mode) {
    ICQUser* user = ICQQueryUser(session, uin);
    if (!user)
        return -1;
    if (mode)
        *mode = user->mode.load();
    return 0;
}

int contactPeerOpen(ICQSession* session, uint32_t uin, int* open) {
    ICQUser* user = ICQQueryUser(session, uin);
    if (!user)
        return -1;
    if (open)
        *open = user->peerSocket.load() > 0 ? 1 : 0;
    return 0;
}

[[maybe_unused]] const bool kHooked = [] {
    auto& hooks = telvo::sessionHooks();
    hooks.loadContacts = &loadContactFile;
    hooks.saveContacts = &saveContacts;
    hooks.blinkContacts = &blinkUsers;
    hooks.contactsBlinking = &anyPending;
    hooks.contactsSecond = &contactsSecond;
    hooks.rebuildContactView = &rebuildIfStale;
    hooks.contactsMinute = &contactsMinute;
    hooks.sweepUserDatabase = &purgeUserDatabase;
    hooks.releaseContactWindows = &releaseContactWindows;
    hooks.contactMode = &contactMode;
    hooks.contactPeerOpen = &contactPeerOpen;
    hooks.queryUserField = &queryUserField;
    hooks.loadCodepages = &telvo::codepage::loadCodepageSettings;
    hooks.unsendable = &telvo::codepage::unsendableFor;
    hooks.parseCodepage = &telvo::codepage::parseCodepage;
    return true;
}();

}  // namespace

}  // namespace telvo::contacts

bool telvo::contacts::attachSession(ICQSession* session) {
    if (!session)
        return false;
    if (!session->contacts && createList(&session->memory, &session->contacts) < -1)
        return false;
    if (!session->systemEvents && createList(&session->memory, &session->systemEvents) < -1)
        return false;
    return contactState(session) != nullptr;
}

// The state lives in the session's pool and goes with it.
void telvo::contacts::detachSession(ICQSession* /*session*/) {}
