/*
 * Checks how messages travel through window handles, using recording windows and loops without a
 * real user interface. A post puts a message in the window's queue and a later loop round hands it
 * to the handler, while a send calls the handler directly on the calling thread. The tests pin
 * down order per sender, ownership of attached blocks and what happens to messages for closed
 * windows. They also cover handlers that close their window, post again or run a nested loop, and
 * a close that overlaps a delivery on another thread.
 */
#include "platform/windowregistry.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "platform/headlessloop.h"
#include "platform/recordingwindow.h"

namespace telvo::platform {
namespace {

// Shared between tests, so each test that counts releases sets it to 0 first.
std::atomic<int> g_released{0};

// Deletes the block as an int, so it fits only blocks made with new int.
void countRelease(void* block) {
    delete static_cast<int*>(block);
    g_released.fetch_add(1);
}

TEST(WindowRegistry, PostedMessagesArriveInOrderOnlyWhenTheLoopRuns) {
    RecordingWindow window;
    // The parameters carry i and -i, so swapping them would be noticed for every message but the
    // first.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(postMessage(window.handle(), 1000 + i, i, -i));
    EXPECT_EQ(window.total(), 0u);  // queued, not delivered on the posting thread
    EXPECT_EQ(queuedMessageCount(window.handle()), 50u);
    window.processPending();
    auto got = window.messages();
    ASSERT_EQ(got.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(got[i].message, 1000u + i);
        EXPECT_EQ(got[i].first, i);
        EXPECT_EQ(got[i].second, -i);
    }
}

TEST(WindowRegistry, ManyPostingThreadsKeepEachSendersOrder) {
    // Both windows hold a pointer to this loop, so it is declared first and destroyed last.
    HeadlessLoop loop;
    RecordingWindow a(&loop), b(&loop);
    constexpr int kThreads = 8, kEach = 500;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            // The first parameter names the posting thread and the second is its running number,
            // which is what the order check below relies on. Each window receives 8 * 500 = 4000
            // messages.
            for (int i = 0; i < kEach; ++i) {
                postMessage(a.handle(), 7, t, i);
                postMessage(b.handle(), 8, t, i);
            }
        });
    // deliver while they post
    EXPECT_TRUE(loop.waitFor(
        [&] { return a.total() == kThreads * kEach && b.total() == kThreads * kEach; }));
    for (auto& p : posters) p.join();
    for (RecordingWindow* w : {&a, &b}) {
        // next[t] is the number expected next from thread t. Messages of different threads may mix
        // freely; only a gap, repeat or swap within one thread fails.
        std::vector<TelvoParam> next(kThreads, 0);
        for (const RecordedMessage& m : w->messages()) {
            ASSERT_EQ(m.second, next[m.first]) << "thread " << m.first << " out of order";
            ++next[m.first];
        }
    }
}

TEST(WindowRegistry, PostsToZeroOrAClosedWindowAreDroppedAndCountedAndFreeTheirBlock) {
    g_released = 0;
    // The count carries on from earlier tests, so only the difference is compared.
    uint64_t before = droppedMessageCount();
    EXPECT_FALSE(postMessage(0, 1, 0, 0));

    TelvoWindow gone;
    {
        RecordingWindow window;
        gone = window.handle();
        // queued when the window closes: dropped, block freed, never delivered
        ASSERT_TRUE(postOwnedMessage(gone, 2, 0, new int(1), countRelease));
        ASSERT_TRUE(postMessage(gone, 3, 0, 0));
    }
    EXPECT_EQ(g_released.load(), 1);
    EXPECT_FALSE(isWindow(gone));
    // The block belongs to the registry even when the post fails. The caller must not delete it,
    // or it would be freed twice.
    EXPECT_FALSE(postOwnedMessage(gone, 4, 0, new int(2), countRelease));
    EXPECT_EQ(g_released.load(), 2);
    EXPECT_EQ(sendMessage(gone, 5, 0, 0), 0);
    // The four are the post to handle 0, the two messages queued at the close and the owned post
    // afterwards. The failed send answers 0 and is not counted.
    EXPECT_EQ(droppedMessageCount() - before, 4u);
}

TEST(WindowRegistry, OwnedBlockIsHandedOverAndFreedAfterDelivery) {
    g_released = 0;
    RecordingWindow window;
    int seen = 0;
    window.setHandler([&](uint32_t, TelvoParam, TelvoParam second) {
        // The block arrives as a pointer in the second parameter and may be used only until the
        // handler returns.
        seen = *reinterpret_cast<int*>(second);
        EXPECT_EQ(g_released.load(), 0);  // still alive while the handler runs
        return 0;
    });
    ASSERT_TRUE(postOwnedMessage(window.handle(), 9, 0, new int(42), countRelease));
    window.processPending();
    EXPECT_EQ(seen, 42);
    EXPECT_EQ(g_released.load(), 1);
}

