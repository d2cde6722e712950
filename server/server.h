// The local version 5 login server: one thread, one UDP socket, one database.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/protocol/codec/v5codec.h"
#include "server/accounts.h"
#include "server/database.h"
#include "server/logonthrottle.h"
#include "server/passwordchecks.h"
#include "server/serverlog.h"
#include "server/serveroptions.h"
#include "server/session.h"
#include "server/sourcebuckets.h"

namespace telvo::server {

class Server {
  public:
    // Without a database the server keeps its messages in memory.
    Server(const ServerOptions& options, Accounts& accounts, Database* database = nullptr);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Why the --log-file could not be opened; empty when it was.
    const std::string& logError() const { return m_logError; }
    // Binds the socket; false with a reason.
    bool start(std::string& error);
    uint16_t port() const { return m_port; }
    // Serves until stop() (from any thread).
    void run();
    void stop();

    // One datagram as if it had arrived from address:port, for the fuzz target.
    void feed(const uint8_t* data, size_t length, uint32_t address, uint16_t port);

    // For tests and logs.
    struct Received {
        uint32_t uin;
        uint16_t command;
        size_t length;      // parameter bytes
        uint8_t firstByte;  // the count byte of list packets
    };
    bool isOnline(uint32_t uin);
    std::vector<Received> received();
    int receivedCount(uint32_t uin, uint16_t command);
    int logonCount() const { return m_logons.load(); }
    // While paused, datagrams wait in the socket unread (a server slow to answer).
    // Once it returns, nothing sent afterwards is read until it is resumed.
    void setPaused(bool paused);
    int storedCount(uint32_t uin);

  private:
    struct Datagram {
        uint32_t address;
        uint16_t port;
        std::vector<uint8_t> bytes;
    };
    struct Due {
        Clock::time_point when;
        uint32_t uin;
        uint32_t sessionId;
        uint16_t sequence;
    };
    using Replies = std::vector<std::pair<uint16_t, std::vector<uint8_t>>>;

    // the loop (server.cpp)
    void drainSocket();
    bool fromLiveSession(const uint8_t* data, size_t length, uint32_t address, uint16_t port);
    void onDatagram(const uint8_t* data, size_t length, uint32_t address, uint16_t port);
    void runTimers(Clock::time_point now);
    void endBatch();
    void flushOutbox();
    // After the batch's commit: what it stored goes to the receivers, or, when
    // the commit failed, nothing does and the senders' repeats count as new.
    void afterCommit(bool committed);
    // False for a repeat of a packet the session already had handled.
    bool firstTime(Session& session, const v5::ClientHeader& header);
    int pollTimeoutMs(Clock::time_point now) const;
    void log(const std::string& line);
    // Always logged (rate-limited) and counted for status.
    void storeFailed(const std::string& what, long count);

    // logons (serverlogon.cpp)
    void onLogon(const v5::ClientHeader& header, const uint8_t* parameters, size_t length,
                 uint32_t address, uint16_t port);
    void checkLogon(LogonRequest request);
    void resumeParkedLogons(Clock::time_point now);
    void onChecked(LogonRequest& request);
    void accept(LogonRequest& request);
    void startProbe(Session& old, LogonRequest& newcomer);
    void onProbeAnswered(Session& session);
    void onProbeExpired(Session& session);
    void refuse(const LogonRequest& request, uint16_t command);
    void refuseWrongPassword(LogonRequest& request);
    void recordOnline(const Session& session);

    // delivery (serverdelivery.cpp)
    void enqueue(Session& session, uint16_t command, std::vector<uint8_t> parameters,
                 int64_t messageId = 0);
    void sendNext(Session& session);
    void onAck(Session& session, const v5::ClientHeader& header);
    void resend(const Due& due);
    void doom(Session& session, const char* why);
    void sendOnce(Session& session, uint16_t command);
    void sendRaw(uint32_t address, uint16_t port, std::vector<uint8_t> bytes);
    void ack(const v5::ClientHeader& header, uint32_t address, uint16_t port,
             bool afterCommit = false);
    void notConnected(const v5::ClientHeader& header, uint32_t address, uint16_t port);
    std::vector<uint8_t> packet(Session& session, uint16_t command,
                                const std::vector<uint8_t>& parameters);

