#include <cstring>
#include <thread>

#include "contactsfixture.h"
#include "core/contacts/messagequeue.h"
#include "telvo/history.h"
#include "telvo/wm.h"

namespace telvo::test {
namespace {

// Takes the place of the peer connection: refusals are written down as text, and the test decides
// whether accepting a file succeeds.
struct PeerCalls {
    static inline std::vector<std::string> refusals;
    static inline bool acceptOk = false;
    // One refusal reads as UIN, message type, sequence and reason, for example "6401 2 77 System
    // failure".
    static int reject(ICQUser* user, ICQMessage* message, const char* reason) {
        refusals.push_back(std::to_string(user->uin.load()) + " " +
                           std::to_string(message->type.load()) + " " +
                           std::to_string(message->sequence.load()) + " " + reason);
        return 1;
    }
    static int accept(ICQUser*, ICQMessage*) { return acceptOk ? 1 : 0; }
};

class DeliveryTest : public ContactsTest {
  protected:
    // The base SetUp saves the hooks before they are replaced here. The static fields keep their
    // values between tests, so both are reset.
    void SetUp() override {
        ContactsTest::SetUp();
        PeerCalls::refusals.clear();
        PeerCalls::acceptOk = false;
        auto& hooks = contacts::contactHooks();
        hooks.rejectRequest = &PeerCalls::reject;
        hooks.acceptRequest = &PeerCalls::accept;
        // the tests compare bytes: no translation unless a test asks for it
        m_session->remoteCodepage.store(ICQ_CODEPAGE_UTF8);
    }
    // Returns the sender's record, or null when the message went to the system queue because the
    // sender has no record. The length passed leaves out the NUL. A sequence of 0 means that the
    // message came from the server and no peer waits for an answer.
    ICQUser* deliver(uint32_t uin, uint16_t type, const std::string& text, uint32_t sequence = 0,
                     uint16_t flags = 0) {
        return contacts::deliverMessage(m_session, uin, type, nullptr, text.size(), text.c_str(),
                                        sequence, flags);
    }
    ICQSystemItem* systemHead() {
        return static_cast<ICQSystemItem*>(listFirst(m_session->systemEvents));
    }
    static ICQMessage* head(ICQUser* user) {
        return static_cast<ICQMessage*>(listFirst(user->messageQueue));
    }
    // The buffer holds 100 bytes, so a larger size must not be passed.
    std::string title(const ICQMessage* message, const char* name, int size = 100) {
        char buffer[100];
        ICQQueryMsgTitle(m_session, message, name, size, buffer);
        return buffer;
    }
};

TEST_F(DeliveryTest, UnknownSenderIsAddedWhenAdd2ListIsOn) {
    // The message is stamped from the session's clock, so the hour and minute set here must come
    // back in the record.
    m_clock.m_now.hours = 9;
    m_clock.m_now.minutes = 8;
    ICQUser* user = deliver(6001, MSG_TEXT, "hello");
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(user->strings, "6001");
    EXPECT_TRUE(user->flags.load() & UF_INCOMPLETE);
    EXPECT_TRUE(user->flags.load() & UF_PENDING);
    EXPECT_TRUE(user->flags.load() & UF_RECENT);
    ICQMessage* message = head(user);
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->text, "hello");
    EXPECT_EQ(message->hour, 9);
    EXPECT_EQ(message->minute, 8);
    EXPECT_EQ(message->year, 2026);
    EXPECT_EQ(user->eventIcon.load(), 0);
    EXPECT_EQ(user->eventIcon2.load(), 1);
    EXPECT_EQ(ICQQueryMsgType(m_session, user), MSG_TEXT);
    auto filed = m_window.received(UM_USERMSG);
    ASSERT_EQ(filed.size(), 1u);
    // The window gets the addresses of the user and the message themselves, not copies.
    EXPECT_EQ(filed[0].first, reinterpret_cast<TelvoParam>(user));
    EXPECT_EQ(filed[0].second, reinterpret_cast<TelvoParam>(message));
    EXPECT_EQ(listCount(m_session->systemEvents), 0u);
}

TEST_F(DeliveryTest, UnknownSenderGoesToTheSystemQueueWhenAdd2ListIsOff) {
    setUserKey("ADD2LIST", "0");
    EXPECT_EQ(deliver(6101, MSG_TEXT, "who am I"), nullptr);
    EXPECT_EQ(ICQQueryUser(m_session, 6101), nullptr);
    ICQSystemItem* item = systemHead();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->uin, 6101u);
    EXPECT_STREQ(item->message.text, "who am I");
    EXPECT_TRUE(m_session->flags.load() & SF_SYSTEM_WAITING);
    // A null user asks for the type at the head of the system queue.
    EXPECT_EQ(ICQQueryMsgType(m_session, nullptr), MSG_TEXT);
    auto posted = m_window.received(UM_SYSTEMMSG);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, reinterpret_cast<TelvoParam>(item));
}

