// The status strips, marks and logo, painted in code so they stay crisp at any
// scale and belong to us. A status is a five-petal flower whose petals carry
// the status colour; event cells are small pictograms in the same style.
#include "gui/artwork.h"

#include <cmath>
#include <mutex>

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "telvo/gui.h"

namespace telvo::gui {

namespace {

constexpr int kCell = 16;
constexpr int kMarkWidth = 10;
constexpr int kMarkHeight = 15;

// Picks the line colours for one picture. hilite is set for cells on a selected row, where a white
// outline stands out from the blue fill.
struct Look {
    bool hilite;
    QColor outline() const { return hilite ? QColor(255, 255, 255) : QColor(40, 40, 40); }
    // lines drawn over a white body, which a white outline would make vanish
    QColor ink() const { return QColor(40, 40, 40); }
};

// Draws in a 16 x 16 cell with the origin moved to its centre. One petal ellipse, reaching from
// 1.2 to 7.4 units above the centre, is repeated at steps of 72 degrees, so five close the circle.
// turn rotates the whole flower in degrees; faded gives a dotted outline and mostly transparent
// petals.
void flower(QPainter& p, const Look& look, QColor petal, QColor centre, double turn = 0.0,
            bool faded = false) {
    p.save();
    p.translate(8, 8);
    QPen pen(look.outline(), 0.8);
    if (faded) {
        pen.setStyle(Qt::DotLine);
        petal.setAlpha(70);
    }
    p.setPen(pen);
    for (int i = 0; i < 5; ++i) {
        // The inner save and restore drop the rotation again; without them the angles would add up
        // to 0, 72, 216 and so on.
        p.save();
        p.rotate(turn + i * 72.0);
        p.setBrush(petal);
        p.drawEllipse(QRectF(-2.6, -7.4, 5.2, 6.2));
        p.restore();
    }
    // Drawn after the petals: its radius of 2.4 covers their inner ends, which start 1.2 from the
    // centre.
    p.setBrush(centre);
    p.drawEllipse(QRectF(-2.4, -2.4, 4.8, 4.8));
    p.restore();
}

void badge(QPainter& p, QColor fill, const Look& look) {
    p.setPen(QPen(look.outline(), 0.8));
    p.setBrush(fill);
    p.drawEllipse(QRectF(9.5, 9.5, 6, 6));
}

void envelope(QPainter& p, const Look& look, bool open) {
    p.setPen(QPen(look.outline(), 1.0));
    p.setBrush(open ? QColor(255, 244, 200) : QColor(255, 255, 255));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    // Closed, the flap's tip points down to y = 10 inside the body; open, it points up to y = 0.5
    // above it.
    QPainterPath flap;
    if (open) {
        flap.moveTo(1.5, 4.5);
        flap.lineTo(8, 0.5);
        flap.lineTo(14.5, 4.5);
    } else {
        flap.moveTo(1.5, 4.5);
        flap.lineTo(8, 10);
        flap.lineTo(14.5, 4.5);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(look.ink(), 1.0));
    p.drawPath(flap);
}

void globe(QPainter& p, const Look& look, bool alternate) {
    p.setPen(QPen(look.outline(), 1.0));
    p.setBrush(alternate ? QColor(120, 200, 255) : QColor(70, 150, 230));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
}

void key(QPainter& p, const Look& look, bool alternate) {
    p.setPen(QPen(look.outline(), 1.0));
    p.setBrush(alternate ? QColor(255, 230, 120) : QColor(220, 180, 40));
    p.drawEllipse(QRectF(1.5, 4.5, 7, 7));
    p.drawRect(QRectF(8.5, 7, 6.5, 2));
    p.drawRect(QRectF(12, 9, 1.5, 3));
}

// The second bubble overlaps the first, so the drawing order decides which lies in front.
// alternate swaps the two fills and leaves the shapes alone, so cells 44 and 45 blink when shown
// in turn.
void bubbles(QPainter& p, const Look& look, bool alternate) {
    p.setPen(QPen(look.outline(), 1.0));
    p.setBrush(alternate ? QColor(255, 255, 255) : QColor(160, 230, 160));
    p.drawRoundedRect(QRectF(0.5, 1.5, 10, 7), 3, 3);
    p.setBrush(alternate ? QColor(160, 230, 160) : QColor(255, 255, 255));
    p.drawRoundedRect(QRectF(5.5, 7.5, 10, 7), 3, 3);
}

void document(QPainter& p, const Look& look, bool alternate) {
    p.setPen(QPen(look.outline(), 1.0));
    p.setBrush(QColor(255, 255, 255));
    QPainterPath page;
    page.moveTo(3.5, 0.5);
    page.lineTo(10.5, 0.5);
    page.lineTo(13.5, 3.5);
    page.lineTo(13.5, 15.5);
    page.lineTo(3.5, 15.5);
    page.closeSubpath();
    p.drawPath(page);
    p.setPen(QPen(alternate ? QColor(200, 60, 60) : QColor(60, 60, 200), 1.0));
    // Gives y = 5, 8 and 11, three text lines. The added 0.5 centres a pen of width 1 on a pixel
    // row, which keeps the line sharp at scale 1.
    for (int y = 5; y <= 12; y += 3) p.drawLine(QPointF(5.5, y + 0.5), QPointF(11.5, y + 0.5));
}

void at(QPainter& p, const Look& look, bool alternate) {
    QFont font("DejaVu Sans");
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.setPen(alternate ? QColor(220, 120, 0) : look.outline());
    p.drawText(QRect(0, 0, kCell, kCell), Qt::AlignCenter, "@");
}

// An invalid colour, such as a default QColor, falls back to the outline colour; a valid one is
// used whether or not the cell is highlighted.
void glyph(QPainter& p, const Look& look, const QString& text, QColor colour) {
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour.isValid() ? colour : look.outline());
    p.drawText(QRect(0, 0, kCell, kCell), Qt::AlignCenter, text);
}

void plus(QPainter& p, const Look& look, bool alternate) {
    p.setPen(QPen(look.outline(), 1.0));
    p.setBrush(alternate ? QColor(140, 220, 140) : QColor(60, 170, 60));
    QPainterPath cross;
    cross.addRect(QRectF(6, 2, 4, 12));
    cross.addRect(QRectF(2, 6, 12, 4));
    // The two bars overlap in the square from 6 to 10. Under the path's default odd-even rule that
    // square would stay unfilled, so simplified() merges the bars into one outline.
    p.drawPath(cross.simplified());
}

void magnifier(QPainter& p, const Look& look) {
    p.setPen(QPen(look.outline(), 1.6));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
}

void list(QPainter& p, const Look& look) {
    p.setPen(QPen(look.outline(), 1.0));
    // The dots start at 1.5, 6.5 and 11.5, so the last one ends at 15.5, still inside the cell.
    // Each line runs level with the middle of its dot.
    for (int row = 0; row < 3; ++row) {
        p.setBrush(row == 1 ? QColor(90, 190, 90) : QColor(200, 70, 70));
        p.drawEllipse(QRectF(1.5, 1.5 + row * 5, 4, 4));
        p.drawLine(QPointF(7.5, 3.5 + row * 5), QPointF(14.5, 3.5 + row * 5));
    }
}

const QColor kOnline(64, 176, 72);
const QColor kAway(236, 196, 40);
const QColor kNa(232, 128, 32);
const QColor kBusy(200, 72, 160);
const QColor kDnd(208, 40, 40);
const QColor kFree(40, 200, 210);
const QColor kOffline(196, 48, 48);
const QColor kGrey(150, 150, 150);
const QColor kCentre(250, 220, 80);

// Maps a cell number to its picture in a 16 x 16 square at the painter's origin; the callers set
// position, scale and clip beforehand. Pen, brush and font are left changed, so a caller that goes
// on using the painter wraps the call in save() and restore(). Some neighbours, such as 2 and 3 or
// 47 and 48, are two frames of one picture.
void cell(QPainter& p, int n, const Look& look) {
    switch (n) {
        case 0:
            envelope(p, look, false);
            break;
        case 1:
            envelope(p, look, true);
            break;
        case 2:
            globe(p, look, false);
            break;
        case 3:
            globe(p, look, true);
            break;
        case 5:
            flower(p, look, kOnline, kCentre);
            break;
        case 6:
            flower(p, look, kAway, QColor(255, 255, 255));
            badge(p, QColor(60, 120, 220), look);
            break;
        case 7:
            flower(p, look, kGrey, QColor(220, 220, 220));
            break;
        case 8:
            key(p, look, false);
            break;
        case 9:
            key(p, look, true);
            break;
        case 10:
            flower(p, look, kOffline, QColor(120, 20, 20));
            break;
        case 11:
            magnifier(p, look);
            break;
        case 12:
            flower(p, look, kBusy, kCentre);
            badge(p, QColor(160, 40, 120), look);
            break;
        case 13:
            flower(p, look, kFree, kCentre);
            badge(p, QColor(80, 220, 80), look);
            break;
        case 14:
            flower(p, look, kOnline, kCentre, 0, true);
            break;
        case 15:
            list(p, look);
            break;
        case 29:
            plus(p, look, false);
            break;
        case 30:
            plus(p, look, true);
            break;
        case 33:
            at(p, look, false);
            break;
        case 34:
            at(p, look, true);
            break;
        case 39:
            flower(p, look, kGrey, kCentre);
            glyph(p, look, "?", QColor(20, 20, 160));
            break;
        case 40:
            flower(p, look, kNa, kCentre);
            badge(p, QColor(200, 90, 0), look);
            break;
        case 42:
            flower(p, look, kDnd, kCentre);
            badge(p, QColor(130, 0, 0), look);
            break;
        case 43:
            flower(p, look, kOnline, kCentre);
            break;
        case 44:
            bubbles(p, look, false);
            break;
        case 45:
            bubbles(p, look, true);
            break;
        case 47:
            document(p, look, false);
            break;
        case 48:
            document(p, look, true);
            break;
        default:
            if (n >= 18 && n <= 25) {
                // Connecting: one petal lit, walking round.
                flower(p, look, kGrey, QColor(220, 220, 220), (n - 18) * 9.0);
                p.save();
                p.translate(8, 8);
                p.rotate((n - 18) * 72.0);
                p.setPen(QPen(look.outline(), 0.8));
                p.setBrush(kOnline);
                // Repeats the petal ellipse of flower(), so a change of the petal's shape there
                // has to be made here as well.
                p.drawEllipse(QRectF(-2.6, -7.4, 5.2, 6.2));
                p.restore();
            } else {
                // A number without a picture, such as 4 or 17, gets a grey dot rather than an
                // empty square.
                p.setPen(QPen(look.outline(), 1.0));
                p.setBrush(kGrey);
                p.drawEllipse(QRectF(5, 5, 6, 6));
            }
    }
}

// Works like cell(), but in a square of 10 x 15. Numbers without a case, 0 among them, draw
// nothing and leave the place transparent.
void mark(QPainter& p, int n, const Look& look) {
    p.setPen(QPen(look.outline(), 1.0));
    switch (n) {
        case 1:
            p.setBrush(QColor(120, 160, 255));
            p.drawPolygon(
                QPolygonF({QPointF(5, 3), QPointF(9, 7.5), QPointF(5, 12), QPointF(1, 7.5)}));
            break;
        case 2:  // a small present
            p.setBrush(QColor(230, 80, 120));
            p.drawRect(QRectF(1.5, 6.5, 7, 6));
            p.drawLine(QPointF(5, 6.5), QPointF(5, 12.5));
            p.drawLine(QPointF(2.5, 4.5), QPointF(5, 6.5));
            p.drawLine(QPointF(7.5, 4.5), QPointF(5, 6.5));
            break;
        case 3:
            p.setBrush(QColor(70, 150, 230));
            p.drawEllipse(QRectF(0.5, 3, 9, 9));
            p.drawLine(QPointF(0.5, 7.5), QPointF(9.5, 7.5));
            p.drawLine(QPointF(5, 3), QPointF(5, 12));
            break;
        case 4: {
            QFont font("DejaVu Sans");
            font.setPixelSize(12);
            font.setBold(true);
            p.setFont(font);
            p.setPen(look.hilite ? QColor(255, 255, 120) : QColor(170, 20, 20));
            p.drawText(QRect(0, 0, kMarkWidth, kMarkHeight), Qt::AlignCenter, "?");
            break;
        }
        default:
            break;
    }
}

QPixmap makeStrip(bool hilite) {
    QPixmap strip(kCell * ICQ_STATUS_CELLS, kCell);
    // The contents of a new pixmap are undefined, so it has to be cleared before the pictures,
    // which leave gaps, are painted.
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    Look look{hilite};
    for (int n = 0; n < ICQ_STATUS_CELLS; ++n) {
        p.save();
        p.translate(n * kCell, 0);
        // Keeps a stroke or letter that reaches past the square out of its neighbours. Cell 3
        // covers x = 48 to 63, and restore() lifts both the shift and the clip before the next
        // one.
        p.setClipRect(0, 0, kCell, kCell);
        cell(p, n, look);
        p.restore();
    }
    return strip;
}

QPixmap makeMarks(bool hilite) {
    QPixmap strip(kMarkWidth * ICQ_MARK_CELLS, kMarkHeight);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    Look look{hilite};
    for (int n = 0; n < ICQ_MARK_CELLS; ++n) {
        p.save();
        p.translate(n * kMarkWidth, 0);
        mark(p, n, look);
        p.restore();
    }
    return strip;
}

QPixmap makeLogo() {
    const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    // The logo measures 51 x 20 logical units. At a ratio of 2 it holds 102 x 40 pixels, and since
    // the ratio is set before the painter starts, the coordinates below stay logical.
    QPixmap logo(QSize(51, 20) * ratio);
    logo.setDevicePixelRatio(ratio);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    Look look{false};
    p.save();
    p.translate(1, 2);
    flower(p, look, kOnline, kCentre);
    p.restore();
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(30, 60, 30));
    p.drawText(QRect(18, 0, 33, 20), Qt::AlignVCenter | Qt::AlignLeft, "telvo");
    return logo;
}

}  // namespace

