/*
 * Supplies the default Clock, which breaks the system time down into a local DateTime and sleeps
 * by blocking the calling thread.
 */
#include <chrono>
#include <ctime>
#include <thread>

#include "telvo/clock.h"

namespace telvo {

namespace {

class SystemClock final : public Clock {
  public:
    DateTime now() override {
        auto current = std::chrono::system_clock::now();
        std::time_t seconds = std::chrono::system_clock::to_time_t(current);
        // The part of a second in milliseconds, 0 to 999; dividing by 10 below turns 987 into 98
        // hundredths.
        auto millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(current.time_since_epoch()) %
            1000;
        std::tm local{};
        // Fills the caller's own struct, so threads can call now() at once without sharing a
        // static buffer.
        localtime_r(&seconds, &local);
        DateTime result;
        result.hours = static_cast<uint8_t>(local.tm_hour);
        result.minutes = static_cast<uint8_t>(local.tm_min);
        result.seconds = static_cast<uint8_t>(local.tm_sec);
        result.hundredths = static_cast<uint8_t>(millis.count() / 10);
        result.day = static_cast<uint8_t>(local.tm_mday);
        // tm_mon counts from 0 and tm_year from 1900, so month 0 of year 124 is January 2024.
        result.month = static_cast<uint8_t>(local.tm_mon + 1);
        result.year = static_cast<uint16_t>(local.tm_year + 1900);
        // minutes west of UTC, as the system's date-time record keeps it
        result.timezone = static_cast<int16_t>(-local.tm_gmtoff / 60);
        result.weekday = static_cast<uint8_t>(local.tm_wday);
        return result;
    }

    void sleepMs(int milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

}  // namespace

Clock* systemClock() {
    // Built once on the first call, even with several threads calling; callers must not delete it.
    static SystemClock clock;
    return &clock;
}

}  // namespace telvo
