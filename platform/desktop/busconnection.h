// The bus a desktop service is reached on: the session bus, or a private bus
// named by its address (tests).
#pragma once

#include <optional>

#include <QDBusConnection>
#include <QString>

namespace telvo::platform {

// An empty address is the session bus, nothing when none is there to answer
// (then Qt's bus machinery is never started). Each private connection gets a
// name of its own, released with releaseBus when its owner goes.
std::optional<QDBusConnection> connectBus(const QString& address, QString* privateName);
void releaseBus(const QString& privateName);

}  // namespace telvo::platform
