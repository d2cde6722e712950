// Commands through the server and what arrives at the other side.
#include "protocolfixture.h"
#include "telvo/kit.h"
#include "telvo/message.h"

namespace telvo::test {
namespace {

// Sends client commands through a test server and checks both what the server received and what
// came of it in windows, contacts and settings. Clients are opened per test and logged on with
// logOnFully() before a command that needs the connection. Replies arrive on their own time, so
// results are polled with waitUntil() before they are compared. The server's record of uin,
// command number and length shows what was really sent.
constexpr uint32_t kAlice = 1001;
constexpr uint32_t kBob = 1002;
constexpr uint32_t kEcho = 1000;

class Commands : public ProtocolTest {
  protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        startServer();
    }
    // The logon goes on after logOn() returns, so the completion event is awaited too. The test
    // for exactly one event suits clients that log on once.
    void logOnFully(Client& client) {
        ASSERT_TRUE(logOn(client));
        ASSERT_TRUE(waitUntil([&] { return client.events(ICQ_EVENT_LOGON_COMPLETE) == 1; }));
    }
    // The pointer comes straight from the window message and nothing is copied, so it is good only
    // while the message itself exists. Without a recorded UM_USERMSG the result is null.
    const ICQMessage* lastMessage(Client& client) {
        std::optional<platform::RecordedMessage> last = client.window->last(UM_USERMSG);
        return last ? reinterpret_cast<const ICQMessage*>(last->second) : nullptr;
    }
    // Only the first matching packet counts, so a later one with the same command does not show.
    // The result is 0 until one arrives, which lets callers poll it.
    size_t receivedLength(uint32_t uin, uint16_t command) {
        for (const auto& one : m_server->get().received())
            if (one.uin == uin && one.command == command)
                return one.length;
        return 0;
    }
};

TEST_F(Commands, MessageToAnOnlineContactUsesCommand270WithTheBlockSize) {
    Client& alice = open(kAlice, "demo1", {kEcho});
    logOnFully(alice);
    // Command 270 is for contacts known to be online, so the mode must have left -1 before the
    // message is sent.
    ASSERT_TRUE(waitUntil([&] { return contact(alice, kEcho)->mode.load() != -1; }));
    EXPECT_EQ(ICQMsgServer(alice.session, 0, kEcho, 1, "hi", nullptr), 1);
    ASSERT_TRUE(waitUntil([&] { return alice.received(UM_USERMSG) == 1; }, alice.window.get()));
    EXPECT_EQ(receivedLength(kAlice, 270), 27u);  // 8 + "hi" and its zero + 16
    const ICQMessage* echoed = lastMessage(alice);
    ASSERT_NE(echoed, nullptr);
    EXPECT_STREQ(echoed->text, "hi");
    // not in the list: through the offline command
    EXPECT_EQ(ICQMsgServer(alice.session, 0, 555, 1, "hello", nullptr), 1);
    // The same sum as above with a longer text: 8 + "hello" and its zero + 16 = 30.
    EXPECT_TRUE(waitUntil([&] { return receivedLength(kAlice, 1110) == 30u; }));
}

TEST_F(Commands, OfflineMessageArrivesAtTheNextLogonWithItsDate) {
    Client& alice = open(kAlice, "demo1");
    logOnFully(alice);
    EXPECT_EQ(ICQMsgServer(alice.session, 0, kBob, 4, "http://example.org", "a page"), 1);
    // The server must hold the message before Bob logs on, or there would be nothing stored to
    // hand him.
    ASSERT_TRUE(waitUntil([&] { return receivedLength(kAlice, 1110) > 0; }));
    Client& bob = open(kBob, "demo2", {kAlice});
    logOnFully(bob);
    ASSERT_TRUE(waitUntil([&] { return bob.received(UM_USERMSG) == 1; }, bob.window.get()));
    const ICQMessage* url = lastMessage(bob);
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->type.load(), 4);
    // A URL message carries address and description in one text, joined by 0xFE.
    EXPECT_EQ(std::string(url->text),
              "http://example.org\xFE"
              "a page");
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(url->year, local.tm_year + 1900);
    EXPECT_EQ(url->second, 0);
    // the end of the stored messages is confirmed
    EXPECT_TRUE(waitUntil([&] { return m_server->get().receivedCount(kBob, 1090) >= 1; }));
}