TEST_F(DeliveryTest, AFloodOfStrangersGetsAHundredRecordsAMinute) {
    // The clock does not move, so all 150 senders fall into the same minute. The first hundred,
    // 70000 to 70099, get records, and the other 50 messages land in the system queue.
    for (uint32_t uin = 70000; uin < 70150; ++uin) deliver(uin, MSG_TEXT, "hi");
    EXPECT_NE(ICQQueryUser(m_session, 70099), nullptr);
    EXPECT_EQ(ICQQueryUser(m_session, 70100), nullptr);
    // the rest went where they go with ADD2LIST 0
    EXPECT_EQ(listCount(m_session->systemEvents), 50u);
    // a known sender is never held back
    EXPECT_NE(deliver(70000, MSG_TEXT, "again"), nullptr);
}

TEST_F(DeliveryTest, PagerAndRefusalGoToTheSystemQueue) {
    // Both flags are set so that the refusal further down can be seen to clear them.
    ICQUser* user = add(6201, "listed", UF_CONFIRMED | UF_WAITAUTH);
    deliver(6201, MSG_WWPAGER,
            "Sender IP: 1.2.3.4\xFE"
            "page");
    EXPECT_EQ(listCount(user->messageQueue), 0u);
    EXPECT_EQ(systemHead()->message.type.load(), MSG_WWPAGER);
    EXPECT_EQ(m_session->systemIcons[0].load(), 33);

    // The type is recognised with bit 0x8000 set as well. A refusal takes away both the
    // confirmation and the waiting state and is filed in the system queue, although the sender is
    // listed.
    deliver(6201, MSG_AUTH_REFUSED | 0x8000, "no");
    EXPECT_EQ(listCount(m_session->systemEvents), 2u);
    EXPECT_EQ(user->flags.load() & (UF_REFUSED | UF_CONFIRMED | UF_WAITAUTH), UF_REFUSED);
    EXPECT_EQ(listCount(user->messageQueue), 0u);
}

TEST_F(DeliveryTest, GrantedAuthorizationConfirmsTheUser) {
    ICQUser* user = add(6301, "wait", UF_WAITAUTH);
    // The grant turns the waiting state into a confirmed one and, unlike a refusal, is filed in
    // the user's own queue.
    deliver(6301, MSG_AUTH_GRANTED, "");
    EXPECT_EQ(user->flags.load() & (UF_CONFIRMED | UF_WAITAUTH), UF_CONFIRMED);
    EXPECT_EQ(ICQQueryMsgType(m_session, user), MSG_AUTH_GRANTED);
    EXPECT_EQ(user->eventIcon.load(), 29);
}

TEST_F(DeliveryTest, IgnoredChatRequestIsRefusedWithSystemFailure) {
    ICQUser* user = add(6401, "pest", UF_CONFIRMED | UF_IGNORE);
    // The record is returned even though the message is dropped, so the result does not show that
    // anything was filed. Sequence 77 marks a request whose sender waits, which is why it is
    // refused.
    EXPECT_EQ(deliver(6401, MSG_CHAT, "chat?\xFE\xFE", 77), user);
    EXPECT_EQ(listCount(user->messageQueue), 0u);
    EXPECT_EQ(PeerCalls::refusals, (std::vector<std::string>{"6401 2 77 System failure"}));
    EXPECT_NE(systemLog().find("Ignored message"), std::string::npos);
    // from the server (sequence 0) nobody waits for an answer
    deliver(6401, MSG_FILE, "file", 0);
    ICQUser* hidden = add(6402, "hidden");
    hidden->flags.fetch_or(UF_HIDDEN);  // adding clears it
    // A hidden sender's message is dropped too. A plain text causes no refusal even with a
    // sequence, so the count stays at one.
    deliver(6402, MSG_TEXT, "text", 5);
    EXPECT_EQ(PeerCalls::refusals.size(), 1u);
    EXPECT_EQ(listCount(hidden->messageQueue), 0u);
}

