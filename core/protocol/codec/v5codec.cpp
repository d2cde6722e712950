#include "core/protocol/codec/v5codec.h"

#include <algorithm>

#include "core/protocol/codec/bytes.h"

namespace telvo::v5 {

namespace {

constexpr size_t kCheckOffset = 20;
// Bytes 0 to 9, from the version through the uin, stay readable on the wire.
constexpr size_t kScrambleStart = 10;
constexpr size_t kPasswordLengthOffset = kClientHeaderSize + 8;

// The four bytes all lie below kScrambleStart, so sender and receiver see the same values. For uin
// 0x00012345 the result is 0x01000045, as bytes 2 and 4 are zero.
uint32_t firstHalf(const uint8_t* plain) {
    return (static_cast<uint32_t>(plain[8]) << 24) | (static_cast<uint32_t>(plain[4]) << 16) |
           (static_cast<uint32_t>(plain[2]) << 8) | plain[6];
}

// XOR undoes itself, so the same call scrambles and unscrambles. Whole words are processed, which
// may run past the end: with length 24 the last word starts at 26 and ends at 29, so the buffer
// needs kScrambleSlack extra bytes.
void xorWords(uint8_t* packet, size_t length, uint32_t key) {
    for (size_t i = kScrambleStart; i < length + 3; i += 4)
        put32(packet + i, get32(packet + i) ^ (key + kTable[i & 0xFF]));
}

}  // namespace

std::vector<uint8_t> buildPlain(const ClientHeader& header, const uint8_t* parameters,
                                size_t length) {
    std::vector<uint8_t> packet;
    // Reserving the slack too lets scramble grow the packet without a new allocation.
    packet.reserve(kClientHeaderSize + length + kScrambleSlack);
    Writer out(packet);
    out.u16(kVersion).u32(0).u32(header.uin).u32(header.sessionId).u16(header.command);
    out.u16(header.sequence1).u16(header.sequence2).u32(0);
    if (parameters != nullptr && length > 0)
        out.bytes(parameters, length);
    return packet;
}

// Needs the plain packet. With r1 = 24, a byte 0x41 there and r2 = 3, n2 is 0x184103 followed by
// the byte kTable[3], before the XOR below. Only the low 8 bits of r1 survive the shift.
uint32_t checkCode(const uint8_t* plain, size_t length, uint32_t r1, uint32_t r2) {
    uint32_t n1 = firstHalf(plain);
    uint8_t at = r1 < length ? plain[r1] : 0;
    uint32_t n2 =
        (r1 << 24) + (static_cast<uint32_t>(at) << 16) + ((r2 & 0xFF) << 8) + kTable[r2 & 0xFF];
    n2 ^= 0x00FF00FFu;
    return n1 ^ n2;
}

// Moves five groups of bits to new places. The masks cover all 32 bits once and the targets do not
// overlap, so the sums never carry and nothing is lost: 0x1 becomes 0x1000 and 0x400 becomes 0x1.
uint32_t scrambleCheckCode(uint32_t c) {
    return ((c & 0x0000001Fu) << 12) + ((c & 0x03E003E0u) << 1) + ((c & 0xF8000400u) >> 10) +
           ((c & 0x0000F800u) << 16) + ((c & 0x041F0000u) >> 15);
}

uint32_t unscrambleCheckCode(uint32_t s) {
    return ((s >> 12) & 0x0000001Fu) | ((s >> 1) & 0x03E003E0u) | ((s << 10) & 0xF8000400u) |
           ((s >> 16) & 0x0000F800u) | ((s << 15) & 0x041F0000u);
}

void scramble(std::vector<uint8_t>& packet, uint32_t code) {
    size_t length = packet.size();
    put32(packet.data() + kCheckOffset, code);
    // The key uses the real length, so it is taken before the slack is added.
    uint32_t key = static_cast<uint32_t>(length) * kScrambleMultiplier + code;
    packet.resize(length + kScrambleSlack, 0);
    xorWords(packet.data(), length, key);
    packet.resize(length);
    // Written after the XOR, because the receiver needs the code to build the key.
    put32(packet.data() + kCheckOffset, scrambleCheckCode(code));
}

std::vector<uint8_t> encodeWith(const ClientHeader& header, const uint8_t* parameters,
                                size_t length, uint32_t r1, uint32_t r2) {
    std::vector<uint8_t> packet = buildPlain(header, parameters, length);
    scramble(packet, checkCode(packet.data(), packet.size(), r1, r2));
    return packet;
}

// The parameters must not be empty, as their length is the divisor. Ten bytes give r1 from 24 to
// 33. r1 is drawn before r2, an order that matters for repeating a seeded run.
std::vector<uint8_t> encode(const ClientHeader& header, const uint8_t* parameters, size_t length,
                            RandomSource& random) {
    size_t total = kClientHeaderSize + length;
    uint32_t r1 =
        static_cast<uint32_t>(random.next() % (total - kClientHeaderSize) + kClientHeaderSize);
    uint32_t r2 = random.next() % 255;
    return encodeWith(header, parameters, length, r1, r2);
}

bool decode(const uint8_t* wire, size_t length, std::vector<uint8_t>& plain, bool* checkOk) {
    if (length < kClientHeaderSize || get16(wire) != kVersion)
        return false;
    uint32_t code = unscrambleCheckCode(get32(wire + kCheckOffset));
    uint32_t key = static_cast<uint32_t>(length) * kScrambleMultiplier + code;
    plain.assign(wire, wire + length);
    plain.resize(length + kScrambleSlack, 0);
    xorWords(plain.data(), length, key);
    plain.resize(length);
    put32(plain.data() + kCheckOffset, code);
    if (checkOk != nullptr) {
        // the check code names a parameter position and a table entry it covers
        uint32_t n2 = code ^ firstHalf(plain.data()) ^ 0x00FF00FFu;
        uint32_t r2 = (n2 >> 8) & 0xFF;
        bool found = false;
        // only the low 8 bits of the position survive in the code
        for (size_t r1 = n2 >> 24; r1 < length && !found; r1 += 256)
            found = r1 >= kClientHeaderSize && ((n2 >> 16) & 0xFF) == plain[r1];
        // a sender draws r2 below 255, but other clients draw it from the whole table
        *checkOk = found && (n2 & 0xFF) == kTable[r2];
    }
    return true;
}

bool parseClientHeader(const uint8_t* plain, size_t length, ClientHeader& header) {
    if (length < kClientHeaderSize || get16(plain) != kVersion)
        return false;
    header.uin = get32(plain + 6);
    header.sessionId = get32(plain + 10);
    header.command = get16(plain + 14);
    header.sequence1 = get16(plain + 16);
    header.sequence2 = get16(plain + 18);
    return true;
}

// The version written is always kVersion; header.version is not used.
std::vector<uint8_t> buildServerPacket(const ServerHeader& header, const uint8_t* parameters,
                                       size_t length) {
    std::vector<uint8_t> packet;
    packet.reserve(kServerHeaderSize + length);
    Writer out(packet);
    out.u16(kVersion).u8(0).u32(header.sessionId).u16(header.command);
    out.u16(header.sequence1).u16(header.sequence2).u32(header.uin).u32(0);
    if (parameters != nullptr && length > 0)
        out.bytes(parameters, length);
    return packet;
}

// Any version is accepted and handed to the caller to judge. A short packet leaves header
// unchanged.
bool parseServerHeader(const uint8_t* data, size_t length, ServerHeader& header) {
    if (length < kServerHeaderSize)
        return false;
    header.version = get16(data);
    header.sessionId = get32(data + 3);
    header.command = get16(data + 7);
    header.sequence1 = get16(data + 9);
    header.sequence2 = get16(data + 11);
    header.uin = get32(data + 13);
    return true;
}

std::vector<uint8_t> buildCombined(const ServerHeader& header,
                                   const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> parameters;
    Writer out(parameters);
    // The count is one byte, so at most 255 parts are written and the loop stops at the same
    // limit.
    out.u8(static_cast<uint8_t>(std::min<size_t>(parts.size(), 255)));
    for (size_t i = 0; i < parts.size() && i < 255; ++i) {
        out.u16(static_cast<uint16_t>(parts[i].size()));
        out.bytes(parts[i].data(), parts[i].size());
    }
    ServerHeader combined = header;
    combined.command = kCombined;
    return buildServerPacket(combined, parameters.data(), parameters.size());
}

// Takes the plain form, since the command and length are read directly. A length of 9 at offset 32
// masks bytes 34 to 42, and a length beyond the packet is cut at its end. Other commands come back
// as a plain copy.
std::vector<uint8_t> maskPassword(const uint8_t* plain, size_t length) {
    std::vector<uint8_t> copy(plain, plain + length);
    if (length < kPasswordLengthOffset + 2 || get16(plain + 14) != kLogon)
        return copy;
    size_t count = get16(plain + kPasswordLengthOffset);
    size_t start = kPasswordLengthOffset + 2;
    for (size_t i = start; i < length && i < start + count; ++i) copy[i] = '*';
    return copy;
}

}  // namespace telvo::v5