    // presence (serverpresence.cpp)
    void onContactList(Session& session, const uint8_t* parameters, size_t length);
    void onPrivacyList(Session& session, uint16_t command, const uint8_t* parameters,
                       size_t length);
    void onStatus(Session& session, int32_t status);
    void announce(Session& session);
    void goOffline(Session& session, bool notify);
    void forceOff(Session& session, uint16_t command);
    std::vector<uint8_t> onlineNotice(const Session& session) const;
    bool canSee(const Session& target, uint32_t viewer) const;
    bool shownTo(uint32_t target, uint32_t viewer) const;
    // Tells each watcher of session what changed for it between two views.
    template <typename Change>
    void retellWatchers(Session& session, Change change);

    // messages, search and details (serverhandlers.cpp)
    void handle(Session& session, const v5::ClientHeader& header, const uint8_t* parameters,
                size_t length);
    void onMessage(Session& session, const v5::ClientHeader& header, const uint8_t* parameters,
                   size_t length);
    void deliverStored(Session& session);
    // Stored in this batch and relayed once it commits.
    bool awaitsRelay(int64_t messageId) const;
    void onInfoService(Session& session, const uint8_t* parameters, size_t length);
    void onSearch(Session& session, uint16_t command, const uint8_t* parameters, size_t length);
    void onAddedToList(Session& session, const uint8_t* parameters, size_t length);
    void expireStored();
    void tellNoAccount(Session& session, uint32_t to);
    void dropMessage(uint32_t to, int64_t id);

    Session* live(uint32_t uin);

    ServerOptions m_options;
    Accounts& m_accounts;
    std::unique_ptr<Database> m_ownDatabase;
    Database* m_db;
    ServerLog m_log;
    std::string m_logError;
    int m_socket = -1;
    int m_wake[2] = {-1, -1};
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_paused{false};
    std::mutex m_mutex;  // everything below, for the test accessors from other threads

    std::unordered_map<uint32_t, Session> m_sessions;
    // who lists a UIN: the reverse of every session's contact list
    std::unordered_map<uint32_t, std::unordered_set<uint32_t>> m_watchers;
    std::unordered_map<uint32_t, int> m_storedCounts;
    std::unordered_map<uint32_t, uint32_t> m_checking;  // UIN → session number being checked
    std::unordered_set<uint64_t> m_sentAway;            // UIN and session told to go away
    PasswordChecks m_checks;
    std::string m_decoyHash;
    LogonThrottle m_throttle;
    // wrong-password answers held back by the throttle, by when they may leave
    std::multimap<Clock::time_point, LogonRequest> m_heldRefusals;
    // the latest logon of each address that waits out its penalty, and when
    std::unordered_map<uint32_t, LogonRequest> m_parkedLogons;
    std::multimap<Clock::time_point, uint32_t> m_parkedTimes;
    SourceBuckets m_buckets;
    Clock::time_point m_nextFloodReport{};
    long m_overRate = 0;
    std::deque<Due> m_resends;
    std::deque<Due> m_probes;
    std::deque<Due> m_announcements;
    std::vector<std::pair<uint32_t, uint32_t>> m_doomed;
    std::vector<uint32_t> m_dirty;
    std::vector<Datagram> m_outbox;
    std::vector<Datagram> m_deferred;    // of this wake, not from a live session
    std::vector<Datagram> m_storedAcks;  // sent once the batch is committed
    struct Relay {
        uint32_t to;
        uint16_t command;
        std::vector<uint8_t> parameters;
        int64_t messageId;
    };
    std::vector<Relay> m_relays;  // stored messages to pass on once committed
    struct Handled {
        uint32_t uin;
        uint32_t sessionId;
        uint32_t pair;
    };
    std::vector<Handled> m_handledInBatch;
    Clock::time_point m_nextIdleWalk{};
    std::time_t m_nextExpiry = 0;
    bool m_inBatch = false;
    long m_storeFailures = 0;
    long m_storeFailuresRecorded = 0;
    bool m_damageReported = false;

    std::atomic<int> m_logons{0};
    std::vector<Received> m_received;
    int m_tryAgainLeft = 0;
    uint16_t m_sequenceBase = 0;
};

}  // namespace telvo::server
