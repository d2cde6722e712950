#include "core/session/commandqueue.h"

#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/session/commandwire.h"

namespace telvo::session {

namespace {

uint32_t get32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// The per-UIN channel: a listening Unix socket, owned while the lock file
// beside it is locked. The lock goes with the process, so a crash never
// blocks the next start; the stale socket file is replaced.
class SocketQueue final : public CommandQueue {
  public:
    SocketQueue(int lockFd, int listenFd, std::string socketPath)
        : m_lockFd(lockFd), m_listenFd(listenFd), m_socketPath(std::move(socketPath)) {}

    ~SocketQueue() override {
        ::unlink(m_socketPath.c_str());
        ::close(m_listenFd);
        ::close(m_lockFd);
    }

    bool waiting() override {
        pollfd wait{m_listenFd, POLLIN, 0};
        return ::poll(&wait, 1, 0) > 0 && (wait.revents & POLLIN) != 0;
    }

    bool read(QueueElement* element) override {
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return false;
        if (!peerIsSameUser(fd)) {
            ::close(fd);
            return false;
        }
        uint8_t header[kRequestHeader];
        if (!readFully(fd, header, sizeof header, kRequestDeadlineMs)) {
            answerFailure(fd);
            return false;
        }
        element->request = get32(header);
        element->value = static_cast<int64_t>(static_cast<uint64_t>(get32(header + 4)) |
                                              static_cast<uint64_t>(get32(header + 8)) << 32);
        uint32_t length = get32(header + 12);
        if (length > kMaxRequestBlock) {
            answerFailure(fd);
            return false;
        }
        element->block.assign(length, 0);
        if (length != 0 && !readFully(fd, element->block.data(), length, kRequestDeadlineMs)) {
            answerFailure(fd);
            return false;
        }
        if (element->request == kRequestReply) {
            element->client = static_cast<uint64_t>(fd);
        } else {
            ::close(fd);
            element->client = 0;
        }
        return true;
    }

    void reply(const QueueElement& element, const std::vector<uint8_t>& block) override {
        if (element.client == 0)
            return;
        int fd = static_cast<int>(element.client);
        sendAnswer(fd, block);
        ::close(fd);
    }

  private:
    static void sendAnswer(int fd, const std::vector<uint8_t>& block) {
        uint8_t header[4];
        auto length = static_cast<uint32_t>(block.size());
        for (int i = 0; i < 4; ++i) header[i] = static_cast<uint8_t>(length >> (8 * i));
        if (writeFully(fd, header, sizeof header))
            writeFully(fd, block.data(), block.size());
    }

    // A malformed or truncated request still gets its -1.
    static void answerFailure(int fd) {
        sendAnswer(fd, {0xFF, 0xFF});
        ::close(fd);
    }

    int m_lockFd;
    int m_listenFd;
    std::string m_socketPath;
};

}  // namespace

QueueOpen createCommandQueue(uint32_t uin, std::unique_ptr<CommandQueue>* queue) {
    std::string lockPath = channelLockPath(uin);
    std::string socketPath = channelSocketPath(uin);
    sockaddr_un address{};
    if (lockPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return QueueOpen::Failed;

    int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return QueueOpen::Failed;
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd);
        return errno == EWOULDBLOCK ? QueueOpen::Exists : QueueOpen::Failed;
    }
    ::unlink(socketPath.c_str());
    int listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd < 0) {
        ::close(lockFd);
        return QueueOpen::Failed;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    if (::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd, 16) != 0) {
        ::close(listenFd);
        ::close(lockFd);
        return QueueOpen::Failed;
    }
    // accepted connections block; reads use their own deadline
    *queue = std::make_unique<SocketQueue>(lockFd, listenFd, socketPath);
    return QueueOpen::Created;
}

bool postToCommandQueue(uint32_t uin, uint32_t request, int64_t value) {
    return sendRequest(uin, request, value, {}, nullptr, 0) == 0;
}

}  // namespace telvo::session
