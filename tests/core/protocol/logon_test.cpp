#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/protocol/connectionstate.h"
#include "core/protocol/receiver.h"
#include "core/session/commandqueue.h"
#include "protocolfixture.h"

namespace telvo::test {
namespace {

constexpr uint32_t kAlice = 1001;
constexpr uint32_t kBob = 1002;
// The low nine bits hold the status, here 1. The higher bit is also set for a plain online
// session, which reads 0x00020000, so tests that care only about the status mask with 0x1FF.
constexpr int32_t kAwayWord = 0x00020001;  // away with "Hide IP"

using Logon = ProtocolTest;

TEST_F(Logon, TwoSessionsSeePresenceStatusAndDisconnect) {
    startServer();
    Client& alice = open(kAlice, "demo1", {kBob});
    Client& bob = open(kBob, "demo2", {kAlice});
    ASSERT_TRUE(logOn(alice));
    EXPECT_TRUE(waitUntil([&] { return alice.events(ICQ_EVENT_LOGON_COMPLETE) == 1; }));
    EXPECT_EQ(alice.events(ICQ_EVENT_CONTACTED), 1);
    EXPECT_EQ(alice.events(ICQ_EVENT_ONLINE), 1);
    ASSERT_TRUE(logOn(bob));
    // A contact reads -1 until its presence arrives, so this waits for Bob's notice and checks its
    // status in one step.
    ASSERT_TRUE(waitUntil([&] { return contact(alice, kBob)->mode.load() == 0x00020000; }));
    ASSERT_TRUE(waitUntil([&] { return contact(bob, kAlice)->mode.load() != -1; }));
    // The address is kept in network byte order, hence htonl on the expected side.
    EXPECT_EQ(alice.session->publicAddress.load(), htonl(INADDR_LOOPBACK));

    ICQSetMode(alice.session, 1);
    EXPECT_EQ(alice.mode(), kAwayWord);
    ASSERT_TRUE(waitUntil([&] { return contact(bob, kAlice)->mode.load() == kAwayWord; }));
    // Only the chosen status is stored, not the whole word with the "Hide IP" bit.
    EXPECT_EQ(get(kAlice, "MODE"), "1");
    EXPECT_TRUE(waitUntil([&] { return alice.events(ICQ_EVENT_STATUS) == 1; }));

    // 0x1FF is -1 cut down to the nine status bits, and it takes the session offline just as -1
    // does.
    ICQSetMode(alice.session, 0x1FF);
    EXPECT_EQ(alice.mode(), -1);
    EXPECT_EQ(alice.events(ICQ_EVENT_OFFLINE), 1);
    // Going offline this way leaves the 120-second delay set. ICQDisconnect differs: it also
    // clears the wanted status, so the session stays offline.
    EXPECT_EQ(alice.session->reconnectDelay.load(), 120);
    // the contacts of a session that goes offline go offline with it
    EXPECT_EQ(contact(alice, kBob)->mode.load(), -1);
    ASSERT_TRUE(waitUntil([&] { return contact(bob, kAlice)->mode.load() == -1; }));
    EXPECT_FALSE(m_server->get().isOnline(kAlice));
    // The count is polled because the session already reads offline before the server has
    // necessarily taken in all six packets.
    EXPECT_TRUE(waitUntil([&] { return m_server->get().receivedCount(kAlice, 1080) == 6; }));
}

TEST_F(Logon, LogonPacketCarriesPasswordStatusAndFreshRandomValues) {
    startServer();
    Client& alice = open(kAlice, "demo1");
    ASSERT_TRUE(logOn(alice));
    // with no contacts the chain still completes
    ASSERT_TRUE(waitUntil([&] { return alice.events(ICQ_EVENT_LOGON_COMPLETE) == 1; }));
    // Both values are read before the second logon, which has to replace them: a session id
    // different from the first, and a new seed in the settings.
    uint32_t firstSession = alice.session->sessionId.load();
    std::string firstSeed = get(kAlice, "RANDSEED").value_or("");
    EXPECT_FALSE(firstSeed.empty());
    ICQSetMode(alice.session, -1);
    ASSERT_TRUE(logOn(alice));
    EXPECT_NE(alice.session->sessionId.load(), firstSession);
    EXPECT_NE(get(kAlice, "RANDSEED").value_or(""), firstSeed);
    // Counts accepted logons only; a refused or postponed one leaves it unchanged.
    EXPECT_EQ(m_server->get().logonCount(), 2);
    EXPECT_TRUE(waitUntil([&] { return alice.events(ICQ_EVENT_LOGON_COMPLETE) == 2; }));
}

TEST_F(Logon, StatusChosenWhileTheLogonWaitsReachesTheOtherClient) {
    startServer();
    Client& bob = open(kBob, "demo2", {kAlice});
    ASSERT_TRUE(logOn(bob));
    Client& alice = open(kAlice, "demo1");
    // the server holds the logon unanswered while the user picks DND
    m_server->get().setPaused(true);
    ICQSetMode(alice.session, 0);
    // The new status must be picked after the logon has started and before it is answered. The
    // pause keeps the answer away until the test allows it.
    ASSERT_TRUE(waitUntil([&] { return alice.session->logonThread.load() == -1; }));
    ICQSetMode(alice.session, 0x13);
    m_server->get().setPaused(false);
    ASSERT_TRUE(waitUntil([&] { return alice.loggedOn(); }));
    EXPECT_TRUE(waitUntil([&] { return (contact(bob, kAlice)->mode.load() & 0x1FF) == 0x13; }));
    // The logon was started with status 0, so the change to 0x13 needs one 1240 packet of its own.
    EXPECT_EQ(m_server->get().receivedCount(kAlice, 1240), 1);
    // nothing changed during a plain logon: nothing more is sent
    ICQSetMode(alice.session, -1);
    ASSERT_TRUE(logOn(alice, 0x13));
    ASSERT_TRUE(waitUntil([&] { return alice.events(ICQ_EVENT_LOGON_COMPLETE) == 2; }));
    // This logon asked for 0x13 from the start, so the total stays at 1.
    EXPECT_EQ(m_server->get().receivedCount(kAlice, 1240), 1);
}

TEST_F(Logon, RefusedPasswordWaitsForANewOneAndKeepsTheAskedStatus) {
    startServer();
    Client& alice = open(kAlice, "wrong");
    set(kAlice, "REMEMBERPW", "1");
    set(kAlice, "PASSWORD", "stored");
    ICQSetMode(alice.session, 0x11);
    ASSERT_TRUE(waitUntil([&] { return alice.received(UM_FATAL) == 1; }, alice.window.get()));
    EXPECT_EQ(alice.events(ICQ_EVENT_REJECTED), 1);
    int32_t retryIn = -1;
    ASSERT_TRUE(waitUntil(
        [&] { return ICQConnectionState(alice.session, &retryIn) == ICQ_CONNECTION_REJECTED; }));
    EXPECT_TRUE(waitUntil([&] { return protocol::threadsAlive(alice.session) == 0; }));
    EXPECT_EQ(retryIn, 0);
    EXPECT_EQ(alice.mode(), -1);
    // the saved password is kept for the user to replace
    EXPECT_EQ(get(kAlice, "REMEMBERPW"), "1");
    EXPECT_EQ(get(kAlice, "PASSWORD"), "stored");
    EXPECT_EQ(get(kAlice, "MODE"), "17");
    // no retry with the refused password
    second(alice, 130);
    EXPECT_EQ(m_server->get().logonCount(), 0);
    EXPECT_EQ(alice.received(UM_FATAL), 1);

    ASSERT_EQ(ICQSetPassword(alice.session, "demo1"), 1);
    ICQSetMode(alice.session, alice.session->wantedMode.load());
    ASSERT_TRUE(waitUntil([&] { return alice.loggedOn(); }));
    EXPECT_EQ(alice.mode() & 0x1FF, 0x11);
    EXPECT_EQ(ICQConnectionState(alice.session, nullptr), ICQ_CONNECTION_ONLINE);
    EXPECT_EQ(alice.received(UM_FATAL), 1);
}

TEST_F(Logon, ContactListOf250GoesOutAs100And100And50) {
    startServer();
    std::vector<uint32_t> contacts;
    for (uint32_t i = 0; i < 250; ++i) contacts.push_back(50000 + i);
    Client& alice = open(kAlice, "demo1", contacts);
    // Three of the contacts are marked visible, so the visible list must carry a count of 3.
    for (uint32_t i = 0; i < 3; ++i)
        ICQSetUserFlags(contact(alice, 50000 + i), UF_CONFIRMED | UF_VISIBLE);
    ASSERT_TRUE(logOn(alice));
    ASSERT_TRUE(waitUntil([&] { return alice.events(ICQ_EVENT_LOGON_COMPLETE) == 1; }));
    std::vector<int> counts;
    int visible = 0;
    // The first parameter byte of both list packets is the number of UINs in it. The counts are
    // gathered in order of arrival.
    for (const auto& one : m_server->get().received()) {
        if (one.uin == kAlice && one.command == 1030)
            counts.push_back(one.firstByte);
        if (one.uin == kAlice && one.command == 1710)
            visible = one.firstByte;
    }
    EXPECT_EQ(counts, (std::vector<int>{100, 100, 50}));
    EXPECT_EQ(visible, 3);
}

TEST_F(Logon, ServerThatNeverAcknowledges1100StillCompletesTheLogon) {
    server::ServerOptions options;
    options.noAck.insert(1100);
    startServer(options);
    set(kAlice, "retry:Offline", "3");
    Client& alice = open(kAlice, "demo1", {kBob});
    ASSERT_TRUE(logOn(alice));
    EXPECT_EQ(m_server->get().receivedCount(kAlice, 1030), 0);
    ASSERT_TRUE(waitUntil([&] { return protocol::pendingCount(alice.session) == 1; }));
    second(alice);  // the first resend of 1100
    ASSERT_TRUE(waitUntil([&] { return alice.events(ICQ_EVENT_LOGON_COMPLETE) == 1; }));
    EXPECT_EQ(m_server->get().receivedCount(kAlice, 1030), 1);
    // once the chain went on, 1100 is not sent again: sent twice in all
    ASSERT_TRUE(waitUntil([&] { return protocol::pendingCount(alice.session) == 0; }));
    for (int i = 0; i < 5; ++i) second(alice);
    EXPECT_TRUE(alice.loggedOn());
    EXPECT_EQ(alice.mode(), 0x00020000);
    EXPECT_EQ(m_server->get().receivedCount(kAlice, 1100), 2);
    EXPECT_EQ(alice.session->resendCount.load(), 1u);
}

TEST_F(Logon, UnacknowledgedPacketGoesOutFourTimesThenOffline) {
    server::ServerOptions options;
    // Status changes go out as 1240, so after a clean logon the next change is a packet that is
    // never acknowledged.
    options.noAck.insert(1240);
    startServer(options);
    set(kAlice, "retry:Offline", "3");
    Client& alice = open(kAlice, "demo1");
    ASSERT_TRUE(logOn(alice));
    // Nothing else may be pending, or another packet could be the one that takes the session
    // offline.
    ASSERT_TRUE(waitUntil([&] { return protocol::pendingCount(alice.session) == 0; }));
    ICQSetMode(alice.session, 1);
    ASSERT_TRUE(waitUntil([&] { return m_server->get().receivedCount(kAlice, 1240) == 1; }));
    // With a retry count of 3 the packet has now gone out three times, once at first and once per
    // second. The third second sends the fourth copy and takes the session offline.
    second(alice, 2);
    EXPECT_TRUE(alice.loggedOn());
    second(alice);
    EXPECT_TRUE(waitUntil([&] { return m_server->get().receivedCount(kAlice, 1240) == 4; }));
    EXPECT_EQ(alice.mode(), -1);
    // the same tick already counts the reconnect delay down
    EXPECT_EQ(alice.session->reconnectDelay.load(), 119);
    // 118 seconds bring the delay from 119 to 1, still offline; one more ends it and starts the
    // logon.
    second(alice, 118);
    EXPECT_EQ(alice.mode(), -1);
    second(alice);
    EXPECT_TRUE(waitUntil([&] { return alice.loggedOn(); }));
}

TEST_F(Logon, ThreeSilentMinutesEndAnUnansweredLogon) {
    // a socket that reads and never answers
    int32_t sink = ICQOpenUDP();
    // Port 0 lets the system choose a free port, which ICQGetPort reads back for the client below.
    ASSERT_EQ(ICQBindSocket(sink, 0), 0);
    Client& alice = open(kAlice, "demo1", {}, static_cast<uint16_t>(ICQGetPort(sink)));
    ICQSetMode(alice.session, 0);
    ASSERT_TRUE(waitUntil([&] { return alice.session->logonThread.load() == -1; }));
    // While the logon waits, the mode is already different from -1, so the mode alone does not say
    // that a session is logged on.
    EXPECT_NE(alice.mode(), -1);
    minute(alice);
    minute(alice);
    EXPECT_NE(alice.mode(), -1);
    minute(alice);
    EXPECT_EQ(alice.mode(), -1);
    EXPECT_EQ(alice.session->reconnectDelay.load(), 120);
    // The socket stays open until here: a closed loopback port would report an error to the sender
    // instead of staying silent.
    ICQCloseSocket(sink);
}

TEST_F(Logon, ReconnectAfterThreeSeconds) {
    startServer();
    Client& alice = open(kAlice, "demo1");
    ASSERT_TRUE(logOn(alice, 0x11));
    // Takes the session offline at once with a short delay: two seconds pass without a logon, and
    // the third brings it back with the same status.
    ICQRecconect(alice.session);
    EXPECT_EQ(alice.mode(), -1);
    second(alice, 2);
    EXPECT_EQ(alice.mode(), -1);
    second(alice);
    ASSERT_TRUE(waitUntil([&] { return alice.loggedOn(); }));
    EXPECT_EQ(alice.mode() & 0x1FF, 0x11);
    EXPECT_EQ(m_server->get().logonCount(), 2);
}

TEST_F(Logon, GoAwayAndTryAgainSetTheirDelays) {
    server::ServerOptions options;
    // The first logon is put off with try again and the second is accepted. Both server options
    // thus act one after the other in one test.
    options.tryAgain = 1;
    options.goAwayAfter = 1;
    startServer(options);
    Client& alice = open(kAlice, "demo1");
    ICQSetMode(alice.session, 0);
    // Event and delay are checked together, as one may be visible a moment before the other.
    ASSERT_TRUE(waitUntil([&] {
        return alice.events(ICQ_EVENT_TRY_AGAIN) == 1 && alice.session->reconnectDelay.load() == 2;
    }));
    EXPECT_EQ(alice.mode(), -1);
    // These two seconds use up the delay of 2 and start the second logon.
    second(alice, 2);
    // logged on, then the first packet after the logon makes the server send it away
    ASSERT_TRUE(waitUntil([&] {
        return alice.events(ICQ_EVENT_GO_AWAY) == 1 && alice.session->reconnectDelay.load() == 5;
    }));
    EXPECT_EQ(alice.mode(), -1);
    EXPECT_EQ(m_server->get().logonCount(), 1);
}

TEST_F(Logon, DisconnectStaysOffline) {
    startServer();
    Client& alice = open(kAlice, "demo1");
    ASSERT_TRUE(logOn(alice));
    ICQDisconnect(alice.session);
    // With no wanted status there is nothing to reconnect to. The 200 seconds below outlast the
    // 120-second delay and must bring no logon.
    ASSERT_TRUE(waitUntil([&] { return alice.session->wantedMode.load() == -1; }));
    EXPECT_EQ(alice.mode(), -1);
    EXPECT_EQ(get(kAlice, "MODE"), "-1");
    second(alice, 200);
    EXPECT_EQ(alice.mode(), -1);
    EXPECT_TRUE(waitUntil([&] { return protocol::threadsAlive(alice.session) == 0; }));
}

}  // namespace
}  // namespace telvo::test

