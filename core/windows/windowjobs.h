// The registry of windows the core opened: what runs when each one goes away.
#pragma once

#include <functional>

#include "telvo/windows.h"

namespace telvo::windows {

// Remembers the closing steps of a window the core made.
void watchWindow(ICQSession* session, TelvoWindow window, std::function<void()> closed);
// A new positive window token (stands for the classic thread ids).
int32_t nextToken();
// Sends on the interface thread (the caller is there).
TelvoParam send(TelvoWindow window, uint32_t message, TelvoParam first = 0, TelvoParam second = 0);
void sendText(TelvoWindow window, int id, const std::string& text);

// Dialog list (per session).
void clearDialogs(ICQSession* session);

}  // namespace telvo::windows
