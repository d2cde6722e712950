#include "gui/historyworker.h"

namespace telvo::gui {

HistoryWorker::HistoryWorker() : m_thread([this] { loop(); }) {}

HistoryWorker::~HistoryWorker() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        if (m_searchCancel)
            m_searchCancel->store(true);
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void HistoryWorker::run(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void HistoryWorker::search(std::function<void(const std::atomic<bool>&)> job) {
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // the search typed before this one is stale: stop it
        if (m_searchCancel)
            m_searchCancel->store(true);
        m_searchCancel = cancel;
        m_jobs.push_back([job = std::move(job), cancel] {
            if (!cancel->load())
                job(*cancel);
        });
    }
    m_wake.notify_one();
}

void HistoryWorker::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

}  // namespace telvo::gui
