#pragma once

#include <functional>

namespace telvo::platform {

// Runs job later on the interface thread (the thread of the application
// object), from any thread. Dropped when there is no application object; a
// job still queued when the application ends is dropped with its event.
void postToInterface(std::function<void()> job);

}  // namespace telvo::platform
