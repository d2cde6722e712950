// Datagram processing of the client against any bytes. The harness writes the
// session number and UIN into the header, so the fuzzer reaches every handler.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <arpa/inet.h>

#include "common/lockedlist.h"
#include "core/contacts/messagequeue.h"
#include "core/contacts/userrecord.h"
#include "core/protocol/codec/bytes.h"
#include "core/protocol/codec/v5codec.h"
#include "core/protocol/protocolstate.h"
#include "core/protocol/receiver.h"
#include "fuzz/support/streamfuzz.h"
#include "telvo/contacts.h"

using namespace telvo::fuzz;

namespace {

// The shared session, running (contacts are found only then) with a main
// window that takes every message, so nothing waits for one.
ICQSession* runningSession() {
    static ICQSession* session = [] {
        ICQSession* s = serverSession();
        s->mainWindow.store(immediateWindow(nullptr));
        return s;
    }();
    session->running.store(1);
    return session;
}

// Back to one confirmed contact with empty queues: records an input added
// for strangers go, and what it filed is read away, so memory stays flat
// however long the run.
void resetContacts(ICQSession* s) {
    // a refreshed contact leaves its old record behind too
    ICQUser* kept = telvo::contacts::findLiveUser(s, kContactUin);
    std::vector<ICQUser*> others;
    telvo::contacts::forEachUser(s, [&](ICQUser* user) {
        if (user != kept)
            others.push_back(user);
        return false;
    });
    for (ICQUser* user : others) telvo::contacts::freeUser(s, user);
    // added again only when an input deleted it: an addition is sent to the server
    ICQUser* contact = kept;
    if (contact != nullptr)
        contact->flags.store(UF_CONFIRMED);
    else
        contact =
            ICQAddUser(s, kContactUin, "friend", nullptr, nullptr, nullptr, nullptr, UF_CONFIRMED);
    if (contact != nullptr)
        while (ICQMessage* message = telvo::contacts::firstMessage(contact))
            if (ICQDeleteMessage(s, contact, 0, message, 0) == 0)
                break;
    while (ICQSystemItem* item = telvo::contacts::firstSystemItem(s))
        if (ICQDeleteMessage(s, nullptr, 0, &item->message, 0) == 0)
            break;
    // emptied queues are freed on the second tick after
    telvo::contacts::freeLeftQueues(s);
    telvo::contacts::freeLeftQueues(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > telvo::v5::kMaxDatagram)
        return 0;
    ICQSession* s = runningSession();
    uint8_t buffer[telvo::v5::kMaxDatagram];
    std::memcpy(buffer, data, size);
    if (size >= telvo::v5::kServerHeaderSize) {
        telvo::v5::put32(buffer + 3, kSessionId);
        telvo::v5::put32(buffer + 13, kOwnUin);
    }
    // an input that logged the session off or started a new logon would
    // turn every later one away at the session check
    s->sessionId.store(kSessionId);
    s->mode.store(0);
    s->flags.store(SF_LOGGED_ON);
    // every datagram counts as new, so repeats do not hide the handlers
    s->lastReceived.store(0xFFFFFFFFu);
    if (ProtocolState* protocol = telvo::protocol::state(s)) {
        protocol->received.reset();
        protocol->partlyHandled = {};
    }
    s->infoRequestUser.store(kContactUin);
    telvo::protocol::processDatagram(s, buffer, size, htonl(0x7F000002), 4000);
    resetContacts(s);
    telvo::listClear(s->pendingPackets);
    return 0;
}
