/*
 * Opens the shared session bus or, for a given address, a private connection under a numbered
 * name. Only the private case writes privateName, so passing that string to releaseBus closes a
 * private connection and leaves the shared one alone.
 */
#include "platform/desktop/busconnection.h"

#include <atomic>

#include "platform/desktop/sessionbus.h"

namespace telvo::platform {

namespace {
std::atomic<int> g_private{0};
}

std::optional<QDBusConnection> connectBus(const QString& address, QString* privateName) {
    if (address.isEmpty()) {
        if (!sessionBusNamed())
            return std::nullopt;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return std::nullopt;
        return bus;
    }
    *privateName = QStringLiteral("telvo-desktop-%1").arg(++g_private);
    // The name is stored before the attempt, so the owner can release a failed connection too.
    QDBusConnection bus = QDBusConnection::connectToBus(address, *privateName);
    if (!bus.isConnected())
        return std::nullopt;
    return bus;
}

void releaseBus(const QString& privateName) {
    if (!privateName.isEmpty())
        QDBusConnection::disconnectFromBus(privateName);
}

}  // namespace telvo::platform
