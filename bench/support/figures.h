// The repeated measurements of one figure, with the minimum and median every
// benchmark reports, and the milliseconds since a moment.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace telvo::bench {

inline double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// 0 for no values, so a benchmark whose runs all failed still prints a row.
inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    std::vector<double> values;
    double min() const { return *std::min_element(values.begin(), values.end()); }
    double median() const { return bench::median(values); }
};

}  // namespace telvo::bench
