/*
 * Lets another thread end a blocked socket call. Each socket number gets a Waker with an eventfd,
 * made by whichever of waitSocket and cancelSocket comes first and kept in g_wakers until
 * forgetSocket. A wait polls the socket and the eventfd together, and a cancel writes to the
 * eventfd. Ownership is shared, so a waiter can still use its Waker after the map has dropped it.
 */
#include "net/socketwake.h"

#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/socketerrors.h"
#include "telvo/net.h"

namespace telvo::net {

namespace {

// The mutex guards waiters and signalled; event is set before the Waker enters the map. signalled
// is true while a cancel has not been drained, which keeps repeated cancels to one write.
struct Waker {
    int event = -1;
    std::mutex mutex;
    int waiters = 0;
    bool signalled = false;
    ~Waker() {
        if (event >= 0)
            ::close(event);
    }
};

std::mutex g_mutex;
std::unordered_map<int32_t, std::shared_ptr<Waker>> g_wakers;

// On null, errno is set, so callers can go straight to failWithErrno.
std::shared_ptr<Waker> wakerFor(int32_t socket) {
    try {
        std::lock_guard<std::mutex> lock(g_mutex);
        std::shared_ptr<Waker>& slot = g_wakers[socket];
        if (!slot) {
            auto waker = std::make_shared<Waker>();
            waker->event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            if (waker->event < 0) {
                // The lookup above has already added an empty slot; take it out again.
                g_wakers.erase(socket);
                return nullptr;
            }
            slot = waker;
        }
        return slot;
    } catch (...) {
        errno = ENOBUFS;
        return nullptr;
    }
}

// Call with the Waker's mutex held. A single read sets the eventfd's counter back to zero.
void drain(Waker& waker) {
    uint64_t value = 0;
    ssize_t got = ::read(waker.event, &value, sizeof value);
    (void)got;
    waker.signalled = false;
}

}  // namespace

WaitResult waitSocket(int32_t socket, short events, int timeoutMs) {
    std::shared_ptr<Waker> waker = wakerFor(socket);
    if (!waker) {
        failWithErrno();
        return WaitResult::Failed;
    }
    {
        std::lock_guard<std::mutex> lock(waker->mutex);
        // Counted before polling, so that another waiter leaving after a cancel does not drain the
        // event this one still has to see.
        ++waker->waiters;
    }
    pollfd fds[2] = {{socket, events, 0}, {waker->event, POLLIN, 0}};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    WaitResult result = WaitResult::Failed;
    for (;;) {
        int wait = timeoutMs;
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // After an interrupted poll only the rest is waited: 5000 ms interrupted after 2000
            // leaves 3000. It stops at 0 because poll takes a negative value as no limit.
            wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        int ready = ::poll(fds, 2, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            failWithErrno();
            result = WaitResult::Failed;
        } else if ((fds[1].revents & POLLIN) != 0) {
            // Tested before the socket's own events, so a cancel wins over data that is ready.
            setSocketError(ICQ_SOCKERR_INTERRUPTED);
            result = WaitResult::Cancelled;
        } else if ((fds[0].revents & POLLNVAL) != 0) {
            setSocketError(ICQ_SOCKERR_BADF);
            result = WaitResult::Failed;
        } else if (ready == 0) {
            setSocketError(ICQ_SOCKERR_WOULDBLOCK);
            result = WaitResult::TimedOut;
        } else {
            // errors and hang-ups are reported by the call that follows
            result = WaitResult::Ready;
        }
        break;
    }
    std::lock_guard<std::mutex> lock(waker->mutex);
    // the last waiter to leave after a cancel resets it, so one cancel ends
    // every call blocked at that moment, or else the next one
    if (--waker->waiters == 0 && result == WaitResult::Cancelled)
        drain(*waker);
    return result;
}

int cancelSocket(int32_t socket) {
    std::shared_ptr<Waker> waker = wakerFor(socket);
    if (!waker)
        return failWithErrno();
    std::lock_guard<std::mutex> lock(waker->mutex);
    if (!waker->signalled) {
        uint64_t one = 1;
        if (::write(waker->event, &one, sizeof one) < 0)
            return failWithErrno();
        waker->signalled = true;
    }
    return 0;
}

void forgetSocket(int32_t socket) {
    // Declared before the lock and so destroyed after it: the eventfd is closed, if this was the
    // last owner, without holding g_mutex.
    std::shared_ptr<Waker> last;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto found = g_wakers.find(socket);
    if (found != g_wakers.end()) {
        last = std::move(found->second);
        g_wakers.erase(found);
    }
}

// 2 s and 500000 µs give 2500. A failed query also gives -1, and so a wait without limit.
int socketTimeoutMs(int32_t socket, int option) {
    timeval value{};
    socklen_t length = sizeof value;
    if (::getsockopt(socket, SOL_SOCKET, option, &value, &length) != 0)
        return -1;
    if (value.tv_sec == 0 && value.tv_usec == 0)
        return -1;
    return static_cast<int>(value.tv_sec * 1000 + value.tv_usec / 1000);
}

}  // namespace telvo::net
