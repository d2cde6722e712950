// Real client sessions against the server on loopback: what users see of
// invisibility, of a second logon and of a server restart.
#include "core/protocol/protocolfixture.h"
#include "telvo/user.h"

namespace telvo::test {
namespace {

constexpr uint32_t kAlice = 1001;
constexpr uint32_t kBob = 1002;
constexpr uint32_t kCarol = 2001;
constexpr int32_t kInvisible = 0x100;

class ServerSessions : public ProtocolTest {
  protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        serve(0);
    }
    void serve(uint16_t port) {
        m_server.reset();
        m_server = std::make_unique<LocalServer>(server::ServerOptions{}, port);
        m_server->accounts().addDemo();
        m_server->accounts().addSpec("2001:demo3:Carol");
        ASSERT_TRUE(m_server->start());
        m_serverPort = m_server->port();
    }
    int32_t seen(Client& viewer, uint32_t uin) { return contact(viewer, uin)->mode.load(); }
    bool sees(Client& viewer, uint32_t uin) {
        return waitUntil([&] { return seen(viewer, uin) != -1; }, viewer.window.get());
    }
    bool seesOffline(Client& viewer, uint32_t uin) {
        return waitUntil([&] { return seen(viewer, uin) == -1; }, viewer.window.get());
    }
    // A notice sent to one watcher leaves in the same moment as to another:
    // once the first has it, a short look is enough for the second.
    bool staysOffline(Client& viewer, uint32_t uin) {
        return !waitUntil([&] { return seen(viewer, uin) != -1; }, viewer.window.get(), 300);
    }
};

TEST_F(ServerSessions, InvisibleIsOfflineExceptToTheVisibleList) {
    Client& alice = open(kAlice, "demo1", {kBob});
    Client& carol = open(kCarol, "demo3", {kBob});
    Client& bob = open(kBob, "demo2", {kAlice, kCarol});
    contact(bob, kAlice)->flags.fetch_or(UF_VISIBLE);
    ASSERT_TRUE(logOn(alice));
    ASSERT_TRUE(logOn(carol));
    ASSERT_TRUE(logOn(bob, kInvisible));

    ASSERT_TRUE(sees(alice, kBob));
    EXPECT_NE(seen(alice, kBob) & kInvisible, 0);  // the whole status word
    EXPECT_TRUE(staysOffline(carol, kBob));

    // leaving invisible tells everyone, going back tells those who may not see
    ICQSetMode(bob.session, 0);
    ASSERT_TRUE(sees(carol, kBob));
    EXPECT_TRUE(waitUntil([&] { return (seen(alice, kBob) & kInvisible) == 0; }));
    ICQSetMode(bob.session, kInvisible);
    ASSERT_TRUE(seesOffline(carol, kBob));
    EXPECT_TRUE(waitUntil([&] { return (seen(alice, kBob) & kInvisible) != 0; }));
    EXPECT_TRUE(m_server->get().isOnline(kBob));
}

TEST_F(ServerSessions, SecondLogonWaitsWhileTheFirstSessionLivesAndWorks) {
    Client& alice = open(kAlice, "demo1", {kBob});
    Client& bob = open(kBob, "demo2", {kAlice});
    ASSERT_TRUE(logOn(alice));
    ASSERT_TRUE(logOn(bob));

    RawClient second(m_serverPort, kBob, 0x777);
    second.logon("demo2");
    std::optional<Reply> answer = second.expect(250, 5000);
    ASSERT_TRUE(answer) << "the newcomer was let in beside a live session";
    EXPECT_EQ(ICQMsgServer(alice.session, 0, kBob, 1, "still here", nullptr), 1);
    EXPECT_TRUE(waitUntil([&] { return bob.received(UM_USERMSG) == 1; }, bob.window.get()));
    EXPECT_TRUE(bob.loggedOn());
    EXPECT_TRUE(sees(alice, kBob));

    // a session that crashed answers nothing: the next logon gets in after the probe
    RawClient crashed(m_serverPort, kCarol, 0x778, false);
    crashed.logon("demo3");
    ASSERT_TRUE(crashed.expect(90));
    Client& carol = open(kCarol, "demo3");
    EXPECT_TRUE(logOn(carol));
}

TEST_F(ServerSessions, BothClientsAreBackOneKeepAliveAfterARestart) {
    Client& alice = open(kAlice, "demo1", {kBob});
    Client& bob = open(kBob, "demo2", {kAlice});
    ASSERT_TRUE(logOn(alice));
    ASSERT_TRUE(logOn(bob));
    ASSERT_TRUE(sees(alice, kBob));

    serve(m_serverPort);
    // the next minute's keep-alive is answered "not connected"; five seconds
    // later the client logs on again: 65 seconds at most
    for (Client* client : {&alice, &bob}) {
        minute(*client);
        // offline with the five seconds of "not connected" set (set after going offline)
        ASSERT_TRUE(waitUntil(
            [&] { return !client->loggedOn() && client->session->reconnectDelay.load() == 5; },
            client->window.get()));
    }
    for (int tick = 0; tick < 5; ++tick)
        for (Client* client : {&alice, &bob}) second(*client);
    EXPECT_TRUE(waitUntil([&] { return alice.loggedOn() && bob.loggedOn(); }));
    EXPECT_TRUE(sees(alice, kBob));
    EXPECT_TRUE(sees(bob, kAlice));
}

}  // namespace
}  // namespace telvo::test
