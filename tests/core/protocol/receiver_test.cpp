// The receiver thread's start and end.
#include "core/protocol/receiver.h"

#include <future>

#include <fcntl.h>
#include <unistd.h>

#include "common/lockedlist.h"
#include "protocolfixture.h"
#include "telvo/message.h"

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

// Queue full and history off: a message from the server is not acknowledged
// (the server keeps it and sends it again) until there is room for it, and
// the parts of a combined packet that were kept are not filed twice.
TEST_F(Receiver, AMessageIsAcknowledgedOnlyOnceItWasKept) {
    constexpr uint32_t kBob = 1002;
    constexpr size_t kBound = 1000;  // a contact's queue in memory
    startServer();
    Client& alice = open(kAlice, "demo1", {kBob});
    ASSERT_TRUE(logOn(alice));
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(ICQMsgServer(alice.session, 0, kBob, 1, ("stored " + std::to_string(i)).c_str(),
                               nullptr),
                  1);
    ASSERT_TRUE(waitUntil([&] { return m_server->get().storedCount(kBob) == 3; }));

    set(kBob, "HISTORY", "0");
    Client& bob = open(kBob, "demo2", {kAlice});
    ICQUser* sender = contact(bob, kAlice);
    for (size_t i = 0; i + 1 < kBound; ++i)
        contacts::deliverMessage(bob.session, kAlice, MSG_TEXT, nullptr, 4, "fill", 0, 0);
    auto queued = [&] { return listCount(userQueue(sender)); };
    auto copies = [&](const std::string& text) {
        int n = 0;
        LockedList* queue = userQueue(sender);
        ListWalk walk(queue);
        for (void* element = listFirst(queue); element != nullptr;
             element = listNext(queue, element))
            n += text == static_cast<ICQMessage*>(element)->text ? 1 : 0;
        return n;
    };
    auto readOldest = [&](int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(ICQDeleteMessage(bob.session, sender, 0,
                                       static_cast<ICQMessage*>(listFirst(userQueue(sender))), 0),
                      1);
    };
    // the server waits for each packet's acknowledgement before the next:
    // whatever comes meanwhile is that packet again
    auto resent = [&] {
        int seen = bob.received(UM_PACKET);
        return waitUntil([&] { return bob.received(UM_PACKET) > seen; }, bob.window.get());
    };

    // the stored messages travel as one combined packet; one of them fits
    ASSERT_TRUE(logOn(bob));
    ASSERT_TRUE(waitUntil([&] { return queued() == kBound; }, bob.window.get()));
    ASSERT_TRUE(resent());
    EXPECT_EQ(m_server->get().storedCount(kBob), 3);
    readOldest(2);
    EXPECT_TRUE(
        waitUntil([&] { return m_server->get().storedCount(kBob) == 0; }, bob.window.get()));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(copies("stored " + std::to_string(i)), 1) << i;

    // an online message likewise
    ASSERT_EQ(queued(), kBound);
    ASSERT_EQ(ICQMsgServer(alice.session, 0, kBob, 1, "online", nullptr), 1);
    ASSERT_TRUE(resent());
    ASSERT_TRUE(resent());
    EXPECT_EQ(m_server->get().storedCount(kBob), 1);
    EXPECT_EQ(copies("online"), 0);
    readOldest(1);
    EXPECT_TRUE(
        waitUntil([&] { return m_server->get().storedCount(kBob) == 0; }, bob.window.get()));
    EXPECT_EQ(copies("online"), 1);
    EXPECT_TRUE(bob.loggedOn());
}

}  // namespace
}  // namespace telvo::test
