// The machine waking from suspend: logind's PrepareForSleep(false) on the
// system bus. Made and dropped on the interface thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace telvo::platform {

class ResumeWatch {
  public:
    virtual ~ResumeWatch() = default;
};

// Calls resumed on the interface thread after each wake-up. Null when there is
// no such bus (containers, build machines): then nothing is watched. An empty
// address means the system bus.
std::unique_ptr<ResumeWatch> watchResume(std::function<void()> resumed,
                                         const std::string& busAddress = {});

}  // namespace telvo::platform
