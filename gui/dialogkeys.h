// The keys every dialog answers as desktop dialogs do: Enter presses the
// focused or the default push button, Esc the cancel button; Tab walks the
// controls in reading order.
#pragma once

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace telvo::gui {

// Marks the button that Esc presses in its window.
void setCancelButton(QAbstractButton* button);
// Marks an item view whose items Enter activates (its own signal), so that
// Enter on an item does not press the window's default button.
void setEnterActivatesItems(QWidget* view);
// Enter or Esc for the dialog window; true when a button was pressed. Enter in
// a multi-line field and keys with modifiers other than the keypad's are left
// to the field.
bool dialogKey(QWidget* window, QKeyEvent* event);
// Chains the tab order of the window's controls in reading order: each
// container (group box, tab page) as one unit, rows top to bottom, then left
// to right within a row.
void orderTabsVisually(QWidget* window);

}  // namespace telvo::gui
