// The interface's colour indexes, tuned for readability on today's screens.
#pragma once

#include <QColor>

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

}  // namespace telvo::gui::colours
