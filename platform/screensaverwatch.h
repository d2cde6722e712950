#pragma once

#include <memory>
#include <string>

#include "platform/lockwatch.h"

namespace telvo::platform {

// The desktop's screen saver service (org.freedesktop.ScreenSaver, signal
// ActiveChanged) as a lock source. An empty address means the session bus.
// Made and stopped on the interface thread (the one of the application object).
std::unique_ptr<LockSource> makeScreenSaverSource(const std::string& busAddress = {});

// Sets the process's desktop watch to the screen saver source with this hook.
// The program calls, on the interface thread once the application object exists:
//   telvo::platform::watchScreenSaver(&ICQLockupHook);
//   ICQSetLockupWatch(&telvo::platform::installDesktopLockWatch,
//                     &telvo::platform::releaseDesktopLockWatch);
void watchScreenSaver(LockHook hook);

}  // namespace telvo::platform
