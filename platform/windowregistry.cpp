/*
 * Maps window handles to their receivers and loops and carries messages to them, queued or direct.
 * post() appends to the window's queue and asks its loop once for a delivery; the loop then calls
 * deliverQueued(), which takes batches out under the lock and calls the receiver without it. One
 * mutex guards the map and its entries, and handlers, schedule() and release functions run outside
 * it, so they may call back in. Threads busy with a window are listed in its active field, which
 * unregisterWindow() waits on.
 */
#include "platform/windowregistry.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace telvo::platform {

namespace detail {

// A run of 10000 messages is taken as 4096, 4096 and 1808, with the lock free for other threads
// while each batch is handled.
constexpr size_t kDeliveryBatch = 4096;

struct Posted {
    uint32_t message;
    TelvoParam first;
    TelvoParam second;
    void* block;
    ReleaseBlock release;
};

// Held by shared pointer, so a delivery or send under way can still use the entry after the window
// has left the map.
struct WindowEntry {
    MessageReceiver* receiver;
    MessageLoop* loop;
    std::deque<Posted> queue;
    bool alive = true;
    std::atomic<bool> open{true};  // alive, readable without the lock during a delivery
    bool scheduled = false;        // schedule() was asked for and no delivery has run since
    bool delivering = false;       // a deliverQueued round runs
    bool missed = false;           // a nested or concurrent deliverQueued came during the round
    // Threads inside receive() or schedule() for this window; unregister waits for them.
    std::vector<std::thread::id> active;
};

struct RegistryState {
    std::mutex mutex;
    std::condition_variable idle;
    std::unordered_map<TelvoWindow, std::shared_ptr<WindowEntry>> windows;
    TelvoWindow last = 0;
    std::atomic<uint64_t> dropped{0};
};

// Inline with a static inside: the toolchain makes it one object for the
// whole process even when this layer is linked into several shared libraries.
inline RegistryState& registryState() {
    static RegistryState state;
    return state;
}

}  // namespace detail

namespace {

using detail::kDeliveryBatch;
using detail::Posted;
using detail::WindowEntry;

detail::RegistryState& state() {
    return detail::registryState();
}

std::shared_ptr<WindowEntry> findLocked(TelvoWindow window) {
    auto& s = state();
    auto it = s.windows.find(window);
    return it == s.windows.end() ? nullptr : it->second;
}

void leaveLocked(WindowEntry& entry) {
    // Removes one entry only, since a thread that nests a send in a handler is listed once for
    // each level.
    auto it = std::find(entry.active.begin(), entry.active.end(), std::this_thread::get_id());
    if (it != entry.active.end())
        entry.active.erase(it);
    state().idle.notify_all();
}

void release(const Posted& posted) {
    if (posted.release != nullptr)
        posted.release(posted.block);
}

// Queues count messages under one lock; the loop is told once.
bool post(TelvoWindow window, const Posted* posted, size_t count) {
    auto& s = state();
    std::shared_ptr<WindowEntry> entry;
    bool schedule = false;
    {
        std::lock_guard lock(s.mutex);
        entry = window == 0 ? nullptr : findLocked(window);
        if (entry != nullptr) {
            entry->queue.insert(entry->queue.end(), posted, posted + count);
            // While a delivery is already asked for, more posts only lengthen the queue: 100 posts
            // before the loop runs make one schedule() call.
            if (!entry->scheduled) {
                entry->scheduled = true;
                schedule = true;
                // Listed before the lock goes, so an unregisterWindow() on another thread waits
                // until schedule() has returned and the loop is not used after it.
                entry->active.push_back(std::this_thread::get_id());
            }
        }
    }
    // The blocks are released here because the message already owns them; the caller must not free
    // them after a false result.
    if (entry == nullptr) {
        s.dropped.fetch_add(count, std::memory_order_relaxed);
        for (size_t i = 0; i < count; ++i) release(posted[i]);
        return false;
    }
    if (schedule) {
        entry->loop->schedule(window);
        std::lock_guard lock(s.mutex);
        leaveLocked(*entry);
    }
    return true;
}

}  // namespace

TelvoWindow registerWindow(MessageReceiver* receiver, MessageLoop* loop) {
    if (receiver == nullptr || loop == nullptr)
        return 0;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.last == UINT32_MAX)
        return 0;  // never hand out a handle twice
    TelvoWindow handle = ++s.last;
    auto entry = std::make_shared<WindowEntry>();
    entry->receiver = receiver;
    entry->loop = loop;
    s.windows.emplace(handle, std::move(entry));
    return handle;
}

void unregisterWindow(TelvoWindow window) {
    auto& s = state();
    std::deque<Posted> dropped;
    {
        std::unique_lock lock(s.mutex);
        std::shared_ptr<WindowEntry> entry = findLocked(window);
        if (entry == nullptr)
            return;
        // Leaving the map comes first: from here new posts and sends find nothing, so the active
        // list can only shrink.
        s.windows.erase(window);
        entry->alive = false;
        entry->open.store(false);
        dropped.swap(entry->queue);
        // A window may close itself from its own handler; only others are waited for.
        auto self = std::this_thread::get_id();
        s.idle.wait(lock, [&] {
            return std::all_of(entry->active.begin(), entry->active.end(),
                               [&](std::thread::id id) { return id == self; });
        });
    }
    s.dropped.fetch_add(dropped.size(), std::memory_order_relaxed);
    for (const Posted& posted : dropped) release(posted);
}

