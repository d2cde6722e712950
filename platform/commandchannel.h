#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace telvo::platform {

// The per-UIN command channel: a Unix socket <folder>/<UIN>.ICQ, owned while
// an exclusive flock on <folder>/<UIN>.lock is held (the lock goes with the
// process, so a crash never blocks the next start). A client connects, sends
// one request and, for request 5 only, reads one reply, then both close.
//
// Request: u32 code, i64 value, u32 length, length data bytes. Reply: u32
// length, the bytes. Little-endian. Both ends check the peer's uid.

inline constexpr size_t kMaxCommandData = 4096;
inline constexpr size_t kCommandHeader = 16;
// A request has this long to arrive whole once the client is accepted.
inline constexpr int kCommandDeadlineMs = 500;
// The request that is answered.
inline constexpr uint32_t kCommandWithReply = 5;
// Request 5 clients a server keeps waiting for their replies at most.
inline constexpr size_t kMaxPendingReplies = 8;

// The channel folder, created 0700 and refused (empty result) when it is not
// a folder of this user: TELVO_RUNTIME_DIR when set, else
// $XDG_RUNTIME_DIR/telvo, else /tmp/telvo-<uid>. Ends in "/".
std::string commandChannelFolder();

struct CommandChannelOptions {
    std::string folder;         // empty: commandChannelFolder()
    uid_t peerUid = ~uid_t(0);  // the uid a client must run as; default ours
    int deadlineMs = kCommandDeadlineMs;
};

struct CommandRequest {
    uint32_t code = 0;
    int64_t value = 0;
    std::vector<uint8_t> data;
    uint64_t client = 0;  // non-zero while request 5 waits for reply()
};

class CommandChannelServer {
  public:
    enum class Open { Created, AlreadyExists, Failed };

    // Null with Open::AlreadyExists when another process (or another server
    // object) holds the UIN, Open::Failed with the reason otherwise.
    static std::unique_ptr<CommandChannelServer> create(uint32_t uin, Open* result,
                                                        std::string* error = nullptr,
                                                        const CommandChannelOptions& options = {});
    // Removes the socket file and releases the lock; an unanswered request 5
    // gets no reply.
    ~CommandChannelServer();
    CommandChannelServer(const CommandChannelServer&) = delete;
    CommandChannelServer& operator=(const CommandChannelServer&) = delete;

    // Waits up to timeoutMs for a client (0: only looks) and reads its request
    // within the deadline. nullopt when none came, or when the request was
    // refused: wrong uid, truncated, longer than kMaxCommandData (counted in
    // rejectedCount). Requests 5 wait for reply(); past kMaxPendingReplies
    // unanswered ones the oldest is closed.
    std::optional<CommandRequest> poll(int timeoutMs);
    // Sends the reply to a request 5 got from poll(); false when that client
    // is gone, was already answered, or the data is too long.
    bool reply(const CommandRequest& request, const std::vector<uint8_t>& data);

    uint64_t rejectedCount() const { return m_rejected; }
    const std::string& socketPath() const { return m_socketPath; }
    const std::string& lockPath() const { return m_lockPath; }
    // The listening descriptor, for callers that wait on it with others.
    int descriptor() const { return m_listen; }

  private:
    CommandChannelServer() = default;

    int m_lock = -1;
    int m_listen = -1;
    std::map<uint64_t, int> m_pending;  // request 5 clients waiting for reply(), by token
    uint64_t m_nextToken = 1;
    uint64_t m_rejected = 0;
    uid_t m_peerUid = 0;
    int m_deadlineMs = kCommandDeadlineMs;
    std::string m_socketPath;
    std::string m_lockPath;
};

enum class CommandResult {
    Sent,       // delivered (and for request 5 the reply was read)
    NoSession,  // nobody listens for the UIN
    Failed,     // refused, cut short, or no reply in time
};

// Requests 1 to 4: one code and value, no reply.
CommandResult sendCommand(uint32_t uin, uint32_t code, int64_t value,
                          const std::string& folder = {});
// Request 5: sends the data block and waits up to timeoutMs for the reply.
CommandResult sendRequest(uint32_t uin, const std::vector<uint8_t>& data,
                          std::vector<uint8_t>* reply, int timeoutMs,
                          const std::string& folder = {});
// Any code, with data; reads a reply when reply is not null.
CommandResult exchangeCommand(uint32_t uin, uint32_t code, int64_t value,
                              const std::vector<uint8_t>& data, std::vector<uint8_t>* reply,
                              int timeoutMs, const std::string& folder = {});

}  // namespace telvo::platform
