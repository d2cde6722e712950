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
#include "fuzz/support/streamfuzz.h"

using namespace telvo::fuzz;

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
    // every datagram counts as new, so repeats do not hide the handlers
    s->lastReceived.store(0xFFFFFFFFu);
    s->infoRequestUser.store(kContactUin);
    telvo::protocol::processDatagram(s, buffer, size, htonl(0x7F000002), 4000);
    telvo::listClear(s->pendingPackets);
    return 0;
}
