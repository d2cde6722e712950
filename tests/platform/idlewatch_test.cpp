// The idle watch against fake idle services on a private bus: the screen
// saver's seconds when it answers, else the idle monitor's milliseconds.
#include "platform/desktop/idlewatch.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>

#include "support/privatebus.h"

namespace {

// The wide signed type holds every uint32_t as well as -1, so the starting value cannot be
// mistaken for a reported time.
std::atomic<int64_t> g_idle{-1};
void recordIdle(uint32_t seconds) {
    g_idle = seconds;
}

#if defined(__SANITIZE_THREAD__)
// A constant checked at run time keeps the test body compiling in both kinds of build.
constexpr bool kUninstrumentedQt = true;
#else
constexpr bool kUninstrumentedQt = false;
#endif

// The class info sets the interface name under which the slots are exported, so it and the slot's
// name must match what the watch calls.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
  public Q_SLOTS:
    uint GetSessionIdleTime() { return 42; }
};

class FakeIdleMonitor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
  public Q_SLOTS:
    // In milliseconds: 754321 / 1000 is 754 whole seconds, the value expected below.
    qulonglong GetIdletime() { return 754321; }
};

// Replies from the bus are delivered by the event loop, so this has to run events while it waits;
// just sleeping would never see them. The condition is checked once more after the time limit.
bool waitFor(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace

TEST(IdleWatch, AsksTheScreenSaverThenTheIdleMonitor) {
    if (kUninstrumentedQt)
        GTEST_SKIP() << "Qt DBus under the thread sanitizer";
    int argc = 1;
    char name[] = "idlewatch_test";
    char* argv[] = {name, nullptr};
    // Has to exist before the bus connections, which rely on the application object for their
    // events.
    QCoreApplication app(argc, argv);
    telvo::test::PrivateBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "no dbus-daemon to run a private bus";
    const QString address = QString::fromStdString(bus.address());

    QDBusConnection monitorBus = QDBusConnection::connectToBus(address, "fake-monitor");
    FakeIdleMonitor monitor;
    // The object goes up before the service name, so whoever sees the name can already call it.
    ASSERT_TRUE(monitorBus.registerObject("/org/gnome/Mutter/IdleMonitor/Core", &monitor,
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(monitorBus.registerService("org.gnome.Mutter.IdleMonitor"));
    {
        telvo::platform::IdleWatch watch(&recordIdle, address, 60000);
        watch.poll();
        // No screen saver is on the bus yet, so the answer can only come from the monitor.
        EXPECT_TRUE(waitFor([] { return g_idle.load() == 754; }));
        EXPECT_EQ(watch.source(), 2);
    }

    QDBusConnection saverBus = QDBusConnection::connectToBus(address, "fake-saver");
    FakeScreenSaver saver;
    ASSERT_TRUE(saverBus.registerObject("/org/freedesktop/ScreenSaver", &saver,
                                        QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(saverBus.registerService("org.freedesktop.ScreenSaver"));
    // Both services are present now, so 42 with source 1 shows that the screen saver takes
    // precedence. g_idle still holds 754 until the new answer arrives.
    telvo::platform::IdleWatch watch(&recordIdle, address, 60000);
    watch.poll();
    EXPECT_TRUE(waitFor([] { return g_idle.load() == 42; }));
    EXPECT_EQ(watch.source(), 1);
    // Qt keeps a named connection open after the local handle is gone, so each is closed by its
    // name.
    QDBusConnection::disconnectFromBus("fake-monitor");
    QDBusConnection::disconnectFromBus("fake-saver");
}

#include "idlewatch_test.moc"
