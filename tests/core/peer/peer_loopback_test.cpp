// Direct messages between two sessions on loopback, and bad input on the
// peer listener.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/peer/codec/peerpackets.h"
#include "peerfixture.h"
#include "rawpeer.h"

using namespace peertest;
using telvo::peer::Bytes;

namespace {

// Gives each test two peers with listeners of their own. They know nothing of each other until a
// test adds contacts or calls connect.
class PeerLoopback : public ::testing::Test {
  protected:
    TestPeer a{1001};
    TestPeer b{2002};
    void SetUp() override {
        // The tests dial these ports, so a port of 0 ends the test here.
        ASSERT_NE(a.port(), 0);
        ASSERT_NE(b.port(), 0);
    }
    // Pass false when the test has already prepared the contacts: introducing them again would put
    // fresh entries in their place and lose changes such as a mode of -1.
    void connect(bool introduce = true) {
        if (introduce)
            a.knowEachOther(b);
        ASSERT_EQ(telvo::peer::connectContact(a.session(), b.uin()), 0);
        // The two sides finish at different moments, and the tests go on to read state from both.
        ASSERT_TRUE(waitUntil([&] {
            return telvo::peer::isConnected(a.session(), b.uin()) &&
                   telvo::peer::isConnected(b.session(), a.uin());
        }));
    }
};

}  // namespace

TEST_F(PeerLoopback, DirectMessageArrivesAndTheAwayTextComesBack) {
    b.session()->mode = 0x0001;  // away
    b.set("msg:0001", "Gone fishing");
    connect();
    EXPECT_GT(b.user(a.uin())->peerSocket.load(), 0);
    ASSERT_EQ(ICQMsgDirect(a.session(), 0, b.uin(), MSG_TEXT, "hello", nullptr, 0), 1);
    ASSERT_TRUE(waitUntil([&] { return !b.delivered().empty(); }));
    Delivered got = b.delivered().front();
    EXPECT_EQ(got.uin, a.uin());
    EXPECT_EQ(got.type, MSG_TEXT);
    EXPECT_EQ(got.text, "hello");
    // Just the default flag: a's mode is 0, which adds no status bits.
    EXPECT_EQ(got.flags, 0x10);
    ASSERT_TRUE(waitUntil([&] { return !a.awayTexts().empty(); }));
    EXPECT_EQ(a.awayTexts().front(), "Gone fishing");

    // a URL with its second text; the contact marked "do not send the away message"
    b.user(a.uin())->flags.fetch_or(UF_NOAWAYSEND);
    ASSERT_EQ(ICQMsgDirect(a.session(), 0, b.uin(), MSG_URL, "d", "u", 0), 1);
    ASSERT_TRUE(waitUntil([&] { return b.delivered().size() == 2; }));
    // The description and the URL travel as one text joined by 0xFE.
    EXPECT_EQ(b.delivered()[1].text, "d\xFEu");
    // There is no condition to wait for when nothing should happen, so a fixed pause gives a wrong
    // away text time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(a.awayTexts().size(), 1u);  // the empty acknowledgement shows nothing
}

