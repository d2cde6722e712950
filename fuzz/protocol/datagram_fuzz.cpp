// Datagram processing of the client against any bytes. The harness writes the
// session number and UIN into the header, so the fuzzer reaches every handler.
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Messages an input filed are read away, so the queues start empty for the
// next one and memory stays flat however long the run.
void readQueuesEmpty(ICQSession* s) {
    while (ICQSystemItem* item = telvo::contacts::firstSystemItem(s))
        if (ICQDeleteMessage(s, nullptr, 0, &item->message, 0) == 0)
            break;
    telvo::contacts::forEachUser(s, [s](ICQUser* user) {
        while (ICQMessage* message = telvo::contacts::firstMessage(user))
            if (ICQDeleteMessage(s, user, 0, message, 0) == 0)
                break;
        return false;
    });
    // emptied queues are freed on the second tick after
    telvo::contacts::freeLeftQueues(s);
    telvo::contacts::freeLeftQueues(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > telvo::v5::kMaxDatagram)
        return 0;
    ICQSession* s = serverSession();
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
    if (ProtocolState* protocol = telvo::protocol::state(s))
        protocol->received.reset();
    s->infoRequestUser.store(kContactUin);
    telvo::protocol::processDatagram(s, buffer, size, htonl(0x7F000002), 4000);
    telvo::listClear(s->pendingPackets);
    readQueuesEmpty(s);
    return 0;
}
