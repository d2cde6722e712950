// The interface's colour indexes, tuned for readability on today's screens.
#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

namespace telvo::gui::colours {

inline QColor paleGray() {
    return QColor(212, 210, 206);
}  // index 15: backgrounds
inline QColor blue() {
    return QColor(40, 72, 168);
}  // index 1: selection, hover
inline QColor darkBlue() {
    return QColor(12, 28, 92);
}  // index 9: hovered shadow
inline QColor red() {
    return QColor(168, 24, 24);
}  // index 2: offline contacts
inline QColor yellow() {
    return QColor(150, 110, 0);
}  // index 6: awaiting authorization
inline QColor darkGray() {
    return QColor(118, 116, 112);
}
inline QColor white() {
    return QColor(255, 255, 255);
}
inline QColor black() {
    return QColor(0, 0, 0);
}
inline QColor onlineText() {
    return QColor(16, 40, 150);
}  // index 1 for contact names

// The interface's own colours on a light desktop; a dark or high-contrast
// desktop palette is kept, and the drawn controls paint with palette roles.
inline void applyClassic(QWidget* widget) {
    QPalette pal = widget->palette();
    if (QGuiApplication::palette().color(QPalette::Window).lightness() < 128)
        return;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        pal.setColor(role, paleGray());
    pal.setColor(QPalette::Highlight, blue());
    pal.setColor(QPalette::HighlightedText, white());
    widget->setPalette(pal);
}

}  // namespace telvo::gui::colours
