/*
 * Runs the socket functions against real loopback sockets and pins down their results, byte orders
 * and error numbers. Ports are picked by the system through a bind to 0 and read back with
 * ICQGetPort, so no fixed port has to be free.
 */
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "net/socketerrors.h"
#include "telvo/net.h"

namespace {

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// Owns one datagram socket and closes it at the end of the scope, also when an ASSERT leaves the
// test early.
struct Udp {
    int32_t handle = ICQOpenUDP();
    ~Udp() { ICQCloseSocket(handle); }
    // Returns the port in host order; callers convert it with htons before sending.
    uint16_t bindAny() {
        EXPECT_EQ(ICQBindSocket(handle, 0), 0);
        return static_cast<uint16_t>(ICQGetPort(handle));
    }
};

TEST(Sockets, NoSocketHandlesAreNoOperations) {
    // Both 0 and -1 count as "no socket", and closing or cancelling them reports success.
    for (int32_t handle : {0, -1}) {
        EXPECT_EQ(ICQCloseSocket(handle), 0);
        EXPECT_EQ(ICQCancelSocket(handle), 0);
    }
    EXPECT_EQ(ICQGetPort(0), 0);
    EXPECT_EQ(ICQVerifySocket(nullptr, -1), ICQ_SOCKET_POLLFAILED);
    EXPECT_EQ(ICQCheckVersion(nullptr), 1);
}

TEST(Sockets, DatagramPortsKeepTheirByteOrders) {
    Udp receiver, sender;
    uint16_t port = receiver.bindAny();
    ASSERT_GT(port, 0);
    uint16_t senderPort = sender.bindAny();
    // send-to takes the port in network order
    ASSERT_EQ(ICQSendTo(sender.handle, kLoopback, htons(port), "ping", 4), 0);
    char buffer[16] = {};
    uint32_t from = 0;
    uint16_t fromPort = 0;
    ASSERT_EQ(ICQRecvFrom(receiver.handle, &from, &fromPort, buffer, sizeof buffer), 4);
    EXPECT_EQ(from, kLoopback);
    EXPECT_EQ(fromPort, senderPort);  // host order
    EXPECT_EQ(std::memcmp(buffer, "ping", 4), 0);
    // Nothing is queued any more, because the receive above took the only datagram.
    EXPECT_EQ(ICQVerifySocket(nullptr, receiver.handle) & ICQ_SOCKET_READABLE, 0);
    ASSERT_EQ(ICQSendTo(sender.handle, kLoopback, htons(port), "x", 1), 0);
    // a pending datagram shows as readable
    for (int i = 0; i < 1000 && (ICQVerifySocket(nullptr, receiver.handle) & 1) == 0; ++i)
        ;
    EXPECT_NE(ICQVerifySocket(nullptr, receiver.handle) & ICQ_SOCKET_READABLE, 0);
}

TEST(Sockets, StreamConnectAcceptSendRecv) {
    int32_t listener = ICQOpenTCP();
    ASSERT_GT(listener, 0);
    ASSERT_EQ(ICQBindSocket(listener, 0), 0);
    ASSERT_EQ(ICQListen(listener), 0);
    uint16_t port = static_cast<uint16_t>(ICQGetPort(listener));
    int32_t client = ICQOpenTCP();
    // Address 0 is refused, and the same handle can still connect afterwards.
    EXPECT_EQ(ICQConnect(client, 0, port), -1);
    ASSERT_EQ(ICQConnect(client, kLoopback, port), 0);
    uint32_t peer = 0;
    uint16_t peerPort = 0;
    int32_t accepted = ICQAcceptConnct(listener, &peer, &peerPort);
    ASSERT_GT(accepted, 0);
    EXPECT_EQ(peer, kLoopback);
    // accept gives the port as carried in the address: network order
    EXPECT_EQ(ntohs(peerPort), ICQGetPort(client));
    EXPECT_EQ(ICQSetTCPOpt(accepted), 0);
    // A length of -1 sends the text up to its terminating zero, here 3 bytes. The zero is not
    // sent, so the comparison below needs the cleared buffer.
    EXPECT_EQ(ICQSend(client, "abc", -1), 3);
    char buffer[8] = {};
    EXPECT_EQ(ICQRecv(accepted, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "abc");
    // Compares the whole value: writable, with no readable bit, since nothing was sent to the
    // client.
    EXPECT_EQ(ICQVerifySocket(nullptr, client), ICQ_SOCKET_WRITABLE);
    EXPECT_EQ(ICQCloseSocket(client), 0);
    EXPECT_EQ(ICQRecv(accepted, buffer, sizeof buffer), 0);  // orderly close
    EXPECT_EQ(ICQVerifySocket(nullptr, client), ICQ_SOCKET_POLLFAILED);
    ICQCloseSocket(accepted);
    ICQCloseSocket(listener);
}

TEST(Sockets, ReceiveTimeoutEndsTheWait) {
    Udp socket;
    socket.bindAny();
    // Without this time-out the receive below would block for good, as nobody sends.
    ASSERT_EQ(ICQSetSockTimeout(socket.handle, nullptr, nullptr, 1), 0);
    char buffer[4];
    EXPECT_EQ(ICQRecvFrom(socket.handle, nullptr, nullptr, buffer, sizeof buffer), -1);
    EXPECT_EQ(ICQGetSockError(), ICQ_SOCKERR_WOULDBLOCK);
}

TEST(Sockets, ErrorNumbersFollowTheBsdNumbering) {
    struct Case {
        int native;
        int expected;
    } cases[] = {{EINTR, 10004},      {ENETDOWN, 10050},     {ENETUNREACH, 10051},
                 {ENOBUFS, 10055},    {ECONNREFUSED, 10061}, {EHOSTUNREACH, 10065},
                 {EADDRINUSE, 10048}, {EAGAIN, 10035},       {EBADF, 10009}};
    // The native numbers differ by platform and the mapped ones do not: ECONNREFUSED is 111 on
    // Linux and comes out as 10061.
    for (const Case& c : cases) EXPECT_EQ(telvo::net::mapErrno(c.native), c.expected) << c.native;
}

// An address in dotted form comes back in network order; a failed lookup gives 0. The top-level
// name "invalid" is reserved, so that lookup cannot succeed.
TEST(Sockets, HostAddressIsNeverZero) {
    EXPECT_NE(ICQGetHostID(), 0u);
    EXPECT_EQ(ICQGetHostIDFor(kLoopback), kLoopback);
    EXPECT_EQ(ICQGetHostByName("127.0.0.1"), kLoopback);
    EXPECT_EQ(ICQGetHostByName(""), 0u);
    EXPECT_EQ(ICQGetHostByName("no-such-host.invalid"), 0u);
}

}  // namespace
