#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/windowregistry.h"

namespace telvo::platform {

// A message loop without a toolkit: schedule() only queues, and the thread
// that owns the loop (usually a test's main thread) delivers by draining it.
// Thread-safe; one loop may serve many windows.
class HeadlessLoop final : public MessageLoop {
  public:
    void schedule(TelvoWindow window) override;

    // Delivers everything scheduled so far, and what that delivery scheduled
    // in turn; returns the number of deliverQueued rounds run.
    int processPending();
    // Drains until predicate() holds or the time-out passes (checked after
    // each round and whenever something is scheduled). True when it held.
    bool waitFor(const std::function<bool()>& predicate,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Windows scheduled and not yet drained.
    size_t pendingCount() const;

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<TelvoWindow> m_scheduled;
};

}  // namespace telvo::platform
