/*
 * Polls the desktop's idle time over D-Bus and hands it to a hook in seconds. A timer starts a
 * round, which asks the screen saver service first and falls back to the idle monitor; the replies
 * arrive later through the event loop. m_asking allows one round at a time, and m_source remembers
 * which service answered so that the next round can go straight to the idle monitor.
 */
#include "platform/desktop/idlewatch.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace telvo::platform {

namespace {
// Two calls that both time out take about 4000 ms, which still fits into the default interval of
// 5000 ms.
constexpr int kCallTimeoutMs = 2000;
constexpr int kScreenSaver = 1;
constexpr int kIdleMonitor = 2;
}  // namespace

IdleWatch::IdleWatch(IdleHook hook, const QString& busAddress, int intervalMs)
    : m_hook(hook), m_bus(connectBus(busAddress, &m_privateName)) {
    m_timer.setInterval(intervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    if (m_bus)
        m_timer.start();
}

IdleWatch::~IdleWatch() {
    m_timer.stop();
    releaseBus(m_privateName);
}

void IdleWatch::poll() {
    if (m_asking || !m_bus)
        return;
    m_asking = true;
    if (m_source == kIdleMonitor)
        askIdleMonitor();
    else
        askScreenSaver();
}

void IdleWatch::askScreenSaver() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
        "org.freedesktop.ScreenSaver", "GetSessionIdleTime");
    // As a child of the watch, a pending watcher is deleted with it, so no reply reaches a
    // destroyed object.
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call, kCallTimeoutMs), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                     [this](QDBusPendingCallWatcher* done) {
                         QDBusPendingReply<uint32_t> reply = *done;
                         // deleteLater, because the watcher is still emitting the signal that runs
                         // this code.
                         done->deleteLater();
                         if (reply.isValid()) {
                             m_source = kScreenSaver;
                             // Cleared before the hook runs, so the hook may call poll itself.
                             m_asking = false;
                             m_hook(reply.value());
                         } else {
                             // m_asking stays set, as the fallback belongs to the same round;
                             // askIdleMonitor clears it on either outcome.
                             askIdleMonitor();
                         }
                     });
}

void IdleWatch::askIdleMonitor() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
        "org.gnome.Mutter.IdleMonitor", "GetIdletime");
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call, kCallTimeoutMs), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                     [this](QDBusPendingCallWatcher* done) {
                         QDBusPendingReply<qulonglong> reply = *done;
                         done->deleteLater();
                         m_asking = false;
                         if (!reply.isValid()) {
                             // Back to 0, so the next poll tries the screen saver first again. The
                             // hook is not called in this round.
                             m_source = 0;
                             return;
                         }
                         m_source = kIdleMonitor;
                         // Milliseconds to whole seconds, rounded down: 61999 gives 61.
                         m_hook(static_cast<uint32_t>(reply.value() / 1000));
                     });
}

void watchDesktopIdle(IdleHook hook) {
    // The QPointer turns null when the application deletes the watch, so it never dangles.
    static QPointer<IdleWatch> one;
    // While a watch exists, a further call is ignored together with its hook.
    if (one || QCoreApplication::instance() == nullptr)
        return;
    one = new IdleWatch(hook);
    one->setParent(QCoreApplication::instance());  // goes with the application
}

}  // namespace telvo::platform
