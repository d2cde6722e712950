// History append rate (write-through file, one write per record) and the start
// latency of event scripts, detached and with captured output.
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/support/figures.h"
#include "bench/support/historybenchsession.h"
#include "common/lockedlist.h"
#include "platform/profile/profilestore.h"
#include "telvo/contacts.h"
#include "telvo/history.h"
#include "telvo/scripts.h"
#include "telvo/session.h"

namespace fs = std::filesystem;

namespace {

// A session with a profile and data folder of its own in a temporary directory.
// A data folder of its own for each benchmark.
class BenchSession {
  public:
    // Relies on m_folder being declared before m_bench: members are built in that order, so the
    // folder exists when the session gets it.
    BenchSession() : m_folder(makeFolder()), m_bench(m_folder) {}
    ~BenchSession() {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    ICQSession* session() { return m_bench.session(); }
    ICQUser* user() { return m_bench.user(); }

  private:
    static fs::path makeFolder() {
        // The benchmark library may call a benchmark function several times to find its iteration
        // count. The counter gives each call a new folder, ending in -0, -1 and so on, so no call
        // appends to the files of another.
        static std::atomic<int> counter{0};
        fs::path folder =
            fs::temp_directory_path() /
            ("telvo-bench-history-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(folder);
        return folder;
    }
    fs::path m_folder;
    telvo::bench::HistoryBenchSession m_bench;
};

// One session serves all iterations, so the records go to the same contact's history, which grows
// during the run. The byte rate counts the text alone, not the rest of the record.
void BM_HistoryAppend(benchmark::State& state) {
    BenchSession bench;
    ICQUser* user = bench.user();
    std::string text(static_cast<size_t>(state.range(0)), 'm');
    for (auto _ : state)
        telvo::history::recordMessage(bench.session(), user, nullptr, 1, text.c_str(),
                                      HISTORY_RECEIVED);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// Real time, because waiting for the disk uses hardly any CPU time and would be missing from the
// rate.
BENCHMARK(BM_HistoryAppend)->Arg(20)->Arg(450)->UseRealTime();

// Reading a file whose every few bytes start a fake record that claims a long
// text, against an intact file of the same size read in the same loop: the
// cost must follow the size, not the damage.
std::vector<uint8_t> damagedFile(size_t size) {
    std::vector<uint8_t> bytes(4, 0);
    // Each pass adds 14 bytes, so the result can run up to 13 bytes over: a size of 204800 takes
    // 14629 passes and gives 204810 bytes.
    while (bytes.size() < size)
        bytes.insert(bytes.end(), {0xFF, 0x07, 1, 0xEA, 0x07, 1, 1, 0, 0, 0, 1, 0, 0x00, 0xF0});
    return bytes;
}

std::vector<uint8_t> intactFile(size_t size) {
    std::vector<uint8_t> bytes(4, 0);
    telvo::history::HistoryRecord record;
    record.direction = HISTORY_RECEIVED;
    record.type = 1;
    record.text.assign(200, 'm');
    // Whole records only, so the file may end up to one record past the size. The four leading
    // bytes match those of damagedFile().
    while (bytes.size() < size) {
        std::vector<uint8_t> one = telvo::history::encodeRecord(record);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

using telvo::bench::median;

void BM_HistoryReadDamagedAgainstIntact(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const std::vector<uint8_t> damaged = damagedFile(size);
    const std::vector<uint8_t> intact = intactFile(size);
    std::vector<double> damagedUs, intactUs;
    // The parsed result is a temporary that is destroyed before the second clock reading, so
    // freeing the records is part of the time.
    auto timed = [](const std::vector<uint8_t>& bytes) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(telvo::history::readHistory(bytes));
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count();
    };
    // The two files take turns, so a slow spell of the machine falls on both and largely cancels
    // out in the ratio.
    for (auto _ : state) {
        damagedUs.push_back(timed(damaged));
        intactUs.push_back(timed(intact));
    }
    state.counters["damaged_min_us"] = *std::min_element(damagedUs.begin(), damagedUs.end());
    state.counters["intact_min_us"] = *std::min_element(intactUs.begin(), intactUs.end());
    state.counters["damaged_median_us"] = median(damagedUs);
    state.counters["intact_median_us"] = median(intactUs);
    // Near 1 when damage costs nothing extra; 3 would mean that the damaged file takes three times
    // as long as the intact one.
    state.counters["ratio_median"] = median(damagedUs) / median(intactUs);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(2 * size));
}
// The fixed iteration count gives the medians 15 samples each. The second size doubles the first,
// which shows whether the time grows in step with it.
BENCHMARK(BM_HistoryReadDamagedAgainstIntact)
    ->Arg(200 * 1024)
    ->Arg(400 * 1024)
    ->Iterations(15)
    ->UseRealTime();

// Passes no output buffer, where BM_ScriptRunCaptured passes one of 64 bytes; the rest of the two
// loops differs only in the command.
void BM_ScriptStartDetached(benchmark::State& state) {
    BenchSession bench;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ICQExecuteScript(0, bench.session(), nullptr, 1, "START true %E", 0, nullptr));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptStartDetached)->UseRealTime();

void BM_ScriptRunCaptured(benchmark::State& state) {
    BenchSession bench;
    char output[64];
    for (auto _ : state)
        benchmark::DoNotOptimize(ICQExecuteScript(0, bench.session(), nullptr, 1, "START echo %E",
                                                  sizeof output, output));
    state.SetItemsProcessed(state.iterations());
}
// Real time again: the CPU time of a started process does not show in that of the benchmark's own
// thread.
BENCHMARK(BM_ScriptRunCaptured)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
