#include "platform/spawn.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "support/tempfolder.h"
#include "support/wait.h"

namespace telvo::platform {
namespace {

using namespace std::chrono_literals;

TEST(Spawn, CapturedRunGivesOutputAndExitStatus) {
    CapturedRun run = runCaptured("printf 'one\\ntwo'; echo hidden >&2; exit 3");
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.output, "one\ntwo");  // standard error is not captured
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.signal, 0);
}

TEST(Spawn, CapturedOutputIsLimitedAndTheRestDrained) {
    // more than a pipe holds: the child must not block on a full pipe
    CapturedRun run = runCaptured("head -c 200000 /dev/zero | tr '\\0' x", {}, 30s, 10);
    EXPECT_EQ(run.output, "xxxxxxxxxx");
    EXPECT_TRUE(run.truncated);
    EXPECT_EQ(run.exitStatus, 0);
}

TEST(Spawn, TimeLimitEndsTheProcessGroup) {
    CapturedRun run = runCaptured("echo started; sleep 60", {}, 300ms);
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.output, "started\n");
    EXPECT_EQ(run.exitStatus, -1);
    EXPECT_EQ(run.signal, SIGTERM);
}

TEST(Spawn, OtherShellAndMissingShell) {
    CapturedRun run = runCaptured("echo $0", "/bin/bash");
    if (run.started) {
        EXPECT_EQ(run.output, "/bin/bash\n");
    }
    CapturedRun missing = runCaptured("true", "/nonexistent/shell");
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error.find("/nonexistent/shell"), std::string::npos);
    std::string error;
    EXPECT_EQ(spawnDetached("true", "/nonexistent/shell", &error), -1);
    EXPECT_FALSE(error.empty());
}

TEST(Spawn, DetachedProcessRunsOnItsOwnWithoutTheCallerWaiting) {
    support::TempFolder folder;
    std::string marker = folder.file("done");
    std::string gate = folder.file("gate");
    // it waits for the gate, so spawnDetached must return before it finishes
    pid_t pid = spawnDetached("while [ ! -e '" + gate + "' ]; do sleep 0.01; done; echo ok > '" +
                              marker + "'; echo lost");
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(folder.exists("done"));
    folder.write("gate", "");
    EXPECT_TRUE(support::waitUntil([&] { return folder.read("done") == "ok\n"; }));
    // its own session, and reaped: no zombie left behind
    EXPECT_TRUE(support::waitUntil([&] { return ::kill(pid, 0) != 0; }));
}

}  // namespace
}  // namespace telvo::platform
