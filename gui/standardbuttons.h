#pragma once

#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>

namespace telvo::gui {

// The text Qt gives a standard button (OK, Cancel, Close, Save...), in the
// interface language through Qt's own catalogue.
inline QString standardButtonText(QDialogButtonBox::StandardButton which) {
    QDialogButtonBox probe;
    QPushButton* button = probe.addButton(which);
    return button != nullptr ? button->text() : QString();
}

}  // namespace telvo::gui
