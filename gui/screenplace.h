// Where a window restored from a saved place goes: back onto a screen, so a
// place saved under another screen layout or resolution never leaves it out
// of sight.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace telvo::gui {

// The wanted frame moved (and shrunk when larger) into the screen it overlaps
// most, or the nearest screen when it overlaps none; never below minimum.
// screens are available areas (without panels); an empty list keeps wanted.
QRect keptOnScreen(const QRect& wanted, const QList<QRect>& screens, const QSize& minimum = {});

// The available areas of the screens of this desktop, the primary one first.
QList<QRect> availableScreens();

}  // namespace telvo::gui
