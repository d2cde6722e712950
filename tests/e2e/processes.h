// Child processes for the end-to-end tests: the demo server, telvo-ini and
// telvo-ctl runs, and the client program itself.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace telvo::e2e {

// A generous bound: reached only when something is broken.
inline constexpr std::chrono::milliseconds kProcessWait{30000};

// build/bin/name.
std::string binary(const char* name);

struct Redirect {
    std::string input;   // file for standard input; empty: /dev/null
    std::string output;  // file for standard output; empty: /dev/null
    std::string errors;  // file for standard error; empty: inherited
};

// Starts arguments[0] with the current environment; -1 on failure.
pid_t spawnProcess(const std::vector<std::string>& arguments, const Redirect& redirect = {});
// The exit status, -100 - signal when killed, -1000 when it did not end in time.
int waitExit(pid_t pid, std::chrono::milliseconds limit = kProcessWait);
// Runs to its end; the exit status as waitExit gives it.
int runProcess(const std::vector<std::string>& arguments, const Redirect& redirect = {});

// The whole content of a file, empty when unreadable.
std::string readFile(const std::string& path);

// telvo-server --demo --port 0 as a child process; stopped by the destructor.
class DemoServer {
  public:
    // folder receives server.port and server.log; extra goes after --demo --port 0.
    explicit DemoServer(const std::string& folder, const std::vector<std::string>& extra = {});
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Waits for the "listening" line; 0 when the server did not come up.
    int port();
    std::string log() const { return readFile(m_log); }
    // SIGTERM, then the exit status (see waitExit).
    int stop();

  private:
    std::string m_out;
    std::string m_log;
    pid_t m_pid = -1;
    int m_port = 0;
};

// The demo profile as make run writes it, through the telvo-ini program:
// folder/Telvo.INI for Alice (1001) on 127.0.0.1:port with the stored password,
// and folder/1001.DAT listing Echo (1000) and Bob (1002). Empty on success,
// else what failed.
std::string writeDemoProfile(const std::string& folder, int port);
// telvo-ini set application key value on folder/Telvo.INI; empty on success.
std::string setProfileValue(const std::string& folder, const std::string& application,
                            const std::string& key, const std::string& value);

}  // namespace telvo::e2e
