#pragma once

namespace telvo::platform {

// Sounds a tone, blocking for about its duration. The sound module fills the
// hook when it loads (and clears it before it unloads); without it the
// terminal bell rings.
using BeepHook = void (*)(int frequency, int durationMs);

void setBeepHook(BeepHook hook);
BeepHook beepHook();
void beep(int frequency = 800, int durationMs = 100);

}  // namespace telvo::platform
