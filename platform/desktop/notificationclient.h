// The desktop's notification service (org.freedesktop.Notifications): posts,
// replaces and withdraws notifications and reports the user's answers.
#pragma once

#include <cstdint>
#include <functional>

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/desktop/busconnection.h"

namespace telvo::platform {

struct DesktopNotification {
    uint32_t replaces = 0;  // the id this one updates, 0 for a new one
    QString summary;
    QString body;
    QImage image;         // sent as the image-data hint
    QStringList actions;  // key, label, key, label ...
    QString category;
    bool suppressSound = false;
};

class NotificationClient final : public QObject {
    Q_OBJECT
  public:
    // Asks the service for its capabilities (bounded); without an answer the
    // client stays unavailable and posts nothing.
    explicit NotificationClient(const QString& busAddress = {});
    ~NotificationClient() override;

    bool available() const { return m_available; }
    bool hasCapability(const QString& name) const { return m_capabilities.contains(name); }

    // Posts asynchronously; done gets the service's id, or 0 when it failed.
    void notify(const DesktopNotification& notification, std::function<void(uint32_t)> done);
    void close(uint32_t id);

    std::function<void(uint32_t id, const QString& action)> onAction;
    std::function<void(uint32_t id, const QString& text)> onReply;
    std::function<void(uint32_t id)> onClosed;

  private Q_SLOTS:
    void actionInvoked(uint id, const QString& action);
    void notificationReplied(uint id, const QString& text);
    void notificationClosed(uint id, uint reason);

  private:
    QString m_privateName;                 // before m_bus: connecting names it
    std::optional<QDBusConnection> m_bus;  // none without a bus
    bool m_available = false;
    QStringList m_capabilities;
};

}  // namespace telvo::platform
