/*
 * Drives the auto-away table and the idle step function with a kit session and the fake core. A
 * report comes in through ICQLockupHook or ICQIdleHook, the next ICQVerifyEvent turns it into a
 * mode switch, and the switch is read from g_setModeCalls. The table, the recorded calls and the
 * installed watch are shared by the whole process, so SetUp clears the recordings and TearDown
 * takes the session out of the table.
 */
#include <functional>

#include "platform/lockwatch.h"
#include "tools/autoidle.h"
#include "tools/fakecore.h"
#include "tools/kitfixture.h"

namespace {

// Both counters run on through the whole process, so a test compares them with a value saved just
// before the call it checks.
int g_installs = 0;
int g_releases = 0;

class AutoAway : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        g_setModeCalls.clear();
        g_sysLogLines.clear();
        // Set again for every test, because the desktop watch test puts the platform's own
        // functions in this place.
        ICQSetLockupWatch([] { ++g_installs; }, [] { ++g_releases; });
        m_session.mainWindow = 0x4000;
        m_session.mode = 0;  // Online
    }
    void TearDown() override {
        // Taken out before the fixture and its session go, so the next test starts without this
        // entry. This also runs after tests that removed the session themselves, so a second
        // removal has to be accepted.
        ICQRemoveAutoAway(&m_session);
        KitFixture::TearDown();
    }
};

TEST_F(AutoAway, OneSwitchPerLockupWhenTheModeIsEnabled) {
    m_session.autoAwayModes = 0x1;  // from Online
    put("12345", "AAwayMode", "5");
    int installs = g_installs;
    ASSERT_EQ(ICQAddAutoAway(&m_session), 1);
    EXPECT_EQ(g_installs, installs + 1);

    EXPECT_EQ(ICQVerifyEvent(&m_session), 0);  // no lock-up yet
    ICQLockupHook();
    // Two reports before a poll count as one: the first ICQVerifyEvent uses both up and returns 1,
    // the second returns 0.
    ICQLockupHook();
    EXPECT_EQ(ICQVerifyEvent(&m_session), 1);
    EXPECT_EQ(ICQVerifyEvent(&m_session), 0);
    ASSERT_EQ(g_setModeCalls.size(), 1u);
    EXPECT_EQ(g_setModeCalls[0], std::make_pair(static_cast<ICQSession*>(&m_session), 5));

    int releases = g_releases;
    ICQRemoveAutoAway(&m_session);
    EXPECT_EQ(g_releases, releases + 1);
    ICQLockupHook();
    EXPECT_EQ(ICQVerifyEvent(&m_session), 0);  // not in the table any more
}

TEST_F(AutoAway, DisabledModeNeverSwitches) {
    m_session.autoAwayModes = 0;
    ICQAddAutoAway(&m_session);
    ICQLockupHook();
    EXPECT_EQ(ICQVerifyEvent(&m_session), 0);
    m_session.autoAwayModes = 0x1;
    EXPECT_EQ(ICQVerifyEvent(&m_session), 0);  // that lock-up was used up
    EXPECT_TRUE(g_setModeCalls.empty());
}

TEST_F(AutoAway, SixthSessionIsLoggedAndGetsNoSlot) {
    ICQSession others[ICQ_AUTOAWAY_SLOTS];
    for (ICQSession& other : others) other.mainWindow = 0x4100;
    for (int i = 0; i < ICQ_AUTOAWAY_SLOTS; ++i) ASSERT_EQ(ICQAddAutoAway(&others[i]), 1);
    EXPECT_EQ(ICQAddAutoAway(&m_session), 0);
    ASSERT_EQ(g_sysLogLines.size(), 1u);
    EXPECT_EQ(g_sysLogLines[0], "Failure adding auto-away table");
    // These sessions have to leave the table before the local array goes out of scope. The freed
    // slots are also what lets m_session in on its second try.
    for (ICQSession& other : others) ICQRemoveAutoAway(&other);
    EXPECT_EQ(ICQAddAutoAway(&m_session), 1);
}

