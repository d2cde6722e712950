// Datagram sockets.
#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "net/socketerrors.h"
#include "net/socketwake.h"
#include "telvo/net.h"

using telvo::net::failWithErrno;
using telvo::net::WaitResult;

extern "C" {

// The socket is neither bound nor connected, and close-on-exec keeps it out of started programs.
int32_t ICQOpenUDP(void) {
    int32_t socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return failWithErrno();
    return socket;
}

// Returns 0 once the datagram is handed to the system, which says nothing about its arrival, and
// otherwise the recorded socket error. The address is in network byte order, and a negative length
// sends an empty datagram.
int ICQSendTo(int32_t socket, uint32_t address, uint16_t port, const void* data, int length) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = port;
    target.sin_addr.s_addr = address;
    for (;;) {
        ssize_t sent = ::sendto(socket, data, static_cast<size_t>(length < 0 ? 0 : length),
                                MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&target), sizeof target);
        if (sent >= 0)
            return 0;
        if (errno == EINTR)
            continue;
        failWithErrno();
        return ICQGetSockError();
    }
}

int ICQRecvFrom(int32_t socket, uint32_t* address, uint16_t* port, void* buffer, int size) {
    // Cleared first, so that after a timeout or an error the caller finds 0 and not an earlier
    // sender.
    if (address != nullptr)
        *address = 0;
    if (port != nullptr)
        *port = 0;
    int timeout = telvo::net::socketTimeoutMs(socket, SO_RCVTIMEO);
    for (;;) {
        if (telvo::net::waitSocket(socket, POLLIN, timeout) != WaitResult::Ready)
            return -1;
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        // MSG_DONTWAIT keeps the call from hanging when the datagram is gone after the wait; the
        // loop then waits again with the full timeout. A datagram longer than the buffer loses its
        // tail.
        ssize_t got = ::recvfrom(socket, buffer, static_cast<size_t>(size < 0 ? 0 : size),
                                 MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender), &length);
        if (got < 0) {
            // a datagram that failed its checksum leaves nothing to read
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return failWithErrno();
        }
        if (address != nullptr)
            *address = sender.sin_addr.s_addr;
        if (port != nullptr)
            *port = ntohs(sender.sin_port);
        // 0 is a valid result here: an empty datagram.
        return static_cast<int>(got);
    }
}

}  // extern "C"
