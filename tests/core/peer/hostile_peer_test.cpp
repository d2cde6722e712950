// What a peer cannot make the listener and connections do: acknowledgements
// that answer nothing, connections that never shake hands, a process out of
// descriptors; and what going offline and a full disk do to transfers.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/peer/acceptor.h"
#include "core/peer/connectionlimits.h"
#include "core/peer/transferstate.h"
#include "peerfixture.h"
#include "rawpeer.h"
#include "telvo/net.h"

using namespace peertest;
using telvo::peer::Bytes;
using telvo::peer::HandshakeGate;

namespace {

// The first two bytes of the encoded packet are cut off, because the senders used below take the
// body alone and do the framing themselves.
Bytes acknowledgement(uint32_t from, const std::string& away, uint32_t sequence) {
    Bytes packet = telvo::peer::encodeMessage(from, PEER_CMD_ACK, MSG_TEXT, away,
                                              telvo::peer::messageTrailer({}, sequence));
    return Bytes(packet.begin() + 2, packet.end());
}

Bytes message(uint32_t from, const std::string& text, uint32_t sequence) {
    Bytes packet = telvo::peer::encodeMessage(from, PEER_CMD_MESSAGE, MSG_TEXT, text,
                                              telvo::peer::messageTrailer({}, sequence));
    return Bytes(packet.begin() + 2, packet.end());
}

}  // namespace

TEST(HostilePeer, AcknowledgementsThatAnswerNothingAreDropped) {
    TestPeer a{1001};
    TestPeer b{2002};
    b.addContact(a.uin(), a.port());
    RawPeer raw(b.port());
    ASSERT_TRUE(raw.connected());
    // The raw connection introduces itself as contact 1001, so what follows is handled as that
    // contact's packets and not as a failed handshake.
    raw.sendFramed(handshakeFrom(a.uin(), a.port()));
    for (uint32_t sequence = 1; sequence <= 200; ++sequence)
        raw.sendFramed(acknowledgement(a.uin(), "I am away", sequence));
    // a message after them: once it is there, every acknowledgement was read
    raw.sendFramed(message(a.uin(), "after", 7));
    ASSERT_TRUE(waitUntil([&] { return !b.delivered().empty(); }));
    // None of the 200 texts may reach the user, since b never sent a request that they could
    // answer.
    EXPECT_TRUE(b.awayTexts().empty());
    EXPECT_TRUE(b.logged("Unexpected acknowledgement from 1001"));
    size_t dumped = 0;
    for (const std::string& line : b.logLines())
        dumped += line.find("Unexpected acknowledgement") != std::string::npos;
    EXPECT_LE(dumped, 10u);  // a few a minute, not one per packet
}

TEST(HostilePeer, AnAcknowledgementAnswersItsRequestOnce) {
    TestPeer a{1001};
    TestPeer b{2002};
    a.knowEachOther(b);
    // The mode 0x0001 selects the key msg:0001, so b answers each message with the away text
    // "Out".
    b.session()->mode = 0x0001;
    b.set("msg:0001", "Out");
    ASSERT_EQ(telvo::peer::connectContact(a.session(), b.uin()), 0);
    ASSERT_TRUE(waitUntil([&] { return telvo::peer::isConnected(b.session(), a.uin()); }));
    ASSERT_EQ(ICQMsgDirect(a.session(), 0, b.uin(), MSG_TEXT, "one", nullptr, 0), 1);
    ASSERT_TRUE(waitUntil([&] { return a.awayTexts().size() == 1; }));
    // the same answer again is no longer outstanding
    auto connection = telvo::peer::connectionFor(b.session(), a.uin());
    ASSERT_TRUE(connection);
    // Read only after the answer has arrived, this is the number of the message "one", so the
    // packet below repeats an acknowledgement that was once valid.
    uint32_t answered = telvo::peer::connectionFor(a.session(), b.uin())->sequence.load();
    connection->link.sendFrame(acknowledgement(b.uin(), "Out", answered));
    // A second genuine exchange shows that the refused repetition neither breaks the connection
    // nor uses up the next request. The away texts must end at two, one for each message.
    ASSERT_EQ(ICQMsgDirect(a.session(), 0, b.uin(), MSG_TEXT, "two", nullptr, 0), 1);
    ASSERT_TRUE(waitUntil([&] { return a.awayTexts().size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return a.logged("Unexpected acknowledgement"); }));
    EXPECT_EQ(a.awayTexts().size(), 2u);
}

