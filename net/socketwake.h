// Cancellable waiting on a socket: every blocking call polls its socket
// together with a wake-up descriptor that ICQCancelSocket signals.
#pragma once

#include <cstdint>

namespace telvo::net {

enum class WaitResult { Ready, Cancelled, TimedOut, Failed };

// Waits until the socket has the poll events (POLLIN / POLLOUT) or is cancelled.
// timeoutMs < 0 waits without limit. Failed sets the socket error.
WaitResult waitSocket(int32_t socket, short events, int timeoutMs);
// Wakes every waiter of the socket; a cancel with no waiter ends the next wait.
int cancelSocket(int32_t socket);
// Forgets the socket's wake-up descriptor (before the handle is closed).
void forgetSocket(int32_t socket);
// The socket's SO_RCVTIMEO / SO_SNDTIMEO in milliseconds, -1 for none.
int socketTimeoutMs(int32_t socket, int option);

}  // namespace telvo::net
