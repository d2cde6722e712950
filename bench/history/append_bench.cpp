// History append rate against plain appends of the same bytes: once with
// O_DSYNC (what a record written through to the disk costs at least) and once
// without any sync. The three take turns, several rounds; min and median of
// records per second and the ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/support/figures.h"
#include "bench/support/historybenchsession.h"
#include "bench/support/summary.h"
#include "common/lockedlist.h"
#include "platform/profile/profilestore.h"
#include "telvo/contacts.h"
#include "telvo/history.h"
#include "telvo/session.h"

namespace fs = std::filesystem;
using telvo::bench::addSummaryRow;

namespace {

constexpr int kRecords = 400;
constexpr int kRounds = 5;
// A record is one write through to the disk: it may cost little more than a
// plain O_DSYNC write of its bytes.
constexpr double kGoalOfDsync = 0.8;
using Steady = std::chrono::steady_clock;

// A data folder of its own for the benchmark's run.
class Session {
  public:
    Session() : m_folder(makeFolder()), m_bench(m_folder) {}
    ~Session() {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    void record(const std::string& text) {
        telvo::history::recordMessage(m_bench.session(), m_bench.user(), nullptr, 1, text.c_str(),
                                      HISTORY_RECEIVED);
    }
    fs::path historyFile() const {
        return fs::path(telvo::history::logFolder(m_bench.session())) /
               telvo::history::historyFileName(m_bench.user()->uin.load());
    }
    const fs::path& folder() const { return m_folder; }

  private:
    static fs::path makeFolder() {
        fs::path folder =
            fs::temp_directory_path() / ("telvo-bench-append-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        return folder;
    }
    fs::path m_folder;
    telvo::bench::HistoryBenchSession m_bench;
};

// Records per second of count appends of size bytes, each in one write.
double plainAppends(const fs::path& name, int flags, size_t size, int count) {
    int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | flags, 0600);
    std::vector<char> bytes(size, 'r');
    auto start = Steady::now();
    for (int i = 0; i < count; ++i)
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            break;
    double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    ::close(fd);
    fs::remove(name);
    return count / seconds;
}

using telvo::bench::median;

}  // namespace

int main() {
    Session session;
    const std::string text(100, 'm');
    session.record(text);  // opens the file; the size of one record
    size_t recordSize = static_cast<size_t>(fs::file_size(session.historyFile()));

    std::map<std::string, std::vector<double>> rates;
    for (int round = 0; round < kRounds; ++round) {
        auto start = Steady::now();
        for (int i = 0; i < kRecords; ++i) session.record(text);
        rates["history (record)"].push_back(
            kRecords / std::chrono::duration<double>(Steady::now() - start).count());
        rates["plain O_DSYNC"].push_back(
            plainAppends(session.folder() / "dsync.bin", O_DSYNC, recordSize, kRecords));
        rates["plain, no sync"].push_back(
            plainAppends(session.folder() / "nosync.bin", 0, recordSize, kRecords));
    }
    std::printf("history append: %d records of %zu bytes per round, %d rounds, interleaved\n",
                kRecords, recordSize, kRounds);
    std::printf("%-18s %14s %14s %16s\n", "writer", "min rec/s", "median rec/s", "history / this");
    double history = median(rates["history (record)"]);
    for (const char* name : {"history (record)", "plain O_DSYNC", "plain, no sync"}) {
        const auto& v = rates[name];
        std::printf("%-18s %14.0f %14.0f %16.3f\n", name, *std::min_element(v.begin(), v.end()),
                    median(v), history / median(v));
    }
    double dsync = median(rates["plain O_DSYNC"]);
    addSummaryRow({"history append (records/s)", "plain O_DSYNC write",
                   telvo::bench::figure(dsync, "/s", 0), telvo::bench::figure(history, "/s", 0),
                   history / dsync, ">= 0.8 x", history >= kGoalOfDsync * dsync});
    std::fflush(stdout);
    return 0;
}
