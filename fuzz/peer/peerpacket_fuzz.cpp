// Any bytes decode without a fault; a decoded peer message encodes back to
// the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/peer/codec/peerpackets.h"

using namespace telvo::peer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto handshake = decodeHandshake(data, size)) {
        Bytes again = encodeHandshake(*handshake);
        // The decoder must refuse UIN 0, and an encoded handshake has one fixed size whatever its
        // fields hold.
        if (again.size() != kHandshakeSize || handshake->uin == 0)
            std::abort();
    }
    auto packet = decodePacket(data, size);
    if (!packet)
        return 0;
    // The trailer's length is not checked first, so the readers must cope with offsets past its
    // end: a 32-bit read at 32 needs 36 bytes.
    for (size_t offset : {13u, 15u, 17u, 21u, 24u, 28u, 32u}) {
        trailerU8(packet->trailer, offset);
        trailerU16(packet->trailer, offset);
        trailerU32(packet->trailer, offset);
    }
    if (auto request = decodeFileRequest(packet->trailer)) {
        // The name is taken out of the trailer, so it cannot be longer than that.
        if (request->name.size() > packet->trailer.size())
            std::abort();
    }
    // Only these two commands are put through the round trip.
    if (packet->command == 2010 || packet->command == 2030) {
        Bytes again = encodeMessage(packet->uin, packet->command, packet->type, packet->text,
                                    packet->trailer);
        // encodeMessage() puts two bytes ahead of the packet that decodePacket() does not take, so
        // they are skipped.
        auto back = decodePacket(again.data() + 2, again.size() - 2);
        if (!back || back->text != packet->text || back->type != packet->type ||
            back->trailer != packet->trailer)
            std::abort();
    }
    return 0;
}