TEST_F(PeerLoopback, WithoutAConnectionTheSenderIsWarned) {
    a.addContact(b.uin(), b.port());
    a.session()->mainWindow = 0;
    // A post is recorded only if its window can be traced to a session; this one belongs to the
    // contact entry just added to a.
    TelvoWindow window = a.user(b.uin())->messageWindow;
    EXPECT_EQ(ICQMsgDirect(a.session(), window, b.uin(), MSG_TEXT, "x", nullptr, 0), 0);
    auto warnings = a.posted(UM_WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    // The parameter packs two numbers, 772 in the upper half and 3 in the lower 16 bits.
    EXPECT_EQ(warnings[0].first, (772 << 16) | 3);
}

TEST_F(PeerLoopback, ClosingTheConnectionTellsBothSides) {
    connect();
    telvo::peer::closeConnections(a.session());
    // Closed on a but observed on b, which learns of it on its own thread and so has to be
    // awaited.
    ASSERT_TRUE(waitUntil([&] {
        return !telvo::peer::isConnected(b.session(), a.uin()) &&
               b.user(a.uin())->peerSocket.load() == -1;
    }));
    // Checked without a wait, so the thread field must be reset no later than the conditions above
    // come true.
    EXPECT_EQ(b.user(a.uin())->peerThread.load(), -1);
}

TEST_F(PeerLoopback, AContactOfflineAtTheServerIsInvisibleWhileConnected) {
    a.knowEachOther(b);
    // A mode of -1 marks the contact as offline. The connection replaces it with 0x0100 and sets
    // UF_PEERONLY, and closing has to undo both.
    b.user(a.uin())->mode = -1;
    connect(false);
    EXPECT_EQ(b.user(a.uin())->mode.load(), 0x0100);
    EXPECT_TRUE(b.user(a.uin())->flags & UF_PEERONLY);
    telvo::peer::closeConnections(b.session());
    ASSERT_TRUE(waitUntil([&] { return b.user(a.uin())->mode.load() == -1; }));
    // Not awaited, so the flag must be cleared before the mode goes back to -1.
    EXPECT_FALSE(b.user(a.uin())->flags & UF_PEERONLY);
}

TEST_F(PeerLoopback, UnknownUsersAreRejectedAndLogged) {
    a.addContact(b.uin(), b.port());  // b does not know a
    // Returns 0 although b will refuse: the refusal comes from b after a has started connecting.
    ASSERT_EQ(telvo::peer::connectContact(a.session(), b.uin()), 0);
    ASSERT_TRUE(waitUntil([&] { return b.logged("rejected"); }));
    EXPECT_TRUE(b.logged("Unregistered user"));
    EXPECT_TRUE(b.logged("Connection from 1001 (127.0.0.1:"));
    EXPECT_EQ(b.systemEvents(), std::vector<int>{SYSEVT_PEER_REJECTED});
    // a must have dropped the refused connection before the next attempt is made.
    ASSERT_TRUE(waitUntil([&] { return a.user(b.uin())->peerSocket.load() == -1; }));

    // with "ACCEPTALL" the stranger becomes a contact
    b.acceptAll = true;
    // The peer code reads this setting, while acceptAll lets the fixture's fakeAddUser create the
    // entry instead of returning null.
    b.set("ACCEPTALL", "1");
    // The condition itself dials, so the attempt is repeated until b reports a connection.
    ASSERT_TRUE(waitUntil([&] {
        return telvo::peer::connectContact(a.session(), b.uin()) == 0 &&
               telvo::peer::isConnected(b.session(), a.uin());
    }));
    EXPECT_NE(b.user(a.uin()), nullptr);
}

TEST_F(PeerLoopback, UnexpectedAddressIsRejected) {
    ICQUser* known = b.addContact(a.uin(), a.port());
    known->ip = inet_addr("10.1.2.3");
    known->realIp = inet_addr("10.1.2.4");
    // Differs from every caller address used below, so no result can come from a match with b's
    // own address.
    b.session()->hostAddress = inet_addr("10.9.9.9");
    // loopback is always accepted, so check the rule with the address checker itself
    telvo::peer::Handshake handshake;
    // The number matches the expected one, which leaves the address to decide the result.
    handshake.uin = a.uin();
    EXPECT_EQ(telvo::peer::checkHandshake(b.session(), a.uin(), handshake, inet_addr("192.0.2.7"),
                                          4000, "Connection"),
              nullptr);
    EXPECT_TRUE(b.logged("Unexpected user's IP address"));
    EXPECT_NE(telvo::peer::checkHandshake(b.session(), a.uin(), handshake, inet_addr("10.1.2.4"),
                                          4000, "Connection"),
              nullptr);
    EXPECT_NE(telvo::peer::checkHandshake(b.session(), a.uin(), handshake, telvo::peer::kLoopback,
                                          4000, "Connection"),
              nullptr);
}

TEST_F(PeerLoopback, MalformedInputEndsTheConnectionCleanly) {
    // b knows this number, so the inputs below are not turned away merely as coming from a
    // stranger.
    b.addContact(a.uin(), a.port());
    std::vector<Bytes> attacks;
    {
        Bytes notAHandshake = handshakeFrom(a.uin(), 1);
        // A handshake starts with 0xFF. The byte is changed before framing, so the length prefix
        // is still right and only the marker is wrong.
        notAHandshake[0] = 0x01;
        attacks.push_back(telvo::peer::frame(notAHandshake));
    }
    attacks.push_back(Bytes{0xFF, 0xFF});  // a length above 2048
    {
        // The valid handshake gets the connection as far as reading messages, where the bad one
        // follows.
        Bytes valid = telvo::peer::frame(handshakeFrom(a.uin(), 1));
        // a message whose text length runs past the packet
        Bytes message =
            telvo::peer::encodeMessage(a.uin(), 2030, 1, "hi", telvo::peer::messageTrailer({}, 1));
        // Skips the 2-byte frame length and 16 bytes of head to reach the low byte of the text
        // length. "hi" with its NUL is 3; 0xF0 claims 240 in a body of 42 bytes.
        message[2 + 16] = 0xF0;
        valid.insert(valid.end(), message.begin(), message.end());
        attacks.push_back(valid);
    }
    {
        Bytes cut = telvo::peer::frame(handshakeFrom(a.uin(), 1));
        // The prefix announces 32 bytes and only 3 follow.
        cut.insert(cut.end(), {0x20, 0x00, 1, 2, 3});  // ends inside a packet
        attacks.push_back(cut);
    }
    for (const Bytes& attack : attacks) {
        RawPeer client(b.port());
        ASSERT_TRUE(client.connected());
        client.send(attack);
        client.finishSending();  // a connection that closes inside a packet
        EXPECT_TRUE(client.closedByPeer());
    }
    EXPECT_TRUE(b.delivered().empty());
    // the listener still serves
    a.addContact(b.uin(), b.port());
    // An ordinary connection after all the bad ones shows that they did not stop the listener.
    ASSERT_EQ(telvo::peer::connectContact(a.session(), b.uin()), 0);
    EXPECT_TRUE(waitUntil([&] { return telvo::peer::isConnected(b.session(), a.uin()); }));
}

// Covers the choice of address for a contact, then the conditions for connecting. A contact behind
// our own public address is on the same network, so its inner address is used, or loopback if that
// is unknown or our own.
TEST(PeerAddress, QueryUserIpAndCanConnect) {
    TestPeer self(7);
    ICQSession* session = self.session();
    session->publicAddress = inet_addr("203.0.113.5");
    session->hostAddress = inet_addr("192.168.1.2");
    ICQUser* user = self.addContact(8, 4000);
    struct Case {
        const char* ip;
        const char* realIp;
        const char* expected;
    };
    for (Case c :
         {Case{"0.0.0.0", "0.0.0.0", "0.0.0.0"}, Case{"198.51.100.1", "10.0.0.1", "198.51.100.1"},
          Case{"203.0.113.5", "0.0.0.0", "127.0.0.1"},
          Case{"203.0.113.5", "192.168.1.2", "127.0.0.1"},
          Case{"203.0.113.5", "192.168.1.9", "192.168.1.9"}}) {
        user->ip = inet_addr(c.ip);
        user->realIp = inet_addr(c.realIp);
        EXPECT_EQ(ICQQueryUserIP(user), inet_addr(c.expected)) << c.ip << " " << c.realIp;
    }
    user->ip = inet_addr("198.51.100.1");
    user->realIp = inet_addr("10.0.0.1");
    EXPECT_EQ(ICQCanConnect(session, user), 1);
    // The NAT flag rules out a connection only while the two addresses differ; making them equal
    // below allows it again.
    user->mode = ICQ_FLAG_NAT;
    EXPECT_EQ(ICQCanConnect(session, user), 0);
    user->realIp = user->ip.load();
    EXPECT_EQ(ICQCanConnect(session, user), 1);
    user->mode = -1;
    EXPECT_EQ(ICQCanConnect(session, user), 0);
    user->mode = 0;
    // Removes SF_PEER, which the TestPeer constructor set; without it the session makes no direct
    // connections.
    session->flags = 0;
    EXPECT_EQ(ICQCanConnect(session, user), 0);
    EXPECT_EQ(ICQQueryUserIP(nullptr), 0u);
}
