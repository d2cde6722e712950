// Stream sockets, closing, ports and polling.
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/netservices.h"
#include "net/socketerrors.h"
#include "net/socketwake.h"
#include "telvo/net.h"

using telvo::net::failWithErrno;
using telvo::net::setSocketError;
using telvo::net::WaitResult;
using telvo::net::waitSocket;

namespace {

constexpr int kBacklog = 5;

// Both values go in unchanged, so they must already be in network byte order; the callers here
// convert the port with htons.
sockaddr_in makeAddress(uint32_t address, uint16_t networkPort) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = networkPort;
    socketAddress.sin_addr.s_addr = address;
    return socketAddress;
}

// Reads the flags first so that only O_NONBLOCK changes and the other status flags survive.
bool setBlocking(int32_t socket, bool blocking) {
    int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return false;
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return ::fcntl(socket, F_SETFL, flags) == 0;
}

// Starts the connect without blocking, waits until the socket is writable and then asks for the
// outcome. Once the connect has been tried, every way out puts the socket back into blocking mode,
// also if it was non-blocking before. On failure the socket stays open and remains the caller's.
int connectNow(int32_t socket, uint32_t address, uint16_t port) {
    sockaddr_in target = makeAddress(address, htons(port));
    // a blocking connect cannot be woken, so wait for it beside the wake-up
    if (!setBlocking(socket, false))
        return failWithErrno();
    int result = ::connect(socket, reinterpret_cast<sockaddr*>(&target), sizeof target);
    if (result != 0 && errno != EINPROGRESS) {
        // Record the error first: the fcntl calls in setBlocking may change errno.
        failWithErrno();
        setBlocking(socket, true);
        return -1;
    }
    if (result != 0) {
        WaitResult waited =
            waitSocket(socket, POLLOUT, telvo::net::socketTimeoutMs(socket, SO_SNDTIMEO));
        // waitSocket has already stored the error for a cancel, time-out or failure, so only the
        // mode needs restoring.
        if (waited != WaitResult::Ready) {
            setBlocking(socket, true);
            return -1;
        }
        // Writable only means that the attempt has ended; SO_ERROR tells how. A refused connection
        // gives ECONNREFUSED here and 10061 to the caller. If getsockopt itself fails, error is
        // still 0 and errno is used instead.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            setSocketError(telvo::net::mapErrno(error != 0 ? error : errno));
            setBlocking(socket, true);
            return -1;
        }
    }
    setBlocking(socket, true);
    return 0;
}

}  // namespace

