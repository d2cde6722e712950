// The receiver thread's start and end.
#include "core/protocol/receiver.h"

#include <future>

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

}  // namespace
}  // namespace telvo::test
