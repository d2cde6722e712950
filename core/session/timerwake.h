// Wakes the session's timer thread before its deadline: the list is to be
// rebuilt, something started to blink, the session stops.
#pragma once

#include <chrono>

#include "telvo/session.h"

namespace telvo::session {

class TimerWake {
  public:
    TimerWake();
    ~TimerWake();
    TimerWake(const TimerWake&) = delete;
    TimerWake& operator=(const TimerWake&) = delete;

    void wake();
    // Sleeps until deadline, a wake, or a client on channel (a descriptor,
    // -1 for none). Wakes that came meanwhile are consumed.
    void sleepUntil(std::chrono::steady_clock::time_point deadline, int channel);

  private:
    int m_event = -1;
};

// No-op for a session without threads (a test's bare record).
void wakeTimer(ICQSession* session);

}  // namespace telvo::session
