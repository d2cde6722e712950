// Authorization between two real sessions: asked, then granted or refused.
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "common/lockedlist.h"
#include "protocolfixture.h"
#include "telvo/message.h"

namespace {

std::mutex g_queryMutex;
std::vector<int> g_queryTypes;

}  // namespace

// The dialog library's query window, found by name at run time: it confirms at once.
extern "C" int ICQDlgOpenQueryWindow(ICQSession*, uint32_t, TelvoWindow, int type, const char*,
                                     int size, char* buffer) {
    std::lock_guard<std::mutex> lock(g_queryMutex);
    g_queryTypes.push_back(type);
    std::snprintf(buffer, static_cast<size_t>(size), "%s", type == 2 ? "no thanks" : "it's me");
    return 1;
}

namespace telvo::test {
namespace {

constexpr uint32_t kAlice = 1001;
constexpr uint32_t kBob = 1002;

class Authorization : public ProtocolTest {
  protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        startServer();
        m_alice = &open(kAlice, "demo1");
        m_bob = &open(kBob, "demo2");
        for (Client* client : {m_alice, m_bob}) {
            ASSERT_TRUE(logOn(*client));
            ASSERT_TRUE(waitUntil([&] { return client->events(ICQ_EVENT_LOGON_COMPLETE) == 1; }));
        }
    }
    // Alice asks Bob, who is not in her list yet; his side files the request.
    void request() {
        EXPECT_EQ(ICQRequestAut(m_alice->session, 0, kBob, "Bob", "bob@example.org", "Bob", "Demo"),
                  0);
        ICQUser* bob = contact(*m_alice, kBob);
        ASSERT_NE(bob, nullptr);
        EXPECT_EQ(bob->flags.load() & (UF_WAITAUTH | UF_CONFIRMED), UF_WAITAUTH);
        ASSERT_TRUE(waitUntil([&] { return systemItems(*m_bob, MSG_AUTH_REQUEST) == 1; }));
        // adding the waiting contact tells the server at once
        ASSERT_TRUE(waitUntil([&] { return m_server->get().receivedCount(kAlice, 1340) == 1; }));
    }
    static int systemItems(Client& client, uint16_t type) {
        int count = 0;
        LockedList* list = client.session->systemEvents;
        ListWalk walk(list);
        for (void* e = listFirst(list); e != nullptr; e = listNext(list, e)) {
            auto* item = static_cast<ICQSystemItem*>(e);
            count += item->message.type.load() == type ? 1 : 0;
        }
        return count;
    }
    static ICQMessage* firstMessage(ICQUser* user) {
        // the receiver creates the queue while the test looks
        LockedList* queue = userQueue(user);
        return queue ? static_cast<ICQMessage*>(listFirst(queue)) : nullptr;
    }

    Client* m_alice = nullptr;
    Client* m_bob = nullptr;
};

TEST_F(Authorization, GrantedMakesTheAskedUserAConfirmedContact) {
    request();
    int added = m_server->get().receivedCount(kAlice, 1340);
    EXPECT_EQ(ICQAuthorize(m_bob->session, 0, kAlice), 1);
    ICQUser* bob = contact(*m_alice, kBob);
    ASSERT_TRUE(waitUntil([&] { return firstMessage(bob) != nullptr; }));
    EXPECT_EQ(firstMessage(bob)->type.load(), MSG_AUTH_GRANTED);
    EXPECT_EQ(bob->flags.load() & (UF_WAITAUTH | UF_CONFIRMED | UF_REFUSED), UF_CONFIRMED);
    // confirming tells the server, which tells Bob that he was added
    EXPECT_TRUE(
        waitUntil([&] { return m_server->get().receivedCount(kAlice, 1340) == added + 1; }));
    EXPECT_TRUE(waitUntil([&] { return systemItems(*m_bob, MSG_ADDED) == 1; }));
    // Alice is no contact of Bob's, so her notice is a session event there
    EXPECT_TRUE(waitUntil([&] { return m_bob->events(SYSEVT_USER_NOTICE) >= 1; }));
    EXPECT_EQ(systemItems(*m_alice, MSG_AUTH_GRANTED), 0);
}

TEST_F(Authorization, RefusedMarksTheUserAndGoesToTheSystemQueue) {
    request();
    int added = m_server->get().receivedCount(kAlice, 1340);
    EXPECT_EQ(ICQRefuse(m_bob->session, 0, kAlice, "Alice"), 1);
    ICQUser* bob = contact(*m_alice, kBob);
    ASSERT_TRUE(waitUntil([&] { return systemItems(*m_alice, MSG_AUTH_REFUSED) == 1; }));
    EXPECT_EQ(bob->flags.load() & (UF_WAITAUTH | UF_CONFIRMED | UF_REFUSED), UF_REFUSED);
    EXPECT_EQ(firstMessage(bob), nullptr);
    EXPECT_EQ(m_server->get().receivedCount(kAlice, 1340), added);
    std::lock_guard<std::mutex> lock(g_queryMutex);
    EXPECT_NE(std::find(g_queryTypes.begin(), g_queryTypes.end(), 2), g_queryTypes.end());
}

}  // namespace
}  // namespace telvo::test