extern "C" {

int32_t ICQOpenTCP(void) {
    int32_t socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return failWithErrno();
    // The first 0 turns lingering off, so the 1 second has no effect and close does not wait for
    // unsent data.
    linger off{0, 1};
    if (::setsockopt(socket, SOL_SOCKET, SO_LINGER, &off, sizeof off) != 0) {
        failWithErrno();
        ::close(socket);
        return -1;
    }
    return socket;
}

int ICQBindSocket(int32_t socket, uint16_t port) {
    sockaddr_in local = makeAddress(INADDR_ANY, htons(port));
    if (::bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return failWithErrno();
    return 0;
}

int ICQListen(int32_t socket) {
    if (::listen(socket, kBacklog) != 0)
        return failWithErrno();
    return 0;
}

// The returned handle belongs to the caller. Address and port come back in network byte order,
// unlike the result of ICQGetPort, and either pointer may be null.
int32_t ICQAcceptConnct(int32_t socket, uint32_t* address, uint16_t* port) {
    // a receive time-out on the listener bounds the wait, so its owner can tick
    int timeout = telvo::net::socketTimeoutMs(socket, SO_RCVTIMEO);
    for (;;) {
        if (waitSocket(socket, POLLIN, timeout) != WaitResult::Ready)
            return -1;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        // non-blocking here: a connection reset after the poll must not hang us
        int32_t accepted = ::accept4(socket, reinterpret_cast<sockaddr*>(&peer), &length,
                                     SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (accepted < 0) {
            // The connection may be gone by the time it is accepted; that is no error of the
            // listener, so wait again, with the full time-out.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR)
                continue;
            return failWithErrno();
        }
        // Callers get a blocking handle, the same mode that ICQOpenTCP returns.
        setBlocking(accepted, true);
        if (address != nullptr)
            *address = peer.sin_addr.s_addr;
        if (port != nullptr)
            *port = peer.sin_port;
        return accepted;
    }
}

// Address 0 is refused with 10049, the number of EADDRNOTAVAIL, because Linux would take it as the
// local host.
int ICQConnect(int32_t socket, uint32_t address, uint16_t port) {
    if (address == 0) {
        setSocketError(ICQ_SOCKERR_BASE + 49);
        return -1;
    }
    return connectNow(socket, address, port);
}

int ICQSetTCPOpt(int32_t socket) {
    int on = 1;
    if (::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0)
        return failWithErrno();
    return 0;
}

// With a key, seconds is only the fallback for the stored setting. This sets the receive time-out,
// which ICQRecv and ICQAcceptConnct read back; sending and connecting go by SO_SNDTIMEO. 0 seconds
// means waiting without limit.
int ICQSetSockTimeout(int32_t socket, ICQSession* session, const char* key, int seconds) {
    if (key != nullptr)
        seconds = telvo::net::loadLong(session, key, seconds);
    timeval value{};
    value.tv_sec = seconds;
    if (::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) != 0) {
        failWithErrno();
        telvo::net::writeLog(session, "Error setting socket timeout");
        return -1;
    }
    return 0;
}

// A negative length means zero-terminated text: "abc" with -1 sends 3 bytes, without the zero. The
// result can be smaller than length, and the caller must then send the rest. Null data is accepted
// only with length 0; otherwise the error is 10014.
int ICQSend(int32_t socket, const void* data, int length) {
    if (data == nullptr)
        return length == 0 ? 0 : (setSocketError(ICQ_SOCKERR_BASE + 14), -1);
    if (length < 0)
        length = static_cast<int>(std::strlen(static_cast<const char*>(data)));
    int timeout = telvo::net::socketTimeoutMs(socket, SO_SNDTIMEO);
    for (;;) {
        // MSG_NOSIGNAL turns a closed connection into an error instead of a SIGPIPE that could end
        // the process. The send is tried before any wait, so a cancel is noticed only when the
        // send buffer is full.
        ssize_t sent =
            ::send(socket, data, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0)
            return static_cast<int>(sent);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return failWithErrno();
        if (waitSocket(socket, POLLOUT, timeout) != WaitResult::Ready)
            return -1;
    }
}

// Waits before it reads, so a pending cancel ends the call even when data has arrived. On a
// stream, 0 means the peer has finished sending. A negative size counts as 0.
int ICQRecv(int32_t socket, void* buffer, int size) {
    int timeout = telvo::net::socketTimeoutMs(socket, SO_RCVTIMEO);
    for (;;) {
        if (waitSocket(socket, POLLIN, timeout) != WaitResult::Ready)
            return -1;
        ssize_t got =
            ::recv(socket, buffer, static_cast<size_t>(size < 0 ? 0 : size), MSG_DONTWAIT);
        if (got >= 0)
            return static_cast<int>(got);
        // Readiness can vanish between poll and recv; these errors start another wait with the
        // full time-out.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return failWithErrno();
    }
}

int ICQCancelSocket(int32_t socket) {
    if (socket <= 0)
        return 0;
    return telvo::net::cancelSocket(socket);
}

int ICQCloseSocket(int32_t socket) {
    if (socket <= 0)
        return 0;
    // a failing shutdown (an unconnected socket) never keeps the handle open
    ::shutdown(socket, SHUT_RDWR);
    // Must come before close: once closed, the number can go to a new socket in another thread,
    // and this would then drop that socket's wake-up.
    telvo::net::forgetSocket(socket);
    if (::close(socket) != 0)
        return failWithErrno();
    return 0;
}

// Returns host byte order, 0 for an invalid handle or an unbound socket, and -1 on failure. After
// binding to port 0 it tells which port the system chose.
int32_t ICQGetPort(int32_t socket) {
    if (socket < 1)
        return 0;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return failWithErrno();
    return ntohs(local.sin_port);
}

int ICQCheckVersion(ICQSession*) {
    return 1;
}

// Polls with time-out 0, so it never waits. A hang-up or error counts as readable, because a read
// would then return at once.
int ICQVerifySocket(ICQSession*, int32_t socket) {
    if (socket < 0)
        return ICQ_SOCKET_POLLFAILED;
    pollfd one{socket, POLLIN | POLLOUT, 0};
    int ready = ::poll(&one, 1, 0);
    if (ready < 0 || (one.revents & POLLNVAL) != 0)
        return ICQ_SOCKET_POLLFAILED;
    int result = 0;
    if ((one.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
        result |= ICQ_SOCKET_READABLE;
    if ((one.revents & POLLOUT) != 0)
        result |= ICQ_SOCKET_WRITABLE;
    return result;
}

}  // extern "C"
