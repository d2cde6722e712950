#pragma once

namespace telvo::platform {

// True when the environment names a session bus that can answer: a
// DBUS_SESSION_BUS_ADDRESS whose unix path exists (other forms are taken as
// given), or without one a socket at $XDG_RUNTIME_DIR/bus. Never true for a
// bus that would have to be started first.
bool sessionBusNamed();

}  // namespace telvo::platform
