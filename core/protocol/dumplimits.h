// How many packet dumps reach the system log: a few per reason each minute,
// the rest counted and summarised once a minute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/minutebudget.h"

namespace telvo::protocol {

class DumpLimits {
  public:
    static constexpr uint32_t kPerMinute = 5;

    // True when a dump for message may be written now. lines receives the
    // summaries of the minute that ended, if any, to write first.
    bool admit(const char* message, int64_t nowSeconds, std::string& lines);
    // The summaries of every reason whose minute ended (the minute tick).
    std::string settle(int64_t nowSeconds);

    // The summary line of a reason ("N more datagrams with ... not logged").
    static std::string summary(size_t reason, uint32_t count);

  private:
    static constexpr size_t kReasons_ = 6;
    static size_t reasonOf(const char* message);

    MinuteBudget m_budgets[kReasons_] = {MinuteBudget{kPerMinute}, MinuteBudget{kPerMinute},
                                         MinuteBudget{kPerMinute}, MinuteBudget{kPerMinute},
                                         MinuteBudget{kPerMinute}, MinuteBudget{kPerMinute}};
};

}  // namespace telvo::protocol
