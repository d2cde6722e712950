#pragma once

#include <cstdint>

namespace telvo {

// The system's date-time record as the session keeps it.
struct DateTime {
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    uint8_t hundredths = 0;
    uint8_t day = 1;
    uint8_t month = 1;
    uint16_t year = 1970;
    int16_t timezone = 0;
    uint8_t weekday = 0;
};

// Time as the session sees it; tests give a session a clock they move by hand.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual DateTime now() = 0;
    // Sleeps of the worker loops; a manual clock returns at once.
    virtual void sleepMs(int milliseconds) = 0;
};

// The real clock (local time).
Clock* systemClock();

}  // namespace telvo
