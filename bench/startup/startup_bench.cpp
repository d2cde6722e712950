// Start to logged on: exec of "telvo -p DIR/" against a local server until the
// session's command channel reports it logged on, against exec of a trivial Qt
// Widgets program until its one window was shown. The two take turns, several
// rounds; min, median and the ratio of the medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "bench/support/clientprocess.h"
#include "bench/support/demoserver.h"
#include "bench/support/figures.h"
#include "bench/support/historyfiles.h"
#include "bench/support/summary.h"

namespace fs = std::filesystem;
using namespace telvo::bench;

namespace {

constexpr int kRounds = 7;
constexpr uint32_t kUin = 1001;
constexpr auto kLimit = std::chrono::seconds(10);
constexpr double kGoalMs = 80;
constexpr double kGoalRatio = 6;
// about 50 MB of history over 400 contacts
constexpr int kHistoryContacts = 400;
constexpr int kHistoryRecords = 1750;
constexpr int kHistoryRounds = 9;
// the catch-up at start has long finished by then
constexpr auto kAfterLogon = std::chrono::milliseconds(1500);
constexpr double kHistoryGoal = 1.1;

struct StartCost {
    std::vector<double> cpuMs;
    std::vector<double> peakMb;
};

// A start until logged on and a moment after: CPU used and peak resident.
bool measureStart(const fs::path& bin, const fs::path& folder, StartCost* cost) {
    pid_t pid = startClient(bin, folder, kUin, kLimit);
    if (pid <= 0)
        return false;
    std::this_thread::sleep_for(kAfterLogon);
    cost->cpuMs.push_back(processCpuMs(pid));
    cost->peakMb.push_back(residentKb(pid, "VmHWM:") / 1024.0);
    stopClient(kUin, pid);
    return true;
}

// Until the process has used no CPU for two seconds (its index is built).
void waitUntilIdle(pid_t pid) {
    double last = -1;
    for (int round = 0; round < 300; ++round) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        double now = processCpuMs(pid);
        if (now - last < 20)
            return;
        last = now;
    }
}

using telvo::bench::median;

