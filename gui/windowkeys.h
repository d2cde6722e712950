// Keys every window answers as desktop windows do: Esc and Ctrl+W close it
// (they reach the window when the focused control leaves them alone), and
// Enter presses the focused push button.
#pragma once

#include <functional>

class QWidget;

namespace telvo::gui {

// close runs instead of QWidget::close when given.
void closeWithKeys(QWidget* window, std::function<void()> close = {});
// True for Esc or Ctrl+W without other modifiers.
bool isCloseKey(int key, int modifiers);
// Enter on a focused push or tool button presses it, in every window; later
// calls do nothing.
void installButtonEnter();

}  // namespace telvo::gui
