/*
 * Supplies the object through which shell commands are started, either detached or with their
 * output captured. processRunner returns the pointer last stored by setProcessRunner, or the
 * built-in PlatformRunner when that is null. The stored pointer is not owned, so a replacement
 * must stay alive while it is set.
 */
#include "core/extensions/processrunner.h"

#include <atomic>
#include <cerrno>

#include "platform/spawn.h"

namespace telvo::extensions {

namespace {

// A captured command that runs longer is ended: its caller is waiting.
constexpr std::chrono::seconds kCaptureLimit{30};

class PlatformRunner : public ProcessRunner {
  public:
    int startDetached(const std::string& command, const std::string& shell,
                      std::string* reason) override {
        // Cleared first so that an errno left by an earlier call is not taken for this failure.
        // EINVAL fills in when none was set, because 0 would mean started.
        errno = 0;
        if (platform::spawnDetached(command, shell, reason) >= 0)
            return 0;
        return errno != 0 ? errno : EINVAL;
    }
    int runCaptured(const std::string& command, const std::string& shell, std::string* output,
                    size_t limit, std::string* reason) override {
        platform::CapturedRun run = platform::runCaptured(command, shell, kCaptureLimit, limit);
        *output = std::move(run.output);
        // Only a failed start is an error here; how the command itself ended is not passed on.
        if (run.started)
            return 0;
        *reason = run.error;
        return EINVAL;
    }
};

std::atomic<ProcessRunner*> g_runner{nullptr};

ProcessRunner& defaultRunner() {
    static PlatformRunner runner;
    return runner;
}

}  // namespace

ProcessRunner& processRunner() {
    ProcessRunner* runner = g_runner.load();
    return runner != nullptr ? *runner : defaultRunner();
}

void setProcessRunner(ProcessRunner* runner) {
    g_runner.store(runner);
}

}  // namespace telvo::extensions