TEST_F(DeliveryTest, AutoAcceptedFileGetsItsOwnTitle) {
    ICQUser* user = add(6501, "sender", UF_CONFIRMED | UF_ACCEPTFILES);
    // The text is split after each \xFE because a hex escape takes in all hex digits that follow:
    // joined to "a.txt", it would read as \xFEa.
    deliver(6501, MSG_FILE,
            "descr\xFE"
            "a.txt\xFE"
            "12",
            3);
    EXPECT_EQ(head(user)->type.load(), MSG_FILE);  // the accept failed
    PeerCalls::acceptOk = true;
    deliver(6501, MSG_FILE,
            "descr\xFE"
            "b.txt\xFE"
            "12",
            4);
    ICQMessage* second = static_cast<ICQMessage*>(listNext(user->messageQueue, head(user)));
    // The type changes only when the accept hook returns nonzero. The first file, for which it
    // returned 0, stays an ordinary request.
    EXPECT_EQ(second->type.load(), MSG_FILE_ACCEPTED);
    EXPECT_EQ(second->sequence.load(), 4u);
    EXPECT_EQ(title(second, "sender"), "Auto-accepted file from sender");
}

TEST_F(DeliveryTest, TitlesAndTheUrgentSuffix) {
    ICQUser* user = add(6601, "ann");
    deliver(6601, MSG_URL,
            "site\xFE"
            "http://x",
            0, MSG_FLAG_URGENT);
    deliver(6601, 0x0055, "odd");
    ICQMessage* url = head(user);
    ICQMessage* odd = static_cast<ICQMessage*>(listNext(user->messageQueue, url));
    EXPECT_EQ(ICQQueryMsgTitle(m_session, url, "ann", 0, nullptr), 4);
    EXPECT_EQ(title(url, "ann"), "URL from ann (Urgent)");
    EXPECT_EQ(title(url, "ann", 14), "URL from ann");  // the suffix keeps 3 bytes free
    EXPECT_EQ(user->eventIcon.load(), 2);              // urgent keeps the icon of its type
    EXPECT_EQ(ICQQueryMsgTitle(m_session, odd, "ann", 100, nullptr), MSG_TITLE_UNKNOWN);
    EXPECT_EQ(title(odd, "ann"), "Unknown message from ann (0055)");
    EXPECT_EQ(title(nullptr, "ann"), "");
    EXPECT_EQ(ICQQueryMsgTitle(m_session, nullptr, "ann", 0, nullptr), MSG_TITLE_UNKNOWN);
}

TEST_F(DeliveryTest, OnlyTheHeadOfAQueueCanBeDeleted) {
    ICQUser* user = add(6701, "q");
    deliver(6701, MSG_TEXT, "one");
    deliver(6701, MSG_URL, "two\xFEurl");
    ICQMessage* first = head(user);
    ICQMessage* second = static_cast<ICQMessage*>(listNext(user->messageQueue, first));
    // Deleting a message that is not at the head returns 0 and leaves the queue as it was.
    EXPECT_EQ(ICQDeleteMessage(m_session, user, 0, second, MSG_COMPOSE_REPLY), 0);
    EXPECT_EQ(listCount(user->messageQueue), 2u);
    EXPECT_EQ(ICQDeleteMessage(m_session, user, 0, first, MSG_COMPOSE_REPLY), 1);
    EXPECT_EQ(head(user), second);
    // The icon now belongs to the new head, the URL.
    EXPECT_EQ(user->eventIcon.load(), 2);
    // Only the successful delete asks for a repaint.
    EXPECT_EQ(m_window.received(UM_LISTREPAINT).size(), 1u);

    setUserKey("ADD2LIST", "0");
    deliver(6702, MSG_TEXT, "a");
    deliver(6703, MSG_TEXT, "b");
    ICQSystemItem* firstItem = systemHead();
    auto* secondItem = static_cast<ICQSystemItem*>(listNext(m_session->systemEvents, firstItem));
    // In the system queue the message lies inside its item, so the address of that inner message
    // is passed. The rule about the head holds here as well.
    EXPECT_EQ(ICQDeleteMessage(m_session, nullptr, 0, &secondItem->message, 0), 0);
    EXPECT_EQ(ICQDeleteMessage(m_session, nullptr, 0, &firstItem->message, 0), 1);
    EXPECT_EQ(systemHead(), secondItem);
}

TEST_F(DeliveryTest, DeleteTellsTheWindowToForgetTheRecord) {
    ICQUser* user = add(6801, "w");
    deliver(6801, MSG_TEXT, "read me");
    // A window separate from the main one, so the two messages checked below are known to be sent
    // to the window given to the call.
    RecordingWindow window;
    ICQMessage* message = head(user);
    user->shownMessage.store(message);
    EXPECT_EQ(ICQDeleteMessage(m_session, user, window.handle(), message, MSG_COMPOSE), 1);
    EXPECT_EQ(user->shownMessage.load(), nullptr);
    auto got = window.pump();
    // The window is first told to show nothing, by a zero in place of the message, and only then
    // that the delete is done. The last argument of the call comes back in the second message.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, UM_SHOWMSG);
    EXPECT_EQ(got[0].first, 6801);
    EXPECT_EQ(got[0].second, 0);
    EXPECT_EQ(got[1].message, UM_DELETED);
    EXPECT_EQ(got[1].first, MSG_COMPOSE);
}

