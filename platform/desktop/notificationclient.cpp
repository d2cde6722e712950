/*
 * Talks to the desktop's notification service over D-Bus. The constructor asks once for the
 * capabilities, and only a usable answer sets m_available and subscribes to the three signals;
 * notify and close test that flag before they touch the bus. Both then send without waiting: the
 * id the service assigns comes back through the done callback, and later signals carry an id to
 * onAction, onReply or onClosed.
 */
#include "platform/desktop/notificationclient.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

// The image-data hint: width, height, row stride, alpha, bits per sample,
// channels, RGBA bytes.
struct ImageData {
    QImage image;
};

// Converting to RGBA8888 first is what makes the constants true: alpha present, 8 bits per sample,
// 4 channels. The stride belongs to the converted copy, so an image 48 pixels wide sends 48 * 4 =
// 192.
QDBusArgument& operator<<(QDBusArgument& out, const ImageData& data) {
    QImage image = data.image.convertToFormat(QImage::Format_RGBA8888);
    out.beginStructure();
    out << image.width() << image.height() << int(image.bytesPerLine()) << true << 8 << 4
        << QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    out.endStructure();
    return out;
}

// qDBusRegisterMetaType needs both stream operators, so this one has to exist.
const QDBusArgument& operator>>(const QDBusArgument& in, ImageData&) {
    return in;  // never read back
}

}  // namespace

// QVariant::fromValue needs this declaration, and the macro must stand at global scope, hence
// between the two namespace blocks.
Q_DECLARE_METATYPE(ImageData)

namespace telvo::platform {

namespace {
constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
constexpr int kCallTimeoutMs = 2000;
constexpr char kApplication[] = "Telvo";
constexpr char kDesktopEntry[] = "telvo";

QDBusMessage call(const char* method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}
}  // namespace

NotificationClient::NotificationClient(const QString& busAddress)
    : m_bus(connectBus(busAddress, &m_privateName)) {
    if (!m_bus)
        return;
    // Must come before the first image-data hint is marshalled, or QtDBus would not know how to
    // write the type.
    qDBusRegisterMetaType<ImageData>();
    // Blocks the constructing thread for up to two seconds. An error, a time-out or an empty reply
    // leaves m_available false.
    QDBusMessage reply = m_bus->call(call("GetCapabilities"), QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    m_capabilities = reply.arguments().first().toStringList();
    m_available = true;
    // SLOT signatures are matched as text at run time, so they must follow the slots in the header
    // exactly, here and in the destructor.
    m_bus->connect(kService, kPath, kInterface, "ActionInvoked", this,
                   SLOT(actionInvoked(uint, QString)));
    m_bus->connect(kService, kPath, kInterface, "NotificationReplied", this,
                   SLOT(notificationReplied(uint, QString)));
    m_bus->connect(kService, kPath, kInterface, "NotificationClosed", this,
                   SLOT(notificationClosed(uint, uint)));
}

NotificationClient::~NotificationClient() {
    // m_available also implies that m_bus holds a connection, so it guards the dereference as
    // well.
    if (m_available) {
        m_bus->disconnect(kService, kPath, kInterface, "ActionInvoked", this,
                          SLOT(actionInvoked(uint, QString)));
        m_bus->disconnect(kService, kPath, kInterface, "NotificationReplied", this,
                          SLOT(notificationReplied(uint, QString)));
        m_bus->disconnect(kService, kPath, kInterface, "NotificationClosed", this,
                          SLOT(notificationClosed(uint, uint)));
    }
    // Outside the test above, since a connection can exist although the capability call failed.
    releaseBus(m_privateName);
}

void NotificationClient::notify(const DesktopNotification& notification,
                                std::function<void(uint32_t)> done) {
    // Here done runs inside notify itself, before it returns, not later from the event loop.
    if (!m_available) {
        if (done)
            done(0);
        return;
    }
    QVariantMap hints;
    hints.insert("desktop-entry", QString(kDesktopEntry));
    if (!notification.category.isEmpty())
        hints.insert("category", notification.category);
    if (notification.suppressSound)
        hints.insert("suppress-sound", true);
    if (!notification.image.isNull())
        hints.insert("image-data", QVariant::fromValue(ImageData{notification.image}));
    QDBusMessage message = call("Notify");
    // Notify fixes this order. The empty string is the icon, and -1 leaves the expiry time to the
    // service.
    message << QString(kApplication) << notification.replaces << QString() << notification.summary
            << notification.body << notification.actions << hints << int(-1);
    // The watcher is a child of the client: if the client goes first, a pending done is never
    // called.
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(message, kCallTimeoutMs), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         QDBusPendingReply<uint32_t> reply = *finished;
                         // Deferred because the watcher is still emitting its signal.
                         finished->deleteLater();
                         if (done)
                             done(reply.isValid() ? reply.value() : 0);
                     });
}

void NotificationClient::close(uint32_t id) {
    // Id 0 is what a failed notify hands to done, so it names no notification.
    if (!m_available || id == 0)
        return;
    QDBusMessage message = call("CloseNotification");
    message << id;
    m_bus->send(message);
}

void NotificationClient::actionInvoked(uint id, const QString& action) {
    if (onAction)
        onAction(id, action);
}

void NotificationClient::notificationReplied(uint id, const QString& text) {
    if (onReply)
        onReply(id, text);
}

void NotificationClient::notificationClosed(uint id, uint) {
    if (onClosed)
        onClosed(id);
}

}  // namespace telvo::platform
