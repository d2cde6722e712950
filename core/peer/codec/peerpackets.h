// Packets of the peer message connection: framing, handshake, messages and
// acknowledgements with their trailers. Pure functions over bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/peer/codec/bytes.h"

namespace telvo::peer {

constexpr size_t kMaxPeerPacket = 2048;
constexpr size_t kHandshakeSize = 26;
constexpr size_t kTrailerSize = 21;
constexpr size_t kChatTrailerSize = 32;
constexpr size_t kFileAnswerTrailerSize = 36;
constexpr uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 in network order
constexpr uint16_t kDefaultMessageFlags = 0x10;

// The 16-bit little-endian length followed by the payload.
Bytes frame(const Bytes& payload);

struct Handshake {
    uint32_t version = 3;
    uint32_t filePort = 0;  // offset 5: a file or chat connection's listener port
    uint32_t uin = 0;
    uint32_t hostAddress = 0;
    uint32_t publicAddress = 0;
    uint32_t port = 0;  // offset 22: the peer listener port
};
Bytes encodeHandshake(const Handshake& handshake);
// Null unless 0xFF, at least 26 bytes and a non-zero UIN.
std::optional<Handshake> decodeHandshake(const uint8_t* data, size_t size);

// Peer status code and table flags for a status word.
struct PeerStatus {
    uint16_t code = 0;
    uint16_t flags = 0;
};
PeerStatus peerStatus(int32_t mode);
// The status value that first has the code, or -1 when no entry has it.
int32_t statusForCode(uint16_t code);

// The first 17 bytes of every trailer.
struct TrailerHead {
    uint32_t publicAddress = 0;  // 127.0.0.1 when 0
    uint32_t hostAddress = 0;    // 127.0.0.1 when 0
    uint32_t localPort = 0;
    uint16_t statusCode = 0;
    uint16_t flags = 0;
};
void writeTrailerHead(Writer& out, const TrailerHead& head);
// Message or acknowledgement: head and the sequence.
Bytes messageTrailer(const TrailerHead& head, uint32_t sequence);
// Chat request or chat answer; chatPort 0 for a request or a refusal.
Bytes chatTrailer(const TrailerHead& head, uint16_t chatPort, uint32_t sequence);
// File request block: trailer head, four zeros, the name, size, zero, sequence.
Bytes fileRequestTrailer(const TrailerHead& head, std::string_view name, uint32_t totalSize,
                         uint32_t sequence);
// File answer: listenerPort 0 for a refusal.
Bytes fileAnswerTrailer(const TrailerHead& head, uint16_t listenerPort, uint32_t sequence);

// A whole framed peer packet: header, message head, text (with its NUL) and
// trailer. text is already in the network code page and may hold 0xFE.
Bytes encodeMessage(uint32_t ownUin, uint16_t command, uint16_t type, std::string_view text,
                    const Bytes& trailer);

// A received peer packet (after the framing length).
struct PeerPacket {
    uint32_t uin = 0;
    uint16_t version = 0;
    uint16_t command = 0;
    uint32_t headUin = 0;
    uint16_t type = 0;
    std::string text;  // without its NUL, cut at the first NUL
    Bytes trailer;     // everything after the text
};
// Null when the header (and for 2010/2030 the message head and its text) does
// not fit the packet.
std::optional<PeerPacket> decodePacket(const uint8_t* data, size_t size);

// Fields of a received trailer by offset; null when the trailer is too short.
std::optional<uint16_t> trailerU16(const Bytes& trailer, size_t offset);
std::optional<uint32_t> trailerU32(const Bytes& trailer, size_t offset);
std::optional<uint8_t> trailerU8(const Bytes& trailer, size_t offset);

// A received file request (type 3 of 2030): the name and size after the block.
struct FileRequest {
    std::string name;
    uint32_t totalSize = 0;
    uint32_t sequence = 0;
    uint16_t flags = 0;
};
std::optional<FileRequest> decodeFileRequest(const Bytes& trailer);

}  // namespace telvo::peer
