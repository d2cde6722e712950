// A server that behaves like the ones that exist: 1100 never acknowledged, at
// most 100 UINs per list, 450 bytes per message, a second logon told to wait.
#include "common/lockedlist.h"
#include "protocolfixture.h"
#include "telvo/strings.h"

namespace telvo::test {
namespace {

constexpr uint32_t kAlice = 1001;
constexpr uint32_t kBob = 1002;

size_t pendingOf(ICQSession* session, uint16_t command) {
    size_t count = 0;
    LockedList* list = session->pendingPackets;
    ListWalk walk(list);
    for (void* e = listFirst(list); e != nullptr; e = listNext(list, e))
        count += static_cast<protocol::PendingPacket*>(e)->command == command ? 1 : 0;
    return count;
}

class RealServers : public ProtocolTest {
  protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        startRealServer(180);
    }
    // idleSeconds: how long the server waits before it counts a silent client as gone.
    void startRealServer(int idleSeconds) {
        if (m_server)
            m_server->stop();
        server::ServerOptions options;
        options.noAck.insert(1100);
        options.maxList = 100;
        options.maxMessage = 450;
        options.busyWhileOnline = true;
        options.idleSeconds = idleSeconds;
        startServer(options);
    }
    // Logs on and runs the first resend of 1100, which moves the chain on.
    void logOnFully(Client& client) {
        ASSERT_TRUE(logOn(client));
        ASSERT_TRUE(waitUntil([&] { return pendingOf(client.session, 1100) == 1; }));
        second(client);
        ASSERT_TRUE(waitUntil([&] { return client.events(ICQ_EVENT_LOGON_COMPLETE) == 1; }));
    }
};

TEST_F(RealServers, TwoSessionsMessageEachOtherAndStayOnlineTenMinutes) {
    Client& alice = open(kAlice, "demo1", {kBob});
    Client& bob = open(kBob, "demo2", {kAlice});
    logOnFully(alice);
    logOnFully(bob);
    ASSERT_TRUE(waitUntil([&] { return contact(alice, kBob)->mode.load() != -1; }));
    ASSERT_TRUE(waitUntil([&] { return contact(bob, kAlice)->mode.load() != -1; }));

    EXPECT_EQ(ICQMsgServer(alice.session, 0, kBob, 1, "hello bob", nullptr), 1);
    ASSERT_TRUE(waitUntil([&] { return bob.received(UM_USERMSG) == 1; }, bob.window.get()));
    EXPECT_EQ(ICQMsgServer(bob.session, 0, kAlice, 1, std::string(449, 'y').c_str(), nullptr), 1);
    ASSERT_TRUE(waitUntil([&] { return alice.received(UM_USERMSG) == 1; }, alice.window.get()));
    // longer than the server takes: refused here, so the server never sends us away
    int warnings = bob.received(UM_WARNING);
    EXPECT_EQ(ICQMsgServer(bob.session, 0, kAlice, 1, std::string(450, 'z').c_str(), nullptr), 0);
    EXPECT_TRUE(
        waitUntil([&] { return bob.received(UM_WARNING) == warnings + 1; }, bob.window.get()));
    std::optional<platform::RecordedMessage> alert = bob.window->last(UM_WARNING);
    ASSERT_TRUE(alert);
    char text[80] = {};
    ICQLoadMsg(nullptr, static_cast<int>(alert->first & 0xFFFF), sizeof text, text);
    EXPECT_STREQ(text, "Message too long to send thru server");

    for (int minuteNumber = 0; minuteNumber < 10; ++minuteNumber) {
        for (Client* client : {&alice, &bob}) {
            minute(*client);
            ASSERT_TRUE(waitUntil([&] { return pendingOf(client->session, 1070) == 0; }));
            for (int tick = 0; tick < 60; ++tick) {
                second(*client);
                // each second's answers are in before the next second: the
                // server's replies to the resent 1100 must not pile up
                ASSERT_TRUE(waitUntil([&] {
                    return protocol::pendingCount(client->session) ==
                           pendingOf(client->session, 1100);
                }));
            }
            ASSERT_TRUE(client->loggedOn()) << "minute " << minuteNumber;
        }
    }
    EXPECT_TRUE(m_server->get().isOnline(kAlice));
    EXPECT_TRUE(m_server->get().isOnline(kBob));
    EXPECT_EQ(pendingOf(alice.session, 1100), 0u);
}

TEST_F(RealServers, LogonAfterACrashRetriesUntilTheServerLetsItIn) {
    startRealServer(1);
    // the crashed client: online at the server, never says goodbye
    RawClient crashed(m_serverPort, kBob, 777);
    crashed.logon("demo2");
    ASSERT_TRUE(crashed.expect(90));
    Client& bob = open(kBob, "demo2");
    ICQSetMode(bob.session, 0);
    ASSERT_TRUE(waitUntil([&] { return bob.events(ICQ_EVENT_TRY_AGAIN) >= 1; }));
    for (int round = 0; round < 400 && !bob.loggedOn(); ++round) {
        waitUntil([&] { return bob.session->logonThread.load() <= 0; });
        second(bob);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(bob.loggedOn());
    EXPECT_GE(bob.events(ICQ_EVENT_TRY_AGAIN), 1);
    EXPECT_TRUE(waitUntil([&] { return protocol::threadsAlive(bob.session) == 0; }));
    EXPECT_LE(protocol::pendingCount(bob.session), 2u);
}

TEST_F(RealServers, HundredContactsPerListPacketKeepTheSessionOnline) {
    std::vector<uint32_t> contacts;
    for (uint32_t i = 0; i < 250; ++i) contacts.push_back(60000 + i);
    Client& alice = open(kAlice, "demo1", contacts);
    logOnFully(alice);
    EXPECT_TRUE(alice.loggedOn());
    EXPECT_TRUE(m_server->get().isOnline(kAlice));
    EXPECT_EQ(m_server->get().receivedCount(kAlice, 1030), 3);
}

}  // namespace
}  // namespace telvo::test
