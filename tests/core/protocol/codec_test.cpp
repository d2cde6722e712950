/*
 * Checks the v5 packet codec on plain byte buffers, without a session or a socket. Fixed vectors
 * pin the scrambling to known bytes, and generated packets of many lengths then show that decode()
 * undoes encode(). The other tests cover a changed packet, the server and combined layouts, the
 * reader's bounds checks and the masking of passwords for logs. Generated input comes from
 * LinearRandom with constant seeds.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/protocol/codec/bytes.h"
#include "core/protocol/codec/v5codec.h"

namespace telvo::v5 {
namespace {

// Two digits make one byte, so "4e61" gives 0x4E 0x61. A single digit left at the end is dropped.
std::vector<uint8_t> hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// plain is the whole packet before scrambling, with zeros in the check code field at offset 20. r1
// and r2 go into computing code, and wire is the packet expected after scrambling.
struct Vector {
    const char* name;
    const char* plain;
    uint32_t r1;
    uint32_t r2;
    uint32_t code;
    const char* wire;
};

// Known answers, decoded by an independent protocol analyser.
const Vector kVectors[] = {
    {"keep-alive", "0500000000004e61bc004d3c2b1a2e043412000000000000deadbeef", 24, 17, 0xA4211185,
     "0500000000004e61bc00ecd113159ee90c1dc2ed025b6810e6a21f02"},
    {"logon",
     "0500000000004e61bc004d3c2b1ae803420001000000000000105e5f00000000070073656372657400d50000007f"
     "000001000000020003000000000000000800d500500000000300000000290001",
     30, 200, 0xA2FFC8DD,
     "0500000000004e61bc005ceecd6bc8d1a47133d2bed1e9cde6614f8de67128d2e17157b785036da6e6a4f6d1e60e"
     "0fd2e7712cd2e47132d2e67112d2e67126d2337159d2e6710ed2e67131fbe670"},
    {"message",
     "0500000000004e61bc004d3c2b1a0e014300020000000000b17f3905010003006869000000000000000"
     "0000000000000000000",
     27, 254, 0xA7FAFEB1,
     "0500000000004e61bc00cca4046e9e996c74a098751de9ff9e0bb89d2e749b98471d94982f7478982f7466982f74"
     "7f982f749c"},
};

TEST(V5Codec, KnownAnswerVectorsComeOutByteForByte) {
    for (const Vector& v : kVectors) {
        std::vector<uint8_t> plain = hex(v.plain);
        EXPECT_EQ(checkCode(plain.data(), plain.size(), v.r1, v.r2), v.code) << v.name;
        ClientHeader header;
        ASSERT_TRUE(parseClientHeader(plain.data(), plain.size(), header));
        // encodeWith() takes r1 and r2 from the vector, while encode() is handed a random source;
        // only fixed values allow a comparison byte for byte.
        std::vector<uint8_t> built = encodeWith(header, plain.data() + kClientHeaderSize,
                                                plain.size() - kClientHeaderSize, v.r1, v.r2);
        EXPECT_EQ(built, hex(v.wire)) << v.name;
        std::vector<uint8_t> back;
        bool checkOk = false;
        ASSERT_TRUE(decode(built.data(), built.size(), back, &checkOk));
        // decode() leaves the check code in its field, where the vector has zeros, so the code is
        // filled in before comparing.
        put32(plain.data() + 20, v.code);
        EXPECT_EQ(back, plain) << v.name;
        EXPECT_TRUE(checkOk) << v.name;
    }
}

TEST(V5Codec, EveryLengthUnscramblesToThePlainPacket) {
    LinearRandom random(12345);
    // The range runs from the 24-byte header plus 4 bytes to the header plus 512. Steps of one
    // include the lengths that are no multiple of four.
    for (size_t length = 28; length <= 536; ++length) {
        std::vector<uint8_t> parameters(length - kClientHeaderSize);
        for (uint8_t& byte : parameters) byte = static_cast<uint8_t>(random.next());
        ClientHeader header{87654321, random.next(), static_cast<uint16_t>(random.next()), 7, 9};
        std::vector<uint8_t> wire = encode(header, parameters.data(), parameters.size(), random);
        ASSERT_EQ(wire.size(), length);
        std::vector<uint8_t> plain;
        bool checkOk = false;
        ASSERT_TRUE(decode(wire.data(), wire.size(), plain, &checkOk));
        EXPECT_TRUE(checkOk) << length;
        ClientHeader back;
        ASSERT_TRUE(parseClientHeader(plain.data(), plain.size(), back));
        EXPECT_EQ(back.uin, header.uin);
        EXPECT_EQ(back.command, header.command);
        EXPECT_TRUE(std::equal(parameters.begin(), parameters.end(), plain.begin() + 24)) << length;
    }
}

TEST(V5Codec, CheckCodeScrambleIsABijection) {
    LinearRandom random(7);
    for (int i = 0; i < 10000; ++i) {
        // The second draw is shifted up by 16 bits so that the high half of the code varies as
        // well.
        uint32_t code = random.next() ^ (random.next() << 16);
        EXPECT_EQ(unscrambleCheckCode(scrambleCheckCode(code)), code);
    }
    // A scramble that only moves bits must map all ones to all ones; a lost bit would show here.
    EXPECT_EQ(scrambleCheckCode(0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST(V5Codec, TamperedPacketFailsTheCheck) {
    std::vector<uint8_t> wire = hex(kVectors[0].wire);
    wire[24] ^= 0x40;
    std::vector<uint8_t> plain;
    // Starting with true proves that decode() clears it. A wrong check code is reported only here,
    // while the return value stays true.
    bool checkOk = true;
    ASSERT_TRUE(decode(wire.data(), wire.size(), plain, &checkOk));
    EXPECT_FALSE(checkOk);
    // One byte less than the 24-byte header cannot be decoded at all.
    EXPECT_FALSE(decode(wire.data(), 23, plain, nullptr));
}

TEST(V5Codec, ServerAndCombinedPackets) {
    ServerHeader header{5, 0x1A2B3C4D, 110, 3, 4, 87654321};
    uint8_t parameters[] = {1, 2, 3};
    std::vector<uint8_t> one = buildServerPacket(header, parameters, sizeof parameters);
    ASSERT_EQ(one.size(), kServerHeaderSize + 3);
    ServerHeader parsed;
    ASSERT_TRUE(parseServerHeader(one.data(), one.size(), parsed));
    EXPECT_EQ(parsed.sessionId, header.sessionId);
    EXPECT_EQ(parsed.command, 110);
    EXPECT_EQ(parsed.sequence2, 4);
    EXPECT_EQ(parsed.uin, header.uin);
    // The server header takes 21 bytes, so 20 must be refused.
    EXPECT_FALSE(parseServerHeader(one.data(), 20, parsed));

    std::vector<uint8_t> combined = buildCombined(header, {one, one});
    EXPECT_EQ(get16(combined.data() + 7), kCombined);
    EXPECT_EQ(combined[21], 2);
    EXPECT_EQ(get16(combined.data() + 22), one.size());
    // After the header come a count byte and each packet behind its 16-bit length. With packets of
    // 24 bytes that is 21 + 1 + 2 * 26 = 74.
    EXPECT_EQ(combined.size(), kServerHeaderSize + 1 + 2 * (2 + one.size()));
}

TEST(V5Codec, ReaderStopsAtTheFirstFieldThatDoesNotFit) {
    // a string of length 3 ("ab"), a 16-bit value, then a string claiming 9 bytes
    std::vector<uint8_t> data = {3, 0, 'a', 'b', 0, 0x34, 0x12, 9, 0, 'x'};
    Reader reader(data.data(), data.size());
    std::string text;
    uint16_t number = 0;
    // The length includes the closing zero, which is left out of the text.
    ASSERT_TRUE(reader.string(text));
    EXPECT_EQ(text, "ab");
    ASSERT_TRUE(reader.u16(number));
    EXPECT_EQ(number, 0x1234);
    EXPECT_FALSE(reader.string(text));
    uint8_t byte = 0;
    EXPECT_FALSE(reader.u8(byte));  // stays stopped
    // A failed read gives up the rest of the data, so the unread 'x' no longer counts.
    EXPECT_EQ(reader.remaining(), 0u);

    std::vector<uint8_t> empty = {0, 0};
    Reader zero(empty.data(), empty.size());
    // Length 0, without even a closing zero, is a valid empty string.
    ASSERT_TRUE(zero.string(text));
    EXPECT_EQ(text, "");
}

TEST(V5Codec, LogonPasswordIsMaskedForLogs) {
    std::vector<uint8_t> plain = hex(kVectors[1].plain);
    std::vector<uint8_t> masked = maskPassword(plain.data(), plain.size());
    std::string text(masked.begin(), masked.end());
    EXPECT_EQ(text.find("secret"), std::string::npos);
    // The password's length field is 7, six letters and the closing zero, and the mask covers all
    // seven.
    EXPECT_NE(text.find("*******"), std::string::npos);
    std::vector<uint8_t> other = hex(kVectors[2].plain);
    EXPECT_EQ(maskPassword(other.data(), other.size()), other);
}

}  // namespace
}  // namespace telvo::v5
