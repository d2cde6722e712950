// The core's shortcut keys (Esc closes, F11 redraws, F12 reconnects), handed
// to its keyboard check on key release like a character message.
#pragma once

#include "telvo/types.h"

class QKeyEvent;

namespace telvo::gui {

// Scan code in the high byte, character in the low byte; 0 for keys the check
// does not know.
int shortcutKeyCode(const QKeyEvent* event);
// True when the key went to the check.
bool checkShortcutKey(ICQSession* session, TelvoWindow window, const QKeyEvent* event);

}  // namespace telvo::gui
