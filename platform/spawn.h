#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include <sys/types.h>

namespace telvo::platform {

// The shell commands run through when no other is named (the "TELVO_SHELL"
// setting may name another; callers pass its value, empty for this one).
inline constexpr const char* kDefaultShell = "/bin/sh";

// Starts `shell -c command` detached: its own session, input and output on
// /dev/null, nobody waits for it (a small reaper thread collects its exit so
// it leaves no zombie). Returns its pid, or -1 with the reason in *error.
pid_t spawnDetached(const std::string& command, const std::string& shell = {},
                    std::string* error = nullptr);

struct CapturedRun {
    bool started = false;    // false: the shell could not be started (see error)
    bool timedOut = false;   // the time limit passed; the process group was ended
    bool truncated = false;  // it printed more than the limit; the rest was read and dropped
    int exitStatus = -1;     // exit code when it exited normally, else -1
    int signal = 0;          // the signal that ended it, else 0
    std::string output;      // what it wrote to standard output (at most the limit)
    std::string error;
};

// Runs `shell -c command` to its end on the calling thread (put it on a worker
// when the caller must not block), capturing standard output through a pipe;
// standard input and error are /dev/null. At the time limit its process group
// gets SIGTERM, then SIGKILL when it does not go.
CapturedRun runCaptured(const std::string& command, const std::string& shell = {},
                        std::chrono::milliseconds timeout = std::chrono::seconds(30),
                        size_t limit = 64 * 1024);

}  // namespace telvo::platform
