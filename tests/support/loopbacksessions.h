// Real sessions of the core on one profile in a temporary folder, without the
// server: each with a recording main window and its peer listener, introduced
// to each other as contacts on loopback.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/lockedlist.h"
#include "core/session/manualclock.h"
#include "core/session/sessionthreads.h"
#include "platform/profile/profilestore.h"
#include "platform/recordingwindow.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/message.h"
#include "telvo/peer.h"

namespace telvo::test {

class LoopbackSessionsTest : public ::testing::Test {
  protected:
    // Runs until the predicate holds (bounded); how depends on the test's thread.
    using Wait = std::function<bool(const std::function<bool()>&)>;

    // A unique folder named after prefix, the runtime folder in it and the profile.
    void openFolder(const std::string& prefix) {
        static std::atomic<int> counter{0};
        m_folder = std::filesystem::temp_directory_path() /
                   (prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_folder);
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        std::string error;
        m_profile = platform::openProfile((m_folder / "Telvo.INI").string(), &error);
        ASSERT_NE(m_profile, 0u) << error;
        write("MAIN", "DataPath", m_folder.string() + "/");
    }
    void closeFolder() {
        platform::closeProfile(m_profile);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    void write(const std::string& application, const std::string& key, const std::string& value) {
        platform::profileStore(m_profile)->write(application, key, value.data(), value.size());
    }
    ICQSession* open(uint32_t uin, const std::string& nick, const Wait& wait) {
        write(std::to_string(uin), "NICK", nick);
        session::StartOptions options;
        options.clock = &m_clock;
        options.withoutNetwork = true;
        ICQSession* session = session::startSession(uin, "secret", m_profile, options);
        if (session == nullptr)
            return nullptr;
        m_windows.push_back(std::make_unique<platform::RecordingWindow>());
        ICQRegister(session, m_windows.back()->handle(), nullptr);
        EXPECT_TRUE(wait([&] { return (session->flags.load() & SF_LIST_LOADED) != 0; }));
        EXPECT_TRUE(peer::startListener(session));
        return session;
    }
    // other becomes a contact of self, reachable on its loopback listener.
    void introduce(ICQSession* self, ICQSession* other, const char* nick) {
        ICQUser* user =
            ICQAddUser(self, other->uin, nick, nullptr, nullptr, nullptr, nullptr, UF_CONFIRMED);
        ASSERT_NE(user, nullptr);
        user->ip = 0x0100007F;
        user->port = other->tcpPort.load();
        user->mode = 0;
    }
    ICQMessage* firstMessage(ICQSession* session, uint32_t from) {
        ICQUser* user = ICQQueryUser(session, from);
        LockedList* queue = user ? userQueue(user) : nullptr;
        return queue ? static_cast<ICQMessage*>(listFirst(queue)) : nullptr;
    }

    std::filesystem::path m_folder;
    TelvoProfile m_profile = 0;
    ManualClock m_clock;
    std::vector<std::unique_ptr<platform::RecordingWindow>> m_windows;
};

}  // namespace telvo::test