bool isWindow(TelvoWindow window) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return window != 0 && findLocked(window) != nullptr;
}

bool postMessage(TelvoWindow window, uint32_t message, TelvoParam first, TelvoParam second) {
    Posted posted{message, first, second, nullptr, nullptr};
    return post(window, &posted, 1);
}

bool postMessages(TelvoWindow window, const PostedMessage* messages, size_t count) {
    // An empty batch counts nothing as dropped and just tells whether the window exists.
    if (messages == nullptr || count == 0)
        return window != 0 && isWindow(window);
    std::vector<Posted> batch;
    batch.reserve(count);
    for (size_t i = 0; i < count; ++i)
        batch.push_back(
            Posted{messages[i].message, messages[i].first, messages[i].second, nullptr, nullptr});
    return post(window, batch.data(), count);
}

bool postOwnedMessage(TelvoWindow window, uint32_t message, TelvoParam first, void* block,
                      ReleaseBlock release) {
    // The block's address doubles as the second parameter. It is released right after receive()
    // returns, so a handler must not keep it.
    Posted posted{message, first, reinterpret_cast<TelvoParam>(block), block, release};
    return post(window, &posted, 1);
}

TelvoParam sendMessage(TelvoWindow window, uint32_t message, TelvoParam first, TelvoParam second) {
    auto& s = state();
    std::shared_ptr<WindowEntry> entry;
    {
        std::lock_guard lock(s.mutex);
        entry = window == 0 ? nullptr : findLocked(window);
        if (entry == nullptr)
            return 0;
        entry->active.push_back(std::this_thread::get_id());
    }
    TelvoParam result = 0;
    try {
        // The direct call does not look at the queue, so it can overtake messages posted earlier.
        // An exception becomes result 0, and leaveLocked() still runs; without it an
        // unregisterWindow() on another thread would wait for ever.
        result = entry->receiver->receive(message, first, second);
    } catch (...) {
        result = 0;
    }
    std::lock_guard lock(s.mutex);
    leaveLocked(*entry);
    return result;
}

void deliverQueued(TelvoWindow window) {
    auto& s = state();
    std::shared_ptr<WindowEntry> entry;
    size_t count = 0;
    {
        std::lock_guard lock(s.mutex);
        entry = findLocked(window);
        if (entry == nullptr)
            return;
        if (entry->delivering) {
            // the running round picks these up, in order, when it ends
            entry->missed = true;
            return;
        }
        entry->delivering = true;
        // Cleared before the handlers run, so a post from one of them asks for a new delivery.
        // With 3 messages queued, count is 3, and a fourth posted meanwhile waits for that one.
        entry->scheduled = false;
        count = entry->queue.size();
        entry->active.push_back(std::this_thread::get_id());
    }
    bool reschedule = false;
    {
        std::unique_lock lock(s.mutex);
        // taken in batches, so a long run (a list rebuild) costs one lock per
        // batch; a window closed by one of them drops the rest of its batch
        std::vector<Posted> batch;
        while (count > 0 && entry->alive && !entry->queue.empty()) {
            size_t take = std::min({count, entry->queue.size(), kDeliveryBatch});
            batch.assign(entry->queue.begin(),
                         entry->queue.begin() + static_cast<std::ptrdiff_t>(take));
            entry->queue.erase(entry->queue.begin(),
                               entry->queue.begin() + static_cast<std::ptrdiff_t>(take));
            count -= take;
            lock.unlock();
            size_t delivered = 0;
            // A handler may close the window, so open is read again before each message. Closed by
            // the second of five, the other three are counted as dropped and released.
            for (; delivered < batch.size() && entry->open.load(); ++delivered) {
                const Posted& posted = batch[delivered];
                try {
                    entry->receiver->receive(posted.message, posted.first, posted.second);
                } catch (...) {
                }
                release(posted);
            }
            if (delivered < batch.size()) {
                s.dropped.fetch_add(batch.size() - delivered, std::memory_order_relaxed);
                for (size_t i = delivered; i < batch.size(); ++i) release(batch[i]);
            }
            lock.lock();
        }
        entry->delivering = false;
        // a schedule that a nested round swallowed must be made again
        if (entry->missed && entry->alive && !entry->queue.empty()) {
            // Case: a handler posts a message and runs a nested loop, whose deliverQueued()
            // returns at once. scheduled is still true, so later posts would not ask again and the
            // message would stay queued.
            entry->scheduled = true;
            reschedule = true;
        }
        entry->missed = false;
        // With a schedule() to make, this thread stays listed until it returns, so the loop
        // outlives the call.
        if (!reschedule)
            leaveLocked(*entry);
    }
    if (reschedule) {
        entry->loop->schedule(window);
        std::lock_guard lock(s.mutex);
        leaveLocked(*entry);
    }
}

uint64_t droppedMessageCount() {
    return state().dropped.load(std::memory_order_relaxed);
}

size_t queuedMessageCount(TelvoWindow window) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::shared_ptr<WindowEntry> entry = findLocked(window);
    return entry == nullptr ? 0 : entry->queue.size();
}

MessageLoop* windowLoop(TelvoWindow window) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::shared_ptr<WindowEntry> entry = findLocked(window);
    // The pointer is good only while the window stays registered, since nothing here holds the
    // loop.
    return entry == nullptr ? nullptr : entry->loop;
}

}  // namespace telvo::platform