namespace telvo::test {
namespace {

TEST_F(Logon, CommandQueueRequestOneLogsOnAnOfflineSession) {
    startServer();
    Client& alice = open(kAlice, "demo1");
    ASSERT_TRUE(logOn(alice, 0x11));
    // Going offline must not replace 0x11 as the status to return to, which the request below
    // relies on.
    ICQSetMode(alice.session, -1);
    // request 1 logs on again with the status chosen last
    ASSERT_TRUE(session::postToCommandQueue(kAlice, session::kRequestShowLogon, 1));
    EXPECT_TRUE(waitUntil([&] { return alice.loggedOn(); }, alice.window.get()));
    EXPECT_EQ(alice.mode() & 0x1FF, 0x11);
    EXPECT_EQ(m_server->get().logonCount(), 2);
}

}  // namespace
}  // namespace telvo::test

namespace telvo::test {
namespace {

TEST_F(Logon, StoredModeLogsOnAtStart) {
    startServer();
    set(kAlice, "MODE", "17");
    // MODE was stored before the session opens. No status is set in this test, so the logon can
    // come only from that value, 17 or 0x11.
    Client& alice = open(kAlice, "demo1");
    EXPECT_TRUE(waitUntil([&] { return alice.loggedOn(); }, alice.window.get()));
    EXPECT_EQ(alice.mode() & 0x1FF, 0x11);
}

}  // namespace
}  // namespace telvo::test

