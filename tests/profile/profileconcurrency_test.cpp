/*
 * Puts one profile file under competing writers and checks that no write is lost and that locks
 * are respected. The first test forks two processes that hold at a pipe, start together and write
 * separate applications into the same file. The others take an exclusive SQLite lock through a
 * second connection: once a store write must wait until the lock is released, once it must give up
 * and leave the old value.
 */
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/profile/profilestore.h"
#include "profile/tempfolder.h"

using telvo::platform::openProfileStore;

namespace {

// The keys run from key0 to key999. The parent reads "key999" by name, so the two must change
// together.
constexpr int kKeysPerWriter = 1000;

// Child process: waits for the start signal, then writes its keys one call each.
[[noreturn]] void writeKeys(const std::string& path, int startFd, const std::string& app) {
    char go = 0;
    // Each child takes one byte as its signal. If the parent goes away the pipe closes, the read
    // returns 0 and the child ends instead of hanging. Exit codes: 3 for no signal, 2 for no
    // store, 1 for a failed write.
    if (::read(startFd, &go, 1) != 1)
        _exit(3);
    std::string error;
    auto store = openProfileStore(path, &error);
    if (!store)
        _exit(2);
    for (int i = 0; i < kKeysPerWriter; ++i) {
        std::string key = "key" + std::to_string(i);
        if (!store->write(app, key, key.data(), key.size()))
            _exit(1);
    }
    // _exit leaves out the exit handlers and buffered output inherited from the parent test
    // process.
    _exit(0);
}

TEST(ProfileConcurrency, TwoProcessesLoseNoKey) {
    ProfileTempFolder folder;
    std::string path = folder.file("Telvo.INI");
    {
        // Creates the file and closes the store again before the fork. SQLite connections must not
        // be carried into a child process, so each child opens its own.
        std::string error;
        ASSERT_TRUE(openProfileStore(path, &error)) << error;
    }
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t children[2];
    const char* apps[2] = {"1001", "1002"};
    for (int i = 0; i < 2; ++i) {
        children[i] = fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0) {
            // A child that kept the writing end open would never see the pipe close.
            close(start[1]);
            writeKeys(path, start[0], apps[i]);
        }
    }
    close(start[0]);
    // Two bytes, one for each child.
    ASSERT_EQ(write(start[1], "gg", 2), 2);  // both start together
    close(start[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    std::string error;
    auto store = openProfileStore(path, &error);
    ASSERT_TRUE(store) << error;
    for (const char* app : apps) {
        EXPECT_EQ(store->keys(app).size(), static_cast<size_t>(kKeysPerWriter)) << app;
        EXPECT_EQ(store->read(app, "key999"), "key999");
    }
}

// Another connection holds the write lock; a write waits for it instead of failing.
TEST(ProfileConcurrency, LockedFileIsWaitedFor) {
    ProfileTempFolder folder;
    std::string path = folder.file("Telvo.INI");
    std::string error;
    auto store = openProfileStore(path, &error);
    ASSERT_TRUE(store) << error;

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    // An exclusive transaction takes the lock at once, before anything is written, so the store's
    // write is certain to meet it.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    std::atomic<bool> released{false};
    auto writer = std::async(std::launch::async, [&] {
        bool ok = store->write("MAIN", "UIN", "42", 2);
        // The write counts only if it ended after the release was announced; one that slipped past
        // the lock would give false.
        return ok && released.load();
    });
    // The writer is blocked for as long as the lock is held, however long that is.
    EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    // Must come before COMMIT. The writer can finish the moment the lock is gone and would
    // otherwise still read false.
    released = true;
    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(writer.get());
    sqlite3_close(holder);
    EXPECT_EQ(store->read("MAIN", "UIN"), "42");
}

TEST(ProfileConcurrency, LockHeldPastTheTimeoutFailsCleanly) {
    ProfileTempFolder folder;
    std::string path = folder.file("Telvo.INI");
    std::string error;
    // The third argument of 50, where the other tests keep the default, lets the blocked write
    // give up soon.
    auto store = openProfileStore(path, &error, 50);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->write("MAIN", "UIN", "1", 1));

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(store->write("MAIN", "UIN", "2", 1));
    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    // The failed write left "1" in place, and the same store can write again once the lock is
    // gone.
    EXPECT_EQ(store->read("MAIN", "UIN"), "1");
    EXPECT_TRUE(store->write("MAIN", "UIN", "2", 1));
}

}  // namespace