// Returns a reference to a shared picture that is kept until the process ends. The pictures are
// built on the first call instead of at start-up because QPixmap needs a QGuiApplication to exist.
// The logo therefore keeps the pixel ratio of that moment.
const QPixmap& stripPixmap(int strip) {
    static std::once_flag once;
    static QPixmap strips[6];
    std::call_once(once, [] {
        strips[0] = makeStrip(false);
        strips[1] = makeStrip(true);
        strips[2] = makeMarks(false);
        strips[3] = makeMarks(true);
        strips[4] = makeLogo();
    });
    switch (strip) {
        case ICQ_BMP_STATUS:
            return strips[0];
        case ICQ_BMP_STATUS_HILITE:
            return strips[1];
        case ICQ_BMP_MARKS:
            return strips[2];
        case ICQ_BMP_MARKS_HILITE:
            return strips[3];
        case ICQ_BMP_LOGO:
            return strips[4];
        default:
            // This entry is never assigned, so an unknown strip number yields a null pixmap, which
            // drawCell() turns into false.
            return strips[5];
    }
}

QIcon statusIcon(int cellNumber) {
    if (cellNumber < 0 || cellNumber >= ICQ_STATUS_CELLS)
        return QIcon();
    // every size drawn on its own, so no size is an enlarged copy of another
    QIcon icon;
    for (int size : {16, 20, 24, 32, 48, 64, 96, 128}) {
        QPixmap one(size, size);
        one.fill(Qt::transparent);
        QPainter p(&one);
        p.setRenderHint(QPainter::Antialiasing);
        // Cell pictures are 16 units a side, so a 24 pixel icon scales by 1.5. The conversion to
        // double matters: integer division would make that 1.
        p.scale(size / double(kCell), size / double(kCell));
        cell(p, cellNumber, Look{false});
        // Painting has to be finished before the icon takes its copy of the pixmap.
        p.end();
        icon.addPixmap(one);
    }
    return icon;
}

