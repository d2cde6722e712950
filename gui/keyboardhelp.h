// The list of keys the interface answers, shown from the main menu.
#pragma once

#include <vector>

#include <QString>

class QWidget;

namespace telvo::gui {

struct KeyHelp {
    QString keys;
    QString does;
};

// Every key with what it does, grouped by window, in the user's language.
std::vector<std::pair<QString, std::vector<KeyHelp>>> keyboardHelp();
// A window with the list; Esc or Close closes it.
void showKeyboardHelp(QWidget* parent);

}  // namespace telvo::gui
