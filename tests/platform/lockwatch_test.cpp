// The desktop lock watch with a fake source: the hook is called once per
// lock-up, never after release, and a source that cannot start leaves no watch.
#include "platform/lockwatch.h"

#include <atomic>
#include <gtest/gtest.h>

using namespace telvo::platform;

namespace {

std::atomic<int> g_locks{0};
void countLock() {
    ++g_locks;
}

struct FakeState {
    std::function<void(bool)> changed;
    bool available = true;
    int starts = 0;
    int stops = 0;
};

class FakeSource final : public LockSource {
  public:
    explicit FakeSource(FakeState* state) : m_state(state) {}
    bool start(std::function<void(bool)> changed) override {
        ++m_state->starts;
        if (!m_state->available)
            return false;
        m_state->changed = std::move(changed);
        return true;
    }
    void stop() override { ++m_state->stops; }

  private:
    FakeState* m_state;
};

class LockWatchTest : public ::testing::Test {
  protected:
    void SetUp() override { g_locks = 0; }
    void TearDown() override { setDesktopLockWatch(nullptr, nullptr); }
    void report(bool active) {
        ASSERT_TRUE(m_state.changed);
        m_state.changed(active);
    }
    FakeState m_state;
};

}  // namespace

TEST_F(LockWatchTest, EachLockUpCallsTheHookOnce) {
    LockWatch watch(std::make_unique<FakeSource>(&m_state), &countLock);
    ASSERT_TRUE(watch.install());
    report(false);
    EXPECT_EQ(g_locks, 0);
    report(true);
    report(true);  // the service may repeat itself
    EXPECT_EQ(g_locks, 1);
    report(false);
    report(true);
    EXPECT_EQ(g_locks, 2);
    watch.release();
    EXPECT_EQ(m_state.stops, 1);
    report(false);
    report(true);  // a late signal after release
    EXPECT_EQ(g_locks, 2);
}

TEST_F(LockWatchTest, DesktopWatchUsesTheFactoryAndIsAbsentWhenTheServiceIsMissing) {
    setDesktopLockWatch([this] { return std::make_unique<FakeSource>(&m_state); }, &countLock);
    installDesktopLockWatch();
    installDesktopLockWatch();  // a second install keeps the one watch
    EXPECT_TRUE(desktopLockWatchInstalled());
    EXPECT_EQ(m_state.starts, 1);
    report(true);
    EXPECT_EQ(g_locks, 1);
    releaseDesktopLockWatch();
    EXPECT_FALSE(desktopLockWatchInstalled());
    EXPECT_EQ(m_state.stops, 1);
    report(false);
    report(true);
    EXPECT_EQ(g_locks, 1);

    m_state.available = false;
    installDesktopLockWatch();
    EXPECT_FALSE(desktopLockWatchInstalled());
    releaseDesktopLockWatch();  // harmless without a watch
    EXPECT_EQ(m_state.stops, 1);
}

TEST_F(LockWatchTest, WithoutAFactoryInstallingDoesNothing) {
    installDesktopLockWatch();
    EXPECT_FALSE(desktopLockWatchInstalled());
}
