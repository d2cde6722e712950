// What a screen reader reads of the controls the interface draws itself: the
// image buttons, the contact list with one row per contact, and the popup
// menus with their items.
#pragma once

#include <QString>

class QWidget;

namespace telvo::gui {

// Installs the interfaces of the drawn controls; every drawn control calls it
// when it is made, later calls do nothing.
void installAccessibility();

// Names what Qt leaves unnamed in a window: the clear buttons of line edits,
// the lists that drop down from combo boxes, and line edits that only show a
// placeholder. Call it when the window's controls are made.
void nameStockControls(QWidget* window);

// Tells a screen reader that a drawn control's rows changed: their count, a
// row's name (index, or -1 for all rows) or the current row.
void announceRowsChanged(QWidget* control);
void announceRowName(QWidget* control, int row);
void announceCurrentRow(QWidget* control, int row);

}  // namespace telvo::gui
