// A stand-in for the platform's window registry, linked only while the
// platform layer is not part of the build.
#include <deque>
#include <map>
#include <mutex>

#include "platform/windowregistry.h"

namespace telvo::platform {

namespace {

// A message waiting for delivery. If release is set, the queue owns block and must call release
// exactly once, after delivery or when the message is discarded.
struct Queued {
    uint32_t message;
    TelvoParam first;
    TelvoParam second;
    void* block;
    ReleaseBlock release;
};

struct Entry {
    MessageReceiver* receiver;
    MessageLoop* loop;
    std::deque<Queued> queue;
};

// Guards the window table, the handle counter and the drop counter.
std::mutex g_lock;
std::map<TelvoWindow, Entry> g_windows;
// Counts up from 1 and never reuses a handle, so 0 can stand for no window and an old handle does
// not reach a newer window.
TelvoWindow g_next = 1;
uint64_t g_dropped = 0;

void drop(const Queued& q) {
    if (q.release != nullptr)
        q.release(q.block);
}

bool enqueue(TelvoWindow window, const Queued& q) {
    MessageLoop* loop = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto found = g_windows.find(window);
        if (window == 0 || found == g_windows.end()) {
            ++g_dropped;
            drop(q);
            return false;
        }
        found->second.queue.push_back(q);
        loop = found->second.loop;
    }
    // Called with the lock released, because schedule() runs foreign code that may call back into
    // the registry.
    if (loop != nullptr)
        loop->schedule(window);
    return true;
}

}  // namespace

TelvoWindow registerWindow(MessageReceiver* receiver, MessageLoop* loop) {
    std::lock_guard<std::mutex> lock(g_lock);
    TelvoWindow window = g_next++;
    g_windows[window] = Entry{receiver, loop, {}};
    return window;
}

void unregisterWindow(TelvoWindow window) {
    std::deque<Queued> left;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto found = g_windows.find(window);
        if (found == g_windows.end())
            return;
        // The queue is moved out so that its blocks are released after the lock is given up.
        left.swap(found->second.queue);
        g_windows.erase(found);
    }
    for (const Queued& q : left) drop(q);
}

bool isWindow(TelvoWindow window) {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_windows.count(window) != 0;
}

bool postMessage(TelvoWindow window, uint32_t message, TelvoParam first, TelvoParam second) {
    return enqueue(window, Queued{message, first, second, nullptr, nullptr});
}

// Ownership of the block passes with the call: it is released even when the result is false. The
// receiver sees its address as the second parameter.
bool postOwnedMessage(TelvoWindow window, uint32_t message, TelvoParam first, void* block,
                      ReleaseBlock release) {
    return enqueue(window,
                   Queued{message, first, reinterpret_cast<TelvoParam>(block), block, release});
}

// Runs the receiver on the calling thread and bypasses the queue, so a sent message overtakes
// those already posted. An unknown window answers 0.
TelvoParam sendMessage(TelvoWindow window, uint32_t message, TelvoParam first, TelvoParam second) {
    MessageReceiver* receiver = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto found = g_windows.find(window);
        if (found == g_windows.end())
            return 0;
        receiver = found->second.receiver;
    }
    return receiver->receive(message, first, second);
}

// Takes one message at a time and looks the window up again each round, because the receiver may
// post more or unregister the window. Messages posted during delivery are delivered in the same
// call.
void deliverQueued(TelvoWindow window) {
    for (;;) {
        Queued q{};
        MessageReceiver* receiver = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            auto found = g_windows.find(window);
            if (found == g_windows.end() || found->second.queue.empty())
                return;
            q = found->second.queue.front();
            found->second.queue.pop_front();
            receiver = found->second.receiver;
        }
        receiver->receive(q.message, q.first, q.second);
        // The block is released only after receive() returns, so a receiver must copy what it
        // wants to keep.
        drop(q);
    }
}

// Counts posts to unknown windows only; messages discarded by unregisterWindow() are not included.
uint64_t droppedMessageCount() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_dropped;
}

}  // namespace telvo::platform
