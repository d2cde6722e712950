#pragma once

#include <chrono>
#include <functional>

namespace telvo::support {

// A generous bound for waits on other threads: reached only when something is
// broken, never by a slow machine.
inline constexpr std::chrono::milliseconds kLongWait{10000};

// Polls predicate until it holds or the timeout passes; true when it held.
// Checked once more at the end, so a late success still counts.
bool waitUntil(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = kLongWait,
               std::chrono::milliseconds step = std::chrono::milliseconds(2));

}  // namespace telvo::support
