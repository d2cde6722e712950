// Start to logged on: exec of "telvo -p DIR/" against a local server until the
// session's command channel reports it logged on, against exec of a trivial Qt
// Widgets program until its one window was shown. The two take turns, several
// rounds; min, median and the ratio of the medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/clientprocess.h"
#include "bench/support/demoserver.h"
#include "bench/support/summary.h"

namespace fs = std::filesystem;
using namespace telvo::bench;

namespace {

constexpr int kRounds = 7;
constexpr uint32_t kUin = 1001;
constexpr auto kLimit = std::chrono::seconds(10);
constexpr double kGoalMs = 80;
constexpr double kGoalRatio = 6;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
    std::error_code ignored;
    fs::remove_all(folder, ignored);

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
