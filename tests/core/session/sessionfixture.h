// Shared set-up of the session tests: a temporary folder with a real profile,
// a private command-channel folder, a recording window and hook fakes.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/session/sessionhooks.h"
#include "core/session/sessionthreads.h"
#include "manualclock.h"
#include "platform/profile/profilestore.h"
#include "platform/recordingwindow.h"
#include "platform/windowregistry.h"
#include "telvo/core.h"
#include "telvo/session.h"

namespace telvo::test {

using platform::RecordingWindow;

// Polls until the condition holds or the generous limit passes.
inline bool waitUntil(const std::function<bool()>& condition, RecordingWindow* window = nullptr) {
    // A test that counts messages passes the window, whose own waitFor then does the waiting.
    if (window != nullptr)
        return window->waitFor(condition);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last look, since the condition may have come true during the final sleep.
    return condition();
}

// A file that can't be opened gives an empty string, so logHas may start polling before the log
// exists.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Gives each test its own folder, profile, UIN and clock, so that no two tests share a command
// channel or stored keys.
class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The hook table is global and tests overwrite its entries; TearDown puts this copy back.
        m_savedHooks = sessionHooks();
        // The process id keeps parallel test programs apart, the counter the tests within one
        // program.
        static std::atomic<int> counter{0};
        m_folder =
            std::filesystem::temp_directory_path() /
            ("telvo-session-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_folder);
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        ::unsetenv("TELVO_RUNTIME_DIR");  // it would share one channel folder
        std::string error;
        m_profile = platform::openProfile((m_folder / "Telvo.INI").string(), &error);
        ASSERT_NE(m_profile, 0u) << error;
        m_logPath = (m_folder / "system.log").string();
        // Read after the increment above: the first test has a folder ending in 0 and the UIN
        // 100001.
        m_uin = 100000 + static_cast<uint32_t>(counter.load());
        // Tests rely on this exact moment: the log stamps are compared as text, and the birthday
        // test moves on from the 22nd.
        DateTime start;
        start.year = 2026;
        start.month = 12;
        start.day = 22;
        start.hours = 13;
        start.minutes = 5;
        start.seconds = 9;
        m_clock.set(start);
    }

    void TearDown() override {
        // Sessions go first, since their threads still use the hooks, the profile and the clock.
        // ICQStop is called directly because stop() would erase from the list being walked.
        for (ICQSession* session : m_sessions) ICQStop(session);
        m_sessions.clear();
        sessionHooks() = m_savedHooks;
        platform::closeProfile(m_profile);
        // With an error code, a folder that can't be removed does not throw out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    platform::ProfileStore* store() { return platform::profileStore(m_profile); }
    void set(const std::string& key, const std::string& value) {
        store()->write(std::to_string(m_uin), key, value.data(), value.size());
    }
    std::optional<std::string> get(const std::string& key) {
        return store()->read(std::to_string(m_uin), key);
    }

    // Starts a session with a system log, no network and the manual clock.
    ICQSession* start(const char* password = "secret", bool keep = true) {
        set("LogFile", m_logPath);
        session::StartOptions options;
        options.clock = &m_clock;
        options.withoutNetwork = true;
        ICQSession* session = session::startSession(m_uin, password, m_profile, options);
        // With keep false the caller has to stop the session itself; a failed start is never
        // listed.
        if (session != nullptr && keep)
            m_sessions.push_back(session);
        return session;
    }
    void stop(ICQSession* session) {
        // Taken off the list first, so that TearDown does not stop it again. The pointer must not
        // be used after this call.
        std::erase(m_sessions, session);
        ICQStop(session);
    }
    std::string log() { return readFile(m_logPath); }
    // Polls, because the session's threads write their lines in their own time.
    bool logHas(const std::string& text) {
        return waitUntil([&] { return log().find(text) != std::string::npos; });
    }

    SessionHooks m_savedHooks;
    std::filesystem::path m_folder;
    TelvoProfile m_profile = 0;
    std::string m_logPath;
    uint32_t m_uin = 0;
    ManualClock m_clock;
    std::vector<ICQSession*> m_sessions;
};

}  // namespace telvo::test