TEST(WindowRegistry, HandlesAreNeverReused) {
    TelvoWindow first;
    {
        RecordingWindow window;
        first = window.handle();
    }
    RecordingWindow next;
    EXPECT_NE(next.handle(), first);
    // Handles grow, so an old one cannot come to mean a newer window. The late post below
    // therefore fails instead of reaching the wrong window.
    EXPECT_GT(next.handle(), first);
    EXPECT_FALSE(postMessage(first, 1, 0, 0));
    next.processPending();
    EXPECT_EQ(next.total(), 0u);
}

TEST(WindowRegistry, SendIsADirectCallThatReturnsTheHandlersAnswer) {
    RecordingWindow window;
    std::thread::id caller;
    window.setHandler([&](uint32_t message, TelvoParam first, TelvoParam) {
        caller = std::this_thread::get_id();
        return static_cast<TelvoParam>(message) + first;
    });
    EXPECT_EQ(sendMessage(window.handle(), 100, 5, 0), 105);
    EXPECT_EQ(caller, std::this_thread::get_id());
    // A sent message is recorded just like a posted one.
    EXPECT_EQ(window.count(100), 1);
}

TEST(WindowRegistry, AWindowMayCloseItselfFromItsHandler) {
    HeadlessLoop loop;
    auto window = std::make_unique<RecordingWindow>(&loop);
    TelvoWindow handle = window->handle();
    window->setHandler([&](uint32_t message, TelvoParam, TelvoParam) {
        // unregisterWindow ends the registration only. The RecordingWindow object stays alive, so
        // its counts can still be read after the loop.
        if (message == 1)
            unregisterWindow(handle);
        return 0;
    });
    postMessage(handle, 1, 0, 0);
    postMessage(handle, 2, 0, 0);  // queued behind the close: dropped
    loop.processPending();
    EXPECT_EQ(window->count(1), 1);
    EXPECT_EQ(window->count(2), 0);
    EXPECT_FALSE(isWindow(handle));
}

TEST(WindowRegistry, PostsFromAHandlerWaitForTheNextRound) {
    RecordingWindow window;
    window.setHandler([&](uint32_t message, TelvoParam first, TelvoParam) {
        // The limit ends the chain: first runs through 0, 1, 2 and 3, which gives four deliveries
        // in all.
        if (message == 1 && first < 3)
            postMessage(window.handle(), 1, first + 1, 0);
        return 0;
    });
    postMessage(window.handle(), 1, 0, 0);
    deliverQueued(window.handle());  // one round delivers only what was there
    EXPECT_EQ(window.count(1), 1);
    // Unlike the single round above, this goes on until the queue is empty, including messages
    // posted along the way.
    window.processPending();
    EXPECT_EQ(window.count(1), 4);
    EXPECT_EQ(window.last(1)->first, 3);
}

TEST(WindowRegistry, NestedLoopInsideAHandlerLosesNothing) {
    // like a modal dialog that runs the event loop from inside a handler
    HeadlessLoop loop;
    RecordingWindow window(&loop);
    window.setHandler([&](uint32_t message, TelvoParam, TelvoParam) {
        if (message == 1) {
            postMessage(window.handle(), 2, 0, 0);
            loop.processPending();  // the window is busy: 2 must wait, not vanish
            EXPECT_EQ(window.count(2), 0);
        }
        return 0;
    });
    postMessage(window.handle(), 1, 0, 0);
    loop.processPending();
    EXPECT_TRUE(window.waitForMessage(2));
    auto got = window.messages();
    // Exactly two messages means that the nested loop neither lost message 2 nor delivered it
    // twice.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, 1u);
    EXPECT_EQ(got[1].message, 2u);
}

TEST(WindowRegistry, UnregisterWaitsForADeliveryOnAnotherThread) {
    HeadlessLoop loop;
    auto window = std::make_unique<RecordingWindow>(&loop);
    // The flags fix the order across three threads: the handler has started, it may end, it has
    // ended.
    std::atomic<bool> inHandler{false}, release{false}, handlerDone{false};
    window->setHandler([&](uint32_t, TelvoParam, TelvoParam) {
        inHandler = true;
        while (!release) std::this_thread::yield();
        handlerDone = true;
        return 0;
    });
    postMessage(window->handle(), 1, 0, 0);
    // Copied now because the closer resets the window pointer while this thread still has to ask
    // about the handle.
    TelvoWindow handle = window->handle();
    std::thread deliverer([&] { loop.processPending(); });
    while (!inHandler) std::this_thread::yield();
    std::thread closer([&] {
        window.reset();  // must not return while the handler still runs
        EXPECT_TRUE(handlerDone.load());
    });
    // the handle is gone as soon as the close starts; only then let the handler end
    while (isWindow(handle)) std::this_thread::yield();
    // Setting this before the handle is gone could let the handler finish before the close begins,
    // and the wait would go untested.
    release = true;
    closer.join();
    deliverer.join();
}

}  // namespace
}  // namespace telvo::platform
