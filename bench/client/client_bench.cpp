// The real program at rest: telvo logged on (offscreen) with one contact and
// with 100,000, resident memory and how often its threads wake while idle.
// The reference of the memory figures is the one-contact client, that of the
// idle figures a trivial Qt window left open. All three run side by side and
// are sampled in the same slices of time.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/clientprocess.h"
#include "bench/support/demoserver.h"
#include "bench/support/figures.h"
#include "bench/support/summary.h"

namespace fs = std::filesystem;
using namespace telvo::bench;

namespace {

constexpr uint32_t kBig = 1001;  // demo accounts: Alice and Bob
constexpr uint32_t kSmall = 1002;
constexpr int kBigContacts = 100000;
constexpr int kRounds = 3;
constexpr int kIdleSlices = 3;
constexpr int kSliceSeconds = 20;
// time for the list to reach the server and the window after the logon reply
constexpr auto kSettle = std::chrono::seconds(3);
constexpr auto kLogonLimit = std::chrono::seconds(30);

constexpr double kResidentGoalMb = 90;
constexpr double kPerContactGoalBytes = 500;
constexpr double kWakeGoal = 5;
constexpr double kCpuGoalPercent = 0.1;

using telvo::bench::median;

double minimum(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// Resident once it has not moved for a second (a loaded machine may still be
// filling the list after kSettle), at most 20 s on.
long settledKb(pid_t pid) {
    long last = residentKb(pid);
    for (int round = 0; round < 40; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        long now = residentKb(pid);
        if (now == last)
            break;
        last = now;
    }
    return last;
}

struct Idle {
    std::vector<double> wakes;  // per second
    std::vector<double> cpu;    // percent of a core
};

void printIdle(const char* name, const Idle& idle) {
    std::printf("%-30s %8.2f %8.2f %10.3f %10.3f\n", name, minimum(idle.wakes), median(idle.wakes),
                minimum(idle.cpu), median(idle.cpu));
}

}  // namespace

int main() {
    fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    fs::path folder =
        fs::temp_directory_path() / ("telvo-bench-client-" + std::to_string(::getpid()));
    fs::create_directories(folder / "run");
    fs::permissions(folder / "run", fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    DemoServer server;
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return 1;
    }
    writeClientProfile(folder / "big", kBig, "demo1", server.port(), kBigContacts);
    writeClientProfile(folder / "small", kSmall, "demo2", server.port(), 1);

    // memory: the two clients started in turn; the last pair stays for idle
    std::vector<double> bigMb, smallMb;
    pid_t big = -1;
    pid_t small = -1;
    int failures = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (small > 0)
            stopClient(kSmall, small);
        if (big > 0)
            stopClient(kBig, big);
        small = startClient(bin, folder / "small", kSmall, kLogonLimit);
        big = startClient(bin, folder / "big", kBig, kLogonLimit);
        if (small <= 0 || big <= 0) {
            ++failures;
            continue;
        }
        std::this_thread::sleep_for(kSettle);
        smallMb.push_back(settledKb(small) / 1024.0);
        bigMb.push_back(settledKb(big) / 1024.0);
    }

    Idle idleBig, idleSmall, idleTrivial;
    pid_t trivial = spawnProgram({(bin / "trivial_window").string(), "--stay"});
    if (big > 0 && small > 0 && trivial > 0) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        for (int slice = 0; slice < kIdleSlices; ++slice) {
            pid_t pids[] = {big, small, trivial};
            Idle* into[] = {&idleBig, &idleSmall, &idleTrivial};
            ThreadTotals before[3];
            for (int i = 0; i < 3; ++i) before[i] = threadTotals(pids[i]);
            auto start = Steady::now();
            std::this_thread::sleep_for(std::chrono::seconds(kSliceSeconds));
            double seconds = msBetween(start, Steady::now()) / 1000;
            for (int i = 0; i < 3; ++i) {
                ThreadTotals after = threadTotals(pids[i]);
                into[i]->wakes.push_back((after.switches - before[i].switches) / seconds);
                into[i]->cpu.push_back((after.cpuNs - before[i].cpuNs) / 1e9 / seconds * 100);
            }
        }
    } else {
        ++failures;
    }
    if (trivial > 0) {
        ::kill(trivial, SIGTERM);
        reapProgram(trivial, std::chrono::seconds(5));
    }
    if (small > 0)
        stopClient(kSmall, small);
    if (big > 0)
        stopClient(kBig, big);
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    std::printf("telvo logged on, offscreen: %d rounds of memory, %d idle slices of %d s\n",
                kRounds, kIdleSlices, kSliceSeconds);
    std::printf("%-30s %8s %8s\n", "resident", "min MB", "med MB");
    std::printf("%-30s %8.1f %8.1f\n", "telvo, 1 contact", minimum(smallMb), median(smallMb));
    std::printf("%-30s %8.1f %8.1f\n", "telvo, 100,000 contacts", minimum(bigMb), median(bigMb));
    std::printf("%-30s %8s %8s %10s %10s\n", "idle", "min /s", "med /s", "min %cpu", "med %cpu");
    printIdle("telvo, 1 contact", idleSmall);
    printIdle("telvo, 100,000 contacts", idleBig);
    printIdle("trivial Qt window", idleTrivial);

    if (bigMb.empty() || idleBig.wakes.empty()) {
        std::fprintf(stderr, "client: no complete run (%d failed)\n", failures);
        addSummaryRow({"telvo logged on, 100,000 contacts", "-", "-", "no figure", 0,
                       "produces its figure", false});
        return 1;
    }
    double perContact = (median(bigMb) - median(smallMb)) * 1024 * 1024 / (kBigContacts - 1);
    addSummaryRow({"resident, logged on, 100,000 contacts", "1 contact",
                   figure(median(smallMb), "MB"), figure(median(bigMb), "MB"),
                   median(bigMb) / median(smallMb), "<= 90 MB", median(bigMb) <= kResidentGoalMb});
    addSummaryRow({"resident per contact above 1 contact", "1 contact",
                   figure(median(smallMb), "MB"), figure(perContact, "B", 0), 0, "<= 500 B",
                   perContact <= kPerContactGoalBytes});
    struct {
        const char* work;
        const Idle& idle;
    } idles[] = {{"idle, 1 contact", idleSmall}, {"idle, 100,000 contacts", idleBig}};
    for (const auto& [work, idle] : idles) {
        double wakes = median(idle.wakes);
        double cpu = median(idle.cpu);
        double refWakes = median(idleTrivial.wakes);
        double refCpu = median(idleTrivial.cpu);
        addSummaryRow({std::string(work) + ": wake-ups", "trivial Qt window",
                       figure(refWakes, "/s", 2), figure(wakes, "/s", 2),
                       refWakes > 0 ? wakes / refWakes : 0, "<= 5 /s", wakes <= kWakeGoal});
        addSummaryRow({std::string(work) + ": CPU", "trivial Qt window", figure(refCpu, "%", 3),
                       figure(cpu, "%", 3), refCpu > 0 ? cpu / refCpu : 0, "<= 0.1 % of a core",
                       cpu <= kCpuGoalPercent});
    }
    return failures == 0 ? 0 : 1;
}
