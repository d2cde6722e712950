/*
 * Encodes and decodes the peer handshake and messages, and maps status modes to wire codes. An
 * outgoing message is built from the inside out: a trailer builder writes the common 17-byte head
 * and its own fields, encodeMessage() puts the header and text before it, and frame() adds the
 * length. Decoding starts after that length prefix. The trailer of an incoming message stays as
 * raw bytes, to be read by offset or, for a file request, field by field.
 */
#include "core/peer/codec/peerpackets.h"

namespace telvo::peer {

namespace {

struct StatusEntry {
    int32_t value;
    uint16_t code;
    uint16_t flags;
};

// Order matters: code 0 stands in three rows, and a lookup by code takes the first.
constexpr StatusEntry kStatusTable[] = {
    {0x0000, 0, 0x0000},  {0x0001, 4, 0x0100}, {0x0010, 9, 0x0200}, {0x0013, 10, 0x1000},
    {0x0005, 14, 0x0800}, {0x0020, 0, 0x0000}, {0x0100, 0, 0x0080},
};

// Used for the trailer head only; the handshake sends its addresses unchanged, zero included.
uint32_t orLoopback(uint32_t address) {
    return address ? address : kLoopback;
}

}  // namespace

Bytes frame(const Bytes& payload) {
    Bytes out;
    out.reserve(payload.size() + 2);
    // The length leaves out its own two bytes: a payload of 300 starts with 2C 01 and gives 302
    // bytes. The field has 16 bits, so a payload must stay within 65535.
    Writer(out).u16(static_cast<uint32_t>(payload.size())).bytes(payload.data(), payload.size());
    return out;
}

Bytes encodeHandshake(const Handshake& handshake) {
    Bytes out;
    Writer(out)
        .u8(0xFF)
        .u32(handshake.version)
        .u32(handshake.filePort)
        .u32(handshake.uin)
        .u32(handshake.hostAddress)
        .u32(handshake.publicAddress)
        .u8(4)
        .u32(handshake.port);
    return out;
}

std::optional<Handshake> decodeHandshake(const uint8_t* data, size_t size) {
    Reader in(data, size);
    // An empty packet reads as 0 and is turned away here too.
    if (in.u8() != 0xFF)
        return std::nullopt;
    Handshake handshake;
    handshake.version = in.u32();
    handshake.filePort = in.u32();
    handshake.uin = in.u32();
    handshake.hostAddress = in.u32();
    handshake.publicAddress = in.u32();
    in.skip(1);
    handshake.port = in.u32();
    // A UIN of 0 is refused even when every field is present.
    if (!in.ok() || handshake.uin == 0)
        return std::nullopt;
    return handshake;
}

PeerStatus peerStatus(int32_t mode) {
    // Only the low nine bits count, and they must match a row exactly: 0x10005 becomes 0x0005 and
    // gives code 14, while 0x0011 matches nothing and gives the default status.
    int32_t value = mode & 0x1FF;
    for (const auto& entry : kStatusTable) {
        if (entry.value == value)
            return {entry.code, entry.flags};
    }
    return {};
}

int32_t statusForCode(uint16_t code) {
    // Code 0 therefore gives 0x0000, never 0x0020 or 0x0100; an unknown code gives -1.
    for (const auto& entry : kStatusTable) {
        if (entry.code == code)
            return entry.value;
    }
    return -1;
}

void writeTrailerHead(Writer& out, const TrailerHead& head) {
    out.u32(orLoopback(head.publicAddress))
        .u32(orLoopback(head.hostAddress))
        .u32(head.localPort)
        .u8(4)
        .u16(head.statusCode)
        .u16(head.flags);
}

Bytes messageTrailer(const TrailerHead& head, uint32_t sequence) {
    Bytes out;
    Writer w(out);
    writeTrailerHead(w, head);
    w.u32(sequence);
    return out;
}

// Port 0x1234 goes out as 12 34 at offset 20 and as 34 12 at 24. The sequence is at 28, which
// makes 32 bytes.
Bytes chatTrailer(const TrailerHead& head, uint16_t chatPort, uint32_t sequence) {
    Bytes out;
    Writer w(out);
    writeTrailerHead(w, head);
    // offset 17: 1, a zero, the port in network order, zeros, the port again at 24
    w.u16(1).u8(0).u16be(chatPort).u16(0).u16(chatPort).u16(0).u32(sequence);
    return out;
}

Bytes fileRequestTrailer(const TrailerHead& head, std::string_view name, uint32_t totalSize,
                         uint32_t sequence) {
    Bytes out;
    Writer w(out);
    writeTrailerHead(w, head);
    // The name varies in length, so the size and sequence after it have no fixed offset and must
    // be read in order.
    w.zeros(4).lengthText(name).u32(totalSize).u32(0).u32(sequence);
    return out;
}

Bytes fileAnswerTrailer(const TrailerHead& head, uint16_t listenerPort, uint32_t sequence) {
    Bytes out;
    Writer w(out);
    writeTrailerHead(w, head);
    // The port stands at offset 17 in network order and again at 28 as a little-endian word; the
    // sequence follows at 32.
    w.u16be(listenerPort).u16(0).u16(1).zeros(5).u32(listenerPort).u32(sequence);
    return out;
}

Bytes encodeMessage(uint32_t ownUin, uint16_t command, uint16_t type, std::string_view text,
                    const Bytes& trailer) {
    Bytes payload;
    // The fixed fields before the text take 4+2+2+2+4+2+2 = 18 bytes, and the 1 is the text's NUL.
    payload.reserve(18 + text.size() + 1 + trailer.size());
    Writer w(payload);
    w.u32(ownUin).u16(3).u16(command);
    w.u16(0).u32(ownUin).u16(type).u16(static_cast<uint32_t>(text.size() + 1));
    w.text(text).u8(0).bytes(trailer.data(), trailer.size());
    return frame(payload);
}

std::optional<PeerPacket> decodePacket(const uint8_t* data, size_t size) {
    Reader in(data, size);
    PeerPacket packet;
    packet.uin = in.u32();
    packet.version = in.u16();
    packet.command = in.u16();
    if (!in.ok())
        return std::nullopt;
    // Other commands return with only the UIN, version and command filled; whatever follows is not
    // examined.
    if (packet.command != 2010 && packet.command != 2030)
        return packet;
    in.skip(2);
    packet.headUin = in.u32();
    packet.type = in.u16();
    uint16_t textLength = in.u16();
    // The reader moves on by the declared length even if a NUL ends the text earlier, so the
    // trailer starts in the right place.
    packet.text = in.text(textLength);
    if (!in.ok())
        return std::nullopt;
    size_t rest = in.remaining();
    const uint8_t* trailer = in.take(rest);
    if (rest)
        packet.trailer.assign(trailer, trailer + rest);
    return packet;
}

std::optional<uint8_t> trailerU8(const Bytes& trailer, size_t offset) {
    // Adding to the offset avoids subtracting from the size, which would wrap around on an empty
    // trailer.
    if (offset + 1 > trailer.size())
        return std::nullopt;
    return trailer[offset];
}

std::optional<uint16_t> trailerU16(const Bytes& trailer, size_t offset) {
    if (offset + 2 > trailer.size())
        return std::nullopt;
    return static_cast<uint16_t>(trailer[offset] | (trailer[offset + 1] << 8));
}

std::optional<uint32_t> trailerU32(const Bytes& trailer, size_t offset) {
    // Each half checks its own bounds: in a trailer of 32 bytes offset 28 works, while 29 fails on
    // the high half.
    auto low = trailerU16(trailer, offset);
    auto high = trailerU16(trailer, offset + 2);
    if (!low || !high)
        return std::nullopt;
    return static_cast<uint32_t>(*low) | (static_cast<uint32_t>(*high) << 16);
}

std::optional<FileRequest> decodeFileRequest(const Bytes& trailer) {
    Reader in(trailer);
    // Skips the head up to its flags: two addresses, the port, one byte and the status code,
    // 4+4+4+1+2.
    in.skip(15);
    FileRequest request;
    request.flags = in.u16();
    in.skip(4);
    request.name = in.lengthText(kMaxPeerPacket);
    request.totalSize = in.u32();
    in.u32();
    request.sequence = in.u32();
    if (!in.ok())
        return std::nullopt;
    return request;
}

}  // namespace telvo::peer