TEST_F(DeliveryTest, ReadingPastTheLastMessageClosesTheWindow) {
    ICQUser* user = add(6901, "r");
    user->mode.store(0x11);
    deliver(6901, MSG_TEXT, "first");
    deliver(6901, MSG_CHAT, "second");
    RecordingWindow window;
    ICQMessage* first = head(user);
    // The message and the user both note what is being read and where, as they would with an open
    // message window.
    first->window.store(window.handle());
    user->shownMessage.store(first);

    // Removes the message just read and passes the window on to the next one, so the window stays
    // open.
    ICQReadNext(m_session, user, window.handle());
    ICQMessage* second = head(user);
    EXPECT_STREQ(second->text, "second");
    EXPECT_EQ(user->shownMessage.load(), second);
    EXPECT_EQ(second->window.load(), window.handle());
    EXPECT_EQ(user->eventIcon.load(), 44);
    EXPECT_TRUE(window.received(TELVO_WM_CLOSE).empty());

    user->flags.fetch_or(UF_BLINK);
    // No message is left, so the window is asked to close and the pending and blink flags go. The
    // user's icon returns to that of its mode: 0x11 gives picture 12.
    ICQReadNext(m_session, user, window.handle());
    EXPECT_EQ(listCount(user->messageQueue), 0u);
    EXPECT_EQ(user->shownMessage.load(), nullptr);
    EXPECT_EQ(user->flags.load() & (UF_PENDING | UF_BLINK), 0u);
    EXPECT_EQ(user->modeIcon.load(), 12);
    EXPECT_EQ(window.received(TELVO_WM_CLOSE).size(), 1u);
    EXPECT_EQ(ICQQueryMsgType(m_session, user), 0);
}

TEST_F(DeliveryTest, WindowsCodePagesArriveAsUtf8) {
    ICQUser* user = add(7001, "ivan");
    m_session->remoteCodepage.store(1251);
    deliver(7001, MSG_TEXT, "\xCF\xF0\xE8\xE2\xE5\xF2");  // "Привет"
    // Each of the six bytes becomes a two-byte UTF-8 character; 0xCF, for example, turns into D0
    // 9F.
    EXPECT_STREQ(head(user)->text, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    // structured types keep their separators; 0xFE of a plain message is a letter
    deliver(7001, MSG_AUTH_REQUEST, "\xFE\xFE");
    deliver(7001, MSG_TEXT, "\xFE");
    auto* request = static_cast<ICQMessage*>(listNext(user->messageQueue, head(user)));
    auto* plain = static_cast<ICQMessage*>(listNext(user->messageQueue, request));
    EXPECT_STREQ(request->text, "\xFE\xFE");
    EXPECT_STREQ(plain->text, "\xD1\x8E");  // ю
}

}  // namespace
}  // namespace telvo::test

namespace telvo::test {
namespace {

// Delivery from a receiver thread while the timer rebuilds, blinks and ages the
// list: every message is filed once and nothing races (run under TSan).
TEST_F(DeliveryTest, DeliveryRunsBesideTheTimerWork) {
    // 2000 messages over 20 senders make 100 for each. Twenty new senders stay below the hundred
    // records allowed per minute, so no message is diverted to the system queue.
    constexpr int kMessages = 2000;
    constexpr uint32_t kUsers = 20;
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        for (int i = 0; i < kMessages; ++i)
            deliver(9000 + static_cast<uint32_t>(i) % kUsers, MSG_TEXT, "x" + std::to_string(i));
        done.store(true);
    });
    int rounds = 0;
    // The test for zero rounds makes sure the timer work runs at least once, even if the receiver
    // has finished before the loop starts.
    while (!done.load() || rounds == 0) {
        contacts::rebuildIfStale(m_session);
        contacts::blinkUsers(m_session);
        contacts::minuteHousekeeping(m_session);
        ++rounds;
    }
    // The queues are counted only after the receiver has ended, so the sum cannot miss a late
    // message.
    receiver.join();
    size_t filed = 0;
    for (uint32_t uin = 9000; uin < 9000 + kUsers; ++uin) {
        ICQUser* user = ICQQueryUser(m_session, uin);
        ASSERT_NE(user, nullptr);
        filed += listCount(user->messageQueue);
    }
    EXPECT_EQ(filed, static_cast<size_t>(kMessages));
}

}  // namespace
}  // namespace telvo::test

