// Start to logged on: exec of "telvo -p DIR/" against a local server until the
// session's command channel reports it logged on, against exec of a trivial Qt
// Widgets program until its one window was shown. The two take turns, several
// rounds; min, median and the ratio of the medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/demoserver.h"
#include "core/session/sessionthreads.h"
#include "platform/commandchannel.h"
#include "platform/profile/profilestore.h"

// Handed to posix_spawn so that the children inherit the runtime directory and Qt platform set in
// main.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 7;
constexpr uint32_t kUin = 1001;
constexpr auto kLimit = std::chrono::seconds(10);
using Steady = std::chrono::steady_clock;

// Gives the process id, or -1 when nothing was started. posix_spawn returns its error number
// directly, so 0 means success.
pid_t spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // The pointers refer to the caller's strings, which outlive the call; the cast only serves the
    // signature of posix_spawn.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // the offscreen platform's notes would only clutter the table
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Waits for the process; false when it had to be killed.
bool reap(pid_t pid, std::chrono::milliseconds limit) {
    // The poll step of 1 ms is also the resolution of the reference figure, which is taken when
    // this function returns.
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
bool loggedOn() {
    std::vector<uint8_t> block(17, 0);
    block[2] = 5;
    std::vector<uint8_t> reply;
    if (telvo::platform::sendRequest(kUin, block, &reply, 1000) !=
            telvo::platform::CommandResult::Sent ||
        reply.size() < 8 || reply[0] != 0 || reply[1] != 0)
        return false;
    // The mode is little-endian in bytes 4 to 7: FF FF FF FF gives -1, not logged on, while 00 00
    // 00 00 gives mode 0 and counts. The top byte is widened to unsigned first so that its shift
    // does not run into the sign bit of an int.
    int32_t mode = static_cast<int32_t>(reply[4] | reply[5] << 8 | reply[6] << 16 |
                                        static_cast<uint32_t>(reply[7]) << 24);
    return reply[3] == 0 && mode != -1;
}

// Takes a copy, so the caller's order stays. Seven values give index 3, the middle one; six also
// give index 3, the upper of the two middle ones. The vector must not be empty, which main checks
// beforehand.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    // Both programs are looked up beside this executable, so the working directory does not
    // matter.
    fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    fs::path folder =
        fs::temp_directory_path() / ("telvo-bench-startup-" + std::to_string(::getpid()));
    fs::create_directories(folder / "run");
    fs::permissions(folder / "run", fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // The server starts before the profile is written, because the port is chosen at start and
    // goes into the profile as SRVPort.
    telvo::bench::DemoServer server;
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return 1;
    }

    {
        std::string reason;
        // The profile is closed, and the contact file flushed by the end of this block, before the
        // first client is started on the folder.
        TelvoProfile profile =
            telvo::platform::openProfile((folder / "Telvo.INI").string(), &reason);
        auto* store = telvo::platform::profileStore(profile);
        auto set = [&](const std::string& app, const std::string& key, const std::string& value) {
            store->write(app, key, value.data(), value.size());
        };
        set("MAIN", "UIN", std::to_string(kUin));
        set("MAIN", "Create", "0");
        std::string app = std::to_string(kUin);
        set(app, "SERVER", "127.0.0.1");
        set(app, "SRVPort", std::to_string(server.port()));
        set(app, "Configure", "2");
        set(app, "MODE", "0");
        set(app, "NICK", "Alice");
        set(app, "TrayIcon", "0");
        telvo::session::storePassword(profile, kUin, "demo1");
        set(app, "REMEMBERPW", "1");
        telvo::platform::closeProfile(profile);
        std::ofstream contacts(folder / (app + ".DAT"));
        contacts
            << ";contacts\n1002,\"Bob\",\"bob@example.org\",\"\",\"0\",\"Bob\",\"Demo\",\"\"\n";
    }

    std::vector<double> client, reference;
    int failures = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The clock starts before the spawn, so process creation and exec are part of the figure.
        auto start = Steady::now();
        pid_t pid = spawn(
            {(bin / "telvo").string(), "-p", folder.string() + "/", "-u", std::to_string(kUin)});
        bool on = false;
        // A failed spawn skips the polling altogether. The pause comes only after an unsuccessful
        // probe, so a logged-on client is noticed within about 500 microseconds plus the time of
        // one request.
        while (pid > 0 && !(on = loggedOn()) && Steady::now() - start < kLimit)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        double ms = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
        if (on)
            client.push_back(ms);
        else
            ++failures;
        // The client is ended within its round, after its time was taken. Were it left running, it
        // could answer the next round's loggedOn in place of the new process.
        if (pid > 0) {
            telvo::platform::sendCommand(kUin, 3, 0);  // close
            reap(pid, std::chrono::seconds(5));
        }

        start = Steady::now();
        // The reference program ends by itself, so its time includes the process exit; one that
        // had to be killed after 10 seconds counts as a failure.
        pid = spawn({(bin / "trivial_window").string()});
        if (pid > 0 && reap(pid, kLimit))
            reference.push_back(
                std::chrono::duration<double, std::milli>(Steady::now() - start).count());
        else
            ++failures;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    // Guards median and min_element below, which need at least one value. With some failures but a
    // value on both sides the table is still printed, and the exit code is 1.
    if (client.empty() || reference.empty()) {
        std::fprintf(stderr, "start-up: no complete run (%d failed)\n", failures);
        return 1;
    }
    std::printf("start to logged on: %d rounds, interleaved; %d failed\n", kRounds, failures);
    std::printf("%-34s %10s %10s\n", "program", "min ms", "median ms");
    std::printf("%-34s %10.2f %10.2f\n", "telvo -p DIR/ until logged on",
                *std::min_element(client.begin(), client.end()), median(client));
    std::printf("%-34s %10.2f %10.2f\n", "trivial Qt window until shown",
                *std::min_element(reference.begin(), reference.end()), median(reference));
    std::printf("ratio of medians (telvo / trivial): %.2f\n", median(client) / median(reference));
    return failures == 0 ? 0 : 1;
}
