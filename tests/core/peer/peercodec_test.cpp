/*
 * Checks the peer packet codec on byte arrays alone, with no sockets or sessions. Encoded packets
 * are compared with fixed bytes or read at fixed offsets, then decoded again to see that the
 * values survive. encodeMessage puts a 2-byte length in front that decodePacket does not expect,
 * so the tests skip it before decoding. Trailer offsets count from the start of the trailer.
 * Damaged copies of good packets must give an empty result, not a partly filled one.
 */
#include <gtest/gtest.h>

#include "core/peer/codec/peerpackets.h"

using namespace telvo::peer;

namespace {

// Takes ints so that byte values can be listed without casts; each keeps its low 8 bits.
Bytes hex(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

}  // namespace

TEST(PeerCodec, HandshakeGoldenBytesAndRoundTrip) {
    Handshake h;
    h.filePort = 0x1234;
    h.uin = 1000001;  // 0x000F4241
    // Addresses hold their first byte lowest, so this value is written as 127, 0, 0, 1 and the
    // next as 10, 0, 0, 2.
    h.hostAddress = 0x0100007F;
    h.publicAddress = 0x0200000A;
    h.port = 0x5678;
    Bytes bytes = encodeHandshake(h);
    // 26 bytes: the marker, then little-endian fields of four bytes, except for the single 4
    // before the port. Both ports take four bytes although their values fit in two.
    EXPECT_EQ(bytes, hex({0xFF, 3, 0, 0, 0,  0x34, 0x12, 0, 0, 0x41, 0x42, 0x0F, 0,
                          127,  0, 0, 1, 10, 0,    0,    2, 4, 0x78, 0x56, 0,    0}));
    auto back = decodeHandshake(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->uin, h.uin);
    EXPECT_EQ(back->port, h.port);
    EXPECT_EQ(back->publicAddress, h.publicAddress);
}

TEST(PeerCodec, BadHandshakesAreRefused) {
    Handshake h;
    h.uin = 5;
    Bytes good = encodeHandshake(h);
    Bytes wrongMarker = good;
    wrongMarker[0] = 0xFE;
    Bytes noUin = encodeHandshake(Handshake{});
    // A wrong marker, a number of 0, a handshake one byte short and no bytes at all. For the last
    // one data() may be null, so the size has to be checked first.
    for (const Bytes& bad : {wrongMarker, noUin, Bytes(good.begin(), good.end() - 1), Bytes{}}) {
        EXPECT_FALSE(decodeHandshake(bad.data(), bad.size()));
    }
}

TEST(PeerCodec, FrameIsLittleEndianLength) {
    // The length does not count its own two bytes.
    EXPECT_EQ(frame(hex({1, 2, 3})), hex({3, 0, 1, 2, 3}));
    EXPECT_EQ(frame(Bytes{}), hex({0, 0}));
}

TEST(PeerCodec, UrlMessageHasTextLengthFourAndFrame43) {
    TrailerHead head;
    PeerStatus status = peerStatus(0);
    head.statusCode = status.code;
    head.flags = kDefaultMessageFlags | status.flags;
    std::string text = "d\xFEu";
    Bytes packet = encodeMessage(42, 2030, 4, text, messageTrailer(head, 7));
    // 2 bytes of frame length, 18 of head, 4 of text with its NUL and 21 of trailer make 45; the
    // frame length leaves itself out and says 43.
    ASSERT_EQ(packet.size(), 45u);
    EXPECT_EQ(packet[0] | (packet[1] << 8), 43);
    auto decoded = decodePacket(packet.data() + 2, packet.size() - 2);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->command, 2030);
    EXPECT_EQ(decoded->type, 4);
    EXPECT_EQ(decoded->text, text);
    EXPECT_EQ(packet[2 + 8 + 8], 4);  // text length field
    ASSERT_EQ(decoded->trailer.size(), kTrailerSize);
    // The sequence number fills the last four bytes of the trailer.
    EXPECT_EQ(*trailerU32(decoded->trailer, 17), 7u);
    EXPECT_EQ(*trailerU32(decoded->trailer, 0), kLoopback);  // 0 becomes 127.0.0.1
}

TEST(PeerCodec, StatusTable) {
    struct Case {
        int32_t mode;
        uint16_t code;
        uint16_t flags;
    };
    // Bits above the low 16 are ignored, so 0x20005 gives the same as mode 5. 0x100 has a flag but
    // no code of its own, and an unknown mode such as 0x77 falls back to zeros.
    for (Case c : {Case{0, 0, 0}, Case{1, 4, 0x100}, Case{0x10, 9, 0x200}, Case{0x13, 10, 0x1000},
                   Case{0x5 | 0x20000, 14, 0x800}, Case{0x20, 0, 0}, Case{0x100, 0, 0x80},
                   Case{0x77, 0, 0}}) {
        PeerStatus s = peerStatus(c.mode);
        EXPECT_EQ(s.code, c.code) << c.mode;
        EXPECT_EQ(s.flags, c.flags) << c.mode;
    }
    EXPECT_EQ(statusForCode(14), 5);
    EXPECT_EQ(statusForCode(0), 0);
    // An unknown code gives -1, which keeps it apart from code 0, a valid answer of mode 0.
    EXPECT_EQ(statusForCode(77), -1);
}

