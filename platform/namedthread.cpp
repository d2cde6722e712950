/*
 * Runs a body on a named std::thread and records its return in a State block owned jointly by the
 * thread and the NamedThread object. The thread captures only copies, never the object itself, so
 * it can outlive its owner. Waiting uses the block's condition variable, which gives a bounded
 * wait that std::thread lacks. Locks are taken in the order m_joinMutex, m_stateMutex, then the
 * block's mutex.
 */
#include "platform/namedthread.h"

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <pthread.h>

namespace telvo::platform {

namespace {
// Linux keeps 15 bytes of a thread name plus the terminator.
constexpr size_t kMaxThreadName = 15;
}  // namespace

struct NamedThread::State {
    std::mutex mutex;
    std::condition_variable done;
    bool ended = false;
};

NamedThread::NamedThread(std::string name, std::function<void()> body) {
    start(std::move(name), std::move(body));
}

NamedThread::~NamedThread() {
    std::lock_guard lock(m_joinMutex);
    if (!m_thread.joinable())
        return;
    // Joining a thread that has ended waits only for its last exit steps, so the destructor does
    // not block on a running body.
    if (ended())
        m_thread.join();
    else
        m_thread.detach();  // it shares its state block, so nothing it uses goes
}

bool NamedThread::start(std::string name, std::function<void()> body) {
    std::lock_guard lock(m_joinMutex);
    // Assigning over a joinable std::thread would terminate the process. After a join or detach a
    // new start is accepted and gets its own State.
    if (m_thread.joinable())
        return false;
    m_name = std::move(name);
    auto state = std::make_shared<State>();
    try {
        m_thread = std::thread([state, name = m_name, body = std::move(body)] {
            setCurrentThreadName(name);
            try {
                body();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "thread %s ended by an exception: %s\n", name.c_str(),
                             e.what());
            } catch (...) {
                std::fprintf(stderr, "thread %s ended by an exception\n", name.c_str());
            }
            // Reached after a normal return and after a caught exception alike, so waiters are
            // woken in both cases.
            std::lock_guard stateLock(state->mutex);
            state->ended = true;
            state->done.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    std::lock_guard stateLock(m_stateMutex);
    // Published only once the thread exists, so a refused start leaves the earlier state, or none,
    // in place.
    m_state = std::move(state);
    return true;
}

std::shared_ptr<NamedThread::State> NamedThread::currentState() const {
    std::lock_guard lock(m_stateMutex);
    return m_state;
}

bool NamedThread::started() const {
    return currentState() != nullptr;
}

bool NamedThread::ended() const {
    std::shared_ptr<State> state = currentState();
    if (state == nullptr)
        return false;
    std::lock_guard stateLock(state->mutex);
    return state->ended;
}

// Holds m_joinMutex for the whole wait, so start, join, detach and id block meanwhile; started and
// ended do not, as they need only the state.
bool NamedThread::joinFor(std::chrono::milliseconds timeout) {
    std::lock_guard lock(m_joinMutex);
    std::shared_ptr<State> state = currentState();
    if (state == nullptr)
        return true;
    {
        std::unique_lock stateLock(state->mutex);
        // The predicate is tested before sleeping, so a body that ended earlier is noticed at once
        // even though its notification has passed.
        if (!state->done.wait_for(stateLock, timeout, [&] { return state->ended; }))
            return false;
    }
    if (m_thread.joinable())
        m_thread.join();  // its body has returned; only the thread's exit is left
    return true;
}

void NamedThread::join() {
    std::lock_guard lock(m_joinMutex);
    if (m_thread.joinable())
        m_thread.join();
}

void NamedThread::detach() {
    std::lock_guard lock(m_joinMutex);
    if (m_thread.joinable())
        m_thread.detach();
}

std::thread::id NamedThread::id() const {
    std::lock_guard lock(m_joinMutex);
    return m_thread.get_id();
}

void setCurrentThreadName(const std::string& name) {
    // Linux rejects a longer name outright instead of shortening it: "profile-importer" has 16
    // bytes and is set as "profile-importe".
    std::string cut = name.substr(0, kMaxThreadName);
    ::pthread_setname_np(::pthread_self(), cut.c_str());
}

std::string currentThreadName() {
    char name[kMaxThreadName + 1] = {};
    if (::pthread_getname_np(::pthread_self(), name, sizeof name) != 0)
        return {};
    return name;
}

}  // namespace telvo::platform
