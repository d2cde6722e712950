// The screen saver source and the resume watch for real, on a private bus of
// our own when dbus-daemon is there: an ActiveChanged(true) signal reaches the
// hook, PrepareForSleep(false) the resume callback.
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include "platform/resumewatch.h"
#include "platform/screensaverwatch.h"
#include "support/privatebus.h"

using namespace telvo::platform;

namespace {

// Not reset between tests. The first test expects exactly 1 and then 2, so any test that triggers
// the hook earlier in the same process would upset it.
std::atomic<int> g_locks{0};
void countLock() {
    ++g_locks;
}

// Qt's bus thread is not built for the thread sanitizer: its own locking shows
// up as races there, so the bus is left alone in such builds.
#if defined(__SANITIZE_THREAD__)
constexpr bool kUninstrumentedQt = true;
#else
constexpr bool kUninstrumentedQt = false;
#endif

// Runs the event loop until the condition holds or ten seconds have passed, since the signals are
// handled while events are processed. The closing call to done() still counts a condition that
// became true in the last round.
bool waitFor(const std::function<bool()>& done) {
    // The steady clock keeps the limit right when the system time is changed.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace

TEST(ScreenSaverWatch, AnActiveChangedSignalCallsTheHook) {
    // QCoreApplication refers to argc and argv throughout its life, so they are declared before it
    // and outlive it.
    int argc = 1;
    char name[] = "screensaver_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    if (kUninstrumentedQt)
        GTEST_SKIP() << "Qt DBus under the thread sanitizer";
    // Declared before the watch, so the watch is destroyed first, while its bus is still there.
    telvo::test::PrivateBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "no dbus-daemon to run a private bus";

    LockWatch watch(makeScreenSaverSource(bus.address()), &countLock);
    // The watch must be listening before anything is sent: a bus does not keep signals for later
    // subscribers.
    ASSERT_TRUE(watch.install());
    // A connection under its own name makes the sender a separate peer on the bus, as a real
    // screen saver would be.
    QDBusConnection sender =
        QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "test-sender");
    ASSERT_TRUE(sender.isConnected());
    // A failed assertion in here leaves only the lambda. The test goes on and then fails in
    // waitFor.
    auto emitActive = [&](bool active) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged");
        signal << active;
        ASSERT_TRUE(sender.send(signal));
    };
    emitActive(true);
    EXPECT_TRUE(waitFor([] { return g_locks.load() == 1; }));
    // The end of the screen saver must not count: the first true gives 1, and the second true, not
    // this false, gives 2.
    emitActive(false);
    emitActive(true);
    EXPECT_TRUE(waitFor([] { return g_locks.load() == 2; }));
    watch.release();
    QDBusConnection::disconnectFromBus("test-sender");
}

TEST(ScreenSaverWatch, AnUnreachableBusGivesNoWatch) {
    if (kUninstrumentedQt)
        GTEST_SKIP() << "Qt DBus under the thread sanitizer";
    // The socket path does not exist. Building the watch still works, and the failure is reported
    // by install().
    LockWatch watch(makeScreenSaverSource("unix:path=/nonexistent/telvo-no-bus"), &countLock);
    EXPECT_FALSE(watch.install());
}

namespace {

TEST(ResumeWatch, GoingToSleepAndWakingCallTheirOwnCallbacks) {
    int argc = 1;
    char name[] = "resume_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    if (kUninstrumentedQt)
        GTEST_SKIP() << "Qt DBus under the thread sanitizer";
    telvo::test::PrivateBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "no dbus-daemon to run a private bus";
    int resumed = 0;
    int slept = 0;
    std::unique_ptr<ResumeWatch> watch =
        watchResume([&] { ++resumed; }, bus.address(), [&] { ++slept; });
    ASSERT_NE(watch, nullptr);
    QDBusConnection sender =
        QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "resume-sender");
    ASSERT_TRUE(sender.isConnected());
    auto prepare = [&](bool sleeping) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
        signal << sleeping;
        ASSERT_TRUE(sender.send(signal));
    };
    prepare(true);
    EXPECT_TRUE(waitFor([&] { return slept == 1; }));
    EXPECT_EQ(resumed, 0);
    prepare(false);
    EXPECT_TRUE(waitFor([&] { return resumed == 1; }));
    prepare(true);
    prepare(false);
    EXPECT_TRUE(waitFor([&] { return resumed == 2 && slept == 2; }));
    watch.reset();
    QDBusConnection::disconnectFromBus("resume-sender");
}

TEST(ResumeWatch, AnUnreachableBusGivesNoWatch) {
    if (kUninstrumentedQt)
        GTEST_SKIP() << "Qt DBus under the thread sanitizer";
    // The failure shows directly as a null watch, unlike LockWatch, which reports it from
    // install().
    EXPECT_EQ(watchResume([] {}, "unix:path=/nonexistent/telvo-no-bus"), nullptr);
}

}  // namespace
