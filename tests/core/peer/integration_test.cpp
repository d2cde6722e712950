// Two real sessions of the core library talk directly on loopback: messages are
// filed in the contact's queue, the away text comes back, a file arrives.
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "telvo/codepage.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/peer.h"
#include "telvo/transfer.h"
#include "tests/support/loopbacksessions.h"

namespace fs = std::filesystem;
using namespace telvo;

namespace {

// Guards g_away, which recordAway appends to while a test is polling it.
std::mutex g_awayMutex;
// Not cleared between tests, so a reader looks at back(), the newest text, and not at the size.
std::vector<std::string> g_away;

// Copies the text, so the pointer need not outlive the call. The session is dropped, so texts
// shown for either session land in the same list.
void recordAway(ICQSession*, uint32_t, const char* text, int, int) {
    std::lock_guard lock(g_awayMutex);
    g_away.emplace_back(text);
}

// Polls every 5 ms for up to 10 seconds. A given window has its pending messages processed before
// each check, because the condition may depend on them.
bool waitFor(const std::function<bool()>& done, platform::RecordingWindow* window = nullptr) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (window)
            window->processPending();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last check, so a condition that came true during the final sleep still counts.
    return done();
}

class PeerIntegration : public test::LoopbackSessionsTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openFolder("telvo-peer-"));
        {
            // an earlier test's away text must not stand in for this one's
            std::lock_guard lock(g_awayMutex);
            g_away.clear();
        }
        ICQSetAwayMsgHandler(recordAway);
        m_a = open(1001);
        m_b = open(1002);
        ASSERT_TRUE(m_a && m_b);
        introduce(m_a, m_b, "peer");
        introduce(m_b, m_a, "peer");
    }
    void TearDown() override {
        for (ICQSession* session : {m_a, m_b})
            if (session)
                ICQStop(session);
        ICQSetAwayMsgHandler(nullptr);
        closeFolder();
    }
    ICQSession* open(uint32_t uin) {
        return LoopbackSessionsTest::open(
            uin, "n" + std::to_string(uin),
            [](const std::function<bool()>& done) { return waitFor(done); });
    }
    void connect() {
        ASSERT_EQ(peer::connectContact(m_a, 1002), 0);
        ASSERT_TRUE(waitFor([&] { return peer::isConnected(m_b, 1001); }));
    }

    ICQSession* m_a = nullptr;
    ICQSession* m_b = nullptr;
};

}  // namespace

TEST_F(PeerIntegration, ADirectMessageIsFiledAndTheAwayTextComesBack) {
    m_b->mode = 0x0001;
    // The setting name ends in the mode set above, 0001, and the section is m_b's own number.
    write("1002", "msg:0001", "Out to lunch");
    connect();
    ASSERT_EQ(ICQMsgDirect(m_a, 0, 1002, MSG_TEXT, "hello", nullptr, 0), 1);
    ASSERT_TRUE(waitFor([&] { return firstMessage(m_b, 1001) != nullptr; }));
    ICQMessage* message = firstMessage(m_b, 1001);
    EXPECT_EQ(message->type.load(), MSG_TEXT);
    EXPECT_STREQ(message->text, "hello");
    ASSERT_TRUE(waitFor([] {
        std::lock_guard lock(g_awayMutex);
        return !g_away.empty();
    }));
    std::lock_guard lock(g_awayMutex);
    EXPECT_EQ(g_away.back(), "Out to lunch");
}

