// A session of its own for window tests: a real profile in a temporary
// folder, the contact list attached, a manual clock.
#pragma once

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "common/lockedlist.h"
#include "core/session/sessionhooks.h"
#include "platform/profile/profilestore.h"
#include "support/tempfolder.h"
#include "telvo/contacts.h"
#include "telvo/kit.h"
#include "telvo/session.h"

namespace telvo::test {

// Builds a working session for window tests and takes it apart again. The constructor opens a
// profile in a temporary folder, writes the paths, fills in the session and only then attaches the
// contact list. Time stands still at the moment set there until a test changes m_now, and sleeping
// returns at once. The destructor goes the other way: queues, lists, session, profile.
class FixedClock final : public Clock {
  public:
    DateTime now() override { return m_now; }
    void sleepMs(int) override {}
    DateTime m_now{};
};

class SessionFixture {
  public:
    explicit SessionFixture(TelvoWindow mainWindow, uint32_t uin = 4711) {
        std::string error;
        m_profile = platform::openProfile(m_folder.file("Telvo.INI"), &error);
        // A failed open is reported with its error text, but the constructor carries on.
        EXPECT_NE(m_profile, 0u) << error;
        setKey("MAIN", "DataPath", m_folder.path() + "/");
        setKey("MAIN", "ProgramPath", m_folder.path() + "/");
        m_clock.m_now.year = 2026;
        m_clock.m_now.month = 12;
        m_clock.m_now.day = 22;
        m_clock.m_now.hours = 14;
        m_clock.m_now.minutes = 5;
        session = new ICQSession();
        session->uin = uin;
        session->profile = m_profile;
        session->running.store(1);
        session->mode.store(-1);
        session->timeSource = &m_clock;
        session->mainWindow.store(mainWindow);
        EXPECT_TRUE(contacts::attachSession(session));
    }

    ~SessionFixture() {
        session->running.store(0);
        for (void* at = listFirst(session->contacts); at; at = listNext(session->contacts, at))
            destroyList(&static_cast<ICQUser*>(at)->messageQueue);
        destroyList(&session->contacts);
        destroyList(&session->systemEvents);
        // what a window made the protocol set up (closing the options reloads the status)
        if (sessionHooks().releaseProtocol != nullptr)
            sessionHooks().releaseProtocol(session);
        delete session;
        platform::closeProfile(m_profile);
    }

    void setKey(const std::string& application, const std::string& key, const std::string& value) {
        // The length leaves out the terminating zero, so a 35-byte value is written as exactly 35
        // bytes.
        platform::profileStore(m_profile)->write(application, key, value.data(), value.size());
    }
    void setUserKey(const std::string& key, const std::string& value) {
        // The section is the uin in decimal, 4711 by default.
        setKey(std::to_string(session->uin), key, value);
    }

    ICQUser* add(uint32_t uin, const char* nick, uint32_t flags = UF_CONFIRMED) {
        return ICQAddUser(session, uin, nick, "mail@example.org", "First", "Last", "", flags);
    }
    // Files a message as the server receiver would.
    ICQUser* deliver(uint32_t uin, uint16_t type, const std::string& text) {
        return contacts::deliverMessage(session, uin, type, nullptr, text.size(), text.c_str(), 0,
                                        0);
    }
    size_t queued(ICQUser* user) const { return listCount(user->messageQueue); }

    const support::TempFolder& folder() const { return m_folder; }
    TelvoProfile profile() const { return m_profile; }

    ICQSession* session = nullptr;

  private:
    // Members go after the destructor's body has run, so the folder outlives the open profile.
    support::TempFolder m_folder{"telvo-windows"};
    TelvoProfile m_profile = 0;
    FixedClock m_clock;
};

}  // namespace telvo::test
