// A session record for the extension, history and notification tests: real
// profile and folders in a temporary directory, a main window that records
// what reaches it, and a note of when each post was made.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/lockedlist.h"
#include "platform/profile/profilestore.h"
#include "platform/windowregistry.h"
#include "telvo/contacts.h"
#include "telvo/history.h"
#include "telvo/plugin.h"
#include "telvo/session.h"

namespace telvo::exttest {

struct Received {
    uint32_t message;
    TelvoParam first;
    TelvoParam second;
};

// Acts as both the receiver and the loop of one window. A sent message reaches receive() at once;
// a posted one waits in the registry, which calls schedule(), until the test calls pump(). The
// lock guards the records and hooks, because posts may come from other threads.
class MainWindow final : public platform::MessageReceiver, public platform::MessageLoop {
  public:
    MainWindow() { m_handle = platform::registerWindow(this, this); }
    ~MainWindow() override { platform::unregisterWindow(m_handle); }
    TelvoWindow handle() const { return m_handle; }

    TelvoParam receive(uint32_t message, TelvoParam first, TelvoParam second) override {
        // The hook is copied under the lock and run after it is released, so a hook may itself
        // post, pump or replace a hook without blocking on m_lock.
        std::function<void(const Received&)> hook;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // Only the raw parameters are kept. If one is the address of a block that is released
            // after delivery, it must be read in the onReceive hook, not from the list pump()
            // returns.
            m_received.push_back({message, first, second});
            hook = m_onReceive;
        }
        if (hook)
            hook({message, first, second});
        return 0;
    }
    // Runs on the posting thread at the moment of each post; delivery waits for pump().
    void schedule(TelvoWindow window) override {
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_scheduled.push_back(window);
            hook = m_onPost;
        }
        if (hook)
            hook();
    }
    void onPost(std::function<void()> hook) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_onPost = std::move(hook);
    }
    void onReceive(std::function<void(const Received&)> hook) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_onReceive = std::move(hook);
    }
    // Delivers what was posted to every window of this loop, as a real loop would.
    std::vector<Received> pump() {
        for (;;) {
            std::vector<TelvoWindow> due;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                // Taking the whole list leaves an empty one behind, so windows scheduled during
                // delivery are handled in the next round. The loop ends once a round finds nothing
                // scheduled.
                due.swap(m_scheduled);
            }
            if (due.empty())
                break;
            // Two posts to one window list it twice; the first deliverQueued() empties its queue
            // and the second finds nothing to do.
            for (TelvoWindow window : due) platform::deliverQueued(window);
        }
        platform::deliverQueued(m_handle);
        std::lock_guard<std::mutex> lock(m_lock);
        // The list is never cleared, so it holds everything received since construction, not just
        // what this call delivered.
        return m_received;
    }
    // Pumps first, then filters. Since the record is cumulative, a second call returns the earlier
    // matches again.
    std::vector<Received> only(uint32_t message) {
        std::vector<Received> out;
        for (const Received& r : pump())
            if (r.message == message)
                out.push_back(r);
        return out;
    }

  private:
    TelvoWindow m_handle = 0;
    std::mutex m_lock;
    std::vector<Received> m_received;
    std::vector<TelvoWindow> m_scheduled;
    std::function<void()> m_onPost;
    std::function<void(const Received&)> m_onReceive;
};

// Time stands still until a test changes m_now, and sleepMs() returns at once, so time stamps are
// predictable and waits cost nothing.
class FixedClock final : public Clock {
  public:
    DateTime now() override { return m_now; }
    void sleepMs(int) override {}
    DateTime m_now;
};

// A file that cannot be opened reads as an empty string, so comparing with "" does not tell a
// missing file from an empty one.
inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

inline std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::string text = fileText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id keeps parallel test processes apart, and the counter keeps tests within
        // one process apart.
        m_folder = std::filesystem::temp_directory_path() /
                   ("telvo-ext-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_folder);
        std::string error;
        m_profile = platform::openProfile((m_folder / "Telvo.INI").string(), &error);
        ASSERT_NE(m_profile, 0u) << error;
        setMain("DataPath", m_folder.string() + "/");
        setMain("ProgramPath", m_folder.string() + "/");
        m_clock.m_now.year = 2026;
        m_clock.m_now.month = 12;
        m_clock.m_now.day = 22;
        m_clock.m_now.hours = 14;
        m_clock.m_now.minutes = 30;
        m_clock.m_now.seconds = 5;

        m_session = new ICQSession();
        // Also names the profile section that setKey() writes, "4711", so it must be set before
        // setKey() is used.
        m_session->uin = 4711;
        m_session->profile = m_profile;
        m_session->running.store(1);
        // The session keeps a plain pointer to the clock, a fixture member that outlives the
        // session deleted in TearDown().
        m_session->timeSource = &m_clock;
        m_session->mainWindow.store(m_window.handle());
        m_session->logStream = std::fopen((m_folder / "system.log").c_str(), "a");
        ASSERT_TRUE(contacts::attachSession(m_session));
        createList(&m_session->memory, &m_session->plugins);
        createList(&m_session->memory, &m_session->dialogs);
    }

    void TearDown() override {
        // Plug-ins go first, while the session, its lists and the folder still exist, since their
        // terminate entry points may use all three.
        telvo::plugins::unloadPlugins(m_session);
        telvo::history::closeAllUserFiles(m_session);
        m_session->running.store(0);
        // Each contact owns a message queue inside its record, so the queues are destroyed before
        // the list that holds the records.
        for (void* at = listFirst(m_session->contacts); at != nullptr;
             at = listNext(m_session->contacts, at))
            destroyList(&static_cast<ICQUser*>(at)->messageQueue);
        destroyList(&m_session->contacts);
        destroyList(&m_session->systemEvents);
        destroyList(&m_session->plugins);
        destroyList(&m_session->dialogs);
        if (m_session->logStream != nullptr)
            std::fclose(m_session->logStream);
        delete m_session;
        platform::closeProfile(m_profile);
        // The error_code overload does not throw, so a folder that cannot be removed does not fail
        // the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    platform::ProfileStore& store() { return *platform::profileStore(m_profile); }
    void setMain(const std::string& key, const std::string& value) {
        store().write("MAIN", key, value.data(), value.size());
    }
    void setKey(const std::string& key, const std::string& value) {
        store().write(std::to_string(m_session->uin), key, value.data(), value.size());
    }
    std::string systemLog() {
        // The stream is buffered; without the flush the file could lack the latest lines.
        std::fflush(m_session->logStream);
        return fileText(m_folder / "system.log");
    }
    ICQUser* addUser(uint32_t uin, const char* nick, uint32_t flags) {
        return ICQAddUser(m_session, uin, nick, "who@example.org", "Ann", "Lee", "", flags);
    }

    std::filesystem::path m_folder;
    TelvoProfile m_profile = 0;
    FixedClock m_clock;
    MainWindow m_window;
    ICQSession* m_session = nullptr;
};

}  // namespace telvo::exttest
