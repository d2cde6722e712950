// SIGTERM, SIGINT and SIGHUP end the program the way Shutdown does.
#pragma once

#include <functional>

namespace telvo::loader {

// From now on the first of those signals closes every dialog (and any that
// opens later) and runs stop on the interface thread; a second one, while the
// stop is still under way, ends the process at once. Call once, after the
// application object exists.
void watchStopSignals(std::function<void()> stop);

// True once a stop signal arrived: the loader goes no further.
bool stopRequested();

}  // namespace telvo::loader
