// One thread for the history window's slow work (searches, reading history
// files), so the interface thread never waits for the disk or the index.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace telvo::gui {

class HistoryWorker {
  public:
    HistoryWorker();
    // Cancels the running search and waits for the thread.
    ~HistoryWorker();
    HistoryWorker(const HistoryWorker&) = delete;
    HistoryWorker& operator=(const HistoryWorker&) = delete;

    // Runs job on the worker; a search job gets a flag that a newer search sets.
    void run(std::function<void()> job);
    void search(std::function<void(const std::atomic<bool>& cancelled)> job);

  private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::shared_ptr<std::atomic<bool>> m_searchCancel;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace telvo::gui
