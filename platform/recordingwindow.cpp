/*
 * Records the messages delivered to a registered window so that a test can query them or wait for
 * them. receive() appends to m_messages under m_mutex, the queries read it under the same lock,
 * and the wait helpers drain the loop while testing a condition.
 */
#include "platform/recordingwindow.h"

namespace telvo::platform {

RecordingWindow::RecordingWindow(HeadlessLoop* loop) {
    if (loop == nullptr) {
        m_ownLoop.emplace();
        loop = &*m_ownLoop;
    }
    m_loop = loop;
    m_handle = registerWindow(this, m_loop);
}

RecordingWindow::~RecordingWindow() {
    // Runs before the members are destroyed, so m_ownLoop, the handler and the record still exist
    // while the window is being unregistered.
    unregisterWindow(m_handle);
}

void RecordingWindow::setHandler(Handler handler) {
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

TelvoParam RecordingWindow::receive(uint32_t message, TelvoParam first, TelvoParam second) {
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        m_messages.push_back({message, first, second});
        // Copied so that it can run without the lock. The mutex is not recursive, so a handler
        // calling count() or messages() would otherwise deadlock.
        handler = m_handler;
    }
    return handler ? handler(message, first, second) : 0;
}

std::vector<RecordedMessage> RecordingWindow::messages() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::vector<RecordedMessage> RecordingWindow::messages(uint32_t message) const {
    std::lock_guard lock(m_mutex);
    std::vector<RecordedMessage> found;
    for (const RecordedMessage& m : m_messages)
        if (m.message == message)
            found.push_back(m);
    return found;
}

int RecordingWindow::count(uint32_t message) const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const RecordedMessage& m : m_messages) n += m.message == message ? 1 : 0;
    return n;
}

size_t RecordingWindow::total() const {
    std::lock_guard lock(m_mutex);
    return m_messages.size();
}

std::optional<RecordedMessage> RecordingWindow::last(uint32_t message) const {
    std::lock_guard lock(m_mutex);
    // Searches from the back, so the newest match is found first.
    for (auto it = m_messages.rbegin(); it != m_messages.rend(); ++it)
        if (it->message == message)
            return *it;
    return std::nullopt;
}

void RecordingWindow::clear() {
    std::lock_guard lock(m_mutex);
    m_messages.clear();
}

bool RecordingWindow::waitForMessage(uint32_t message, std::chrono::milliseconds timeout,
                                     int count) {
    // Counts everything recorded since the last clear(). With two already there, a count of 2
    // succeeds without a new arrival; waiting for one more takes 3.
    return m_loop->waitFor([&] { return this->count(message) >= count; }, timeout);
}

bool RecordingWindow::waitFor(const std::function<bool()>& predicate,
                              std::chrono::milliseconds timeout) {
    return m_loop->waitFor(predicate, timeout);
}

}  // namespace telvo::platform
