#include "core/extensions/processrunner.h"

#include <atomic>
#include <cerrno>

namespace telvo::extensions {

namespace {

// Stands in until the platform's process spawn is linked in.
class MissingRunner : public ProcessRunner {
  public:
    int startDetached(const std::string&, std::string* reason) override {
        *reason = "process spawn not available";
        return ENOSYS;
    }
    int runCaptured(const std::string&, std::string* output, size_t, std::string* reason) override {
        output->clear();
        *reason = "process spawn not available";
        return ENOSYS;
    }
};

std::atomic<ProcessRunner*> g_runner{nullptr};

ProcessRunner& defaultRunner() {
    static MissingRunner runner;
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