namespace telvo::test {
namespace {

TEST_F(Logon, OnlineNoticeCarriesThePeerAddressAndListenerPort) {
    startServer();
    Client& alice = open(kAlice, "demo1", {kBob});
    Client& bob = open(kBob, "demo2", {kAlice});
    // Both listeners must have their ports before the logon, because the online notices carry
    // them.
    ASSERT_TRUE(waitUntil([&] { return alice.session->tcpPort.load() > 0; }));
    ASSERT_TRUE(waitUntil([&] { return bob.session->tcpPort.load() > 0; }));
    ASSERT_TRUE(logOn(alice));
    ASSERT_TRUE(logOn(bob));
    // bob's notice reaches alice as he logs on, alice's reaches bob in the reply to his list
    ASSERT_TRUE(waitUntil([&] { return contact(alice, kBob)->mode.load() != -1; }));
    ASSERT_TRUE(waitUntil([&] { return contact(bob, kAlice)->mode.load() != -1; }));
    // Checks both directions, as the two notices reach their clients by different routes.
    for (auto [self, other] : {std::pair{&alice, &bob}, std::pair{&bob, &alice}}) {
        ICQUser* user = contact(*self, other->uin);
        EXPECT_EQ(user->ip.load(), htonl(INADDR_LOOPBACK)) << self->uin;
        EXPECT_EQ(user->port.load(), other->session->tcpPort.load()) << self->uin;
        // This address depends on the machine that runs the test, so it only has to be present.
        EXPECT_NE(user->realIp.load(), 0u) << self->uin;
    }
}

}  // namespace
}  // namespace telvo::test

