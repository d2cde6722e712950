// The desktop's idle time, asked of the screen saver service
// (org.freedesktop.ScreenSaver GetSessionIdleTime, seconds) or, where that is
// missing, of the compositor's idle monitor (org.gnome.Mutter.IdleMonitor
// GetIdletime, milliseconds). Polled without blocking on the interface thread.
#pragma once

#include <cstdint>
#include <memory>

#include <QObject>
#include <QString>
#include <QTimer>

#include "platform/desktop/busconnection.h"

namespace telvo::platform {

using IdleHook = void (*)(uint32_t idleSeconds);

class IdleWatch final : public QObject {
  public:
    // An empty address is the session bus. Each poll that gets an answer
    // calls the hook; without a service the watch stays silent.
    IdleWatch(IdleHook hook, const QString& busAddress = {}, int intervalMs = 5000);
    ~IdleWatch() override;

    void poll();
    // Which service answered last: 0 none yet, 1 screen saver, 2 idle monitor.
    int source() const { return m_source; }

  private:
    void askScreenSaver();
    void askIdleMonitor();

    IdleHook m_hook;
    QString m_privateName;
    std::optional<QDBusConnection> m_bus;  // none without a bus
    QTimer m_timer;
    int m_source = 0;
    bool m_asking = false;
};

// The program's one watch, made on the interface thread once the application exists.
void watchDesktopIdle(IdleHook hook);

}  // namespace telvo::platform
