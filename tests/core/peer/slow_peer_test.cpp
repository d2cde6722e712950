// Peers that are slow at one step or answer in an order a busy machine makes
// likely: scripted on loopback, so the slow step is certain, not a matter of
// how loaded the machine is.
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/peer/codec/peerpackets.h"
#include "core/peer/deadlines.h"
#include "core/peer/link.h"
#include "peerfixture.h"
#include "rawpeer.h"

using namespace peertest;
using telvo::peer::Bytes;

namespace {

// A listening socket on 127.0.0.1 that the test accepts from by hand.
class RawListener {
  public:
    RawListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 4);
        socklen_t size = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~RawListener() { ::close(m_fd); }
    uint16_t port() const { return m_port; }
    // The next connection within ms, -1 when none came.
    int accept(int ms) {
        pollfd waiting{m_fd, POLLIN, 0};
        if (::poll(&waiting, 1, ms) != 1)
            return -1;
        return ::accept(m_fd, nullptr, nullptr);
    }

  private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

uint32_t requestSequence(const Bytes& frame, size_t offset) {
    auto packet = telvo::peer::decodePacket(frame.data(), frame.size());
    return packet ? telvo::peer::trailerU32(packet->trailer, offset).value_or(0) : 0;
}

}  // namespace

// The handshake deadline leaves room for a peer whose machine is busy: a
// handshake that comes 12 s after the connection (more than the old 10 s)
// is still taken, and the message after it is delivered.
TEST(SlowPeer, AHandshakeThatComesLateIsStillTaken) {
    static_assert(telvo::peer::kHandshakeDeadline > std::chrono::seconds(15));
    TestPeer b{2002};
    b.addContact(1001, 1);
    RawPeer raw(b.port());
    ASSERT_TRUE(raw.connected());
    std::this_thread::sleep_for(std::chrono::seconds(12));
    raw.sendFramed(handshakeFrom(1001, 1));
    Bytes packet = telvo::peer::encodeMessage(1001, PEER_CMD_MESSAGE, MSG_TEXT, "late but here",
                                              telvo::peer::messageTrailer({}, 1));
    raw.sendFramed(Bytes(packet.begin() + 2, packet.end()));
    ASSERT_TRUE(waitUntil([&] { return !b.delivered().empty(); })) << "the connection was closed";
    EXPECT_EQ(b.delivered().front().text, "late but here");
    EXPECT_FALSE(b.logged("No handshake in time"));
}

// A chat answer that arrives after the sender also sent a message (or an
// offer) on the same connection still opens the chat.
TEST(SlowPeer, AChatAnswerAfterAnotherRequestStillOpensTheChat) {
    installHeadlessChatWindows();
    TestPeer a{1001};
    RawListener contact;
    RawListener chat;
    a.addContact(2002, contact.port());
    ASSERT_EQ(telvo::peer::connectContact(a.session(), 2002), 0);
    int fd = contact.accept(10000);
    ASSERT_GE(fd, 0);
    RawPeer raw = RawPeer::adopt(fd);
    Bytes frame;
    ASSERT_TRUE(raw.readFrame(frame));  // the handshake
    ASSERT_TRUE(waitUntil([&] { return telvo::peer::isConnected(a.session(), 2002); }));
    ASSERT_EQ(ICQRequestChat(a.session(), 0, 2002, "Shall we talk?"), 1);
    ASSERT_TRUE(raw.readFrame(frame));
    uint32_t chatSequence = requestSequence(frame, 28);
    ASSERT_NE(chatSequence, 0u);
    ASSERT_EQ(ICQMsgDirect(a.session(), 0, 2002, MSG_TEXT, "and a line", nullptr, 0), 1);
    ASSERT_TRUE(raw.readFrame(frame));
    Bytes answer = telvo::peer::encodeMessage(
        2002, PEER_CMD_ACK, MSG_CHAT, "", telvo::peer::chatTrailer({}, chat.port(), chatSequence));
    raw.sendFramed(Bytes(answer.begin() + 2, answer.end()));
    int chatFd = chat.accept(10000);
    EXPECT_GE(chatFd, 0) << "the chat answer was dropped";
    if (chatFd >= 0)
        ::close(chatFd);
}

// Two contacts that connect to each other at once (a busy machine stretches
// the handshakes until they overlap) must not close each other's connection:
// the lower UIN's is kept by both, and what came on the other one is read.
TEST(SlowPeer, ConnectionsThatCrossKeepTheLowerUinsAndLoseNothing) {
    TestPeer a{1001};
    RawListener contact;
    a.addContact(2002, contact.port());
    ASSERT_EQ(telvo::peer::connectContact(a.session(), 2002), 0);
    int fd = contact.accept(10000);
    ASSERT_GE(fd, 0);
    RawPeer own = RawPeer::adopt(fd);  // the connection a made
    Bytes frame;
    ASSERT_TRUE(own.readFrame(frame));
    ASSERT_TRUE(waitUntil([&] { return telvo::peer::isConnected(a.session(), 2002); }));
    // meanwhile 2002 connects too, and says something on its connection
    RawPeer crossing(a.port());
    ASSERT_TRUE(crossing.connected());
    crossing.sendFramed(handshakeFrom(2002, contact.port()));
    Bytes packet = telvo::peer::encodeMessage(2002, PEER_CMD_MESSAGE, MSG_TEXT, "crossed",
                                              telvo::peer::messageTrailer({}, 1));
    crossing.sendFramed(Bytes(packet.begin() + 2, packet.end()));
    ASSERT_TRUE(waitUntil([&] { return !a.delivered().empty(); }));
    EXPECT_EQ(a.delivered().front().text, "crossed");
    // a's own connection is still the one its requests take
    ASSERT_EQ(ICQMsgDirect(a.session(), 0, 2002, MSG_TEXT, "on mine", nullptr, 0), 1);
    ASSERT_TRUE(own.readFrame(frame)) << "a closed its own connection";
    auto sent = telvo::peer::decodePacket(frame.data(), frame.size());
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->text, "on mine");
    // once 2002 closes its connection, a's stays
    crossing.finishSending();
    EXPECT_TRUE(crossing.closedByPeer());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(telvo::peer::isConnected(a.session(), 2002));
}

// A connection replaced while it was still connecting stays cancelled once
// its socket comes: it must not come alive next to the one that replaced it.
TEST(SlowPeer, ACancelBeforeTheSocketHolds) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    telvo::peer::Link link;
    link.cancel();
    link.adopt(pair[0]);
    EXPECT_TRUE(link.cancelled());
    Bytes frame;
    EXPECT_EQ(link.readFrame(frame, 1024), telvo::peer::ReadResult::Cancelled);
    link.close();
    ::close(pair[1]);
}
