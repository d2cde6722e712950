// A clock a test moves by hand.
#pragma once

#include <chrono>
#include <mutex>
#include <thread>

#include "telvo/clock.h"

namespace telvo::test {

// Time stands still until a test moves it. The mutex is needed because the session's threads read
// now() while the test thread changes the date.
class ManualClock final : public Clock {
  public:
    DateTime now() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }
    // A short real pause, so loops driven by this clock do not spin.
    void sleepMs(int) override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

    void set(const DateTime& when) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now = when;
    }
    void advanceSeconds(int seconds) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // From 13:05:09, 61 seconds give 47109 + 61 = 47170, written back as 13:06:10. One
        // midnight at most is carried into the day and the month is not touched, so steps stay
        // below a day.
        int total = m_now.hours * 3600 + m_now.minutes * 60 + m_now.seconds + seconds;
        if (total >= 86400) {
            total -= 86400;
            ++m_now.day;
        }
        m_now.hours = static_cast<uint8_t>(total / 3600);
        m_now.minutes = static_cast<uint8_t>(total / 60 % 60);
        m_now.seconds = static_cast<uint8_t>(total % 60);
    }
    void setDay(int day, int month) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now.day = static_cast<uint8_t>(day);
        m_now.month = static_cast<uint8_t>(month);
    }

  private:
    std::mutex m_mutex;
    DateTime m_now;
};

}  // namespace telvo::test
