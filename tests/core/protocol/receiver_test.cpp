// The receiver thread's start and end.
#include "core/protocol/receiver.h"

#include <future>

#include <fcntl.h>
#include <unistd.h>

#include "protocolfixture.h"

namespace telvo::test {
namespace {

constexpr uint32_t kAlice = 1001;

using Receiver = ProtocolTest;

TEST_F(Receiver, StopBeforeTheThreadStartsEndsItAtOnce) {
    startServer();
    set(kAlice, "SERVER", "127.0.0.1");
    set(kAlice, "SRVPort", std::to_string(m_serverPort));
    set(kAlice, "MODE", "0");  // a revived receiver would log on
    session::StartOptions options;
    options.clock = &m_clock;
    options.withoutNetwork = true;
    ICQSession* session = session::startSession(kAlice, "demo1", m_profile, options);
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(waitUntil([&] { return (session->flags.load() & SF_LIST_LOADED) != 0; }));

    session->running.store(0);
    std::future<void> receiver =
        std::async(std::launch::async, [session] { protocol::udpReceiverMain(session); });
    bool ended = receiver.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!ended) {
        session->running.store(0);
        ICQCancelSocket(session->udpSocket.load());
    }
    receiver.get();
    EXPECT_TRUE(ended);
    EXPECT_EQ(session->running.load(), 0);
    EXPECT_LE(session->udpSocket.load(), 0);
    EXPECT_EQ(m_server->get().receivedCount(kAlice, 1000), 0);
    ICQStop(session);
}

TEST_F(Receiver, AReceiveErrorGoesOfflineAndLogsOnAgainOnANewSocket) {
    startServer();
    set(kAlice, "RECONNECT", "2");
    Client& alice = open(kAlice, "demo1");
    ASSERT_TRUE(logOn(alice));
    int32_t before = alice.session->udpSocket.load();
    // the socket's number now names something that is no socket: every receive fails
    int broken = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(broken, 0);
    ASSERT_EQ(::dup2(broken, before), before);
    ::close(broken);
    ICQCancelSocket(before);  // the receiver's wait held the old socket; it looks again
    ASSERT_TRUE(waitUntil([&] { return alice.mode() == -1; }, alice.window.get()));
    EXPECT_EQ(alice.events(ICQ_EVENT_OFFLINE), 1);
    EXPECT_TRUE(waitUntil([&] { return alice.session->udpSocket.load() > 0; }));
    EXPECT_EQ(alice.session->running.load(), 1) << "the session goes on";
    // the reconnect delay counts down and the session logs on again
    second(alice, 2);
    EXPECT_TRUE(waitUntil([&] { return alice.loggedOn(); }, alice.window.get()));
    EXPECT_NE(readFile((m_folder / "sys1001.log").string()).find("Receive error"),
              std::string::npos);
}

}  // namespace
}  // namespace telvo::test
