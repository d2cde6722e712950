#include "core/peer/link.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/peer/acceptor.h"
#include "telvo/net.h"

namespace telvo::peer {

namespace {

// bursts of connections wait here until the accept loop sorts them out
constexpr int kListenBacklog = 128;
// ECONNRESET in the socket layer's numbering
constexpr int kConnectionReset = ICQ_SOCKERR_BASE + 54;

// The socket layer never raises SIGPIPE and bounds each wait by the send time-out.
bool sendAll(int fd, const uint8_t* data, size_t size) {
    // ICQSend takes its size as an int, so larger blocks are split to keep the cast in range.
    constexpr size_t kMostPerCall = 1 << 30;
    while (size > 0) {
        int sent = ICQSend(fd, data, static_cast<int>(std::min(size, kMostPerCall)));
        // Zero counts as failure too, otherwise the loop could spin without progress. After a
        // false return part of the data may already be on the wire, so the stream cannot go on
        // with a fresh frame.
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// A failed system call leaves its errno for callers that report it; a wait
// the socket layer ended itself gets one here.
int failed() {
    // The result is -1 in each case so that callers can return it directly. Errors not listed keep
    // the errno they came with.
    switch (ICQGetSockError()) {
        case ICQ_SOCKERR_INTERRUPTED:
            errno = EINTR;
            break;
        case ICQ_SOCKERR_WOULDBLOCK:
        case ICQ_SOCKERR_TIMEDOUT:
            errno = ETIMEDOUT;
            break;
        default:
            break;
    }
    return -1;
}

}  // namespace

void Link::adopt(int fd) {
    // a cancel that came while the socket was still connecting holds: the
    // connection was replaced or stopped before it existed
    std::lock_guard lock(m_fdMutex);
    m_fd = fd;
    if (m_cancelled.load() && fd >= 0)
        ICQCancelSocket(fd);
}

// One read can fetch more than the frame that was asked for, so the unread bytes and their
// position must move with the socket or the next frame would lose its start. The exchange leaves
// -1 behind, so the other link's destructor closes nothing. The buffers are moved without a lock:
// neither link may be in a read meanwhile.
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
    // Low byte first: a payload of 300 bytes (0x012C) is announced as 2C 01.
    uint8_t head[2] = {static_cast<uint8_t>(payload.size()),
                       static_cast<uint8_t>(payload.size() >> 8)};
    std::lock_guard lock(m_sendMutex);
    // The descriptor is loaded under the mutex that close also takes, so it cannot be closed, and
    // its number reused, in the middle of a send.
    int fd = m_fd.load();
    if (fd < 0 || m_cancelled)
        return false;
    // length and payload in one call, so a small frame goes out in one segment
    m_out.assign(head, head + 2);
    m_out.insert(m_out.end(), payload.begin(), payload.end());
    return sendAll(fd, m_out.data(), m_out.size());
}

// The option is the inverse of the argument. prepareSocket switches TCP_NODELAY on, so connections
// start without coalescing.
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

// Overwrites the buffer, so it may run only when all bytes have been consumed, as readExact
// ensures. One successful receive is enough, however few bytes it brings.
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
        int got = ICQRecv(fd, m_in.data(), static_cast<int>(kChunk));
        int error = got < 0 ? ICQGetSockError() : 0;
        // The buffer shrinks to what arrived, because its size marks the end of valid data for
        // readExact and readable.
        m_in.resize(got > 0 ? static_cast<size_t>(got) : 0);
        // A cancel wins over data: bytes that arrived together with it are dropped.
        if (m_cancelled || error == ICQ_SOCKERR_INTERRUPTED) {
            m_in.clear();
            return ReadResult::Cancelled;
        }
        if (got == 0)
            return ReadResult::Closed;
        if (got < 0)
            return error == kConnectionReset ? ReadResult::Reset : ReadResult::Error;
        return ReadResult::Ok;
    }
}

// If 10 bytes are wanted and 4 are buffered, it copies 4, refills and copies 6. On failure the
// bytes copied so far are already consumed, so the call cannot simply be repeated.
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
    // The length is consumed but the payload is not, so after TooLong the stream no longer stands
    // at the start of a frame and the connection has to end.
    if (length > limit)
        return ReadResult::TooLong;
    out.resize(length);
    if (length == 0)
        return ReadResult::Ok;
    return readExact(out.data(), length);
}

// Buffered bytes are checked first because poll sees only what is still in the kernel. A missing
// socket and a poll error also count as readable: the read that follows then reports the condition
// instead of the caller waiting on.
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

