/*
 * Runs shell commands in child processes, either left to themselves or with their output
 * collected. Both ways fill a SpawnSetup with signal resets and file redirections, which take
 * effect in the child when spawn() starts it. The detached way hands the pid to a thread that
 * reaps it; the captured way reads a pipe until end of output or the deadline, then reaps the
 * child, ending its process group if time ran out.
 */
#include "platform/spawn.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <signal.h>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace telvo::platform {

namespace {

using Clock = std::chrono::steady_clock;

// After SIGTERM at the time limit, this long before SIGKILL.
constexpr std::chrono::milliseconds kTermGrace{1000};
constexpr std::chrono::milliseconds kReapStep{5};

std::string shellOf(const std::string& shell) {
    return shell.empty() ? std::string(kDefaultShell) : shell;
}

// The spawn attributes and file actions, released with the object.
class SpawnSetup {
  public:
    SpawnSetup() {
        posix_spawnattr_init(&m_attributes);
        posix_spawn_file_actions_init(&m_actions);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&m_attributes);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // The child starts with default signal handling and nothing blocked,
    // whatever this process ignores (SIGPIPE) or blocks.
    void resetSignals(short extraFlags) {
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        // This call replaces the whole flag set, so the caller's flags must go in together with
        // the two signal flags; a second call would lose these.
        posix_spawnattr_setflags(&m_attributes,
                                 POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extraFlags);
    }
    void nullOn(int fd, int mode) {
        posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null", mode, 0);
    }
    void dupTo(int from, int to) { posix_spawn_file_actions_adddup2(&m_actions, from, to); }

    int spawn(pid_t* pid, const std::string& shell, const std::string& command) {
        std::vector<char*> argv = {const_cast<char*>(shell.c_str()), const_cast<char*>("-c"),
                                   const_cast<char*>(command.c_str()), nullptr};
        // A name with a slash, like /bin/sh, is run as that path; a bare one, like bash, is looked
        // up in PATH.
        if (shell.find('/') != std::string::npos)
            return posix_spawn(pid, shell.c_str(), &m_actions, &m_attributes, argv.data(), environ);
        return posix_spawnp(pid, shell.c_str(), &m_actions, &m_attributes, argv.data(), environ);
    }

  private:
    posix_spawnattr_t m_attributes;
    posix_spawn_file_actions_t m_actions;
};

void recordStatus(int status, CapturedRun* run) {
    // Exit code 3 gives exitStatus 3 and signal 0; an end by SIGTERM leaves exitStatus at -1 and
    // sets signal.
    if (WIFEXITED(status))
        run->exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run->signal = WTERMSIG(status);
}

// Waits for the child until the deadline; true and *status when it was reaped.
bool reapBefore(pid_t pid, Clock::time_point deadline, int* status) {
    for (;;) {
        // Checked before the deadline, so a child that has already ended is reaped even when the
        // deadline has passed.
        pid_t done = ::waitpid(pid, status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return true;  // nothing left to wait for
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kReapStep);
    }
}

}  // namespace

pid_t spawnDetached(const std::string& command, const std::string& shell, std::string* error) {
    std::string program = shellOf(shell);
    SpawnSetup setup;
    setup.resetSignals(POSIX_SPAWN_SETSID);
    setup.nullOn(STDIN_FILENO, O_RDONLY);
    setup.nullOn(STDOUT_FILENO, O_WRONLY);
    setup.nullOn(STDERR_FILENO, O_WRONLY);
    pid_t pid = -1;
    int result = setup.spawn(&pid, program, command);
    // The spawn calls return the error number themselves and do not report through errno.
    if (result != 0) {
        if (error != nullptr)
            *error = program + ": " + std::strerror(result);
        return -1;
    }
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // without a reaper it stays a zombie until we exit; it still runs
    }
    // Once the reaper has collected the child, the system may give this pid to another process.
    return pid;
}

CapturedRun runCaptured(const std::string& command, const std::string& shell,
                        std::chrono::milliseconds timeout, size_t limit) {
    CapturedRun run;
    std::string program = shellOf(shell);
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of other children; the copy that dupTo makes on
    // standard output loses the flag and stays open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        run.error = std::string("pipe: ") + std::strerror(errno);
        return run;
    }
    SpawnSetup setup;
    setup.resetSignals(POSIX_SPAWN_SETPGROUP);  // its own group, so a time-out ends all of it
    setup.nullOn(STDIN_FILENO, O_RDONLY);
    setup.dupTo(pipeFds[1], STDOUT_FILENO);
    setup.nullOn(STDERR_FILENO, O_WRONLY);
    pid_t pid = -1;
    // The parent must close its write end after this, or read() would never see the end of output.
    int result = setup.spawn(&pid, program, command);
    ::close(pipeFds[1]);
    if (result != 0) {
        ::close(pipeFds[0]);
        run.error = program + ": " + std::strerror(result);
        return run;
    }
    run.started = true;
    auto deadline = Clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            break;
        }
        pollfd wait{pipeFds[0], POLLIN, 0};
        int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        if (ready == 0)
            continue;  // the deadline check above ends it
        ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;  // end of output
        // With a limit of 10 and 8 bytes kept, a read of 5 has room for 2: those are appended and
        // truncated is set. Reading goes on past the limit so the child does not block on a full
        // pipe.
        size_t room = limit - std::min(limit, run.output.size());
        size_t keep = std::min(room, static_cast<size_t>(got));
        run.output.append(buffer, keep);
        if (keep < static_cast<size_t>(got))
            run.truncated = true;
    }
    ::close(pipeFds[0]);
    int status = 0;
    // A child may close its output and run on, so it gets the rest of the time limit to exit.
    if (!run.timedOut && reapBefore(pid, deadline, &status)) {
        recordStatus(status, &run);
        return run;
    }
    // The child leads its own group, whose id is its pid, so the negative pid signals whatever is
    // still in that group.
    run.timedOut = true;
    ::kill(-pid, SIGTERM);
    if (!reapBefore(pid, Clock::now() + kTermGrace, &status)) {
        ::kill(-pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    recordStatus(status, &run);
    return run;
}

}  // namespace telvo::platform
