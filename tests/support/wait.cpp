/*
 * Polls a condition against the steady clock, which changes to the system time cannot move, and
 * sleeps between checks so the awaited thread can run.
 */
#include "support/wait.h"

#include <thread>

namespace telvo::support {

bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(step);
    }
    return predicate();
}

}  // namespace telvo::support
