// Start to a registered main window, and stop to process exit, on the
// offscreen platform. Each case runs 20 times; the median is the figure.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/session/sessionthreads.h"
#include "loader/interface.h"
#include "platform/commandchannel.h"
#include "platform/profile/profilestore.h"
#include "telvo/core.h"
#include "telvo/session.h"

extern char** environ;

namespace {

constexpr uint32_t kUin = 424242;
constexpr int kRuns = 20;

// Both benchmarks share this folder and profile. The process id in the name keeps two runs at the
// same time apart, and the environment is set before the profile is opened, so everything started
// afterwards sees the same directories.
struct Folder {
    Folder() {
        path =
            std::filesystem::temp_directory_path() / ("telvo-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path / "run");
        ::chmod((path / "run").c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", (path / "run").c_str(), 1);
        ::unsetenv("TELVO_RUNTIME_DIR");
        ::setenv("XDG_DATA_HOME", (path / "data").c_str(), 1);
        std::string error;
        profile = telvo::platform::openProfile((path / "Telvo.INI").string(), &error);
        auto* store = telvo::platform::profileStore(profile);
        const std::string uin = std::to_string(kUin);
        store->write("MAIN", "UIN", uin.data(), uin.size());
        for (auto [key, value] : {std::pair{"REMEMBERPW", "1"}, {"Configure", "2"}, {"MMOS2", "0"}})
            store->write(uin, key, value, std::strlen(value));
        telvo::session::storePassword(profile, kUin, "pw");
    }
    // The profile is closed while its folder still exists. The error_code overload keeps a failed
    // removal from throwing out of a destructor, which would end the process.
    ~Folder() {
        telvo::platform::closeProfile(profile);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
    TelvoProfile profile = 0;
};

// Built on the first call and destroyed after main returns. Callers must come after the
// QApplication, as main does.
Folder& folder() {
    static Folder shared;
    return shared;
}

// Times ICQStart together with the creation of the main window. The teardown runs with the clock
// paused.
void startToRegisteredWindow(benchmark::State& state) {
    for (auto _ : state) {
        ICQSession* session = ICQStart(kUin, nullptr, folder().profile);
        TelvoWindow window =
            session != nullptr ? telvo::loader::createMainWindow(session, folder().profile) : 0;
        state.PauseTiming();
        if (window == 0)
            state.SkipWithError("no session or window");
        // The window is deregistered while the session still runs, and is destroyed only after the
        // session has stopped.
        if (session != nullptr) {
            ICQDeRegister(session, window);
            ICQStop(session);
        }
        telvo::loader::destroyMainWindow(window);
        state.ResumeTiming();
    }
}

// Polls every 200 microseconds, so the measured exit can be late by about that much. After 20
// seconds the child is killed and still reaped, so that no zombie stays behind, and the result is
// false.
bool waitExit(pid_t pid) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return false;
}

// Starting the child and waiting for its first answer are not timed; the clock covers the close
// command up to the reaped process.
void stopToExit(benchmark::State& state) {
    const char* bin = std::getenv("TELVO_TEST_BIN");
    std::string program = std::string(bin != nullptr ? bin : ".") + "/telvo";
    std::string path = (folder().path / "telvo").string();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<char*> argv = {program.data(), const_cast<char*>("-p"), path.data(), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start telvo (set TELVO_TEST_BIN)");
            break;
        }
        // The request only probes whether the command channel answers yet; the content of the
        // answer is not looked at.
        std::vector<uint8_t> block = {0, 0, 5, 0, 0, 0, 0, 0}, answer;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (telvo::platform::sendRequest(kUin, block, &answer, 1000) !=
                   telvo::platform::CommandResult::Sent &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state.ResumeTiming();
        telvo::platform::sendCommand(kUin, 3, 0);
        if (!waitExit(pid))
            state.SkipWithError("telvo did not end");
    }
}

// With one iteration per repetition, each of the 20 starts is a sample of its own, and the
// aggregates are taken over them.
BENCHMARK(startToRegisteredWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRuns)
    ->ReportAggregatesOnly(true);
BENCHMARK(stopToExit)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRuns)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    // Built here so that the first timed call of folder() does not pay for the setup.
    folder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