TEST(HandshakeGateTest, LimitsPerAddressAndInAll) {
    HandshakeGate gate;
    auto now = HandshakeGate::Clock::now();
    std::vector<uint64_t> tickets;
    for (int i = 0; i < 8; ++i) tickets.push_back(gate.admit(100 + i, 0x0100007F, true, now));
    EXPECT_EQ(gate.admit(200, 0x0100007F, true, now), 0u) << "a ninth from one address";
    for (uint32_t address = 2; tickets.size() < telvo::peer::kMaxHandshaking; ++address)
        for (int i = 0; i < 8 && tickets.size() < telvo::peer::kMaxHandshaking; ++i)
            tickets.push_back(
                gate.admit(300 + static_cast<int>(tickets.size()), address, true, now));
    EXPECT_EQ(std::count(tickets.begin(), tickets.end(), 0u), 0);
    EXPECT_EQ(gate.admit(400, 0x7F7F7F7F, true, now), 0u) << "a 33rd in all";
    gate.release(tickets.front());
    EXPECT_NE(gate.admit(400, 0x0100007F, true, now), 0u) << "a released place is free again";
}

TEST(HandshakeGateTest, FewAddressesCannotTakeEverySlot) {
    HandshakeGate gate;
    auto now = HandshakeGate::Clock::now();
    // four addresses trying again and again, as a trickle does
    size_t taken = 0;
    for (int round = 0; round < 16; ++round)
        for (uint32_t address = 2; address <= 5; ++address)
            taken +=
                gate.admit(1000 + round * 8 + static_cast<int>(address), address, false, now) != 0;
    // together they reach half the slots; from there each address holds two at most
    EXPECT_EQ(taken, telvo::peer::kHandshakingPressure);
    // a fifth stranger address still finds one; the reserved slots wait for contacts
    EXPECT_NE(gate.admit(2000, 9, false, now), 0u);
    size_t strangers = taken + 1;
    for (uint32_t address = 10; address < 40; ++address)
        strangers += gate.admit(2000 + static_cast<int>(address), address, false, now) != 0;
    EXPECT_EQ(strangers, telvo::peer::kMaxHandshaking - telvo::peer::kHandshakingReserved);
    EXPECT_NE(gate.admit(3000, 0x0100007F, true, now), 0u) << "a contact's address";
}

TEST(HandshakeGateTest, SlotsTakenUnderPressureHaveLessTime) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    HandshakeGate gate;
    auto now = HandshakeGate::Clock::now();
    for (uint32_t address = 1; address <= telvo::peer::kHandshakingPressure; ++address)
        gate.admit(-1, address, false, now);
    gate.admit(pair[0], 99, false, now);
    gate.expire(now + telvo::peer::kHandshakeDeadlineUnderPressure);
    char byte = 0;
    EXPECT_EQ(ICQRecv(pair[0], &byte, 1), -1);
    EXPECT_EQ(ICQGetSockError(), ICQ_SOCKERR_INTERRUPTED);
    ICQCloseSocket(pair[0]);
    ::close(pair[1]);
}

