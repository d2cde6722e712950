// Chat sessions between two sessions on loopback, and peers that misbehave.
#include <cstring>
#include <gtest/gtest.h>

#include "core/peer/codec/chatpackets.h"
#include "core/peer/peerfixture.h"
#include "core/peer/rawpeer.h"

using namespace peertest;
using telvo::peer::Bytes;

namespace {

// Texts of the chat lines posted to this peer so far, in order. Reading does not use the messages
// up, so a test can wait on the result and then check it again.
std::vector<std::string> lines(TestPeer& peer) {
    std::vector<std::string> out;
    for (auto& posted : peer.posted(UM_CHATLINE)) out.push_back(posted.text);
    return out;
}

bool noChats(TestPeer& peer) {
    auto* state = telvo::peer::state(peer.session());
    // Other threads add and remove chats while a test polls, so the container is read under the
    // state's mutex.
    std::lock_guard lock(state->mutex);
    return state->chats.empty();
}

// Some tests connect a and b for a full exchange; the others use a alone against a socket driven
// by hand, where each packet can be chosen.
class ChatLoopback : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { installHeadlessChatWindows(); }
    TestPeer a{1001};
    TestPeer b{2002};

    void connectPeers() {
        a.knowEachOther(b);
        ASSERT_EQ(telvo::peer::connectContact(a.session(), b.uin()), 0);
        // Each side learns of the connection on its own, so a test must not go on until both
        // report it.
        ASSERT_TRUE(waitUntil([&] {
            return telvo::peer::isConnected(a.session(), b.uin()) &&
                   telvo::peer::isConnected(b.session(), a.uin());
        }));
    }
    // b's view of a's request
    uint32_t requestFromA() {
        EXPECT_EQ(ICQRequestChat(a.session(), 0, b.uin(), "chat?"), 1);
        EXPECT_TRUE(waitUntil([&] { return !b.delivered().empty(); }));
        Delivered request = b.delivered().front();
        EXPECT_EQ(request.type, MSG_CHAT);
        EXPECT_EQ(request.text, "chat?");
        // The answer to a request is matched by this number, so tests build the message they
        // accept or reject from it.
        return request.sequence;
    }
};

// The accepting side of a chat driven by hand, up to the running stream.
struct RawChatPeer {
    RawPeer link;
    explicit RawChatPeer(uint16_t port) : link(port) {}
    // Sends the handshake and greeting, waits for one frame in answer, then sends the font. False
    // means no answer came. The order matters: after the font packet the stream runs as raw bytes,
    // sent without a frame.
    bool handshake(uint32_t uin) {
        link.sendFramed(handshakeFrom(uin, 1));
        telvo::peer::ChatGreeting greeting;
        greeting.uin = uin;
        greeting.nick = "raw";
        link.sendFramed(telvo::peer::encodeChatGreeting(greeting));
        Bytes answer;
        if (!link.readFrame(answer))
            return false;
        telvo::peer::ChatFontPacket font;
        font.font = {10, 0, "Mono"};
        link.sendFramed(telvo::peer::encodeChatFont(font));
        return true;
    }
};

}  // namespace

