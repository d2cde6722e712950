// Esc and Ctrl+W close a window, as in every desktop window: the keys reach
// the window when the focused control leaves them alone.
#pragma once

#include <functional>

class QWidget;

namespace telvo::gui {

// close runs instead of QWidget::close when given.
void closeWithKeys(QWidget* window, std::function<void()> close = {});
// True for Esc or Ctrl+W without other modifiers.
bool isCloseKey(int key, int modifiers);

}  // namespace telvo::gui
