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

struct Figures {
    std::vector<double> values;
    double min() const { return *std::min_element(values.begin(), values.end()); }
    double median() const {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

}  // namespace telvo::bench
