#include "support/lossyrelay.h"

#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <queue>
#include <sys/socket.h>
#include <unistd.h>

namespace telvo::support {

namespace {

using Clock = std::chrono::steady_clock;

int loopbackSocket(uint16_t* port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    if (port != nullptr)
        *port = ntohs(local.sin_port);
    return fd;
}

struct Due {
    Clock::time_point when;
    uint64_t order;  // keeps datagrams with the same time in their order
    int fd;
    sockaddr_in target;
    std::vector<uint8_t> bytes;
    bool operator>(const Due& other) const {
        return when != other.when ? when > other.when : order > other.order;
    }
};

}  // namespace

struct LossyRelay::Impl {
    int front = -1;  // where clients send
    int wake[2] = {-1, -1};
    sockaddr_in server{};
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;  // options, counts and the draws
    RelayOptions options;
    RelayCounts counts;
    std::mt19937 random;
    // client address:port → its socket towards the server, and back
    std::map<uint64_t, int> upstream;
    std::map<int, sockaddr_in> clientOf;
    std::priority_queue<Due, std::vector<Due>, std::greater<>> due;
    uint64_t order = 0;

    static uint64_t key(const sockaddr_in& address) {
        return uint64_t{address.sin_addr.s_addr} << 16 | address.sin_port;
    }

    // Drops, delays or repeats one datagram by the draws.
    void pass(int fd, const sockaddr_in& target, const uint8_t* data, size_t length) {
        std::lock_guard<std::mutex> lock(mutex);
        std::uniform_real_distribution<double> share(0.0, 1.0);
        if (share(random) < options.loss) {
            ++counts.dropped;
            return;
        }
        int copies = share(random) < options.duplicate ? 2 : 1;
        if (copies == 2)
            ++counts.duplicated;
        ++counts.forwarded;
        Clock::time_point when = Clock::now() + std::chrono::milliseconds(options.delayMs);
        for (int i = 0; i < copies; ++i)
            due.push({when, order++, fd, target, std::vector<uint8_t>(data, data + length)});
    }

    void sendDue() {
        Clock::time_point now = Clock::now();
        while (!due.empty() && due.top().when <= now) {
            const Due& next = due.top();
            ::sendto(next.fd, next.bytes.data(), next.bytes.size(), 0,
                     reinterpret_cast<const sockaddr*>(&next.target), sizeof next.target);
            due.pop();
        }
    }

    int timeoutMs() {
        std::lock_guard<std::mutex> lock(mutex);
        if (due.empty())
            return 100;
        auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(due.top().when - Clock::now())
                .count();
        return static_cast<int>(std::max<int64_t>(wait, 0) + 1);
    }

    void run() {
        uint8_t buffer[65536];
        while (!stopping.load()) {
            std::vector<pollfd> fds{{front, POLLIN, 0}, {wake[0], POLLIN, 0}};
            for (const auto& [fd, client] : clientOf) fds.push_back({fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), timeoutMs());
            if (stopping.load())
                break;
            for (const pollfd& one : fds) {
                if ((one.revents & POLLIN) == 0 || one.fd == wake[0])
                    continue;
                for (;;) {
                    sockaddr_in from{};
                    socklen_t length = sizeof from;
                    ssize_t got = ::recvfrom(one.fd, buffer, sizeof buffer, 0,
                                             reinterpret_cast<sockaddr*>(&from), &length);
                    if (got < 0)
                        break;
                    if (one.fd == front) {
                        int& towards = upstream[key(from)];
                        if (towards == 0) {
                            towards = loopbackSocket(nullptr);
                            clientOf[towards] = from;
                        }
                        pass(towards, server, buffer, static_cast<size_t>(got));
                    } else {
                        pass(front, clientOf[one.fd], buffer, static_cast<size_t>(got));
                    }
                }
            }
            std::lock_guard<std::mutex> lock(mutex);
            sendDue();
        }
    }
};

LossyRelay::LossyRelay(uint16_t serverPort, RelayOptions options) : m_impl(new Impl) {
    m_impl->options = options;
    m_impl->random.seed(options.seed);
    m_impl->front = loopbackSocket(&m_port);
    if (::pipe2(m_impl->wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_impl->wake[0] = m_impl->wake[1] = -1;
    m_impl->server.sin_family = AF_INET;
    m_impl->server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_impl->server.sin_port = htons(serverPort);
    m_thread = std::thread([this] { m_impl->run(); });
}

LossyRelay::~LossyRelay() {
    m_impl->stopping.store(true);
    char one = 1;
    ssize_t written = ::write(m_impl->wake[1], &one, 1);
    (void)written;
    m_thread.join();
    for (const auto& [fd, client] : m_impl->clientOf) ::close(fd);
    for (int fd : {m_impl->front, m_impl->wake[0], m_impl->wake[1]})
        if (fd >= 0)
            ::close(fd);
}

RelayCounts LossyRelay::counts() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->counts;
}

void LossyRelay::setOptions(RelayOptions options) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->options = options;
}

}  // namespace telvo::support
