// Lets the first events of each minute through and counts the rest, so a
// flood costs one summary line a minute instead of one line per event.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace telvo {

// Seconds of the monotonic clock, the usual time for a budget.
inline int64_t steadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class MinuteBudget {
  public:
    explicit MinuteBudget(uint32_t perMinute) : m_perMinute(perMinute) {}

    struct Verdict {
        bool allowed = false;
        // Events refused in the minute that just ended: report them now.
        uint32_t refusedBefore = 0;
    };

    // One event at nowSeconds (any monotonic count of seconds).
    Verdict take(int64_t nowSeconds) {
        std::lock_guard lock(m_mutex);
        Verdict verdict;
        verdict.refusedBefore = roll(nowSeconds);
        if (m_used < m_perMinute) {
            ++m_used;
            verdict.allowed = true;
        } else {
            ++m_refused;
        }
        return verdict;
    }

    // The refusals of a minute that has ended, once (for a periodic summary).
    uint32_t settle(int64_t nowSeconds) {
        std::lock_guard lock(m_mutex);
        return roll(nowSeconds);
    }

  private:
    static constexpr int64_t kWindowSeconds = 60;

    uint32_t roll(int64_t now) {
        if (m_started && now - m_windowStart < kWindowSeconds)
            return 0;
        uint32_t refused = m_refused;
        m_started = true;
        m_windowStart = now;
        m_used = 0;
        m_refused = 0;
        return refused;
    }

    const uint32_t m_perMinute;
    std::mutex m_mutex;
    bool m_started = false;
    int64_t m_windowStart = 0;
    uint32_t m_used = 0;
    uint32_t m_refused = 0;
};

}  // namespace telvo