QImage applicationImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / double(kCell), size / double(kCell));
    flower(p, Look{false}, kOnline, kCentre);
    return image;
}

// Status cells and marks are painted afresh on the target, while the logo comes from
// stripPixmap(). Returns false with nothing drawn when the number is negative or past the end of
// its strip, or when the strip has no picture. For the logo the number only has to be
// non-negative.
bool drawCell(QPainter& painter, int strip, int cellNumber, int x, int bottom) {
    if (cellNumber < 0)
        return false;
    bool marks = strip == ICQ_BMP_MARKS || strip == ICQ_BMP_MARKS_HILITE;
    bool status = strip == ICQ_BMP_STATUS || strip == ICQ_BMP_STATUS_HILITE;
    if (marks || status) {
        if (cellNumber >= (marks ? ICQ_MARK_CELLS : ICQ_STATUS_CELLS))
            return false;
        // drawn as vectors on the target, crisp at its device pixel ratio
        int height = marks ? kMarkHeight : kCell;
        Look look{strip == ICQ_BMP_MARKS_HILITE || strip == ICQ_BMP_STATUS_HILITE};
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // bottom is the last pixel row the cell covers, so a cell 16 high with bottom = 20 starts
        // at 20 - 16 + 1 = 5.
        painter.translate(x, bottom - height + 1);
        if (status) {
            // Intersecting keeps the clip the caller has set; replacing it could paint outside the
            // area being redrawn.
            painter.setClipRect(0, 0, kCell, kCell, Qt::IntersectClip);
            cell(painter, cellNumber, look);
        } else {
            mark(painter, cellNumber, look);
        }
        painter.restore();
        return true;
    }
    const QPixmap& pixmap = stripPixmap(strip);
    if (pixmap.isNull())
        return false;
    // Uses the logical height, 20 for the logo at a whole pixel ratio, so bottom = 30 puts its top
    // at 11.
    painter.drawPixmap(QPointF(x, bottom - pixmap.deviceIndependentSize().height() + 1), pixmap);
    return true;
}

}  // namespace telvo::gui

// C entry point; y is the bottom row, as in drawCell(). painter must point to an active QPainter,
// since the cast cannot check it. An exception becomes 0 because none may cross into C code.
extern "C" int DrawICQBitmap(void* painter, int strip, int cell, int x, int y) {
    try {
        if (painter == nullptr)
            return 0;
        return telvo::gui::drawCell(*static_cast<QPainter*>(painter), strip, cell, x, y) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