TEST_F(ChatLoopback, AcceptedRequestSetsUpTheChatAndLinesFlowBothWays) {
    connectPeers();
    // Set before the request goes out, so that both colours are in place when a's chat opens.
    a.set("Chat:1205", "0");  // text colour equal to the background
    a.set("Chat:1204", "0");
    auto request = makeMessage(MSG_CHAT, "chat?", requestFromA());
    ASSERT_EQ(ICQAcceptRequest(b.user(a.uin()), request.get()), 1);
    ASSERT_TRUE(waitUntil([&] {
        return openedChats(a.session()).size() == 1 && openedChats(b.session()).size() == 1;
    }));
    ICQChatSession* chatA = openedChats(a.session()).front();
    ICQChatSession* chatB = openedChats(b.session()).front();
    // A session can be listed before its set-up is finished, so its state is waited for
    // separately.
    ASSERT_TRUE(
        waitUntil([&] { return chatA->state == CHAT_RUNNING && chatB->state == CHAT_RUNNING; }));
    EXPECT_EQ(chatA->greeting, CHAT_GREETING_ENTERS);
    EXPECT_EQ(chatB->greeting, CHAT_GREETING_ENTERS);
    EXPECT_EQ(chatA->peerUin, b.uin());
    EXPECT_EQ(chatA->foreground.load(), 0xFFFFFFu);  // made visible before the window opened
    EXPECT_STREQ(chatA->peerFont, "Courier");

    char line[] = "hello there";
    ASSERT_EQ(ICQSendChatLine(chatA, line), 1);
    ASSERT_TRUE(waitUntil([&] { return lines(b) == std::vector<std::string>{"hello there"}; }));
    char answer[] = "hi";
    ASSERT_EQ(ICQSendChatLine(chatB, answer), 1);
    ASSERT_TRUE(waitUntil([&] { return lines(a) == std::vector<std::string>{"hi"}; }));

    Bytes colour = telvo::peer::encodeColourChange(false, 0x123456);
    // Colour changes travel in the same byte stream as text; false in the encoder call selects the
    // foreground, as the posted control code confirms.
    ASSERT_EQ(ICQSendChatBytes(chatB, colour.data(), static_cast<int>(colour.size())), 1);
    ASSERT_TRUE(waitUntil([&] { return chatA->peerForeground.load() == 0x123456u; }));
    ASSERT_TRUE(waitUntil([&] { return !a.posted(UM_CHATCHANGE).empty(); }));
    EXPECT_EQ(a.posted(UM_CHATCHANGE).front().first, CHAT_CTRL_FOREGROUND);
    // Stream bytes are posted one by one as well as by line. This count is taken without another
    // wait, so it relies on the bytes being posted no later than the change message.
    EXPECT_EQ(a.posted(UM_CHATBYTE).size(), 3u + colour.size());  // "hi", its CR, the change

    // closing one side's window ends the other side's chat
    closeHeadlessChat(chatA);
    ASSERT_TRUE(waitUntil([&] { return !b.posted(UM_CHATEND).empty(); }));
    // Both sides drop the chat from their state, so chatA and chatB must not be used from here on.
    EXPECT_TRUE(waitUntil([&] { return noChats(a) && noChats(b); }));
}

TEST_F(ChatLoopback, RefusedRequestShowsTheReason) {
    connectPeers();
    auto request = makeMessage(MSG_CHAT, "chat?", requestFromA());
    ASSERT_EQ(ICQRejectRequest(b.user(a.uin()), request.get(), "busy"), 1);
    // The reason given by b reaches a as an away text, and no chat window opens.
    ASSERT_TRUE(waitUntil([&] { return !a.awayTexts().empty(); }));
    EXPECT_EQ(a.awayTexts().front(), "busy");
    EXPECT_TRUE(openedChats(a.session()).empty());
    // an answer to a request that is no longer the last one starts nothing
    ASSERT_EQ(ICQAcceptRequest(b.user(a.uin()), request.get()), 1);
    // Nothing happening cannot be waited for, so a pause gives a wrongly started chat time to show
    // up.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(openedChats(a.session()).empty());
}

TEST_F(ChatLoopback, StreamLinesAreSplitAndEmptyLinesBecomeASpace) {
    // The caller must be a contact, or the connection is refused during set-up.
    a.addContact(3003, 0);
    ASSERT_TRUE(telvo::chat::ensureListener(a.session()));
    RawChatPeer peer(telvo::chat::listenerPort(a.session()));
    ASSERT_TRUE(peer.handshake(3003));
    // A line is cut at 240 characters, so 300 give one of 240 and one of 60.
    Bytes stream(300, 'x');
    stream.push_back('\r');
    stream.push_back('\r');
    // The first backspace meets an empty line and does nothing, the second removes b, and the line
    // feed ends the line, leaving "a".
    stream.insert(stream.end(), {CHAT_CTRL_BACKSPACE, 'a', 'b', CHAT_CTRL_BACKSPACE, '\n'});
    peer.link.send(stream);
    ASSERT_TRUE(waitUntil([&] { return lines(a).size() == 4; }));
    std::vector<std::string> expected = {std::string(240, 'x'), std::string(60, 'x'), " ", "a"};
    EXPECT_EQ(lines(a), expected);
    EXPECT_EQ(openedChats(a.session()).front()->greeting, CHAT_GREETING_ENTERS);
    EXPECT_STREQ(openedChats(a.session()).front()->peerFont, "Mono");

    // a font-name packet beyond its limit ends the chat
    peer.link.send({CHAT_CTRL_FONT, 40, 0});
    // The packet announces a name of 40 bytes and sends none of them; the length alone must end
    // the chat.
    EXPECT_TRUE(peer.link.closedByPeer());
    EXPECT_TRUE(waitUntil([&] { return !a.posted(UM_CHATEND).empty(); }));
}

