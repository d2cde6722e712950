// Logon passwords are checked on worker threads: a deliberately slow hash
// must not hold up the packets of everyone else.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace telvo::server {

// What a client announces of its peer protocol after its status word at logon
// (peer version and the rest); handed on unchanged in its user-online notices.
using PeerFields = std::array<uint8_t, 24>;

struct LogonRequest {
    uint32_t uin = 0;
    uint32_t sessionId = 0;
    uint32_t address = 0;  // network order
    uint16_t port = 0;     // host order
    uint32_t tcpPort = 0;
    uint32_t ownAddress = 0;
    uint8_t direct = 0;
    int32_t status = 0;
    PeerFields peerFields{};
    std::string password;  // wiped once checked
    std::string hash;
    bool decoy = false;  // no account: checked against a decoy hash, never accepted
    bool accepted = false;
};

class PasswordChecks {
  public:
    // wakeFd receives a byte whenever a check is done.
    void start(int threads, int wakeFd);
    void stop();
    ~PasswordChecks() { stop(); }

    void submit(LogonRequest request);
    std::vector<LogonRequest> takeDone();
    // Blocks until every submitted check is done (for the fuzz target).
    void waitIdle();

  private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_idle;
    int m_busy = 0;
    std::deque<LogonRequest> m_waiting;
    std::vector<LogonRequest> m_done;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
    int m_wakeFd = -1;
};

}  // namespace telvo::server
