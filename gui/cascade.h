// New windows of one kind (message, transfer, chat) open offset from the last
// one instead of on top of it, on the screen of the main window.
#pragma once

#include <QWidget>

namespace telvo::gui {

// The offset from one window to the next.
constexpr int kCascadeStep = 28;

// Called once the window has its size and, when one was saved, its place
// (saved true). A saved place is kept unless an open window of the kind sits
// there; without one the window goes centred on main's screen, or offset from
// the last window of its kind that is still open.
void cascade(QWidget* window, const char* kind, bool saved, QWidget* main);

}  // namespace telvo::gui