namespace telvo::test {
namespace {

// A loopback socket that reads and never answers.
struct Sink {
    Sink() {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof local;
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
        port = ntohs(local.sin_port);
    }
    ~Sink() { ::close(fd); }
    // What arrived so far: loopback sends are queued before they return.
    std::vector<std::vector<uint8_t>> drain() {
        std::vector<std::vector<uint8_t>> got;
        uint8_t buffer[2048];
        ssize_t n = 0;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) got.emplace_back(buffer, buffer + n);
        return got;
    }
    int fd = -1;
    uint16_t port = 0;
};

TEST_F(Logon, UnansweredLogonIsResentAtGrowingIntervalsThenRetriedWithBackOff) {
    Sink sink;
    set(kAlice, "RECONNECT", "10");
    Client& alice = open(kAlice, "demo1", {}, sink.port);
    ICQSetMode(alice.session, 0);
    ASSERT_TRUE(waitUntil([&] { return alice.session->logonThread.load() == -1; }));
    std::vector<std::vector<uint8_t>> first = sink.drain();
    ASSERT_EQ(first.size(), 1u);
    // resends at 1, 3 and 7 s, each the same datagram
    std::vector<int> resentAt;
    for (int at = 1; at < 15; ++at) {
        second(alice);
        for (const auto& again : sink.drain()) {
            EXPECT_EQ(again, first[0]);
            resentAt.push_back(at);
        }
    }
    EXPECT_EQ(resentAt, (std::vector<int>{1, 3, 7}));
    EXPECT_NE(alice.mode(), -1);
    second(alice);  // 15 s without an answer
    int32_t retryIn = 0;
    EXPECT_EQ(ICQConnectionState(alice.session, &retryIn), ICQ_CONNECTION_LOST);
    EXPECT_EQ(retryIn, 4);
    char text[128];
    ICQConnectionText(alice.session, text, sizeof text);
    EXPECT_STREQ(text, "Server not answering: retrying in 4 s");
    // the next attempts wait longer, up to RECONNECT
    std::vector<int> pauses;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int waited = 0;
        while (alice.mode() == -1 && waited < 200) {
            second(alice);
            ++waited;
        }
        ASSERT_TRUE(waitUntil([&] { return alice.session->logonThread.load() == -1; }));
        pauses.push_back(waited);
        second(alice, 15);
    }
    EXPECT_EQ(pauses, (std::vector<int>{4, 8, 10}));
}