namespace telvo::test {
namespace {

// Queues are made with the first message and let go with the last; past their
// bound what arrives stays in history, or is not received when history is off.
class QueueBoundTest : public DeliveryTest {
  protected:
    bool deliverKept(uint32_t uin, const std::string& text) {
        bool kept = false;
        contacts::deliverMessage(m_session, uin, MSG_TEXT, nullptr, text.size(), text.c_str(), 0, 0,
                                 &kept);
        return kept;
    }
    size_t historyRecords(uint32_t uin) {
        std::string bytes = readText(std::filesystem::path(history::logFolder(m_session)) /
                                     history::historyFileName(uin));
        return history::readHistory(std::vector<uint8_t>(bytes.begin(), bytes.end()))
            .records.size();
    }
    // Reads a user's queue empty as the window would, head first.
    void readAll(ICQUser* user) {
        while (ICQMessage* first = head(user))
            ASSERT_EQ(ICQDeleteMessage(m_session, user, 0, first, 0), 1);
    }
};

TEST_F(QueueBoundTest, AQueueIsMadeWithTheFirstMessageAndGoesWithTheLast) {
    ICQUser* user = add(7001, "lazy");
    EXPECT_EQ(user->messageQueue, nullptr);
    EXPECT_FALSE(contacts::anyPending(m_session));
    ASSERT_TRUE(deliverKept(7001, "one"));
    ASSERT_TRUE(deliverKept(7001, "two"));
    ASSERT_NE(user->messageQueue, nullptr);
    EXPECT_EQ(contacts::pendingUins(m_session), std::vector<uint32_t>{7001});
    readAll(user);
    EXPECT_EQ(user->messageQueue, nullptr);
    EXPECT_FALSE(user->flags.load() & UF_PENDING);
    EXPECT_FALSE(contacts::anyPending(m_session));
    // freed two minutes on; a message meanwhile gets a queue of its own
    contacts::freeLeftQueues(m_session);
    ASSERT_TRUE(deliverKept(7001, "three"));
    contacts::freeLeftQueues(m_session);
    EXPECT_STREQ(head(user)->text, "three");
}

TEST_F(QueueBoundTest, BeyondTheBoundMessagesStayInHistoryOrAreNotReceived) {
    constexpr size_t kBeyond = 5;
    struct Case {
        const char* name;
        uint32_t flags;
        bool kept;
        size_t inHistory;
        size_t notReceived;
        size_t historyRecords;
    } cases[] = {
        {"history on", UF_CONFIRMED | UF_HISTORY, true, kBeyond, 0,
         contacts::kUserQueueBound + kBeyond},
        {"history off", UF_CONFIRMED, false, 0, kBeyond, 0},
    };
    uint32_t uin = 7100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ICQUser* user = add(++uin, "flood", c.flags);
        for (size_t i = 0; i < contacts::kUserQueueBound; ++i)
            ASSERT_TRUE(deliverKept(uin, "m" + std::to_string(i)));
        for (size_t i = 0; i < kBeyond; ++i) EXPECT_EQ(deliverKept(uin, "beyond"), c.kept);
        EXPECT_EQ(listCount(user->messageQueue), contacts::kUserQueueBound);
        contacts::BeyondBound beyond = contacts::beyondBound(m_session, uin);
        EXPECT_EQ(beyond.inHistory, c.inHistory);
        EXPECT_EQ(beyond.notReceived, c.notReceived);
        EXPECT_EQ(historyRecords(uin), c.historyRecords);
        // read empty, the counts start again
        readAll(user);
        EXPECT_EQ(contacts::beyondBound(m_session, uin).inHistory, 0u);
        EXPECT_EQ(contacts::beyondBound(m_session, uin).notReceived, 0u);
        EXPECT_TRUE(deliverKept(uin, "room again"));
    }
}

TEST_F(QueueBoundTest, TheSystemQueueIsBoundedToo) {
    setUserKey("ADD2LIST", "0");
    for (size_t i = 0; i < contacts::kSystemQueueBound; ++i)
        ASSERT_TRUE(deliverKept(static_cast<uint32_t>(20000 + i), "stranger"));
    EXPECT_FALSE(deliverKept(30000, "one too many"));
    EXPECT_EQ(listCount(m_session->systemEvents), contacts::kSystemQueueBound);
    EXPECT_EQ(contacts::beyondBound(m_session, 0).notReceived, 1u);
}

}  // namespace
}  // namespace telvo::test
