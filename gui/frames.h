#pragma once

#include <QPainter>
#include <QRect>

#include "gui/palette.h"

namespace telvo::gui {

enum class Frame { Raised, Sunken, Engraved };

inline void drawFrame(QPainter& p, const QRect& r, Frame frame, const QPalette& palette) {
    const QColor light = palette.color(QPalette::Light), dark = palette.color(QPalette::Dark);
    if (frame == Frame::Engraved) {
        p.setPen(dark);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(light);
        p.drawRect(r.adjusted(1, 1, 0, 0));
        return;
    }
    const QColor topLeft = frame == Frame::Raised ? light : dark;
    const QColor bottomRight = frame == Frame::Raised ? dark : light;
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace telvo::gui