// Going offline and online at once, 1,000 times either way round: the
// session ends as the last call asked.
TEST_F(Logon, OfflineThenOnlineAtOnceEndsAsAskedLast) {
    startServer();
    Client& alice = open(kAlice, "demo1");
    ASSERT_TRUE(logOn(alice));
    auto offline = [&] { ICQGoOffline(alice.session); };
    auto online = [&] { ICQSetMode(alice.session, 0); };
    struct Order {
        const char* name;
        std::function<void()> first, last;
        bool endsOnline;
    } orders[] = {
        {"offline, then online", offline, online, true},
        {"online, then offline", online, offline, false},
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        for (int i = 0; i < 1000; ++i) {
            order.first();
            order.last();
        }
        ASSERT_TRUE(waitUntil([&] { return protocol::threadsAlive(alice.session) == 0; }));
        if (order.endsOnline) {
            // an offline that came before the online may have logged it on again
            EXPECT_TRUE(waitUntil([&] { return alice.loggedOn(); }));
            EXPECT_NE(alice.mode(), -1);
        } else {
            EXPECT_EQ(alice.mode(), -1);
            EXPECT_EQ(ICQConnectionState(alice.session, nullptr), ICQ_CONNECTION_OFFLINE);
        }
        ICQDisconnect(alice.session);
        ASSERT_TRUE(waitUntil([&] { return protocol::threadsAlive(alice.session) == 0; }));
    }
}

