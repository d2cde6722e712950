// Two real sessions of the core library talk directly on loopback: messages are
// filed in the contact's queue, the away text comes back, a file arrives.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "common/lockedlist.h"
#include "core/session/manualclock.h"
#include "core/session/sessionthreads.h"
#include "platform/profile/profilestore.h"
#include "platform/recordingwindow.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/peer.h"
#include "telvo/transfer.h"

namespace fs = std::filesystem;
using namespace telvo;

namespace {

std::mutex g_awayMutex;
std::vector<std::string> g_away;

void recordAway(ICQSession*, uint32_t, const char* text, int, int) {
    std::lock_guard lock(g_awayMutex);
    g_away.emplace_back(text);
}

bool waitFor(const std::function<bool()>& done, platform::RecordingWindow* window = nullptr) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (window)
            window->processPending();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

class PeerIntegration : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        m_folder = fs::temp_directory_path() /
                   ("telvo-peer-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(m_folder);
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        std::string error;
        m_profile = platform::openProfile((m_folder / "Telvo.INI").string(), &error);
        ASSERT_NE(m_profile, 0u) << error;
        write("MAIN", "DataPath", m_folder.string() + "/");
        ICQSetAwayMsgHandler(recordAway);
        m_a = open(1001);
        m_b = open(1002);
        ASSERT_TRUE(m_a && m_b);
        introduce(m_a, m_b);
        introduce(m_b, m_a);
    }
    void TearDown() override {
        for (ICQSession* session : {m_a, m_b})
            if (session)
                ICQStop(session);
        ICQSetAwayMsgHandler(nullptr);
        platform::closeProfile(m_profile);
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    void write(const std::string& application, const std::string& key, const std::string& value) {
        platform::profileStore(m_profile)->write(application, key, value.data(), value.size());
    }
    ICQSession* open(uint32_t uin) {
        write(std::to_string(uin), "NICK", "n" + std::to_string(uin));
        session::StartOptions options;
        options.clock = &m_clock;
        options.withoutNetwork = true;
        ICQSession* session = session::startSession(uin, "secret", m_profile, options);
        if (!session)
            return nullptr;
        m_windows.push_back(std::make_unique<platform::RecordingWindow>());
        ICQRegister(session, m_windows.back()->handle(), nullptr);
        EXPECT_TRUE(waitFor([&] { return (session->flags.load() & SF_LIST_LOADED) != 0; }));
        EXPECT_TRUE(peer::startListener(session));
        return session;
    }
    void introduce(ICQSession* self, ICQSession* other) {
        ICQUser* user =
            ICQAddUser(self, other->uin, "peer", nullptr, nullptr, nullptr, nullptr, UF_CONFIRMED);
        ASSERT_NE(user, nullptr);
        user->ip = 0x0100007F;
        user->port = other->tcpPort.load();
        user->mode = 0;
    }
    ICQMessage* firstMessage(ICQSession* session, uint32_t from) {
        ICQUser* user = ICQQueryUser(session, from);
        return user && user->messageQueue ? static_cast<ICQMessage*>(listFirst(user->messageQueue))
                                          : nullptr;
    }
    void connect() {
        ASSERT_EQ(peer::connectContact(m_a, 1002), 0);
        ASSERT_TRUE(waitFor([&] { return peer::isConnected(m_b, 1001); }));
    }

    fs::path m_folder;
    TelvoProfile m_profile = 0;
    test::ManualClock m_clock;
    std::vector<std::unique_ptr<platform::RecordingWindow>> m_windows;
    ICQSession* m_a = nullptr;
    ICQSession* m_b = nullptr;
};

}  // namespace

TEST_F(PeerIntegration, ADirectMessageIsFiledAndTheAwayTextComesBack) {
    m_b->mode = 0x0001;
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

TEST_F(PeerIntegration, AFileOfferedAndAcceptedArrivesInTheReceivedFolder) {
    connect();
    fs::create_directories(m_folder / "out");
    std::ofstream(m_folder / "out" / "note.txt") << "contents of the note";
    ASSERT_EQ(ICQRequestFile(m_a, 0, 1002, "a note", (m_folder / "out" / "*.txt").c_str()), 1);
    ASSERT_TRUE(waitFor([&] { return firstMessage(m_b, 1001) != nullptr; }));
    ICQMessage* request = firstMessage(m_b, 1001);
    ASSERT_EQ(request->type.load(), MSG_FILE);
    ASSERT_EQ(ICQAcceptRequest(ICQQueryUser(m_b, 1001), request), 1);
    fs::path received = m_folder / "Received" / "note.txt";
    ASSERT_TRUE(waitFor([&] { return fs::exists(received) && fs::file_size(received) == 20; }));
    std::ifstream in(received);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "contents of the note");
}
