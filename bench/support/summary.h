// Rows of the table `make bench` prints at its end. A benchmark adds a row per
// goal: what was measured, its reference (measured in the same run), both
// figures as text with their units, the ratio Telvo / reference, the goal and
// whether it was met. scripts/bench.sh collects the rows through the file named
// by TELVO_BENCH_SUMMARY; without it a row is only printed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace telvo::bench {

struct SummaryRow {
    std::string work;             // "load 100,000 contacts"
    std::string reference;        // "read, split, hash the file"
    std::string referenceFigure;  // "18.0 ms"
    std::string telvo;            // "31.2 ms"
    double ratio = 0;             // Telvo / reference; 0 when there is none
    std::string goal;             // "<= 40 ms, <= 2 x"
    bool met = false;
};

// Figures as the table shows them: "%.*f unit".
inline std::string figure(double value, const char* unit, int decimals = 1) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f %s", decimals, value, unit);
    return text;
}

inline void addSummaryRow(const SummaryRow& row) {
    auto clean = [](std::string text) {
        for (char& c : text)
            if (c == '\t' || c == '\n')
                c = ' ';
        return text;
    };
    char ratio[32] = "-";
    if (row.ratio > 0)
        std::snprintf(ratio, sizeof ratio, "%.2f", row.ratio);
    std::string line = clean(row.work) + '\t' + clean(row.reference) + '\t' +
                       clean(row.referenceFigure) + '\t' + clean(row.telvo) + '\t' + ratio + '\t' +
                       clean(row.goal) + '\t' + (row.met ? "met" : "not met") + '\n';
    std::printf("summary: %s", line.c_str());
    std::fflush(stdout);
    const char* path = std::getenv("TELVO_BENCH_SUMMARY");
    if (path == nullptr || *path == '\0')
        return;
    // one write with O_APPEND: rows of benchmarks run side by side never mix
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ssize_t written = ::write(fd, line.data(), line.size());
    (void)written;
    ::close(fd);
}

}  // namespace telvo::bench
