/*
 * Queues window handles from any thread and delivers on the thread that drains. schedule appends
 * under the lock and wakes a waiter; processPending takes the queue a batch at a time and calls
 * deliverQueued for each entry; waitFor alternates such drains with its predicate and short
 * sleeps.
 */
#include "platform/headlessloop.h"

#include <algorithm>

namespace telvo::platform {

namespace {
// A window that keeps posting to itself must not hold a drain forever.
constexpr int kMaxRounds = 100000;
// How often waitFor looks at its predicate when nothing is scheduled.
constexpr std::chrono::milliseconds kPollStep{2};
}  // namespace

void HeadlessLoop::schedule(TelvoWindow window) {
    {
        std::lock_guard lock(m_mutex);
        m_scheduled.push_back(window);
    }
    m_wake.notify_all();
}

int HeadlessLoop::processPending() {
    int rounds = 0;
    // Tested between batches, so a batch once taken is delivered whole, even past the limit.
    while (rounds < kMaxRounds) {
        std::deque<TelvoWindow> batch;
        {
            std::lock_guard lock(m_mutex);
            if (m_scheduled.empty())
                break;
            // The swap lets delivery run without the lock, so deliverQueued may lead to schedule
            // without a deadlock; those windows form the next batch.
            batch.swap(m_scheduled);
        }
        for (TelvoWindow window : batch) {
            deliverQueued(window);
            ++rounds;
        }
    }
    return rounds;
}

bool HeadlessLoop::waitFor(const std::function<bool()>& predicate,
                           std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        processPending();
        if (predicate())
            return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        auto step = std::min<std::chrono::steady_clock::duration>(deadline - now, kPollStep);
        std::unique_lock lock(m_mutex);
        // Wakes at once for a scheduled window, otherwise after at most 2 ms to test the predicate
        // again.
        m_wake.wait_for(lock, step, [this] { return !m_scheduled.empty(); });
    }
}

size_t HeadlessLoop::pendingCount() const {
    std::lock_guard lock(m_mutex);
    return m_scheduled.size();
}

}  // namespace telvo::platform
