// The machine going to sleep and waking from it: logind's PrepareForSleep on
// the system bus. Made and dropped on the interface thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace telvo::platform {

class ResumeWatch {
  public:
    virtual ~ResumeWatch() = default;
};

// Calls resumed on the interface thread after each wake-up, and sleeping (when
// given) as the machine is about to sleep. Null when there is no such bus
// (containers, build machines): then nothing is watched. An empty address
// means the system bus.
std::unique_ptr<ResumeWatch> watchResume(std::function<void()> resumed,
                                         const std::string& busAddress = {},
                                         std::function<void()> sleeping = {});

}  // namespace telvo::platform
