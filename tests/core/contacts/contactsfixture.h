// A session record of its own for the contact list tests: a real profile and
// data folder in a temporary directory, a recording main window, a manual clock.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/lockedlist.h"
#include "core/contacts/contactstate.h"
#include "core/contacts/deliveryhooks.h"
#include "core/contacts/listview.h"
#include "core/session/sessionhooks.h"
#include "platform/profile/profilestore.h"
#include "platform/recordingwindow.h"
#include "support/tempfolder.h"
#include "telvo/codepage.h"
#include "telvo/contacts.h"
#include "telvo/kit.h"
#include "telvo/session.h"

namespace telvo::test {

using Posted = platform::RecordedMessage;

// The platform's recording window; posted messages arrive when it is pumped.
class RecordingWindow {
  public:
    TelvoWindow handle() const { return m_window.handle(); }
    // Messages add up over several calls until clear() is called, so a second pump returns the
    // earlier ones again.
    std::vector<Posted> pump() {
        m_window.processPending();
        return m_window.messages();
    }
    std::vector<Posted> received(uint32_t message) {
        m_window.processPending();
        return m_window.messages(message);
    }
    // Pending messages are taken in before the record is emptied; otherwise those posted earlier
    // would turn up after the clear.
    void clear() {
        m_window.processPending();
        m_window.clear();
    }

  private:
    platform::RecordingWindow m_window;
};

// Time stands still unless a test writes m_now, and a sleep returns at once, so waiting code costs
// no real time.
class ManualClock final : public Clock {
  public:
    DateTime now() override { return m_now; }
    void sleepMs(int) override {}
    DateTime m_now;
};

// Reads the bytes unchanged, without translating line ends. A file that cannot be opened gives an
// empty string.
inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class ContactsTest : public ::testing::Test {
  protected:
    // The hooks are saved before a derived SetUp can replace them. The profile, the data path and
    // the clock must be ready before the session is made, because the session is attached with
    // them.
    void SetUp() override {
        m_savedHooks = contacts::contactHooks();
        m_temp = std::make_unique<support::TempFolder>("telvo-contacts");
        m_folder = m_temp->path();
        std::string error;
        m_profile = platform::openProfile((m_folder / "Telvo.INI").string(), &error);
        ASSERT_NE(m_profile, 0u) << error;
        setMain("DataPath", m_folder.string() + "/");
        m_clock.m_now.year = 2026;
        m_clock.m_now.month = 12;
        m_clock.m_now.day = 22;
        m_clock.m_now.hours = 14;
        m_session = newSession(4711);
    }

    // Sessions go first, since they hold the profile handle and an open log file in the temporary
    // folder. The folder is removed last, after the profile is closed.
    void TearDown() override {
        for (ICQSession* session : m_sessions) freeSession(session);
        contacts::contactHooks() = m_savedHooks;
        platform::closeProfile(m_profile);
        m_temp.reset();
    }

    // Makes an offline, running session that shares the profile, the clock and the window of the
    // test. The fields are filled in before attachSession() is called. The fixture frees the
    // session in TearDown, so a test must not delete it.
    ICQSession* newSession(uint32_t uin) {
        auto* session = new ICQSession();
        session->uin = uin;
        session->profile = m_profile;
        session->running.store(1);
        session->mode.store(-1);
        session->timeSource = &m_clock;
        session->mainWindow.store(m_window.handle());
        // Opened for appending, so several sessions of one test can write to the same log without
        // cutting it off.
        session->logStream = std::fopen((m_folder / "system.log").c_str(), "a");
        EXPECT_TRUE(contacts::attachSession(session));
        m_sessions.push_back(session);
        return session;
    }

    static void freeSession(ICQSession* session) {
        session->running.store(0);
        for (void* at = listFirst(session->contacts); at; at = listNext(session->contacts, at))
            destroyList(&static_cast<ICQUser*>(at)->messageQueue);
        destroyList(&session->contacts);
        destroyList(&session->systemEvents);
        // a dump of an ignored packet made the protocol's state
        if (auto release = sessionHooks().releaseProtocol)
            release(session);
        if (session->logStream)
            std::fclose(session->logStream);
        delete session;
    }

    platform::ProfileStore& store() { return *platform::profileStore(m_profile); }
    void setMain(const std::string& key, const std::string& value) {
        store().write("MAIN", key, value.data(), value.size());
    }
    // Settings of one user live in a section named by the UIN in decimal, here "4711" for the
    // standard session.
    void setUserKey(const std::string& key, const std::string& value) {
        store().write(std::to_string(m_session->uin), key, value.data(), value.size());
    }
    void setReserved(const std::string& key, const std::string& value) {
        store().write("ReservedKeys", key, value.data(), value.size());
    }
    std::filesystem::path contactFile(uint32_t uin) const {
        return m_folder / (std::to_string(uin) + ".DAT");
    }
    std::string systemLog() {
        // The log is read back through a second stream, which sees only what has left the buffer
        // of the first.
        std::fflush(m_session->logStream);
        return readText(m_folder / "system.log");
    }

    // Nicks in list order, deleted records skipped.
    std::vector<std::string> nicks(ICQSession* session) {
        std::vector<std::string> out;
        for (void* at = listFirst(session->contacts); at; at = listNext(session->contacts, at)) {
            auto* user = static_cast<ICQUser*>(at);
            if (!(user->flags.load() & UF_DELETED))
                out.push_back(user->strings);
        }
        return out;
    }

    // Gives each user the same mail address and names, so tests need to state only what they look
    // at. For a UIN already listed, the existing record comes back with new flags and its old
    // nick.
    ICQUser* add(uint32_t uin, const char* nick, uint32_t flags = UF_CONFIRMED) {
        return ICQAddUser(m_session, uin, nick, "mail@example.org", "First", "Last", "", flags);
    }

    std::unique_ptr<support::TempFolder> m_temp;
    std::filesystem::path m_folder;
    TelvoProfile m_profile = 0;
    ManualClock m_clock;
    RecordingWindow m_window;
    ICQSession* m_session = nullptr;
    // Holds the sessions to be freed, including the one m_session points to.
    std::vector<ICQSession*> m_sessions;
    // The hooks are shared by all tests in the process, so each test must leave them as it found
    // them.
    contacts::ContactHooks m_savedHooks;
};

}  // namespace telvo::test
