// SIGTERM, SIGINT and SIGHUP end the program the way Shutdown does.
#pragma once

#include <functional>

namespace telvo::loader {

// From now on the first of those signals runs stop on the interface thread;
// a second one, while the stop is still under way, ends the process at once.
// Call once, after the application object exists.
void watchStopSignals(std::function<void()> stop);

}  // namespace telvo::loader
