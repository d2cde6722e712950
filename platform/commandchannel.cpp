/*
 * Passes single requests between processes over one Unix socket per UIN. On the server side,
 * create takes the lock and only then replaces the socket file and listens; the owner calls poll
 * again and again, taking at most one client each time, and answers the requests kept in m_pending
 * through reply. On the client side, sendCommand and sendRequest both run through exchangeCommand.
 * Both sides derive the path from folder and UIN, so they meet only if given the same folder.
 */
#include "platform/commandchannel.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/commandwire.h"

namespace telvo::platform {

namespace {

// The reply block of a request that could not be read: result -1 (16 bits).
const std::vector<uint8_t> kMalformedReply{0xFF, 0xFF};

void setError(std::string* error, const std::string& text) {
    if (error != nullptr)
        *error = text;
}

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    return folder;
}

// Makes the folder (0700) and accepts it only when it is a real folder of
// this user that nobody else may enter.
std::string ownedFolder(const std::string& folder) {
    if (folder.empty() || folder.front() != '/')
        return {};
    ::mkdir(folder.c_str(), 0700);
    // The result of mkdir does not matter, since the folder may exist already; this check decides.
    // lstat does not follow a symbolic link, so a link in the folder's place is refused.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return {};
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return {};
    return withSlash(folder);
}

bool socketAddress(const std::string& path, sockaddr_un* address) {
    *address = {};
    // One byte must stay free for the closing zero: of the 108 bytes on Linux, 107 can be used.
    // The zero itself comes from the cleared address, as memcpy leaves it out.
    if (path.empty() || path.size() >= sizeof address->sun_path)
        return false;
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, path.c_str(), path.size());
    return true;
}

std::string channelFolder(const std::string& folder) {
    return folder.empty() ? commandChannelFolder() : ownedFolder(folder);
}

}  // namespace

// The first variable that applies is final: if its folder is refused, the result is empty and the
// next choice is not tried. A relative XDG_RUNTIME_DIR is skipped, though, while a relative
// TELVO_RUNTIME_DIR is refused. With neither set, user 1000 gets /tmp/telvo-1000/.
std::string commandChannelFolder() {
    const char* chosen = std::getenv("TELVO_RUNTIME_DIR");
    if (chosen != nullptr && chosen[0] != '\0')
        return ownedFolder(chosen);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/')
        return ownedFolder(withSlash(runtime) + "telvo");
    return ownedFolder("/tmp/telvo-" + std::to_string(::getuid()));
}

