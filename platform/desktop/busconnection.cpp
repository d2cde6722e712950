#include "platform/desktop/busconnection.h"

#include <atomic>

namespace telvo::platform {

namespace {
std::atomic<int> g_private{0};
}

QDBusConnection connectBus(const QString& address, QString* privateName) {
    if (address.isEmpty())
        return QDBusConnection::sessionBus();
    *privateName = QStringLiteral("telvo-desktop-%1").arg(++g_private);
    return QDBusConnection::connectToBus(address, *privateName);
}

void releaseBus(const QString& privateName) {
    if (!privateName.isEmpty())
        QDBusConnection::disconnectFromBus(privateName);
}

}  // namespace telvo::platform
