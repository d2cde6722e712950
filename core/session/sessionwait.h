// Waiting for a change of session state (the main window registered, the
// contact list loaded, the session stopping) instead of sleeping in rounds.
#pragma once

#include <chrono>
#include <functional>

namespace telvo::session {

// Wakes every waiter so it looks at its condition again.
void sessionChanged();

// Waits until done() is true or limit passed; done() as it stands at the end.
bool waitForSessionChange(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace telvo::session
