// Datagram processing of the client against any bytes. The harness writes the
// session number and UIN into the header, so the fuzzer reaches every handler.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <arpa/inet.h>

#include "common/lockedlist.h"
#include "core/protocol/codec/bytes.h"
#include "core/protocol/codec/v5codec.h"
#include "core/protocol/receiver.h"
#include "telvo/contacts.h"
#include "telvo/net.h"
#include "telvo/session.h"

namespace {

constexpr uint32_t kUin = 1001;
constexpr uint32_t kSessionId = 0x01020304;
constexpr uint32_t kContact = 4242;

ICQSession* session() {
    static ICQSession* shared = [] {
        auto* s = new ICQSession;
        s->uin = kUin;
        s->sessionId.store(kSessionId);
        s->running.store(0);  // no waits for a main window
        s->udpSocket.store(ICQOpenUDP());
        ICQBindSocket(s->udpSocket.load(), 0);
        s->serverAddress.store(htonl(INADDR_LOOPBACK));
        s->serverPort.store(9);
        s->mode.store(0);
        s->flags.store(SF_LOGGED_ON);
        telvo::createList(&s->memory, &s->pendingPackets);
        telvo::createList(&s->memory, &s->contacts);
        telvo::createList(&s->memory, &s->systemEvents);
        ICQAddUser(s, kContact, "friend", nullptr, nullptr, nullptr, nullptr, UF_CONFIRMED);
        return s;
    }();
    return shared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > telvo::v5::kMaxDatagram)
        return 0;
    ICQSession* s = session();
    uint8_t buffer[telvo::v5::kMaxDatagram];
    std::memcpy(buffer, data, size);
    if (size >= telvo::v5::kServerHeaderSize) {
        telvo::v5::put32(buffer + 3, kSessionId);
        telvo::v5::put32(buffer + 13, kUin);
    }
    // every datagram counts as new, so repeats do not hide the handlers
    s->lastReceived.store(0xFFFFFFFFu);
    s->infoRequestUser.store(kContact);
    telvo::protocol::processDatagram(s, buffer, size, htonl(0x7F000002), 4000);
    telvo::listClear(s->pendingPackets);
    return 0;
}
