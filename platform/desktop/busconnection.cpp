#include "platform/desktop/busconnection.h"

#include <atomic>

#include "platform/desktop/sessionbus.h"

namespace telvo::platform {

namespace {
std::atomic<int> g_private{0};
}

QDBusConnection connectBus(const QString& address, QString* privateName) {
    if (address.isEmpty()) {
        if (sessionBusNamed())
            return QDBusConnection::sessionBus();
        // a connection that never connects: no bus is started on our behalf
        *privateName = QStringLiteral("telvo-desktop-%1").arg(++g_private);
        return QDBusConnection(*privateName);
    }
    *privateName = QStringLiteral("telvo-desktop-%1").arg(++g_private);
    return QDBusConnection::connectToBus(address, *privateName);
}

void releaseBus(const QString& privateName) {
    if (!privateName.isEmpty())
        QDBusConnection::disconnectFromBus(privateName);
}

}  // namespace telvo::platform
