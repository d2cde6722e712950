// History search at scale: 1,000,000 records over 500 contacts. Each figure
// is measured beside its reference in the same run (several repetitions,
// minimum and median): the index build against reading the same files, word,
// prefix and phrase searches against the 50 ms goal, appends with the index
// running against appends without it, interleaved.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/support/historybenchsession.h"
#include "bench/support/historyfiles.h"
#include "bench/support/summary.h"
#include "common/lockedlist.h"
#include "core/history/historyindexer.h"
#include "platform/historyindex/historyindexstore.h"
#include "platform/profile/profilestore.h"
#include "telvo/contacts.h"
#include "telvo/history.h"
#include "telvo/session.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kContacts = 500;
constexpr int kRecordsPerContact = 2000;  // 1,000,000 in all
constexpr int kSearchRepetitions = 15;
constexpr int kBuildRepetitions = 3;
constexpr int kAppendRounds = 9;
constexpr int kAppendsPerRound = 300;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Both figures need at least one value. The median sorts a copy, so the samples keep their order,
// and the odd repetition counts 3, 9 and 15 give it a true middle. For rates the minimum is the
// slowest run, for times the fastest.
struct Figures {
    std::vector<double> values;
    double min() const { return *std::min_element(values.begin(), values.end()); }
    double median() const {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// Decodes the files as well as reading them, so the reference covers the parsing too. Each entry
// of the folder is taken for a history file, and the count returned is the base of both rates in
// main().
size_t readAllFiles(const std::string& logs) {
    size_t records = 0;
    for (const auto& entry : fs::directory_iterator(logs)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        records += telvo::history::readHistory(bytes).records.size();
    }
    return records;
}

using BenchSession = telvo::bench::HistoryBenchSession;

// Gives the mean over 300 appends, so one slow append is spread over the round: a single stall of
// 3 ms adds 10 microseconds to the result.
double appendRound(BenchSession& bench, int round) {
    std::string text = "round " + std::to_string(round) + " of appended words to search later";
    Clock::time_point start = Clock::now();
    for (int i = 0; i < kAppendsPerRound; ++i)
        telvo::history::recordMessage(bench.session(), bench.user(), nullptr, 1, text.c_str(),
                                      HISTORY_RECEIVED);
    return msSince(start) * 1000.0 / kAppendsPerRound;  // microseconds per append
}

}  // namespace

int main() {
    fs::path root =
        fs::temp_directory_path() / ("telvo-bench-search-" + std::to_string(::getpid()));
    std::string logs = (root / "Logs").string() + "/";
    std::vector<std::string> words = telvo::bench::vocabulary();
    std::printf("writing %d history files of %d records...\n", kContacts, kRecordsPerContact);
    telvo::bench::writeHistoryFiles(logs, words, kContacts, kRecordsPerContact);

    telvo::history::IndexerConfig config;
    config.logFolder = logs;
    config.indexPath = (root / "Index" / "history.db").string();
    config.codepage = 1252;

    // build, against reading and checking the same files
    Figures build, read;
    size_t records = 0;
    for (int r = 0; r < kBuildRepetitions; ++r) {
        Clock::time_point start = Clock::now();
        records = readAllFiles(logs);
        read.values.push_back(records / (msSince(start) / 1000.0));
        std::string error;
        start = Clock::now();
        if (telvo::history::updateIndex(config, true, &error) !=
            telvo::history::UpdateResult::Done) {
            std::printf("index build failed: %s\n", error.c_str());
            fs::remove_all(root);
            return 0;
        }
        build.values.push_back(records / (msSince(start) / 1000.0));
    }
    std::printf("\n%zu records over %d contacts\n", records, kContacts);
    std::printf("%-34s %12s %12s\n", "", "min", "median");
    std::printf("%-34s %10.0f/s %10.0f/s\n", "reading the files (reference)", read.min(),
                read.median());
    std::printf("%-34s %10.0f/s %10.0f/s   goal >= 100000/s: %s\n", "index build from the files",
                build.min(), build.median(), build.median() >= 100000 ? "met" : "NOT MET");
    telvo::bench::addSummaryRow({"history index build (records/s)", "reading the files",
                                 telvo::bench::figure(read.median(), "/s", 0),
                                 telvo::bench::figure(build.median(), "/s", 0),
                                 build.median() / read.median(), ">= 100000 /s",
                                 build.median() >= 100000});

    // searches: a word, the most common word, a prefix of many words, a phrase
    std::string error;
    auto store = telvo::platform::HistoryIndexStore::openForReading(config.indexPath, &error);
    std::string prefix = words[300].substr(0, 2) + "*";
    struct Query {
        const char* name;
        std::string text;
    } queries[] = {
        {"word", words[200]},
        {"word in most records", words[0]},
        {"prefix", prefix},
        {"phrase", "\"" + words[3] + " " + words[5] + "\""},
        {"word, one contact", words[200]},
    };
    for (const Query& query : queries) {
        telvo::platform::SearchFilter filter;
        if (std::string(query.name) == "word, one contact")
            filter.uin = 100042;
        Figures times;
        size_t hits = 0;
        for (int r = 0; r < kSearchRepetitions; ++r) {
            Clock::time_point start = Clock::now();
            hits = store->search(query.text, filter).hits.size();
            times.values.push_back(msSince(start));
        }
        std::printf("search %-27s %10.2fms %10.2fms   goal < 50 ms: %s (%s, %zu shown)\n",
                    query.name, times.min(), times.median(),
                    times.median() < 50 ? "met" : "NOT MET", query.text.c_str(), hits);
    }
    store.reset();

    // appends: without the index and with it, rounds interleaved
    fs::path plain = root / "plain";
    fs::path indexed = root / "indexed";
    fs::create_directories(plain);
    fs::create_directories(indexed);
    Figures without, with;
    {
        BenchSession off(plain);
        BenchSession on(indexed);
        telvo::history::startHistoryIndex(on.session());
        telvo::history::waitForHistoryIndex(on.session(), 60000);
        for (int round = 0; round < kAppendRounds; ++round) {
            without.values.push_back(appendRound(off, round));
            with.values.push_back(appendRound(on, round));
            telvo::history::waitForHistoryIndex(on.session(), 60000);
        }
    }
    // speed with the index over speed without: time without over time with
    double ratio = without.median() / with.median();
    double ratioMin = without.min() / with.min();
    std::printf("%-34s %10.1fus %10.1fus\n", "append, no index (reference)", without.min(),
                without.median());
    std::printf("%-34s %10.1fus %10.1fus   speed ratio %.2f (min %.2f), goal >= 0.9: %s\n",
                "append, index running", with.min(), with.median(), ratio, ratioMin,
                ratio >= 0.9 ? "met" : "NOT MET");
    telvo::bench::addSummaryRow({"history append, index running (speed)", "append, no index",
                                 telvo::bench::figure(without.median(), "us"),
                                 telvo::bench::figure(with.median(), "us"), ratio,
                                 ">= 0.9 x the speed", ratio >= 0.9});
    fs::remove_all(root);
    return 0;
}
