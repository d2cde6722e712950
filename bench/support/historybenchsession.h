// A session of its own for the history benchmarks: a real profile whose data
// path is the given folder, the contact list attached, and the contact "bob"
// (12345) with history on. Nothing runs but what a benchmark starts.
#pragma once

#include <filesystem>
#include <string>

#include "common/lockedlist.h"
#include "platform/profile/profilestore.h"
#include "telvo/contacts.h"
#include "telvo/history.h"
#include "telvo/session.h"
#include "telvo/user.h"

namespace telvo::bench {

class HistoryBenchSession {
  public:
    explicit HistoryBenchSession(const std::filesystem::path& folder) {
        std::string error;
        m_profile = platform::openProfile((folder / "Telvo.INI").string(), &error);
        std::string data = folder.string() + "/";
        platform::profileStore(m_profile)->write("MAIN", "DataPath", data.data(), data.size());
        m_session = new ICQSession();
        m_session->uin = 4711;
        m_session->profile = m_profile;
        m_session->running.store(1);
        contacts::attachSession(m_session);
        m_user = ICQAddUser(m_session, 12345, "bob", "", "", "", "", UF_HISTORY);
    }
    // The folder stays: its owner decides.
    ~HistoryBenchSession() {
        history::stopHistoryIndex(m_session);
        history::closeAllUserFiles(m_session);
        for (void* at = listFirst(m_session->contacts); at != nullptr;
             at = listNext(m_session->contacts, at))
            destroyList(&static_cast<ICQUser*>(at)->messageQueue);
        destroyList(&m_session->contacts);
        destroyList(&m_session->systemEvents);
        delete m_session;
        platform::closeProfile(m_profile);
    }
    HistoryBenchSession(const HistoryBenchSession&) = delete;
    HistoryBenchSession& operator=(const HistoryBenchSession&) = delete;

    ICQSession* session() const { return m_session; }
    ICQUser* user() const { return m_user; }

  private:
    TelvoProfile m_profile = 0;
    ICQSession* m_session = nullptr;
    ICQUser* m_user = nullptr;
};

}  // namespace telvo::bench
