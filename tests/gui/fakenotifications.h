// A notification service for tests: records Notify and CloseNotification on a
// private bus and sends the signals a user's click or typed answer would. It
// answers on a thread of its own, as a service in another process would, so
// the client's bounded calls from the interface thread are answered.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

namespace telvo::test {

struct NotifyCall {
    uint32_t id;
    uint32_t replaces;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
};

class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    FakeNotifications(const QString& address, QStringList capabilities)
        : m_bus(QDBusConnection::connectToBus(address, "fake-notifications")),
          m_capabilities(std::move(capabilities)) {
        m_thread.start();
        moveToThread(&m_thread);
        m_bus.registerObject("/org/freedesktop/Notifications", this,
                             QDBusConnection::ExportAllSlots);
        m_registered = m_bus.registerService("org.freedesktop.Notifications");
    }
    ~FakeNotifications() override {
        m_bus.unregisterObject("/org/freedesktop/Notifications");
        m_bus.unregisterService("org.freedesktop.Notifications");
        m_thread.quit();
        m_thread.wait();
        QDBusConnection::disconnectFromBus("fake-notifications");
    }
    bool registered() const { return m_registered; }

    // Copies taken under the lock: the service records on its own thread.
    std::vector<NotifyCall> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    std::vector<uint32_t> closed() const {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }
    // live notifications: id to the call that last showed it
    std::map<uint32_t, NotifyCall> live() const {
        std::lock_guard lock(m_mutex);
        return m_live;
    }

    void invokeAction(uint32_t id, const QString& key) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
        signal << id << key;
        m_bus.send(signal);
    }
    void reply(uint32_t id, const QString& text) {
        QDBusMessage signal =
            QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                       "org.freedesktop.Notifications", "NotificationReplied");
        signal << id << text;
        m_bus.send(signal);
    }

  public Q_SLOTS:
    QStringList GetCapabilities() { return m_capabilities; }
    uint Notify(const QString&, uint replaces, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
        std::lock_guard lock(m_mutex);
        uint id = replaces != 0 && m_live.count(replaces) ? replaces : ++m_next;
        NotifyCall call{id, replaces, summary, body, actions, hints};
        m_calls.push_back(call);
        m_live[id] = call;
        return id;
    }
    void CloseNotification(uint id) {
        std::lock_guard lock(m_mutex);
        m_closed.push_back(id);
        m_live.erase(id);
    }

  private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
    bool m_registered = false;
    uint m_next = 0;
    QThread m_thread;
    mutable std::mutex m_mutex;
    std::vector<NotifyCall> m_calls;
    std::vector<uint32_t> m_closed;
    std::map<uint32_t, NotifyCall> m_live;
};

}  // namespace telvo::test