TEST_F(Commands, NotConnectedRequestsAlertAndSendNothing) {
    Client& alice = open(kAlice, "demo1");
    // Warnings from before are counted first, so that the three refused calls below must add
    // exactly one each.
    int warnings = alice.received(UM_WARNING);
    EXPECT_EQ(ICQMsgServer(alice.session, 0, kBob, 1, "x", nullptr), 0);
    EXPECT_EQ(ICQSearchByUin(alice.session, 0, kBob), 0);
    EXPECT_EQ(ICQRequestBasicInfo(alice.session, 0, kBob), 0);
    EXPECT_TRUE(
        waitUntil([&] { return alice.received(UM_WARNING) == warnings + 3; }, alice.window.get()));
    // while offline a new contact only waits for the next contact list
    ICQUser* added = ICQAddNewUser(alice.session, kBob, "Bob", nullptr, nullptr, nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added->flags.load() & UF_CONFIRMED, 0u);
    logOnFully(alice);
    // Bob was already in the list that went out at logon, so no separate command for an added
    // contact may follow.
    EXPECT_EQ(m_server->get().receivedCount(kAlice, 1340), 0);
    EXPECT_EQ(m_server->get().receivedCount(kAlice, 1030), 1);
}

TEST_F(Commands, SearchByEmailReachesTheSearchWindow) {
    Client& alice = open(kAlice, "demo1");
    logOnFully(alice);
    RecordingWindow search;
    ICQSetSearchWindow(alice.session, search.handle());
    int warnings = alice.received(UM_WARNING);
    // Both searches are refused with a warning: the first mixes a nick with an e-mail address, and
    // the second has no term, since an empty string counts as none.
    EXPECT_EQ(ICQSearchUser(alice.session, 0, "Bob", nullptr, nullptr, "bob@example.org"), 0);
    EXPECT_EQ(ICQSearchUser(alice.session, 0, nullptr, "", nullptr, nullptr), 0);
    EXPECT_TRUE(
        waitUntil([&] { return alice.received(UM_WARNING) == warnings + 2; }, alice.window.get()));
    EXPECT_EQ(ICQSearchUser(alice.session, 0, nullptr, nullptr, nullptr, "bob@example.org"), 1);
    ASSERT_TRUE(search.waitForMessage(5399));
    EXPECT_EQ(search.count(5396), 1);
    ASSERT_EQ(search.count(5398), 1);
    EXPECT_EQ(search.count(5397), 1);
    // strings nick, first name, last name, e-mail: the first three empty
    EXPECT_EQ(receivedLength(kAlice, 1060), 2u + 1 + 2 + 1 + 2 + 1 + 2 + 16);
}

TEST_F(Commands, DetailsRequestIsOneAtATime) {
    Client& alice = open(kAlice, "demo1", {kBob});
    logOnFully(alice);
    EXPECT_EQ(ICQCanRequestUserInfo(alice.session), 1);
    // an open request (its end not yet in) refuses the next one
    alice.session->infoRequestUser.store(kEcho);
    EXPECT_EQ(ICQCanRequestUserInfo(alice.session), 0);
    EXPECT_EQ(ICQRequestExtendedInfo(alice.session, 0, kBob), 0);
    // Zero means that no request is open; without this reset the next call would be refused too.
    alice.session->infoRequestUser.store(0);
    EXPECT_EQ(ICQRequestExtendedInfo(alice.session, 0, kBob), 1);
    // The field returns to 0 when the request has ended, so the nick can be checked without
    // another wait.
    ASSERT_TRUE(waitUntil([&] { return alice.session->infoRequestUser.load() == 0; }));
    EXPECT_EQ(m_server->get().receivedCount(kAlice, 1610), 1);
    EXPECT_STREQ(ICQQueryUserNick(contact(alice, kBob)), "Bob");
    EXPECT_EQ(ICQCanRequestUserInfo(alice.session), 1);
}

TEST_F(Commands, BasicInformationOfTheOwnUinIsSaved) {
    Client& alice = open(kAlice, "demo1");
    logOnFully(alice);
    EXPECT_EQ(ICQRequestBasicInfo(alice.session, 0, kAlice), 1);
    ASSERT_TRUE(waitUntil([&] { return get(kAlice, "SEARCH") == "0" && get(kAlice, "NICK"); }));
    EXPECT_EQ(get(kAlice, "NICK"), "Alice");
    EXPECT_EQ(get(kAlice, "E-MAIL"), "alice@example.org");
    EXPECT_EQ(get(kAlice, "AUTHORIZE"), "0");
}

