/*
 * Fixes the byte layout of the file transfer packets and what their decoders refuse. Each packet
 * begins with a type byte, which a decoder checks before it returns anything; a refusal is an
 * empty result. The last test covers the cleaning of names sent by a peer, which decides where a
 * received file may be written.
 */
#include <gtest/gtest.h>

#include "core/peer/codec/filepackets.h"

using namespace telvo::peer;

TEST(FileCodec, PacketsGoldenBytes) {
    // Numbers are little-endian, so 300 is 0x2C, 1. The nick is preceded by a two-byte length that
    // includes its null, hence 3 for "me".
    EXPECT_EQ(encodeFileStart({3, 300, 100, "me"}),
              (Bytes{0, 0, 0, 0, 0, 3, 0, 0, 0, 0x2C, 1, 0, 0, 100, 0, 0, 0, 3, 0, 'm', 'e', 0}));
    EXPECT_EQ(encodeFileStartAnswer({50, "x"}), (Bytes{1, 50, 0, 0, 0, 2, 0, 'x', 0}));
    EXPECT_EQ(encodeFileInfo({"a.txt", 10, 100}),
              (Bytes{2,  0, 6, 0, 'a', '.', 't', 'x', 't', 0, 1, 0, 0,
                     10, 0, 0, 0, 0,   0,   0,   0,   100, 0, 0, 0}));
    EXPECT_EQ(encodeFileResume({0x100, 100}), (Bytes{3, 0, 1, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0}));
    EXPECT_EQ(encodeFileSkip(2), (Bytes{4, 2, 0, 0, 0}));
    EXPECT_EQ(encodeFileSpeed(50), (Bytes{5, 50, 0}));
    uint8_t data[3] = {9, 8, 7};
    // Data carries no length of its own: after the type byte, the rest of the packet is the
    // content.
    EXPECT_EQ(encodeFileData(data, 3), (Bytes{6, 9, 8, 7}));
}

TEST(FileCodec, RoundTripAndWrongTypes) {
    Bytes start = encodeFileStart({3, 300, 70, "nick"});
    auto s = decodeFileStart(start.data(), start.size());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->fileCount, 3u);
    EXPECT_EQ(s->totalBytes, 300u);
    EXPECT_EQ(s->speed, 70u);
    EXPECT_EQ(s->nick, "nick");
    EXPECT_FALSE(decodeFileStartAnswer(start.data(), start.size()));

    Bytes info = encodeFileInfo({"f.txt", 1234, 100});
    auto i = decodeFileInfo(info.data(), info.size());
    ASSERT_TRUE(i);
    EXPECT_EQ(i->name, "f.txt");
    EXPECT_EQ(i->size, 1234u);
    Bytes resume = encodeFileResume({77, 20});
    EXPECT_EQ(decodeFileResume(resume.data(), resume.size())->offset, 77u);
    Bytes skip = encodeFileSkip(4);
    EXPECT_EQ(*decodeFileSkip(skip.data(), skip.size()), 4u);
    Bytes speed = encodeFileSpeed(0);
    // Zero is a valid speed and must not be confused with a refusal, so the contents of the result
    // are compared.
    EXPECT_EQ(*decodeFileSpeed(speed.data(), speed.size()), 0);
}

TEST(FileCodec, TruncatedAndOverlongPacketsAreRefused) {
    Bytes info = encodeFileInfo({"f.txt", 1234, 100});
    // Every shorter length is tried, from 0 up to one byte less than the whole packet.
    for (size_t cut = 0; cut < info.size(); ++cut) {
        EXPECT_FALSE(decodeFileInfo(info.data(), cut)) << cut;
    }
    Bytes absurd = info;
    // Bytes 2 and 3 hold the length of the name; it now claims 65535 bytes, far more than the
    // packet has.
    absurd[2] = 0xFF;
    absurd[3] = 0xFF;
    EXPECT_FALSE(decodeFileInfo(absurd.data(), absurd.size()));
    Bytes start = encodeFileStart({1, 1, 1, std::string(300, 'n')});
    EXPECT_FALSE(decodeFileStart(start.data(), start.size()));
    EXPECT_FALSE(decodeFileSkip(nullptr, 0));
}

TEST(FileCodec, ReceivedNamesKeepOnlyTheLastComponent) {
    struct Case {
        const char* in;
        const char* out;  // null: refused
    };
    // Slash, backslash and colon all separate components, on any platform. Refused is whatever
    // leaves an empty last part, "." or "..": "x/.." must not become a name, while "../x" is
    // simply x.
    for (Case c : {Case{"..\\..\\x", "x"}, Case{"../x", "x"}, Case{"C:\\x", "x"}, Case{"C:x", "x"},
                   Case{"/etc/passwd", "passwd"}, Case{"a/b\\c:d.txt", "d.txt"},
                   Case{"plain.txt", "plain.txt"}, Case{"", nullptr}, Case{".", nullptr},
                   Case{"..", nullptr}, Case{"dir\\", nullptr}, Case{"x/..", nullptr},
                   Case{"C:", nullptr}}) {
        auto name = receivedFileName(c.in);
        if (c.out) {
            ASSERT_TRUE(name) << c.in;
            EXPECT_EQ(*name, c.out) << c.in;
        } else {
            EXPECT_FALSE(name) << c.in;
        }
    }
    EXPECT_EQ(fileSpecName("C:\\dir\\*.txt"), "*.txt");
    EXPECT_EQ(fileSpecName("/tmp/x/*.txt"), "*.txt");
}