// The flag is set before the wake-up, so a woken read finds it and returns Cancelled. The mutex
// keeps close from releasing the descriptor between the load and ICQCancelSocket. The send mutex
// is left alone on purpose: a blocked send holds it, and cancel must be able to interrupt that
// send.
void Link::cancel() {
    std::lock_guard lock(m_fdMutex);
    m_cancelled = true;
    int fd = m_fd.load();
    if (fd >= 0)
        ICQCancelSocket(fd);
}

// Takes the send mutex first, then the descriptor mutex; cancel needs only the second, so the two
// cannot deadlock. The exchange makes a repeated close, such as the destructor's, do nothing.
void Link::close() {
    std::lock_guard sending(m_sendMutex);
    std::lock_guard lock(m_fdMutex);
    int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ICQCloseSocket(fd);
}

uint16_t Link::localPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    int fd = m_fd.load();
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// The outputs are written only on success; after false they keep their old values.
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

int ListenFailure::message() const {
    switch (step) {
        case ListenStep::Socket:
            return 16387;
        case ListenStep::Bind:
            return 16388;
        default:
            return 16390;
    }
}

int ListenFailure::location(int socketAt, int bindAt, int listenAt) const {
    return step == ListenStep::Socket ? socketAt : step == ListenStep::Bind ? bindAt : listenAt;
}

// The step is noted before each attempt, so on failure it names the one that went wrong. boundPort
// can differ from port: when the wanted one is taken, the system picks another and the caller
// learns it there.
int openListener(uint16_t port, uint16_t* boundPort, ListenFailure* failure) {
    ListenFailure ignored;
    ListenFailure& at = failure ? *failure : ignored;
    at.step = ListenStep::Socket;
    int fd = ICQOpenTCP();
    if (fd < 0)
        return failed();
    at.step = ListenStep::Bind;
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // the configured port is taken: any port will do
    if (ICQBindSocket(fd, port) != 0 && (port == 0 || ICQBindSocket(fd, 0) != 0)) {
        failed();
        // Closing can overwrite errno, so it is kept across the call for the caller's report.
        int saved = errno;
        closeSocket(fd);
        errno = saved;
        return -1;
    }
    // room for more waiting connections than ICQListen gives (5)
    at.step = ListenStep::Listen;
    if (::listen(fd, kListenBacklog) != 0) {
        int saved = errno;
        closeSocket(fd);
        errno = saved;
        return -1;
    }
    // accepts wake up now and then to look at handshake deadlines and stops
    timeval tick{0, kAcceptTickMs * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
    if (boundPort)
        *boundPort = static_cast<uint16_t>(ICQGetPort(fd));
    return fd;
}

void setAcceptTick(int listener, bool ticking) {
    timeval tick{0, ticking ? kAcceptTickMs * 1000 : 0};
    ::setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
}

int acceptOn(int listener, uint32_t* address, uint16_t* port) {
    uint16_t networkPort = 0;
    int fd = ICQAcceptConnct(listener, address, &networkPort);
    if (fd < 0)
        return failed();
    if (port)
        *port = ntohs(networkPort);
    return fd;
}

int connectTo(uint32_t address, uint16_t port, int timeoutMs) {
    int fd = ICQOpenTCP();
    if (fd < 0)
        return failed();
    // the socket layer bounds a connect by the send time-out
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (ICQConnect(fd, address, port) != 0) {
        failed();
        int saved = errno;
        closeSocket(fd);
        errno = saved;
        return -1;
    }
    // Replaces the connect time-out, which was set through the same option, with the regular send
    // time-out.
    prepareSocket(fd);
    return fd;
}

void prepareSocket(int fd) {
    timeval timeout{kSendTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // an accepted socket inherits the listener's accept tick; reads wait for good
    timeval forever{0, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &forever, sizeof forever);
    ICQSetTCPOpt(fd);
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void cancelListener(int fd) {
    if (fd >= 0)
        ICQCancelSocket(fd);
}

void closeSocket(int fd) {
    if (fd >= 0)
        ICQCloseSocket(fd);
}

std::string dotted(uint32_t address) {
    // Starts zeroed, so a failed conversion gives an empty string.
    char text[INET_ADDRSTRLEN] = {};
    in_addr value{};
    value.s_addr = address;
    ::inet_ntop(AF_INET, &value, text, sizeof text);
    return text;
}

}  // namespace telvo::peer