TEST_F(Logon, NothingOfTheOldSessionCountsAfterItsGoodbye) {
    server::ServerOptions options;
    options.noAck.insert(1240);
    startServer(options);
    Client& alice = open(kAlice, "demo1");
    ASSERT_TRUE(logOn(alice));
    ICQSetMode(alice.session, 1);  // stays pending: never acknowledged
    ASSERT_TRUE(waitUntil([&] { return m_server->get().receivedCount(kAlice, 1240) == 1; }));
    uint32_t old = alice.session->sessionId.load();
    ICQSetMode(alice.session, -1);
    EXPECT_EQ(protocol::pendingCount(alice.session), 0u);
    second(alice, 3);
    ASSERT_TRUE(waitUntil([&] { return m_server->get().receivedCount(kAlice, 1080) == 6; }));
    EXPECT_EQ(m_server->get().receivedCount(kAlice, 1240), 1);
    // the server's late "not connected" for the old session ends nothing new
    m_server->get().setPaused(true);
    ICQSetMode(alice.session, 0);
    EXPECT_NE(alice.session->sessionId.load(), old);
    v5::ServerHeader late{5, old, 240, 9, 9, kAlice};
    std::vector<uint8_t> packet = v5::buildServerPacket(late, nullptr, 0);
    protocol::processDatagram(alice.session, packet.data(), packet.size(),
                              alice.session->serverAddress.load(),
                              static_cast<uint16_t>(alice.session->serverPort.load()));
    m_server->get().setPaused(false);
    EXPECT_TRUE(waitUntil([&] { return alice.loggedOn(); }));
    EXPECT_EQ(alice.events(ICQ_EVENT_GO_AWAY), 0);
}

}  // namespace
}  // namespace telvo::test
namespace telvo::test {
namespace {

// Packets the old session's handlers send while the next attempt starts must
// not reach the server under the new session id (its "not connected" answer
// would end the attempt).
TEST_F(Logon, QuickOfflineOnlineCyclesNeverStall) {
    using protocol::connectionText;
    startServer();
    Client& alice = open(kAlice, "demo1", {kBob});
    for (int i = 0; i < 200; ++i) {
        ICQSetMode(alice.session, 0);
        ASSERT_TRUE(waitUntil([&] { return alice.loggedOn(); }))
            << "cycle " << i << ": " << connectionText(alice.session) << ", server "
            << (m_server->get().isOnline(kAlice) ? "has" : "has no") << " session, "
            << alice.events(ICQ_EVENT_GO_AWAY) << " go-aways, " << alice.events(ICQ_EVENT_TRY_AGAIN)
            << " try-agains";
        ICQSetMode(alice.session, -1);
    }
    EXPECT_EQ(alice.events(ICQ_EVENT_GO_AWAY), 0);
}

}  // namespace
}  // namespace telvo::test