TEST_F(PeerIntegration, DirectTextsKeepEveryCharacterWhateverTheCodePage) {
    ASSERT_EQ(ICQSetUserCodepage(m_a, 1002, 1251), 1);
    ASSERT_EQ(ICQSetUserCodepage(m_b, 1001, 1252), 1);
    m_b->mode = 0x0001;
    // nobody is asked about an away text: what 1252 lacks goes as UTF-8
    write("1002", "msg:0001", "Ушла на обед");
    connect();
    // Alice's code page for Bob lacks the ä: refused, not sent with a space
    EXPECT_EQ(ICQMsgDirect(m_a, 0, 1002, MSG_TEXT, "Привет, Jörg", nullptr, 0), 0);
    ASSERT_EQ(ICQMsgDirect(m_a, 0, 1002, MSG_TEXT, "Привет, как дела?", nullptr, 0), 1);
    ASSERT_TRUE(waitFor([&] { return firstMessage(m_b, 1001) != nullptr; }));
    ICQMessage* message = firstMessage(m_b, 1001);
    // Bob reads Alice in 1252 by his choice: the bytes stay for another reading
    EXPECT_EQ(std::string(messageOriginal(message)),
              "\xcf\xf0\xe8\xe2\xe5\xf2, \xea\xe0\xea \xe4\xe5\xeb\xe0?");
    EXPECT_EQ(message->codepage, 1252u);
    ASSERT_TRUE(waitFor([] {
        std::lock_guard lock(g_awayMutex);
        return !g_away.empty();
    }));
    std::lock_guard lock(g_awayMutex);
    EXPECT_EQ(g_away.back(), "Ушла на обед");
}

TEST_F(PeerIntegration, AFileOfferedAndAcceptedArrivesInTheReceivedFolder) {
    connect();
    fs::create_directories(m_folder / "out");
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before the offer is made.
    std::ofstream(m_folder / "out" / "note.txt") << "contents of the note";
    ASSERT_EQ(ICQRequestFile(m_a, 0, 1002, "a note", (m_folder / "out" / "*.txt").c_str()), 1);
    ASSERT_TRUE(waitFor([&] { return firstMessage(m_b, 1001) != nullptr; }));
    ICQMessage* request = firstMessage(m_b, 1001);
    ASSERT_EQ(request->type.load(), MSG_FILE);
    ASSERT_EQ(ICQAcceptRequest(ICQQueryUser(m_b, 1001), request), 1);
    fs::path received = m_folder / "Received" / "note.txt";
    // The file can exist before all its bytes are written, so the size is awaited too: "contents
    // of the note" is 20 bytes.
    ASSERT_TRUE(waitFor([&] { return fs::exists(received) && fs::file_size(received) == 20; }));
    std::ifstream in(received);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "contents of the note");
}

// An offer that arrives without a peer connection (through the server) cannot be
// answered: it is neither reported as accepted nor retitled as auto-accepted.
TEST_F(PeerIntegration, AFileRequestWithoutAPeerConnectionIsNotAccepted) {
    ICQUser* sender = ICQQueryUser(m_b, 1001);
    ASSERT_NE(sender, nullptr);
    // With this flag set, a type that stays MSG_FILE shows that the offer was not accepted
    // automatically.
    sender->flags.fetch_or(UF_ACCEPTFILES);
    // Description, name and size are separated by 0xFE. The literal is split before "20" because
    // those digits would otherwise be read as part of the hex escape.
    const char offer[] =
        "a note\xFEnote.txt\xFE"
        "20";
    contacts::deliverMessage(m_b, 1001, MSG_FILE, nullptr, sizeof offer - 1, offer, 0, 0);
    ICQMessage* request = firstMessage(m_b, 1001);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->type.load(), MSG_FILE);
    EXPECT_EQ(ICQAcceptRequest(sender, request), 0);
}

TEST_F(PeerIntegration, AUrlSentDirectlyIsLoggedWithItsAddress) {
    ICQQueryUser(m_a, 1002)->flags.fetch_or(UF_LOG);
    connect();
    ASSERT_EQ(ICQMsgDirect(m_a, 0, 1002, MSG_URL, "our page", "http://example.org/", 0), 1);
    // Read with no wait, so the entry has to be written by the time ICQMsgDirect returns.
    std::ifstream in(m_folder / "Logs" / "peer.log");
    std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(log.find("*** Sent directly at "), std::string::npos) << log;
    EXPECT_NE(log.find("our page\nURL:http://example.org/\n"), std::string::npos) << log;
}
