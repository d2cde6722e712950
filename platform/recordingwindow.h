#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/headlessloop.h"
#include "platform/windowregistry.h"

namespace telvo::platform {

struct RecordedMessage {
    uint32_t message = 0;
    TelvoParam first = 0;
    TelvoParam second = 0;
};

// A registered window that records every message it gets, posted or sent.
// Posted messages arrive when its loop is drained: either a loop given by the
// test, or its own HeadlessLoop, which the wait helpers drain. Thread-safe.
class RecordingWindow final : public MessageReceiver {
  public:
    // Registers on the given loop, or on its own when none is given. Sends are
    // answered with 0 unless a handler is set.
    explicit RecordingWindow(HeadlessLoop* loop = nullptr);
    ~RecordingWindow() override;
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    TelvoWindow handle() const { return m_handle; }
    HeadlessLoop& loop() { return *m_loop; }

    // Runs for each message after it is recorded, on the delivering thread;
    // its result is what a send returns. Owned blocks are freed after it.
    using Handler = std::function<TelvoParam(uint32_t, TelvoParam, TelvoParam)>;
    void setHandler(Handler handler);

    TelvoParam receive(uint32_t message, TelvoParam first, TelvoParam second) override;

    std::vector<RecordedMessage> messages() const;
    // Only the messages with this number, in order of arrival.
    std::vector<RecordedMessage> messages(uint32_t message) const;
    int count(uint32_t message) const;
    size_t total() const;
    std::optional<RecordedMessage> last(uint32_t message) const;
    void clear();

    // Drains the loop until the message has arrived count times in all.
    bool waitForMessage(uint32_t message,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10),
                        int count = 1);
    // Drains the loop until predicate() holds.
    bool waitFor(const std::function<bool()>& predicate,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Delivers what is pending now.
    void processPending() { m_loop->processPending(); }

  private:
    std::optional<HeadlessLoop> m_ownLoop;
    HeadlessLoop* m_loop;
    TelvoWindow m_handle = 0;
    mutable std::mutex m_mutex;
    std::vector<RecordedMessage> m_messages;
    Handler m_handler;
};

}  // namespace telvo::platform
