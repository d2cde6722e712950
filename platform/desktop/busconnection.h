// The bus a desktop service is reached on: the session bus, or a private bus
// named by its address (tests).
#pragma once

#include <QDBusConnection>
#include <QString>

namespace telvo::platform {

// An empty address is the session bus. Each private connection gets a name of
// its own, released with disconnectFromBus when its owner goes.
QDBusConnection connectBus(const QString& address, QString* privateName);
void releaseBus(const QString& privateName);

}  // namespace telvo::platform