// The kernel counts a process's CPU in whole clock ticks (10 ms), a fifth of
// a start: a median of such counts moves in steps of a fifth. The mean of the
// truncated counts plus half a tick estimates the real figure without steps.
double cpuEstimate(const std::vector<double>& ms) {
    double sum = 0;
    for (double each : ms) sum += each;
    return sum / static_cast<double>(ms.size()) +
           500.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace

int main() {
    fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    fs::path folder =
        fs::temp_directory_path() / ("telvo-bench-startup-" + std::to_string(::getpid()));
    fs::create_directories(folder / "run");
    fs::permissions(folder / "run", fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    telvo::bench::DemoServer server;
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return 1;
    }

    writeClientProfile(folder, kUin, "demo1", server.port(), 1);

    std::vector<double> client, reference;
    int failures = 0;
    for (int round = 0; round < kRounds; ++round) {
        double ms = 0;
        pid_t pid = startClient(bin, folder, kUin, kLimit, &ms);
        if (pid > 0) {
            client.push_back(ms);
            stopClient(kUin, pid);
        } else {
            ++failures;
        }

        auto start = Steady::now();
        pid = spawnProgram({(bin / "trivial_window").string()});
        if (pid > 0 && reapProgram(pid, kLimit))
            reference.push_back(msBetween(start, Steady::now()));
        else
            ++failures;
    }

    // the same start with a history of about 50 MB whose index is up to date
    fs::path withHistory = folder / "history";
    writeClientProfile(withHistory, kUin, "demo1", server.port(), 1);
    {
        std::string reason;
        TelvoProfile profile =
            telvo::platform::openProfile((withHistory / "Telvo.INI").string(), &reason);
        telvo::platform::profileStore(profile)->write(std::to_string(kUin), "HISTORY", "1", 1);
        telvo::platform::closeProfile(profile);
    }
    telvo::bench::writeHistoryFiles((withHistory / "Logs").string() + "/",
                                    telvo::bench::vocabulary(), kHistoryContacts, kHistoryRecords);
    uint64_t historyBytes = 0;
    for (const auto& entry : fs::directory_iterator(withHistory / "Logs"))
        historyBytes += entry.file_size();
    // the first start builds the index; the rounds then find nothing changed
    if (pid_t pid = startClient(bin, withHistory, kUin, kLimit); pid > 0) {
        waitUntilIdle(pid);
        stopClient(kUin, pid);
    }
    std::error_code noIndex;
    uintmax_t indexBytes = fs::file_size(withHistory / "Index" / "history.db", noIndex);
    if (noIndex)
        indexBytes = 0;
    StartCost plain, history;
    for (int round = 0; round < kHistoryRounds; ++round) {
        failures += measureStart(bin, folder, &plain) ? 0 : 1;
        failures += measureStart(bin, withHistory, &history) ? 0 : 1;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (!plain.cpuMs.empty() && !history.cpuMs.empty()) {
        std::printf(
            "start with %.1f MB of history and its index (%.1f MB): %d rounds, "
            "interleaved\n",
            historyBytes / 1e6, indexBytes / 1e6, kHistoryRounds);
        std::printf("%-34s %10s %10s %10s %10s\n", "start", "min CPU ms", "med CPU ms",
                    "min peak MB", "med peak MB");
        for (const auto& [name, cost] :
             {std::pair<const char*, const StartCost&>{"no history", plain},
              std::pair<const char*, const StartCost&>{"history and index", history}})
            std::printf("%-34s %10.1f %10.1f %10.1f %10.1f\n", name,
                        *std::min_element(cost.cpuMs.begin(), cost.cpuMs.end()), median(cost.cpuMs),
                        *std::min_element(cost.peakMb.begin(), cost.peakMb.end()),
                        median(cost.peakMb));
        double cpu = cpuEstimate(history.cpuMs) / cpuEstimate(plain.cpuMs);
        double peak = median(history.peakMb) / median(plain.peakMb);
        addSummaryRow({"start with a 50 MB history and its index: CPU", "start without history",
                       figure(cpuEstimate(plain.cpuMs), "ms"),
                       figure(cpuEstimate(history.cpuMs), "ms"), cpu, "<= 1.1 x",
                       cpu <= kHistoryGoal});
        addSummaryRow({"start with a 50 MB history and its index: peak", "start without history",
                       figure(median(plain.peakMb), "MB"), figure(median(history.peakMb), "MB"),
                       peak, "<= 1.1 x", peak <= kHistoryGoal});
    } else {
        addSummaryRow({"start with a 50 MB history and its index", "start without history", "-",
                       "no figure", 0, "produces its figure", false});
    }

    if (client.empty() || reference.empty()) {
        std::fprintf(stderr, "start-up: no complete run (%d failed)\n", failures);
        addSummaryRow({"start to logged-on main window", "trivial Qt window", "-", "no figure", 0,
                       "produces its figure", false});
        return 1;
    }
    std::printf("start to logged on: %d rounds, interleaved; %d failed\n", kRounds, failures);
    std::printf("%-34s %10s %10s\n", "program", "min ms", "median ms");
    std::printf("%-34s %10.2f %10.2f\n", "telvo -p DIR/ until logged on",
                *std::min_element(client.begin(), client.end()), median(client));
    std::printf("%-34s %10.2f %10.2f\n", "trivial Qt window until shown",
                *std::min_element(reference.begin(), reference.end()), median(reference));
    double ratio = median(client) / median(reference);
    std::printf("ratio of medians (telvo / trivial): %.2f\n", ratio);
    addSummaryRow({"start to logged-on main window", "trivial Qt window",
                   figure(median(reference), "ms"), figure(median(client), "ms"), ratio,
                   "<= 80 ms, <= 6 x", median(client) <= kGoalMs && ratio <= kGoalRatio});
    return failures == 0 ? 0 : 1;
}
