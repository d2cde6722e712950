#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace telvo::platform {

// A thread with a name (shown by debuggers and top, first 15 bytes) that
// knows when its body has returned, so owners can wait for it with a bound.
// There is no killing: a thread that does not end is waited for again or left
// running, never stopped from outside.
class NamedThread {
  public:
    NamedThread() = default;
    // Starts at once; see start().
    NamedThread(std::string name, std::function<void()> body);
    // Joins a thread that has ended; one still running is detached and keeps
    // what its body owns.
    ~NamedThread();
    NamedThread(const NamedThread&) = delete;
    NamedThread& operator=(const NamedThread&) = delete;

    // False when a thread was already started and not joined, or the system
    // refused a new one. An exception leaving the body ends the thread.
    bool start(std::string name, std::function<void()> body);

    bool started() const;
    // The body has returned (true also after join). Any thread may ask.
    bool ended() const;
    // Started and not yet ended.
    bool running() const { return started() && !ended(); }

    // Waits up to timeout for the body to return; true (and joined) when it
    // did, false when it still runs. True at once when never started.
    bool joinFor(std::chrono::milliseconds timeout);
    bool joinFor(int milliseconds) { return joinFor(std::chrono::milliseconds(milliseconds)); }
    // Waits without a bound.
    void join();
    // Lets it run on unowned.
    void detach();

    const std::string& name() const { return m_name; }
    // Not the calling thread's id when called from inside the body before
    // start() has returned; use std::this_thread there.
    std::thread::id id() const;

  private:
    struct State;
    std::string m_name;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
    mutable std::mutex m_joinMutex;   // guards m_thread
    mutable std::mutex m_stateMutex;  // guards m_state, never held while waiting
    std::shared_ptr<State> currentState() const;
};

// Names the calling thread (first 15 bytes kept).
void setCurrentThreadName(const std::string& name);
std::string currentThreadName();

}  // namespace telvo::platform