namespace telvo::test {
namespace {

TEST_F(Logon, OfflineAskedFromOutsideStaysOfflineWhileGoOfflineLogsOnAgain) {
    startServer();
    Client& alice = open(kAlice, "demo1");
    ASSERT_TRUE(logOn(alice));
    // telvo-ctl status offline, as the menu's Offline
    ASSERT_TRUE(session::postToCommandQueue(kAlice, session::kRequestMode, 0x1FF));
    ASSERT_TRUE(waitUntil([&] {
        return alice.session->wantedMode.load() == -1 && protocol::threadsAlive(alice.session) == 0;
    }));
    EXPECT_EQ(alice.mode(), -1);
    EXPECT_EQ(get(kAlice, "MODE"), "-1");
    second(alice, 200);
    EXPECT_EQ(alice.mode(), -1);
    EXPECT_EQ(ICQConnectionState(alice.session, nullptr), ICQ_CONNECTION_OFFLINE);

    // a plug-in's ICQGoOffline keeps the reconnect delay
    ASSERT_TRUE(logOn(alice));
    ICQGoOffline(alice.session);
    ASSERT_TRUE(waitUntil([&] { return alice.mode() == -1; }));
    EXPECT_EQ(alice.session->reconnectDelay.load(), 120);
    second(alice, 120);
    EXPECT_TRUE(waitUntil([&] { return alice.loggedOn(); }));
}

}  // namespace
}  // namespace telvo::test

namespace telvo::test {
namespace {

TEST_F(Logon, SleepSaysGoodbyeAndTheWakeUpLogsOnAgain) {
    startServer();
    Client& alice = open(kAlice, "demo1");
    ASSERT_TRUE(logOn(alice, 0x11));
    EXPECT_EQ(ICQPrepareForSleep(alice.session), 1);
    EXPECT_EQ(alice.mode(), -1);
    ASSERT_TRUE(waitUntil([&] { return !m_server->get().isOnline(kAlice); }));
    int32_t retryIn = 0;
    EXPECT_EQ(ICQConnectionState(alice.session, &retryIn), ICQ_CONNECTION_LOST);
    EXPECT_GT(retryIn, 0);
    EXPECT_EQ(ICQPrepareForSleep(alice.session), 0);  // nothing left to end
    EXPECT_EQ(ICQRetryNow(alice.session), 1);
    ASSERT_TRUE(waitUntil([&] { return alice.loggedOn(); }));
    EXPECT_EQ(alice.mode() & 0x1FF, 0x11);
}

}  // namespace
}  // namespace telvo::test
