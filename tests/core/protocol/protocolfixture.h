// Real sessions against a telvo-server on loopback, on a clock the test moves.
#pragma once

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/protocol/dump.h"
#include "core/protocol/logon.h"
#include "core/protocol/protocolstate.h"
#include "core/protocol/transport.h"
#include "core/session/manualclock.h"
#include "core/session/sessionthreads.h"
#include "platform/profile/profilestore.h"
#include "platform/recordingwindow.h"
#include "server/serverfixture.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/net.h"
#include "telvo/protocol.h"
#include "telvo/wm.h"

namespace telvo::test {

using platform::RecordingWindow;

// Polls until the condition holds or the generous limit passes, delivering
// the window's posted messages meanwhile.
inline bool waitUntil(const std::function<bool()>& condition, RecordingWindow* window = nullptr,
                      int limitMs = 10000) {
    // Measured on the real steady clock, since the test's own clock stands still and would never
    // reach a limit.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        // Messages are delivered before each check, so a condition may count what a window has
        // received. The condition is also tested once before the limit is looked at, so it runs
        // even with a limit of 0.
        if (window != nullptr)
            window->processPending();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

inline std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string, so a search in a missing log simply
    // finds nothing.
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The window is owned here, the session is not: TearDown ends it with ICQStop before the window is
// destroyed.
struct Client {
    ICQSession* session = nullptr;
    std::unique_ptr<RecordingWindow> window;
    uint32_t uin = 0;

    bool loggedOn() const { return (session->flags.load() & SF_LOGGED_ON) != 0; }
    int32_t mode() const { return session->mode.load(); }
    // Counts over the whole life of the window, not since the last call. A test that expects one
    // more must remember the earlier number, and the same goes for received().
    int events(int code) {
        window->processPending();
        int n = 0;
        for (const platform::RecordedMessage& r : window->messages(UM_SYSTEMEVENT))
            n += r.first == code ? 1 : 0;
        return n;
    }
    int received(uint32_t message) {
        window->processPending();
        return window->count(message);
    }
};

// A test calls startServer() first if it wants a real server, then open() for each session, then
// logOn(). Time passes for the protocol only through second() and minute().
class ProtocolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process number separates test programs running side by side, and the counter
        // separates the tests within one program.
        m_folder =
            std::filesystem::temp_directory_path() /
            ("telvo-protocol-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_folder);
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        std::string error;
        m_profile = platform::openProfile((m_folder / "Telvo.INI").string(), &error);
        ASSERT_NE(m_profile, 0u) << error;
        write("MAIN", "DataPath", m_folder.string() + "/");
        DateTime start;
        start.year = 2026;
        start.month = 12;
        start.day = 22;
        start.hours = 14;
        start.minutes = 0;
        start.seconds = 10;
        m_clock.set(start);
    }

    void TearDown() override {
        // The order matters: sessions are stopped while their windows, the server and the profile
        // still exist, and the folder with their logs goes last.
        for (Client& client : m_clients) ICQStop(client.session);
        m_clients.clear();
        if (m_server)
            m_server->stop();
        platform::closeProfile(m_profile);
        // With an error code, a folder that cannot be removed does not throw out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    void write(const std::string& application, const std::string& key, const std::string& value) {
        platform::profileStore(m_profile)->write(application, key, value.data(), value.size());
    }
    void set(uint32_t uin, const std::string& key, const std::string& value) {
        // Settings of a session live in the profile section named by its UIN in decimal, such as
        // 1001.
        write(std::to_string(uin), key, value);
    }
    std::optional<std::string> get(uint32_t uin, const std::string& key) {
        return platform::profileStore(m_profile)->read(std::to_string(uin), key);
    }

    void startServer(server::ServerOptions options = {}) {
        if (std::getenv("TELVO_TEST_SERVER_VERBOSE"))
            options.verbose = true;
        m_server = std::make_unique<LocalServer>(options);
        // The accounts are in place before the server starts, so the first logon already finds
        // them.
        m_server->accounts().addDemo();
        ASSERT_TRUE(m_server->start());
        // Until this is set, open() without an explicit port would write port 0 into the session's
        // settings.
        m_serverPort = m_server->port();
    }

    // A session for the UIN pointed at the server, with its contacts confirmed.
    Client& open(uint32_t uin, const char* password, const std::vector<uint32_t>& contacts = {},
                 uint16_t serverPort = 0) {
        set(uin, "SERVER", "127.0.0.1");
        set(uin, "SRVPort", std::to_string(serverPort != 0 ? serverPort : m_serverPort));
        set(uin, "LogFile", (m_folder / ("sys" + std::to_string(uin) + ".log")).string());
        set(uin, "SEARCH", "0");
        session::StartOptions options;
        options.clock = &m_clock;
        Client client;
        client.uin = uin;
        client.window = std::make_unique<RecordingWindow>();
        client.session = session::startSession(uin, password, m_profile, options);
        EXPECT_NE(client.session, nullptr);
        // A deque keeps references to its elements valid when another is added at the end, so a
        // test may hold the result of one open() across the next.
        m_clients.push_back(std::move(client));
        Client& added = m_clients.back();
        if (added.session == nullptr)
            return added;
        ICQRegister(added.session, added.window->handle(), nullptr);
        // Contacts are added only once the stored list has been loaded and the UDP socket is open.
        EXPECT_TRUE(waitUntil([&] {
            return added.session->udpSocket.load() > 0 &&
                   (added.session->flags.load() & SF_LIST_LOADED) != 0;
        }));
        // The nick is made from the UIN, for example c4242, and tests compare against it.
        for (uint32_t contact : contacts)
            ICQAddUser(added.session, contact, ("c" + std::to_string(contact)).c_str(), nullptr,
                       nullptr, nullptr, nullptr, UF_CONFIRMED);
        return added;
    }

    bool logOn(Client& client, int32_t status = 0) {
        // Setting the mode only begins the logon. Success shows later in SF_LOGGED_ON, so the
        // caller has to check the result.
        ICQSetMode(client.session, status);
        return waitUntil([&] { return client.loggedOn(); }, client.window.get());
    }

    // The clock stands still, so the timer thread never runs the protocol's
    // second and minute work: the test runs it, one step at a time.
    void second(Client& client, int count = 1) {
        // This runs the work of a second without moving m_clock, so anything that reads the clock
        // sees the same time in every step.
        for (int i = 0; i < count; ++i) protocol::protocolSecond(client.session);
    }
    void minute(Client& client) { protocol::protocolMinute(client.session); }

    ICQUser* contact(Client& client, uint32_t uin) { return ICQQueryUser(client.session, uin); }

    std::filesystem::path m_folder;
    TelvoProfile m_profile = 0;
    ManualClock m_clock;
    std::unique_ptr<LocalServer> m_server;
    uint16_t m_serverPort = 0;
    std::deque<Client> m_clients;
};

}  // namespace telvo::test
