/*
 * Passes logon requests through worker threads: submit queues one, a worker verifies it and moves
 * it to the done list, and a byte on wakeFd tells the owner to call takeDone. One mutex guards
 * both queues and the busy count.
 */
#include "server/passwordchecks.h"

#include <unistd.h>

#include "server/passwordhash.h"

namespace telvo::server {

void PasswordChecks::start(int threads, int wakeFd) {
    m_wakeFd = wakeFd;
    m_stopping = false;
    for (int i = 0; i < threads; ++i) m_threads.emplace_back([this] { work(); });
}

void PasswordChecks::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_ready.notify_all();
    for (std::thread& thread : m_threads) thread.join();
    m_threads.clear();
}

void PasswordChecks::submit(LogonRequest request) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waiting.push_back(std::move(request));
    }
    m_ready.notify_one();
}

std::vector<LogonRequest> PasswordChecks::takeDone() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<LogonRequest> done;
    done.swap(m_done);
    return done;
}

void PasswordChecks::waitIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Without threads nothing would ever empty the queue, so that case returns at once.
    m_idle.wait(lock, [this] { return m_threads.empty() || (m_waiting.empty() && m_busy == 0); });
}

void PasswordChecks::work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_ready.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        // Stopping wins over waiting work: requests still queued are not checked.
        if (m_stopping)
            return;
        LogonRequest request = std::move(m_waiting.front());
        m_waiting.pop_front();
        ++m_busy;
        // The slow hash runs unlocked, so submit and the other workers go on meanwhile.
        lock.unlock();
        request.accepted = verifyPassword(request.password, request.hash);
        request.password.assign(request.password.size(), '\0');
        request.password.clear();
        lock.lock();
        m_done.push_back(std::move(request));
        // Lowered under the same lock as the push, so whoever sees idle also finds the result in
        // m_done.
        --m_busy;
        m_idle.notify_all();
        char one = 1;
        ssize_t written = ::write(m_wakeFd, &one, 1);
        (void)written;  // a full pipe already wakes the loop
    }
}

}  // namespace telvo::server