std::unique_ptr<CommandChannelServer> CommandChannelServer::create(
    uint32_t uin, Open* result, std::string* error, const CommandChannelOptions& options) {
    Open ignored;
    Open& open = result != nullptr ? *result : ignored;
    // Assume failure, so that the early returns need only set the text. Whatever was opened by
    // then is released by the server's destructor.
    open = Open::Failed;
    std::string folder = channelFolder(options.folder);
    if (folder.empty()) {
        setError(error, "no private folder for the command channel");
        return nullptr;
    }
    std::unique_ptr<CommandChannelServer> server(new CommandChannelServer);
    server->m_socketPath = folder + std::to_string(uin) + ".ICQ";
    server->m_lockPath = folder + std::to_string(uin) + ".lock";
    server->m_peerUid = options.peerUid == ~uid_t(0) ? ::getuid() : options.peerUid;
    server->m_deadlineMs = options.deadlineMs;
    sockaddr_un address;
    // Checked before the lock file is opened, so a path that is too long leaves no file behind.
    if (!socketAddress(server->m_socketPath, &address)) {
        setError(error, "command channel path too long: " + server->m_socketPath);
        return nullptr;
    }
    server->m_lock = ::open(server->m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (server->m_lock < 0) {
        setError(error, server->m_lockPath + ": " + std::strerror(errno));
        return nullptr;
    }
    // Each open file description locks on its own, so a second server in this
    // process is refused just like one in another process.
    if (::flock(server->m_lock, LOCK_EX | LOCK_NB) != 0) {
        // Copy errno before other calls can change it. Only EWOULDBLOCK means that someone else
        // holds the lock.
        int reason = errno;
        if (reason == EWOULDBLOCK)
            open = Open::AlreadyExists;
        setError(error, reason == EWOULDBLOCK ? "already exists"
                                              : server->m_lockPath + ": " + std::strerror(reason));
        server->m_socketPath.clear();  // not ours to remove
        return nullptr;
    }
    // Holding the lock, any socket file left is a crashed owner's.
    ::unlink(server->m_socketPath.c_str());
    // Non-blocking, so that accept4 in poll cannot hang when a client leaves just after it was
    // reported.
    server->m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server->m_listen < 0 ||
        ::bind(server->m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(server->m_listen, 16) != 0) {
        setError(error, server->m_socketPath + ": " + std::strerror(errno));
        return nullptr;
    }
    ::chmod(server->m_socketPath.c_str(), 0600);
    open = Open::Created;
    return server;
}

// The socket file goes before the lock. In the other order a new server could take the lock and
// bind, and its fresh file would be removed here. The lock file itself stays on disk.
CommandChannelServer::~CommandChannelServer() {
    for (auto& [token, fd] : m_pending) ::close(fd);
    if (m_listen >= 0) {
        ::unlink(m_socketPath.c_str());
        ::close(m_listen);
    }
    if (m_lock >= 0)
        ::close(m_lock);  // releases the flock
}

// Takes one client per call, and reading its request may add up to m_deadlineMs to timeoutMs. A
// negative time-out counts as 0, not as endless.
std::optional<CommandRequest> CommandChannelServer::poll(int timeoutMs) {
    pollfd wait{m_listen, POLLIN, 0};
    int ready = ::poll(&wait, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (ready <= 0 || (wait.revents & POLLIN) == 0)
        return std::nullopt;
    int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return std::nullopt;
    std::optional<wire::Frame> frame;
    // Checked before reading: nothing is read from a client with another uid, and it gets no
    // answer.
    bool sameUser = wire::peerUid(client) == m_peerUid;
    if (sameUser)
        frame = wire::readRequest(client, m_deadlineMs);
    if (!frame) {
        // a malformed or half-sent request still gets its answer: result -1
        if (sameUser)
            wire::writeReply(client, kMalformedReply);
        ++m_rejected;
        ::close(client);
        return std::nullopt;
    }
    CommandRequest request;
    request.code = frame->code;
    request.value = frame->value;
    request.data = std::move(frame->data);
    if (request.code == kCommandWithReply) {
        // The map is sorted by token and tokens only grow, so the first entry is the oldest. With
        // tokens 1 to 8 waiting, the next request closes 1 and becomes 9.
        if (m_pending.size() >= kMaxPendingReplies) {
            ::close(m_pending.begin()->second);  // the oldest gives up
            m_pending.erase(m_pending.begin());
        }
        // A token rather than the descriptor, whose number is reused after close: a late reply to
        // a dropped client finds nothing instead of reaching another client. Counting starts at 1,
        // which leaves 0 for requests without a reply.
        request.client = m_nextToken++;
        m_pending.emplace(request.client, client);
    } else {
        ::close(client);
    }
    return request;
}

// Allows one attempt per request: the connection is closed and forgotten even when the data is too
// long or the write fails.
bool CommandChannelServer::reply(const CommandRequest& request, const std::vector<uint8_t>& data) {
    auto it = m_pending.find(request.client);
    if (it == m_pending.end())
        return false;
    bool sent = data.size() <= kMaxCommandData && wire::writeReply(it->second, data);
    ::close(it->second);
    m_pending.erase(it);
    return sent;
}

// NoSession covers an unusable folder or path and a refused connect; later trouble is Failed. With
// a null reply, Sent means only that the request was written. *reply is changed only when an
// answer was read.
CommandResult exchangeCommand(uint32_t uin, uint32_t code, int64_t value,
                              const std::vector<uint8_t>& data, std::vector<uint8_t>* reply,
                              int timeoutMs, const std::string& folder) {
    if (data.size() > kMaxCommandData)
        return CommandResult::Failed;
    std::string base = channelFolder(folder);
    sockaddr_un address;
    if (base.empty() || !socketAddress(base + std::to_string(uin) + ".ICQ", &address))
        return CommandResult::NoSession;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return CommandResult::Failed;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return CommandResult::NoSession;  // no socket, or nobody listening on a stale one
    }
    CommandResult result = CommandResult::Failed;
    // The server's uid is checked before writing, so the data does not go to another user's
    // process.
    if (wire::peerUid(fd) == ::getuid() && wire::writeRequest(fd, code, value, data)) {
        result = CommandResult::Sent;
        if (reply != nullptr) {
            std::optional<std::vector<uint8_t>> answer = wire::readReply(fd, timeoutMs);
            if (answer)
                *reply = std::move(*answer);
            else
                result = CommandResult::Failed;
        }
    }
    ::close(fd);
    return result;
}

// The time-out of 0 is not used, as without a reply nothing is waited for.
CommandResult sendCommand(uint32_t uin, uint32_t code, int64_t value, const std::string& folder) {
    return exchangeCommand(uin, code, value, {}, nullptr, 0, folder);
}

CommandResult sendRequest(uint32_t uin, const std::vector<uint8_t>& data,
                          std::vector<uint8_t>* reply, int timeoutMs, const std::string& folder) {
    // A null reply would make exchangeCommand skip the wait, so the answer is read into this and
    // dropped; Sent then still means that the server answered.
    std::vector<uint8_t> ignored;
    return exchangeCommand(uin, kCommandWithReply, 0, data, reply != nullptr ? reply : &ignored,
                           timeoutMs, folder);
}

}  // namespace telvo::platform