TEST_F(ChatLoopback, ABadGreetingAnswerStillOpensTheChatWithAWarning) {
    a.addContact(5, 0);
    // Port 0 lets the system choose a free port, which getsockname then reads back.
    int listener = telvo::peer::openListener(0, nullptr);
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ASSERT_TRUE(telvo::chat::ensureListener(a.session()));
    ASSERT_TRUE(telvo::chat::startConnecting(a.session(), 5, ntohs(address.sin_port)));
    // Here a is the side that connects, so the test plays the accepting end and reads what a sends
    // first.
    RawPeer peer = RawPeer::adopt(telvo::peer::acceptOn(listener, nullptr, nullptr));
    Bytes packet;
    ASSERT_TRUE(peer.readFrame(packet));  // A
    ASSERT_EQ(packet.size(), 26u);
    ASSERT_TRUE(peer.readFrame(packet));  // B
    auto greeting = telvo::peer::decodeChatGreeting(packet.data(), packet.size());
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->nick, "J.Doe");
    // The greeting carries a's own listening port, not the port of this connection.
    EXPECT_EQ(greeting->chatPort, telvo::chat::listenerPort(a.session()));
    // The first four bytes, lowest first, give 0x99, the number the log shows as 00000099.
    peer.sendFramed({0x99, 0, 0, 0, 5, 0, 0, 0});
    ASSERT_TRUE(waitUntil([&] { return openedChats(a.session()).size() == 1; }));
    EXPECT_EQ(openedChats(a.session()).front()->greeting, CHAT_GREETING_BAD_HANDSHAKE);
    EXPECT_TRUE(a.logged("Bad Chat Handshake (00000099) received from 5"));
    ::close(listener);
}

TEST_F(ChatLoopback, ASetUpThatStallsIsClosedAfterTheTimeOut) {
    ICQUser* stranger = a.addContact(3003, 0);
    a.set("chat:InitTimeO", "2");
    ASSERT_TRUE(telvo::chat::ensureListener(a.session()));
    RawPeer peer(telvo::chat::listenerPort(a.session()));
    peer.sendFramed(handshakeFrom(3003, 1));  // and nothing more
    // The ticks count against the pending chat, so it must exist before the first one.
    ASSERT_TRUE(waitUntil([&] { return stranger->pendingChat.load() != nullptr; }));
    telvo::chat::minuteTick(a.session(), stranger);
    telvo::chat::minuteTick(a.session(), stranger);
    EXPECT_TRUE(a.posted(UM_WARNING).empty());
    // With a limit of 2, the first two ticks pass silently and the third warns and closes the
    // connection.
    telvo::chat::minuteTick(a.session(), stranger);
    ASSERT_EQ(a.posted(UM_WARNING).size(), 1u);
    EXPECT_EQ(a.posted(UM_WARNING).front().first, (403 << 16) | 12);
    EXPECT_TRUE(peer.closedByPeer());
    EXPECT_TRUE(waitUntil([&] { return stranger->pendingChat.load() == nullptr; }));
}

TEST_F(ChatLoopback, MalformedSetUpPacketsEndTheConnection) {
    a.addContact(3003, 0);
    ASSERT_TRUE(telvo::chat::ensureListener(a.session()));
    // The three bad peers use the same port one after another, so the listener has to survive each
    // of them.
    uint16_t port = telvo::chat::listenerPort(a.session());
    {
        RawPeer stranger(port);  // not a contact
        stranger.sendFramed(handshakeFrom(4004, 1));
        EXPECT_TRUE(stranger.closedByPeer());
        EXPECT_TRUE(a.logged("Chat from 4004 (127.0.0.1 rejected"));
    }
    {
        RawPeer peer(port);
        peer.sendFramed(handshakeFrom(3003, 1));
        // The two 0xFF bytes before the n claim a nick of 65535 bytes while one follows. The four
        // bytes from 0xBB are the UIN, 0x0BBB or 3003.
        Bytes greeting = {0x64, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 0xBB, 0x0B, 0, 0, 0xFF, 0xFF, 'n'};
        peer.sendFramed(greeting);  // nick length far beyond the packet
        EXPECT_TRUE(peer.closedByPeer());
    }
    {
        RawPeer peer(port);
        // Sent raw, as these two bytes are the length prefix itself: lowest byte first they give
        // 0x0900, or 2304. No body follows, so the prefix alone must be refused.
        peer.send({0x00, 0x09});  // first packet above 256 bytes
        EXPECT_TRUE(peer.closedByPeer());
    }
    EXPECT_TRUE(openedChats(a.session()).empty());
}