// The own-details window saves the box through ICQSaveUserInfo; the server's
// details reply writes the same setting back. Both ways the box keeps what
// was saved, and the session flag stays in step with the profile.
TEST_F(Commands, AuthorizeSettingSurvivesTheServersDetailsReply) {
    Client& alice = open(kAlice, "demo1");
    logOnFully(alice);
    // SEARCH is set to "1" by hand so that its return to "0" proves that a new reply was written,
    // not an earlier one.
    auto reply = [&] {
        set(kAlice, "SEARCH", "1");
        EXPECT_EQ(ICQRequestBasicInfo(alice.session, 0, kAlice), 1);
        EXPECT_TRUE(waitUntil([&] { return get(kAlice, "SEARCH") == "0"; }));
    };
    auto flag = [&] { return (alice.session->flags.load() & SF_AUTHORIZE) != 0; };
    reply();
    ASSERT_EQ(get(kAlice, "AUTHORIZE"), "0");
    EXPECT_FALSE(flag());
    // The setting starts as "0", so the order 1, 0, 1 changes it in every round and covers both
    // directions.
    for (int wanted : {1, 0, 1}) {
        SCOPED_TRACE(wanted);
        const int sent = m_server->get().receivedCount(kAlice, 1610);
        ICQSaveUserInfo(alice.session, "Alice", "", "", "alice@example.org", wanted);
        EXPECT_EQ(get(kAlice, "AUTHORIZE"), std::to_string(wanted));
        // The saved value must reach the server before the details are asked for again, or the
        // reply could bring back the old one.
        ASSERT_TRUE(waitUntil([&] { return m_server->get().receivedCount(kAlice, 1610) > sent; }));
        reply();
        EXPECT_EQ(get(kAlice, "AUTHORIZE"), std::to_string(wanted));
        EXPECT_EQ(flag(), wanted != 0);
    }
}

TEST_F(Commands, SecuritySettingsGoOutOnlyWhenChanged) {
    Client& alice = open(kAlice, "demo1");
    logOnFully(alice);
    // a fresh profile, and options saved with nothing changed, ask for nothing
    EXPECT_EQ(ICQSendSecurity(alice.session), 0);
    auto stored = [&](const char* key) { return get(kAlice, key).value_or(""); };
    ICQSaveUserInfo(alice.session, stored("NICK").c_str(), stored("FIRST_NAME").c_str(),
                    stored("LAST_NAME").c_str(), stored("E-MAIL").c_str(), 1);
    EXPECT_EQ(ICQSendSecurity(alice.session), 0);
    EXPECT_EQ(m_server->get().receivedCount(kAlice, 1610), 0);
    set(kAlice, "AUTHORIZE", "0");
    EXPECT_EQ(ICQSendSecurity(alice.session), 1);
    EXPECT_EQ(ICQSendSecurity(alice.session), 0);
    EXPECT_EQ(get(kAlice, "CFGMRK1"), "0");
    EXPECT_TRUE(waitUntil([&] { return m_server->get().receivedCount(kAlice, 1610) == 1; }));
    EXPECT_EQ(m_server->get().receivedCount(kAlice, 1610), 1);
}

TEST_F(Commands, AuthorizationGrantReachesTheRequester) {
    Client& alice = open(kAlice, "demo1", {kBob});
    Client& bob = open(kBob, "demo2", {kAlice});
    logOnFully(alice);
    logOnFully(bob);
    // Alice must see Bob online first, because the grant is expected to travel by command 270.
    ASSERT_TRUE(waitUntil([&] { return contact(alice, kBob)->mode.load() != -1; }));
    EXPECT_EQ(ICQAuthorize(alice.session, 0, kBob), 1);
    ASSERT_TRUE(waitUntil([&] { return m_server->get().receivedCount(kAlice, 270) == 1; }));
    EXPECT_TRUE(waitUntil([&] {
        // Pending window messages are handled on each try, so that the counts can grow while
        // waiting.
        bob.window->processPending();
        // Either kind of window message counts as proof that the grant arrived.
        return bob.window->count(UM_USERMSG) + bob.window->count(UM_USEREVENT) > 0;
    }));
}

}  // namespace
}  // namespace telvo::test