TEST(RejectionLimitsTest, FewLinesPerReasonAndFewEventsPerMinute) {
    telvo::peer::RejectionLimits limits;
    std::vector<std::string> summaries;
    int logged = 0;
    for (int i = 0; i < 500; ++i) logged += limits.logLines("Unregistered user", 100, summaries);
    EXPECT_EQ(logged, 3);
    EXPECT_TRUE(limits.logLines("Unexpected user's IP address", 100, summaries)) << "own budget";
    EXPECT_TRUE(summaries.empty());
    EXPECT_EQ(
        limits.settle(161),
        std::vector<std::string>{"497 more rejected connections (Unregistered user) not logged"});
    // events: once a minute per address, ten a minute in all
    int events = 0;
    for (int round = 0; round < 5; ++round)
        for (uint32_t address = 1; address <= 8; ++address)
            events += limits.raiseEvent(address, 200);
    EXPECT_EQ(events, 8);
    for (uint32_t address = 9; address <= 30; ++address) events += limits.raiseEvent(address, 200);
    EXPECT_EQ(events, 10);
    EXPECT_TRUE(limits.raiseEvent(1, 260)) << "a minute later";
}

TEST(ConnectionLimitsTest, StrangersHaveTheirOwnPoolSizedFromTheDescriptorLimit) {
    using Limits = telvo::peer::ConnectionLimits;
    for (uint64_t descriptors : {256u, 1024u, 20000u}) {
        Limits limits(descriptors);
        // sockets and wake-ups of every connection fit under the limit with room to spare
        EXPECT_LT(2 * (limits.contactPool() + limits.strangerPool()) + 128, descriptors);
        EXPECT_GT(limits.contactPool(), limits.strangerPool());
    }
    Limits limits(1024);
    auto now = Limits::Clock::now();
    size_t strangers = 0;
    for (uint32_t i = 0; i < 3000; ++i)
        strangers += limits.admit(-1, 100 + i % 50, false, now) != 0;
    EXPECT_EQ(strangers, limits.strangerPool());
    size_t fromOne = 0;
    Limits other(1024);
    for (int i = 0; i < 20; ++i) fromOne += other.admit(-1, 7, false, now) != 0;
    EXPECT_EQ(fromOne, Limits::kMostStrangersPerAddress);
    EXPECT_NE(limits.admit(-1, 100, true, now), 0u)
        << "a contact gets through a full stranger pool";
}

TEST(ConnectionLimitsTest, AConnectionThatSaysNothingIsWoken) {
    using Limits = telvo::peer::ConnectionLimits;
    int quiet[2], talking[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, quiet), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, talking), 0);
    Limits limits(1024);
    auto now = Limits::Clock::now();
    limits.admit(quiet[0], 1, true, now);
    uint64_t contact = limits.admit(talking[0], 1, true, now);
    limits.heard(contact, now + std::chrono::seconds(1));
    limits.expire(now + Limits::kSilentDeadline + std::chrono::hours(1));
    char byte = 0;
    EXPECT_EQ(ICQRecv(quiet[0], &byte, 1), -1);
    EXPECT_EQ(ICQGetSockError(), ICQ_SOCKERR_INTERRUPTED);
    ASSERT_EQ(::send(talking[1], "x", 1, 0), 1);
    EXPECT_EQ(ICQRecv(talking[0], &byte, 1), 1) << "a contact that spoke keeps its connection";
    for (int fd : {quiet[0], talking[0]}) ICQCloseSocket(fd);
    for (int fd : {quiet[1], talking[1]}) ::close(fd);
}

TEST(HandshakeGateTest, OnlyAnExpiredHandshakeIsWoken) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    HandshakeGate gate;
    auto now = HandshakeGate::Clock::now();
    gate.admit(pair[0], 1, true, now);
    gate.expire(now + telvo::peer::kHandshakeDeadline - std::chrono::seconds(1));
    ASSERT_EQ(::send(pair[1], "x", 1, 0), 1);
    char byte = 0;
    EXPECT_EQ(ICQRecv(pair[0], &byte, 1), 1) << "woken before its deadline";
    gate.expire(now + telvo::peer::kHandshakeDeadline);
    EXPECT_EQ(ICQRecv(pair[0], &byte, 1), -1);
    EXPECT_EQ(ICQGetSockError(), ICQ_SOCKERR_INTERRUPTED);
    EXPECT_EQ(gate.pending(), 1u) << "the place is held until its thread lets go";
    ICQCloseSocket(pair[0]);
    ::close(pair[1]);
}

