/*
 * Runs short-lived threads through their whole cycle: start, a join with a time limit, the end of
 * the body, and a restart of the same object. The last test uses several such threads to show that
 * the process lock keeps them apart.
 */
#include "platform/namedthread.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>

#include "platform/processlock.h"

namespace telvo::platform {
namespace {

TEST(NamedThread, BoundedJoinReportsARunningThreadAndJoinsAnEndedOne) {
    std::atomic<bool> stop{false};
    std::string seenName;
    NamedThread thread("telvo-worker-with-long-name", [&] {
        // A plain string written by the worker; the test reads it only after the successful join.
        seenName = currentThreadName();
        while (!stop) std::this_thread::yield();
    });
    EXPECT_TRUE(thread.started());
    EXPECT_FALSE(thread.joinFor(20));  // still running: not killed, still there
    EXPECT_TRUE(thread.running());
    stop = true;
    EXPECT_TRUE(thread.joinFor(std::chrono::seconds(10)));
    EXPECT_TRUE(thread.ended());
    EXPECT_EQ(seenName, "telvo-worker-wi");  // the system keeps 15 bytes
    EXPECT_EQ(thread.name(), "telvo-worker-with-long-name");
}

TEST(NamedThread, ExceptionEndsTheThreadAndItCanBeStartedAgain) {
    NamedThread thread;
    EXPECT_TRUE(thread.joinFor(0));  // never started
    // A thread that was never started has nothing to join, yet it does not count as ended.
    EXPECT_FALSE(thread.ended());
    ASSERT_TRUE(thread.start("thrower", [] { throw std::runtime_error("boom"); }));
    // Refused until the first thread has been joined, even if its body has already thrown and
    // finished.
    EXPECT_FALSE(thread.start("twice", [] {}));
    EXPECT_TRUE(thread.joinFor(std::chrono::seconds(10)));
    std::atomic<int> ran{0};
    ASSERT_TRUE(thread.start("again", [&] { ran = 1; }));
    thread.join();
    EXPECT_EQ(ran.load(), 1);
}

TEST(NamedThread, ProcessLockExcludesOtherThreads) {
    // Deliberately not atomic: only the lock protects it, and a lost update would leave the total
    // below 4 * 10000.
    int counter = 0;
    std::vector<std::unique_ptr<NamedThread>> threads;
    for (int t = 0; t < 4; ++t)
        threads.push_back(std::make_unique<NamedThread>("adder", [&] {
            for (int i = 0; i < 10000; ++i) {
                ProcessLock lock;
                ++counter;
            }
        }));
    for (auto& t : threads) EXPECT_TRUE(t->joinFor(std::chrono::seconds(30)));
    EXPECT_EQ(counter, 40000);
}

}  // namespace
}  // namespace telvo::platform
