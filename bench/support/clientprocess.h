// The real telvo program as benchmarks run it: a profile folder logged on to
// a local server, the process started and stopped, and what the kernel says
// about it (resident memory, context switches, CPU time of all its threads).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/session/sessionthreads.h"
#include "platform/commandchannel.h"
#include "platform/profile/profilestore.h"

extern char** environ;

namespace telvo::bench {

using Steady = std::chrono::steady_clock;

inline double msBetween(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Started with stderr to /dev/null (the offscreen platform's notes would only
// clutter the table) and extra ("NAME=VALUE") added to the environment; -1
// when it could not start.
inline pid_t spawnProgram(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp, argv;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Waits for the process; false when it had to be killed.
inline bool reapProgram(pid_t pid, std::chrono::milliseconds limit) {
    auto end = Steady::now() + limit;
    int status = 0;
    while (Steady::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

// Connecting 0 and a mode: the logon reply was accepted.
inline bool clientLoggedOn(uint32_t uin) {
    std::vector<uint8_t> block(17, 0);
    block[2] = 5;
    std::vector<uint8_t> reply;
    if (platform::sendRequest(uin, block, &reply, 1000) != platform::CommandResult::Sent ||
        reply.size() < 8 || reply[0] != 0 || reply[1] != 0)
        return false;
    int32_t mode = static_cast<int32_t>(reply[4] | reply[5] << 8 | reply[6] << 16 |
                                        static_cast<uint32_t>(reply[7]) << 24);
    return reply[3] == 0 && mode != -1;
}

// A profile folder for uin that logs on to 127.0.0.1:port with password,
// with contacts lines in its contact file (the first is Echo, 1000).
inline void writeClientProfile(const std::filesystem::path& folder, uint32_t uin,
                               const char* password, uint16_t port, int contacts) {
    std::filesystem::create_directories(folder);
    std::string reason;
    TelvoProfile profile = platform::openProfile((folder / "Telvo.INI").string(), &reason);
    auto* store = platform::profileStore(profile);
    auto set = [&](const std::string& app, const std::string& key, const std::string& value) {
        store->write(app, key, value.data(), value.size());
    };
    set("MAIN", "UIN", std::to_string(uin));
    set("MAIN", "Create", "0");
    std::string app = std::to_string(uin);
    set(app, "SERVER", "127.0.0.1");
    set(app, "SRVPort", std::to_string(port));
    set(app, "Configure", "2");
    set(app, "MODE", "0");
    set(app, "NICK", "Bench");
    set(app, "TrayIcon", "0");
    session::storePassword(profile, uin, password);
    set(app, "REMEMBERPW", "1");
    platform::closeProfile(profile);
    std::ofstream out(folder / (app + ".DAT"));
    out << ";contacts\n";
    if (contacts > 0)
        out << "1000,\"Echo\",\"echo@example.org\",\"\",\"0\",\"Echo\",\"Demo\",\"\"\n";
    for (int i = 1; i < contacts; ++i)
        out << 200000 + i << ",\"Contact " << (i * 7919L) % contacts
            << "\",\"mail@example.org\",\"\",\"0\",\"First" << i << "\",\"Last\",\"\"\n";
}

// Starts telvo on folder and waits until it is logged on; -1 when it did not
// get there within limit (the process is then stopped).
inline pid_t startClient(const std::filesystem::path& bin, const std::filesystem::path& folder,
                         uint32_t uin, std::chrono::milliseconds limit, double* ms = nullptr) {
    auto start = Steady::now();
    pid_t pid = spawnProgram(
        {(bin / "telvo").string(), "-p", folder.string() + "/", "-u", std::to_string(uin)});
    if (pid <= 0)
        return -1;
    bool on = false;
    while (!(on = clientLoggedOn(uin)) && Steady::now() - start < limit)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    if (ms != nullptr)
        *ms = msBetween(start, Steady::now());
    if (on)
        return pid;
    ::kill(pid, SIGKILL);
    reapProgram(pid, std::chrono::seconds(5));
    return -1;
}

inline void stopClient(uint32_t uin, pid_t pid) {
    platform::sendCommand(uin, 3, 0);  // close
    if (!reapProgram(pid, std::chrono::seconds(10)))
        std::fprintf(stderr, "telvo %u had to be killed\n", uin);
}

// Resident kilobytes of a process (VmRSS), 0 when unknown.
inline long residentKb(pid_t pid, const char* field = "VmRSS:") {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    size_t length = std::char_traits<char>::length(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::atol(line.c_str() + length);
    return 0;
}

// CPU milliseconds the process used so far (all its threads, ended ones too).
inline double processCpuMs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // after the name: state is field 3; utime and stime are 14 and 15
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::atof(field.c_str());
    return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Context switches (voluntary plus involuntary) and CPU nanoseconds of every
// live thread of a process.
struct ThreadTotals {
    long switches = 0;
    double cpuNs = 0;
    int threads = 0;
};

inline ThreadTotals threadTotals(pid_t pid) {
    ThreadTotals totals;
    std::error_code error;
    std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        ++totals.threads;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                totals.switches += std::atol(line.c_str() + line.find(':') + 1);
        std::ifstream schedstat(task.path() / "schedstat");
        double ns = 0;
        if (schedstat >> ns)
            totals.cpuNs += ns;
    }
    return totals;
}

}  // namespace telvo::bench
