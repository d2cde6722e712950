// What the protocol benchmarks share: a scratch profile folder, telvo-server
// in the benchmark's own process on a free loopback port, and real sessions
// logging on to it, each with a recording main window.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdlib.h>
#include <string>
#include <thread>

#include <unistd.h>

#include "core/session/sessionthreads.h"
#include "platform/profile/profilestore.h"
#include "platform/recordingwindow.h"
#include "server/accounts.h"
#include "server/server.h"
#include "server/serveroptions.h"
#include "telvo/core.h"
#include "telvo/session.h"
#include "telvo/wm.h"

namespace telvo::bench {

class BenchSessions {
  public:
    // name names the scratch folder; addAccounts fills the server's accounts.
    BenchSessions(const std::string& name,
                  const std::function<void(server::Accounts&)>& addAccounts) {
        m_folder = std::filesystem::temp_directory_path() /
                   ("telvo-bench-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        // command channels and locks stay in the scratch folder
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        std::string error;
        m_profile = platform::openProfile((m_folder / "Telvo.INI").string(), &error);
        write("MAIN", "DataPath", m_folder.string() + "/");
        addAccounts(m_accounts);
        server::ServerOptions options;
        options.port = 0;
        m_server = std::make_unique<server::Server>(options, m_accounts);
        m_server->start(error);
        m_serving = std::thread([this] { m_server->run(); });
    }
    ~BenchSessions() {
        for (auto& [uin, session] : m_sessions) ICQStop(session);
        m_server->stop();
        m_serving.join();
        platform::closeProfile(m_profile);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    BenchSessions(const BenchSessions&) = delete;
    BenchSessions& operator=(const BenchSessions&) = delete;

    // A session for uin that logs on to the server (no search at logon), its
    // main window registered at once so loading the list never waits for one;
    // returned once its contact list is loaded.
    ICQSession* open(uint32_t uin, const char* password) {
        std::string app = std::to_string(uin);
        write(app, "SERVER", "127.0.0.1");
        write(app, "SRVPort", std::to_string(m_server->port()));
        write(app, "SEARCH", "0");
        ICQSession* session = session::startSession(uin, password, m_profile, {});
        auto window = std::make_unique<platform::RecordingWindow>();
        ICQRegister(session, window->handle(), nullptr);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((session->flags.load() & SF_LIST_LOADED) == 0 &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_sessions[uin] = session;
        m_windows[uin] = std::move(window);
        return session;
    }
    ICQSession* session(uint32_t uin) const { return m_sessions.at(uin); }
    platform::RecordingWindow& window(uint32_t uin) const { return *m_windows.at(uin); }
    const std::map<uint32_t, ICQSession*>& sessions() const { return m_sessions; }
    server::Server& server() const { return *m_server; }

    void write(const std::string& app, const std::string& key, const std::string& value) {
        platform::profileStore(m_profile)->write(app, key, value.data(), value.size());
    }

  private:
    std::filesystem::path m_folder;
    TelvoProfile m_profile = 0;
    server::Accounts m_accounts;
    std::unique_ptr<server::Server> m_server;
    std::thread m_serving;
    std::map<uint32_t, ICQSession*> m_sessions;
    std::map<uint32_t, std::unique_ptr<platform::RecordingWindow>> m_windows;
};

}  // namespace telvo::bench
