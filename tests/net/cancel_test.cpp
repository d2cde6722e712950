/*
 * Checks that ICQCancelSocket ends a blocking receive or accept with the interrupted error and
 * leaves the socket open for further use. The blocking call runs on a worker thread while the test
 * thread cancels. A cancel that comes before the call is kept for the next wait and used up by it.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

#include <arpa/inet.h>

#include "telvo/net.h"

namespace {

// Both values are taken on the worker thread, the error directly after the call it belongs to.
struct Outcome {
    int result;
    int error;
};

// Runs a blocking call on a thread, cancels the socket until the call returns.
template <typename Call>
Outcome cancelWhileBlocked(int32_t socket, Call call) {
    std::promise<Outcome> done;
    auto future = done.get_future();
    std::thread worker([&] {
        int result = call();
        done.set_value({result, ICQGetSockError()});
    });
    // Waiting 20 ms first gives the worker time to enter the call; the cancel is repeated for as
    // long as the call has not returned.
    while (future.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        ICQCancelSocket(socket);
    // The worker uses locals of this function by reference, so it has to end before the function
    // returns.
    worker.join();
    return future.get();
}

TEST(Cancel, WakesRecvFromAndTheSocketStaysUsable) {
    int32_t socket = ICQOpenUDP();
    ASSERT_EQ(ICQBindSocket(socket, 0), 0);
    char buffer[8];
    Outcome outcome = cancelWhileBlocked(socket, [&] {
        // Start values other than zero show that the interrupted call itself clears both outputs.
        uint32_t address = 1;
        uint16_t port = 1;
        int result = ICQRecvFrom(socket, &address, &port, buffer, sizeof buffer);
        EXPECT_EQ(address, 0u);
        EXPECT_EQ(port, 0u);
        return result;
    });
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.error, ICQ_SOCKERR_INTERRUPTED);
    // no shutdown happened: the next datagram still arrives
    int32_t sender = ICQOpenUDP();
    uint16_t port = static_cast<uint16_t>(ICQGetPort(socket));
    ASSERT_EQ(ICQSendTo(sender, htonl(INADDR_LOOPBACK), htons(port), "ok", 2), 0);
    EXPECT_EQ(ICQRecvFrom(socket, nullptr, nullptr, buffer, sizeof buffer), 2);
    ICQCloseSocket(sender);
    ICQCloseSocket(socket);
}

TEST(Cancel, WakesAcceptAndRecv) {
    int32_t listener = ICQOpenTCP();
    ASSERT_EQ(ICQBindSocket(listener, 0), 0);
    ASSERT_EQ(ICQListen(listener), 0);
    Outcome accepted =
        cancelWhileBlocked(listener, [&] { return ICQAcceptConnct(listener, nullptr, nullptr); });
    EXPECT_EQ(accepted.result, -1);
    EXPECT_EQ(accepted.error, ICQ_SOCKERR_INTERRUPTED);

    // The listener that was just cancelled takes this connection, so the cancel did not shut it
    // down.
    int32_t client = ICQOpenTCP();
    ASSERT_EQ(
        ICQConnect(client, htonl(INADDR_LOOPBACK), static_cast<uint16_t>(ICQGetPort(listener))), 0);
    int32_t server = ICQAcceptConnct(listener, nullptr, nullptr);
    ASSERT_GT(server, 0);
    char buffer[4];
    Outcome received =
        cancelWhileBlocked(server, [&] { return ICQRecv(server, buffer, sizeof buffer); });
    EXPECT_EQ(received.result, -1);
    EXPECT_EQ(received.error, ICQ_SOCKERR_INTERRUPTED);
    for (int32_t handle : {client, server, listener}) EXPECT_EQ(ICQCloseSocket(handle), 0);
}

TEST(Cancel, CancelBeforeTheCallEndsTheNextWaitOnly) {
    int32_t socket = ICQOpenUDP();
    ASSERT_EQ(ICQBindSocket(socket, 0), 0);
    // Nothing is waiting yet, and the cancel still succeeds.
    ASSERT_EQ(ICQCancelSocket(socket), 0);
    char buffer[4];
    EXPECT_EQ(ICQRecvFrom(socket, nullptr, nullptr, buffer, sizeof buffer), -1);
    EXPECT_EQ(ICQGetSockError(), ICQ_SOCKERR_INTERRUPTED);
    // consumed: a time-out now ends the next wait, not the cancel
    ASSERT_EQ(ICQSetSockTimeout(socket, nullptr, nullptr, 1), 0);
    EXPECT_EQ(ICQRecvFrom(socket, nullptr, nullptr, buffer, sizeof buffer), -1);
    EXPECT_EQ(ICQGetSockError(), ICQ_SOCKERR_WOULDBLOCK);
    ICQCloseSocket(socket);
}

}  // namespace
