#include "core/session/sessionwait.h"

#include <condition_variable>
#include <mutex>

namespace telvo::session {

namespace {

// One for the process: these changes are rare, and a waiter that wakes for
// another session's change only looks at its condition again.
std::mutex& changeMutex() {
    static std::mutex mutex;
    return mutex;
}

std::condition_variable& changed() {
    static std::condition_variable condition;
    return condition;
}

}  // namespace

void sessionChanged() {
    // taken so a waiter between its check and its wait does not miss it
    { std::lock_guard lock(changeMutex()); }
    changed().notify_all();
}

bool waitForSessionChange(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    std::unique_lock lock(changeMutex());
    return changed().wait_for(lock, limit, done);
}

}  // namespace telvo::session
