/*
 * Pins down the byte layout of the chat packets and the behaviour of the two classes that handle a
 * running chat. Greeting, answer and font packets are encoded, compared by bytes or size, and
 * decoded again, with short and overlong input refused. The stream parser is fed one byte at a
 * time and reports an event when a character or control sequence is complete; its value must be
 * read before the next sequence replaces it. The line collector turns single characters into lines
 * of limited length.
 */
#include <gtest/gtest.h>

#include "core/peer/codec/chatpackets.h"
#include "telvo/chat.h"

using namespace telvo::peer;

TEST(ChatCodec, GreetingGoldenBytes) {
    ChatGreeting g;
    g.uin = 0x01020304;
    g.nick = "ab";
    g.chatPort = 0x1F90;
    g.foreground = 0xFFFFFF;
    g.background = 0;
    Bytes bytes = encodeChatGreeting(g);
    // Numbers are little-endian, so the UIN 0x01020304 appears as 4, 3, 2, 1; the port is the
    // exception and goes out high byte first, as 0x1F, 0x90. The nick's length 3 counts its
    // closing null.
    Bytes expected = {0x64, 0,   0, 0,    0xFD, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 3, 0,
                      'a',  'b', 0, 0x1F, 0x90, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
    // The 25 fixed bytes are 4 + 4 + 4 before the nick's length, 2 for that length, 2 for the
    // port, 4 + 4 for the colours and 1 at the end; with "ab" and its null this makes 28.
    EXPECT_EQ(bytes.size(), g.nick.size() + 1 + 25);
    auto back = decodeChatGreeting(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->nick, "ab");
    EXPECT_EQ(back->chatPort, 0x1F90);
    EXPECT_EQ(back->foreground, 0xFFFFFFu);
}

TEST(ChatCodec, AnswerAndFontPacketsRoundTrip) {
    ChatAnswer a;
    a.second = 77;
    a.nick = "peer";
    a.foreground = 0x112233;
    a.background = 0x445566;
    a.peerPort = 4000;
    a.font = {14, 2, "Courier"};
    Bytes bytes = encodeChatAnswer(a);
    // Nick and font name each count their closing null: 4 + 1 and 7 + 1, beside 50 fixed bytes, 63
    // in all.
    EXPECT_EQ(bytes.size(), 5 + 8 + 50u);
    auto back = decodeChatAnswer(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_TRUE(chatAnswerGood(*back));
    EXPECT_EQ(back->font.name, "Courier");
    EXPECT_EQ(back->font.size, 14u);
    EXPECT_EQ(back->background, 0x445566u);

    ChatFontPacket d;
    d.chatPort = 5000;
    d.font = {10, 1, "A very long font name indeed"};
    Bytes font = encodeChatFont(d);
    // The encoder writes all 28 characters of the name, so the shortening seen below is done by
    // the decoder.
    EXPECT_EQ(font.size(), d.font.name.size() + 1 + 31);
    auto fontBack = decodeChatFont(font.data(), font.size());
    ASSERT_TRUE(fontBack);
    EXPECT_EQ(fontBack->font.name, std::string("A very long font na"));  // 19 bytes kept
}

TEST(ChatCodec, BadAnswerIsReportedNotDecoded) {
    // A wrong marker is not a decoding failure: the second word, 5, stays readable and
    // chatAnswerGood tells the cases apart. With six bytes that word is incomplete and nothing is
    // returned.
    Bytes bytes = {0x99, 0, 0, 0, 5, 0, 0, 0};
    auto back = decodeChatAnswer(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_FALSE(chatAnswerGood(*back));
    EXPECT_EQ(back->second, 5u);
    EXPECT_FALSE(decodeChatAnswer(bytes.data(), 6));
    // a good marker with a nick length beyond the packet
    ChatAnswer a;
    a.nick = "x";
    Bytes cut = encodeChatAnswer(a);
    cut.resize(20);
    EXPECT_FALSE(decodeChatAnswer(cut.data(), cut.size()));
    // nick above 256 bytes
    ChatGreeting g;
    g.nick = std::string(300, 'n');
    Bytes greeting = encodeChatGreeting(g);
    EXPECT_FALSE(decodeChatGreeting(greeting.data(), greeting.size()));
}

namespace {

using Event = ChatStreamParser::Event;

// None means a sequence is still incomplete and is dropped, so the list holds one entry per
// finished item. The parser keeps its last value for the caller to read.
std::vector<Event> feedAll(ChatStreamParser& parser, const Bytes& bytes) {
    std::vector<Event> events;
    for (uint8_t b : bytes) {
        Event e = parser.feed(b);
        if (e != Event::None)
            events.push_back(e);
    }
    return events;
}

}  // namespace

TEST(ChatCodec, StreamControlBytes) {
    ChatStreamParser parser;
    // Colours, style and size each take four bytes and give one event at the last. The font name
    // takes a two-byte length, five letters without a null, and two more bytes before its event.
    // CR and LF each end a line by themselves.
    Bytes stream = {'h',
                    CHAT_CTRL_FOREGROUND,
                    0x11,
                    0x22,
                    0x33,
                    0x00,
                    CHAT_CTRL_BEEP,
                    CHAT_CTRL_BACKSPACE,
                    CHAT_CTRL_CR,
                    CHAT_CTRL_LF,
                    CHAT_CTRL_STYLE,
                    2,
                    0,
                    0,
                    0,
                    CHAT_CTRL_SIZE,
                    12,
                    0,
                    0,
                    0,
                    CHAT_CTRL_BACKGROUND,
                    1,
                    0,
                    0,
                    0,
                    CHAT_CTRL_FONT,
                    5,
                    0,
                    'A',
                    'r',
                    'i',
                    'a',
                    'l',
                    9,
                    9,
                    'z'};
    std::vector<Event> events = feedAll(parser, stream);
    std::vector<Event> expected = {Event::Character, Event::Foreground, Event::Beep,
                                   Event::Backspace, Event::LineEnd,    Event::LineEnd,
                                   Event::FontStyle, Event::FontSize,   Event::Background,
                                   Event::FontName,  Event::Character};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(parser.fontName(), "Arial");
    EXPECT_EQ(parser.value(), static_cast<uint32_t>('z'));

    ChatStreamParser colours;
    for (uint8_t b : Bytes{CHAT_CTRL_FOREGROUND, 0x11, 0x22, 0x33, 0x00}) colours.feed(b);
    // Four bytes, lowest first: 0x11, 0x22, 0x33, 0x00 make 0x00332211.
    EXPECT_EQ(colours.value(), 0x332211u);
}

TEST(ChatCodec, OverlongFontPacketIsAnError) {
    ChatStreamParser parser;
    EXPECT_EQ(parser.feed(CHAT_CTRL_FONT), Event::None);
    EXPECT_EQ(parser.feed(21), Event::None);
    // The length 21 is known only with its second byte, and the refusal comes right there, before
    // any byte of the name is taken.
    EXPECT_EQ(parser.feed(0), Event::Error);
}

TEST(ChatCodec, LinesSplitAt240AndEmptyBecomesSpace) {
    ChatLineCollector lines;
    std::vector<std::string> out;
    for (int i = 0; i < 300; ++i) {
        if (lines.add('a'))
            out.push_back(lines.line());
    }
    // Of the 300 characters, 240 came out as a full line inside the loop and 60 are left for this
    // call. The next one finds nothing collected and yields a single blank instead of an empty
    // line.
    if (lines.endLine())
        out.push_back(lines.line());
    if (lines.endLine())
        out.push_back(lines.line());
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].size(), 240u);
    EXPECT_EQ(out[1].size(), 60u);
    EXPECT_EQ(out[2], " ");

    ChatLineCollector first;
    first.backspace();  // nothing to remove
    first.add('x');
    first.add('y');
    first.backspace();
    first.endLine();
    EXPECT_EQ(first.line(), "x");
}
