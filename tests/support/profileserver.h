// A real profile in a temporary folder whose UINs log on to a telvo-server
// on a thread (the demo accounts), for Qt tests that run whole sessions in
// one process.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <string>

#include "core/session/sessionthreads.h"
#include "platform/profile/profilestore.h"
#include "server/serverfixture.h"
#include "support/qtapp.h"
#include "support/tempfolder.h"
#include "telvo/gui.h"
#include "telvo/session.h"

namespace telvo::test {

class ProfileServer {
  public:
    explicit ProfileServer(const std::string& folderPrefix) : m_folder(folderPrefix) {}
    ~ProfileServer() { close(); }
    ProfileServer(const ProfileServer&) = delete;
    ProfileServer& operator=(const ProfileServer&) = delete;

    // The application and window classes, the profile, the server; each UIN
    // gets the server's address and starts without wizard, tray or search.
    ::testing::AssertionResult open(std::initializer_list<uint32_t> uins) {
        application();
        ICQRegisterClasses(nullptr);
        ::setenv("XDG_RUNTIME_DIR", m_folder.path().c_str(), 1);
        std::string error;
        m_profile = platform::openProfile(m_folder.file("Telvo.INI"), &error);
        if (m_profile == 0)
            return ::testing::AssertionFailure() << "profile: " << error;
        m_server.accounts().addDemo();
        if (!m_server.start())
            return ::testing::AssertionFailure() << "the server did not start";
        write("MAIN", "DataPath", m_folder.path() + "/");
        write("MAIN", "ProgramPath", m_folder.path() + "/");
        for (uint32_t uin : uins) {
            const std::string section = std::to_string(uin);
            write(section, "SERVER", "127.0.0.1");
            write(section, "SRVPort", std::to_string(m_server.port()));
            write(section, "Configure", "2");
            write(section, "TrayIcon", "0");
            write(section, "SEARCH", "0");
        }
        return ::testing::AssertionSuccess();
    }

    // A session of the profile, once its socket is open and its contact file
    // read (contacts added before that would be lost); null on failure.
    ICQSession* startSession(uint32_t uin, const char* password) {
        ICQSession* session =
            session::startSession(uin, password, m_profile, session::StartOptions{});
        if (session == nullptr) {
            ADD_FAILURE() << "session " << uin << " did not start";
            return nullptr;
        }
        if (!pumpUntil([session] {
                return session->udpSocket.load() > 0 &&
                       (session->flags.load() & SF_LIST_LOADED) != 0;
            }))
            ADD_FAILURE() << "session " << uin << " never loaded its contacts";
        return session;
    }

    void write(const std::string& section, const std::string& key, const std::string& value) {
        platform::profileStore(m_profile)->write(section, key, value.data(), value.size());
    }
    // The value up to its first NUL; nullopt when the key is absent.
    std::optional<std::string> read(const std::string& section, const std::string& key) {
        auto value = platform::profileStore(m_profile)->read(section, key);
        if (!value)
            return std::nullopt;
        return value->substr(0, value->find('\0'));
    }

    // After the sessions stopped.
    void close() {
        m_server.stop();
        if (m_profile != 0)
            platform::closeProfile(m_profile);
        m_profile = 0;
    }

    TelvoProfile profile() const { return m_profile; }
    LocalServer& server() { return m_server; }
    const support::TempFolder& folder() const { return m_folder; }

  private:
    support::TempFolder m_folder;
    LocalServer m_server;
    TelvoProfile m_profile = 0;
};

}  // namespace telvo::test
