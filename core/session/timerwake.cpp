#include "core/session/timerwake.h"

#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "core/session/sessionthreads.h"

namespace telvo::session {

TimerWake::TimerWake() : m_event(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TimerWake::~TimerWake() {
    if (m_event >= 0)
        ::close(m_event);
}

void TimerWake::wake() {
    uint64_t one = 1;
    if (m_event >= 0)
        (void)!::write(m_event, &one, sizeof one);
}

void TimerWake::sleepUntil(std::chrono::steady_clock::time_point deadline, int channel) {
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    int timeout = left.count() < 0 ? 0 : static_cast<int>(left.count());
    pollfd fds[2] = {{m_event, POLLIN, 0}, {channel, POLLIN, 0}};
    if (m_event < 0) {
        // without an event descriptor, sleeping in short steps still ends
        fds[0].fd = -1;
        timeout = timeout > 10 ? 10 : timeout;
    }
    if (::poll(fds, 2, timeout) > 0 && (fds[0].revents & POLLIN) != 0) {
        uint64_t count = 0;
        (void)!::read(m_event, &count, sizeof count);
    }
}

void wakeTimer(ICQSession* session) {
    if (session != nullptr && session->threads != nullptr)
        session->threads->wake.wake();
}

}  // namespace telvo::session