TEST(HostilePeer, TheListenerOutlivesRunningOutOfDescriptors) {
    TestPeer a{1001};
    TestPeer b{2002};
    a.knowEachOther(b);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    // Only the soft limit is lowered, so the process can raise it again afterwards. A limit of 512
    // also keeps the loop that uses up the descriptors short.
    lowered.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // take every descriptor but one, which the connecting side uses
    std::vector<int> held;
    for (int fd; (fd = ::dup(0)) >= 0;) held.push_back(fd);
    if (!held.empty()) {
        ::close(held.back());
        // Taken off the list as well, or the clean-up would close the same number again, which by
        // then may belong to another socket.
        held.pop_back();
    }
    // The connection succeeds although the listener cannot accept it, because the kernel completes
    // it in the listen queue.
    RawPeer waiting(b.port());
    // The outcome is kept and checked later: an assertion failing here would leave the test with
    // all descriptors taken and the limit lowered for the tests that follow.
    bool exhausted = !held.empty() && waiting.connected() &&
                     waitUntil([&] { return b.logged("Can't accept a connection"); });
    for (int fd : held) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(exhausted);
    // with descriptors back the same listener serves again
    ASSERT_EQ(telvo::peer::connectContact(a.session(), b.uin()), 0);
    EXPECT_TRUE(waitUntil([&] { return telvo::peer::isConnected(b.session(), a.uin()); }));
}

TEST(HostilePeer, GoingOfflineCancelsEveryTransfer) {
    TestPeer a{1001};
    a.transferWindow = 77;
    auto shown = telvo::peer::addTransfer(a.session());
    shown->state = FILE_SENDING_DATA;
    shown->window = 77;
    // Marks the record as in use, though no such thread was started. That is the difference under
    // test: a used record is cancelled and kept, an idle one is removed.
    shown->thread = 5;  // a thread still uses it
    auto idle = telvo::peer::addTransfer(a.session());
    idle->state = FILE_REQUESTED;
    telvo::peer::modeRequested(a.session(), -1);
    PeerState* peer = telvo::peer::state(a.session());
    {
        std::lock_guard lock(peer->mutex);
        ASSERT_EQ(peer->transfers.size(), 1u) << "a record nobody uses goes at once";
        EXPECT_EQ(peer->transfers.front().get(), shown.get());
    }
    EXPECT_EQ(shown->state, FILE_CANCELLED);
    bool told = false;
    // Other windows may be told too; it is enough that one of the messages went to 77, the window
    // of the cancelled transfer.
    for (const Posted& post : a.posted(UM_FILEENDED)) told = told || post.window == 77;
    EXPECT_TRUE(told);
    shown->thread = -1;
}

TEST(HostilePeer, AnOfferLargerThanTheFreeSpaceIsRefused) {
    TestPeer a{1001};
    TestPeer b{2002};
    a.knowEachOther(b);
    char folder[] = "/tmp/telvo-space-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    b.set("Received", folder);
    ASSERT_EQ(telvo::peer::connectContact(a.session(), b.uin()), 0);
    ASSERT_TRUE(waitUntil([&] { return telvo::peer::isConnected(b.session(), a.uin()); }));
    // The fields are separated by 0xFE. The size stands in a literal of its own because a
    // hexadecimal escape takes every hex digit after it, so "\xFE46" would not be the separator
    // followed by 46. The size is 2 to the power of 62, more than any disk here can offer.
    auto offer = makeMessage(MSG_FILE,
                             "big\xFEhuge.bin\xFE"
                             "4611686018427387904",
                             9);
    EXPECT_EQ(ICQAcceptRequest(b.user(a.uin()), offer.get()), 0);
    EXPECT_TRUE(waitUntil([&] { return b.logged("Not enough disk space"); }));
    {
        PeerState* peer = telvo::peer::state(b.session());
        std::lock_guard lock(peer->mutex);
        // A refused offer must leave no transfer record behind; the list is shared with other
        // threads, hence the lock.
        EXPECT_TRUE(peer->transfers.empty());
    }
    std::filesystem::remove_all(folder);
}
