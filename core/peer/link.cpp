#include "core/peer/link.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace telvo::peer {

namespace {

bool sendAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

}  // namespace

void Link::adopt(int fd) {
    m_cancelled = false;
    m_fd = fd;
}

void Link::takeOver(Link& other) {
    m_in = std::move(other.m_in);
    m_inPos = other.m_inPos;
    other.m_in.clear();
    other.m_inPos = 0;
    m_cancelled = false;
    m_fd = other.m_fd.exchange(-1);
}

bool Link::sendFrame(const Bytes& payload) {
    if (payload.size() > 0xFFFF)
        return false;
    uint8_t head[2] = {static_cast<uint8_t>(payload.size()),
                       static_cast<uint8_t>(payload.size() >> 8)};
    std::lock_guard lock(m_sendMutex);
    int fd = m_fd.load();
    if (fd < 0 || m_cancelled)
        return false;
    // length and payload in one call, so a small frame goes out in one segment
    iovec parts[2] = {{head, 2}, {const_cast<uint8_t*>(payload.data()), payload.size()}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = payload.empty() ? 1 : 2;
    ssize_t sent;
    do {
        sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent <= 0)
        return false;
    size_t total = payload.size() + 2;
    size_t done = static_cast<size_t>(sent);
    if (done == total)
        return true;
    // a partial send: the rest goes out in order
    if (done < 2) {
        if (!sendAll(fd, head + done, 2 - done))
            return false;
        done = 2;
    }
    return sendAll(fd, payload.data() + (done - 2), total - done);
}

void Link::setCoalescing(bool on) {
    int fd = m_fd.load();
    int noDelay = on ? 0 : 1;
    if (fd >= 0)
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
}

bool Link::sendRaw(const void* data, size_t size) {
    std::lock_guard lock(m_sendMutex);
    int fd = m_fd.load();
    if (fd < 0 || m_cancelled)
        return false;
    return sendAll(fd, static_cast<const uint8_t*>(data), size);
}

ReadResult Link::fill() {
    constexpr size_t kChunk = 64 * 1024;
    m_in.resize(kChunk);
    m_inPos = 0;
    for (;;) {
        int fd = m_fd.load();
        if (fd < 0 || m_cancelled) {
            m_in.clear();
            return ReadResult::Cancelled;
        }
        ssize_t got = ::recv(fd, m_in.data(), kChunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        int error = errno;
        m_in.resize(got > 0 ? static_cast<size_t>(got) : 0);
        if (m_cancelled) {
            m_in.clear();
            return ReadResult::Cancelled;
        }
        if (got == 0)
            return ReadResult::Closed;
        if (got < 0)
            return error == ECONNRESET ? ReadResult::Reset : ReadResult::Error;
        return ReadResult::Ok;
    }
}

ReadResult Link::readExact(void* data, size_t size) {
    auto* at = static_cast<uint8_t*>(data);
    while (size > 0) {
        if (m_inPos >= m_in.size()) {
            ReadResult result = fill();
            if (result != ReadResult::Ok)
                return result;
        }
        size_t part = std::min(size, m_in.size() - m_inPos);
        std::memcpy(at, m_in.data() + m_inPos, part);
        m_inPos += part;
        at += part;
        size -= part;
    }
    return ReadResult::Ok;
}

ReadResult Link::readFrame(Bytes& out, size_t limit) {
    uint8_t head[2];
    ReadResult result = readExact(head, 2);
    if (result != ReadResult::Ok)
        return result;
    size_t length = head[0] | (head[1] << 8);
    if (length > limit)
        return ReadResult::TooLong;
    out.resize(length);
    if (length == 0)
        return ReadResult::Ok;
    return readExact(out.data(), length);
}

bool Link::readable(int milliseconds) {
    if (m_inPos < m_in.size())
        return true;
    int fd = m_fd.load();
    if (fd < 0)
        return true;
    pollfd entry{fd, POLLIN, 0};
    int ready = ::poll(&entry, 1, milliseconds);
    return ready != 0 || m_cancelled;
}

void Link::cancel() {
    std::lock_guard lock(m_fdMutex);
    m_cancelled = true;
    int fd = m_fd.load();
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void Link::close() {
    std::lock_guard sending(m_sendMutex);
    std::lock_guard lock(m_fdMutex);
    int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

uint16_t Link::localPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    int fd = m_fd.load();
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

bool Link::remote(uint32_t& address, uint16_t& port) const {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int fd = m_fd.load();
    if (fd < 0 || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return false;
    address = peer.sin_addr.s_addr;
    port = ntohs(peer.sin_port);
    return true;
}

int openListener(uint16_t port, uint16_t* boundPort) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // the configured port is taken: any port will do
        address.sin_port = 0;
        if (port == 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
    }
    if (::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (boundPort)
        *boundPort = ntohs(address.sin_port);
    return fd;
}

int acceptOn(int listener, uint32_t* address, uint16_t* port) {
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (fd < 0 && (errno == EINTR || errno == ECONNABORTED))
            continue;
        if (fd >= 0) {
            if (address)
                *address = peer.sin_addr.s_addr;
            if (port)
                *port = ntohs(peer.sin_port);
        }
        return fd;
    }
}

int connectTo(uint32_t address, uint16_t port, int timeoutMs) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    target.sin_port = htons(port);
    int result = ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target);
    if (result != 0 && errno == EINPROGRESS) {
        pollfd entry{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        if (::poll(&entry, 1, timeoutMs) == 1 &&
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
            result = 0;
        } else {
            errno = error ? error : ETIMEDOUT;
        }
    }
    if (result != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    prepareSocket(fd);
    return fd;
}

void prepareSocket(int fd) {
    timeval timeout{kSendTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void cancelListener(int fd) {
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

std::string dotted(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr value{};
    value.s_addr = address;
    ::inet_ntop(AF_INET, &value, text, sizeof text);
    return text;
}

}  // namespace telvo::peer
