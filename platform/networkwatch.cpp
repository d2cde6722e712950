/*
 * Listens on a route netlink socket and reports whether an address or default route has appeared.
 * open binds the socket to the kernel's address and route groups, after which notices queue up
 * until cameBack drains them. Each datagram goes through announcesNetwork, which walks its
 * messages and lets announces judge them one at a time. The socket is the only state, so what was
 * drained is not reported again.
 */
#include "platform/networkwatch.h"

#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <sys/socket.h>
#include <unistd.h>

namespace telvo::platform {

namespace {

// Field offsets of the kernel's headers, read byte by byte.
constexpr size_t kHeaderSize = 16;  // length 32, type 16, flags 16, sequence 32, port 32
constexpr size_t kTypeAt = 4;
constexpr size_t kAddressScopeAt = 3;  // family, prefix length, flags, scope
// A route body starts with family, destination length, source length, service type, table,
// protocol, scope and type, one byte each, followed by 32-bit flags.
constexpr size_t kRouteDestinationLengthAt = 1;
constexpr size_t kRouteTableAt = 4;
constexpr size_t kRouteTypeAt = 7;
constexpr size_t kRouteSize = 12;
constexpr size_t kAddressSize = 8;
constexpr size_t kReceiveSize = 16384;

// Netlink uses the host's byte order, so nothing is swapped; memcpy avoids an unaligned read.
uint32_t native32(const uint8_t* at) {
    uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

uint16_t native16(const uint8_t* at) {
    uint16_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

bool announces(uint16_t type, const uint8_t* body, size_t size) {
    // Host scope marks addresses such as loopback, which say nothing about an outside network.
    if (type == RTM_NEWADDR)
        return size >= kAddressSize && body[kAddressScopeAt] != RT_SCOPE_HOST;
    // A destination length of 0 matches every address, which makes it the default route. Other
    // tables and special types such as local or blackhole do not count.
    if (type == RTM_NEWROUTE)
        return size >= kRouteSize && body[kRouteDestinationLengthAt] == 0 &&
               body[kRouteTableAt] == RT_TABLE_MAIN && body[kRouteTypeAt] == RTN_UNICAST;
    return false;
}

}  // namespace

bool announcesNetwork(const uint8_t* data, size_t length) {
    size_t at = 0;
    bool any = false;
    // at never passes length, so the subtraction cannot wrap.
    while (length - at >= kHeaderSize) {
        uint32_t size = native32(data + at);
        // A size below the header would stall the walk, and one beyond the remaining bytes would
        // read outside the buffer.
        if (size < kHeaderSize || size > length - at)
            break;
        any |=
            announces(native16(data + at + kTypeAt), data + at + kHeaderSize, size - kHeaderSize);
        // Messages start on 4-byte boundaries: a size of 30 moves on by 32. If the last message
        // lacks its padding the walk ends below, after that message has been judged.
        size_t next = (static_cast<size_t>(size) + 3) & ~static_cast<size_t>(3);
        if (next > length - at)
            break;
        at += next;
    }
    return any;
}

NetworkWatch::~NetworkWatch() {
    if (m_socket >= 0)
        ::close(m_socket);
}

bool NetworkWatch::open() {
    if (m_socket >= 0)
        return true;
    int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return false;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups =
        RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return false;
    }
    m_socket = fd;
    return true;
}

bool NetworkWatch::cameBack() {
    if (m_socket < 0)
        return false;
    bool any = false;
    uint8_t buffer[kReceiveSize];
    for (;;) {
        // One call returns one datagram, so the loop goes on until the queue is empty and recv
        // fails instead of waiting.
        ssize_t got = ::recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0) {
            // an overrun lost messages: one of them may have been the one
            if (errno == ENOBUFS) {
                any = true;
                continue;
            }
            break;
        }
        if (got == 0)
            break;
        any |= announcesNetwork(buffer, static_cast<size_t>(got));
    }
    return any;
}

}  // namespace telvo::platform
