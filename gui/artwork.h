#pragma once

#include <QIcon>
#include <QPainter>

namespace telvo::gui {

// Draws a cell with its lower left corner at (x, bottom), in top-left based
// widget coordinates.
bool drawCell(QPainter& painter, int strip, int cell, int x, int bottom);
// A status cell as a window or tray icon.
QIcon statusIcon(int cell);
// The application's picture (the online flower) at size x size pixels.
QImage applicationImage(int size);

}  // namespace telvo::gui
