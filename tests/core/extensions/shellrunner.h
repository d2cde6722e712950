// Process runners for the script tests: a real /bin/sh, and one that only
// records what it was asked to start.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "core/extensions/processrunner.h"

// POSIX leaves this declaration to the program; it passes the test's own environment on to the
// shell.
extern char** environ;

namespace telvo::exttest {

// Runs commands for real and ignores the shell argument, using /bin/sh for the detached form. Both
// methods report only a failure to start; the command's own exit status does not change the
// result.
class ShellRunner : public extensions::ProcessRunner {
  public:
    int startDetached(const std::string& command, const std::string&,
                      std::string* reason) override {
        // waits, so a test can look at what the command did
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        pid_t pid = 0;
        // posix_spawn returns the error number itself instead of setting errno, so it can be
        // passed on as it is.
        int error =
            ::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
        if (error != 0) {
            *reason = "spawn failed";
            return error;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return 0;
    }
    int runCaptured(const std::string& command, const std::string&, std::string* output,
                    size_t limit, std::string* reason) override {
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            *reason = "popen failed";
            return 1;
        }
        char buffer[256];
        size_t got = 0;
        output->clear();
        // Reads to the end even when the limit is reached, so the command is not stopped by a
        // closed or full pipe. With a limit of 300, a full first read adds 256 bytes, the next at
        // most 44, and later ones nothing.
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output->append(buffer, std::min(got, limit - std::min(limit, output->size())));
        ::pclose(pipe);
        return 0;
    }
};

// Starts nothing. Both methods add the command to one list, in call order, and answer with m_fail.
class RecordingRunner : public extensions::ProcessRunner {
  public:
    int startDetached(const std::string& command, const std::string&,
                      std::string* reason) override {
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // Recorded before the result is decided, so commands that are made to fail are listed
            // too.
            m_commands.push_back(command);
            hook = m_onStart;
        }
        // Runs without the lock, so the hook may call commands().
        if (hook)
            hook(command);
        if (m_fail != 0)
            *reason = "no such program";
        return m_fail;
    }
    int runCaptured(const std::string& command, const std::string& shell, std::string* output,
                    size_t, std::string* reason) override {
        output->clear();
        return startDetached(command, shell, reason);
    }
    std::vector<std::string> commands() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_commands;
    }
    // Neither the hook nor m_fail is guarded by the lock; set them before commands can start on
    // another thread.
    void onStart(std::function<void(const std::string&)> hook) { m_onStart = std::move(hook); }
    int m_fail = 0;

  private:
    std::mutex m_lock;
    std::vector<std::string> m_commands;
    std::function<void(const std::string&)> m_onStart;
};

// Puts a runner in place for one test.
class RunnerScope {
  public:
    // The runner is not owned. Declare it before the scope, so that the scope is destroyed first
    // and no pointer to a dead runner stays in place.
    explicit RunnerScope(extensions::ProcessRunner* runner) {
        extensions::setProcessRunner(runner);
    }
    // Resets to no test runner instead of restoring an earlier one, so scopes do not nest.
    ~RunnerScope() { extensions::setProcessRunner(nullptr); }
};

}  // namespace telvo::exttest
