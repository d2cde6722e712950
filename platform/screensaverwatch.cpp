/*
 * Turns the desktop's lock signal on D-Bus into a callback with true or false. start() opens or
 * finds the bus connection and ties a listener object to the signal, the listener passes each
 * value on, and stop() drops the listener. A start() on a running source stops the old listener
 * first, so one source has at most one.
 */
#include "platform/screensaverwatch.h"

#include <atomic>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QThread>

namespace telvo::platform {

namespace {

constexpr char kInterface[] = "org.freedesktop.ScreenSaver";
constexpr char kSignal[] = "ActiveChanged";
// desktops publish the service at either path
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};

std::atomic<int> g_connections{0};

class ScreenSaverListener final : public QObject {
    Q_OBJECT
  public:
    std::function<void(bool)> changed;

  public Q_SLOTS:
    void activeChanged(bool active) {
        if (changed)
            changed(active);
    }
};

class ScreenSaverSource final : public LockSource {
  public:
    explicit ScreenSaverSource(std::string address) : m_address(std::move(address)) {}
    ~ScreenSaverSource() override {
        stop();
        // Only a connection opened here by name is closed; the shared session bus leaves m_name
        // empty and stays open for its other users.
        if (!m_name.isEmpty())
            QDBusConnection::disconnectFromBus(m_name);
    }

    bool start(std::function<void(bool)> changed) override {
        stop();
        QDBusConnection bus = connection();
        if (!bus.isConnected())
            return false;
        auto* listener = new ScreenSaverListener;
        listener->changed = std::move(changed);
        bool any = false;
        // No short circuit: both paths are tried, and one that connects is enough. The empty
        // service name accepts the signal from any sender.
        for (const char* path : kPaths)
            any |=
                bus.connect(QString(), QString::fromLatin1(path), QString::fromLatin1(kInterface),
                            QString::fromLatin1(kSignal), listener, SLOT(activeChanged(bool)));
        if (!any) {
            delete listener;
            return false;
        }
        m_listener = listener;
        return true;
    }

    void stop() override {
        if (!m_listener)
            return;
        ScreenSaverListener* listener = m_listener.data();
        m_listener.clear();
        // the bus drops a deleted receiver's connections by itself; a late
        // signal on another thread is stopped by the watch's own state
        if (listener->thread() == QThread::currentThread())
            delete listener;
        else
            listener->deleteLater();
    }

  private:
    QDBusConnection connection() {
        if (m_address.empty())
            return QDBusConnection::sessionBus();
        if (m_name.isEmpty()) {
            // Qt keeps a connection under its name until disconnectFromBus, so names must differ
            // between sources: the first is telvo-lockwatch-1, the next telvo-lockwatch-2. A later
            // start() finds this one again by m_name.
            m_name = QStringLiteral("telvo-lockwatch-%1").arg(++g_connections);
            return QDBusConnection::connectToBus(QString::fromStdString(m_address), m_name);
        }
        return QDBusConnection(m_name);
    }

    std::string m_address;
    QString m_name;
    QPointer<ScreenSaverListener> m_listener;
};

}  // namespace

std::unique_ptr<LockSource> makeScreenSaverSource(const std::string& busAddress) {
    return std::make_unique<ScreenSaverSource>(busAddress);
}

void watchScreenSaver(LockHook hook) {
    // A factory is handed over, and the bus is first touched in start(), not when a source is
    // made.
    setDesktopLockWatch([] { return makeScreenSaverSource(); }, hook);
}

}  // namespace telvo::platform

#include "screensaverwatch.moc"