// The desktop watch of the platform layer behind the seam: a lock reported
// by its source reaches the table through ICQLockupHook.
TEST_F(AutoAway, TheDesktopWatchIsInstalledWithTheFirstSessionAndSwitchesOnLock) {
    struct Source final : telvo::platform::LockSource {
        // Points at the test's own variable, so the test can play the desktop: calling it with
        // true is a lock, and stop() empties it, which makes the release visible.
        std::function<void(bool)>* report;
        explicit Source(std::function<void(bool)>* to) : report(to) {}
        bool start(std::function<void(bool)> changed) override {
            *report = std::move(changed);
            return true;
        }
        void stop() override { *report = nullptr; }
    };
    std::function<void(bool)> report;
    // Both hooks are set before the session is added, because adding the first session is what
    // runs the install function and, through it, start().
    telvo::platform::setDesktopLockWatch([&] { return std::make_unique<Source>(&report); },
                                         &ICQLockupHook);
    ICQSetLockupWatch(&telvo::platform::installDesktopLockWatch,
                      &telvo::platform::releaseDesktopLockWatch);
    m_session.autoAwayModes = 0x1;
    ASSERT_EQ(ICQAddAutoAway(&m_session), 1);
    ASSERT_TRUE(report);
    report(true);
    EXPECT_EQ(ICQVerifyEvent(&m_session), 1);
    ASSERT_EQ(g_setModeCalls.size(), 1u);
    EXPECT_EQ(g_setModeCalls[0].second, 1);  // "AAwayMode" defaults to Away
    ICQRemoveAutoAway(&m_session);
    EXPECT_FALSE(report);  // released with the last session
    EXPECT_FALSE(telvo::platform::desktopLockWatchInstalled());
    // The factory captures the local report by reference, so it is taken out before this test
    // returns.
    telvo::platform::setDesktopLockWatch(nullptr, nullptr);
}

// Away after 10 minutes, N/A after 20, back when the desktop is used again;
// a status the user picked in between is left alone.
TEST(AutoIdle, StepsThroughAwayAndNaAndBack) {
    using telvo::kit::IdleSettings;
    using telvo::kit::IdleState;
    const IdleSettings settings{600, 1200, 1};
    struct Step {
        uint32_t idle;
        int32_t mode;  // the session's mode when the step runs
        // Permits the first switch away from the user's own mode. Later steps go from 1 to 5 and
        // back to 0 with this false, because the state remembers that the current mode was set by
        // idleStep.
        bool enabled;
        int32_t expected;  // -2: no switch
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"away, N/A, back",
         {{0, 0, true, -2},
          {599, 0, true, -2},
          {600, 0, true, 1},
          {700, 1, false, -2},
          {1200, 1, false, 5},
          {3, 5, false, 0}}},
        {"straight to N/A", {{1500, 0, true, 5}, {1500, 5, false, -2}, {0, 5, false, 0}}},
        {"mode not enabled", {{1500, 0x13, false, -2}, {0, 0x13, false, -2}}},
        {"user picked a status", {{600, 0, true, 1}, {900, 0x11, false, -2}, {0, 0x11, false, -2}}},
        {"offline forgets", {{600, 0, true, 1}, {600, -1, false, -2}, {0, 1, true, -2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One state lives through all steps of a case. In "user picked a status" mode 0x11 is not
        // the 1 set before, so the automatic switch is dropped. In "offline forgets" the step with
        // mode -1 clears the state, so mode 1 at idle 0 is no longer taken for an automatic Away.
        IdleState state;
        for (const Step& step : c.steps) {
            auto got = telvo::kit::idleStep(state, step.idle, step.mode, step.enabled, settings);
            EXPECT_EQ(got.value_or(-2), step.expected) << "idle " << step.idle;
        }
    }
    IdleState off;
    // A limit of 0 turns its stage off, so even a very long idle time gives no switch.
    EXPECT_FALSE(telvo::kit::idleStep(off, 99999, 0, true, IdleSettings{0, 0, 1}));
}

TEST_F(AutoAway, IdleReportsSwitchThroughTheTable) {
    m_session.autoAwayModes = 0x1;
    // The profile counts minutes while the hook takes seconds: 30 stays below the one-minute limit
    // and 61 passes it. ANAIdle at 0 leaves out the second stage.
    put("12345", "AAwayIdle", "1");
    put("12345", "ANAIdle", "0");
    ASSERT_EQ(ICQAddAutoAway(&m_session), 1);
    ICQIdleHook(30);
    EXPECT_EQ(ICQVerifyEvent(&m_session), 0);
    ICQIdleHook(61);
    EXPECT_EQ(ICQVerifyEvent(&m_session), 1);
    EXPECT_EQ(ICQVerifyEvent(&m_session), 0) << "one switch per report";
    ASSERT_EQ(g_setModeCalls.size(), 1u);
    EXPECT_EQ(g_setModeCalls[0].second, 1);
    // The fake core only records the switch and does not change the session, so the test sets the
    // new mode itself before reporting activity.
    m_session.mode = 1;
    ICQIdleHook(2);
    EXPECT_EQ(ICQVerifyEvent(&m_session), 1);
    ASSERT_EQ(g_setModeCalls.size(), 2u);
    EXPECT_EQ(g_setModeCalls[1].second, 0) << "back to Online";
}

}  // namespace