TEST(PeerCodec, NotAvailableTrailerCarriesCode14AndFlags0810) {
    PeerStatus s = peerStatus(5);
    TrailerHead head;
    head.statusCode = s.code;
    head.flags = kDefaultMessageFlags | s.flags;
    Bytes trailer = messageTrailer(head, 1);
    EXPECT_EQ(*trailerU16(trailer, 13), 14);
    // 0x0800 from the status combined with the default 0x0010.
    EXPECT_EQ(*trailerU16(trailer, 15), 0x0810);
}

TEST(PeerCodec, ChatTrailerLayout) {
    TrailerHead head;
    head.statusCode = 1;
    Bytes trailer = chatTrailer(head, 0x1234, 99);
    ASSERT_EQ(trailer.size(), kChatTrailerSize);
    EXPECT_EQ(*trailerU16(trailer, 17), 1);
    EXPECT_EQ(trailer[20], 0x12);  // network order
    EXPECT_EQ(trailer[21], 0x34);
    // The same port a second time, now little-endian; the two copies must agree.
    EXPECT_EQ(*trailerU16(trailer, 24), 0x1234);
    EXPECT_EQ(*trailerU32(trailer, 28), 99u);
    EXPECT_EQ(*trailerU8(trailer, 13), 1);
    // a chat acceptance: 51 bytes framed length
    Bytes ack = encodeMessage(1, 2010, 2, "", trailer);
    // 18 bytes of head, 1 for the NUL of the empty text and 32 of trailer.
    EXPECT_EQ(ack[0] | (ack[1] << 8), 51);
}

TEST(PeerCodec, FileRequestAndAnswer) {
    TrailerHead head;
    head.flags = 0x10;
    Bytes block = fileRequestTrailer(head, "*.txt", 300, 12);
    Bytes packet = encodeMessage(1, 2030, 3, "docs", block);
    // 5 is "docs" and 6 is "*.txt", each with its NUL; 53 is the 18-byte head plus the 35 fixed
    // bytes of the trailer.
    EXPECT_EQ(packet[0] | (packet[1] << 8), 5 + 6 + 53);
    auto decoded = decodePacket(packet.data() + 2, packet.size() - 2);
    ASSERT_TRUE(decoded);
    auto request = decodeFileRequest(decoded->trailer);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->name, "*.txt");
    EXPECT_EQ(request->totalSize, 300u);
    EXPECT_EQ(request->sequence, 12u);

    Bytes answer = fileAnswerTrailer(head, 0x4321, 12);
    ASSERT_EQ(answer.size(), kFileAnswerTrailerSize);
    EXPECT_EQ(answer[17], 0x43);
    // The offset where a request keeps its name length: an empty name still counts its NUL.
    EXPECT_EQ(*trailerU16(answer, 21), 1);
    EXPECT_EQ(*trailerU32(answer, 28), 0x4321u);
    EXPECT_EQ(*trailerU32(answer, 32), 12u);
    // 18 bytes of head, 1 for the empty text and 36 of trailer.
    EXPECT_EQ(encodeMessage(1, 2010, 3, "", answer)[0], 55);
}

TEST(PeerCodec, MalformedPacketsAreRefused) {
    TrailerHead head;
    Bytes good = encodeMessage(1, 2030, 1, "hello", messageTrailer(head, 1));
    Bytes body(good.begin() + 2, good.end());
    // text length beyond the packet
    Bytes longText = body;
    // Together the two bytes claim 0x7FFF, or 32767, bytes of text.
    longText[16] = 0xFF;
    longText[17] = 0x7F;
    EXPECT_FALSE(decodePacket(longText.data(), longText.size()));
    // cut inside the head
    EXPECT_FALSE(decodePacket(body.data(), 12));
    EXPECT_FALSE(decodePacket(body.data(), 3));
    // missing NUL: the text is taken as it is, the trailer is empty
    Bytes noNul(body.begin(), body.begin() + 18 + 5);
    // The body was cut after the five letters, so the length drops from 6 to 5 to match what is
    // left.
    noNul[16] = 5;
    auto decoded = decodePacket(noNul.data(), noNul.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->text, "hello");
    // Reading at offset 17 of an empty trailer gives no value instead of reading past the end.
    EXPECT_FALSE(trailerU32(decoded->trailer, 17));
    // a file request whose name length runs past the trailer
    Bytes block = fileRequestTrailer(head, "a.txt", 1, 1);
    block[21] = 0xF0;
    EXPECT_FALSE(decodeFileRequest(block));
}
