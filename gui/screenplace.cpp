#include "gui/screenplace.h"

#include <algorithm>
#include <climits>

#include <QGuiApplication>
#include <QScreen>

namespace telvo::gui {

namespace {

qint64 overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

qint64 distance(const QRect& screen, const QPoint& point) {
    const int dx = std::max({screen.left() - point.x(), 0, point.x() - screen.right()});
    const int dy = std::max({screen.top() - point.y(), 0, point.y() - screen.bottom()});
    return qint64(dx) * dx + qint64(dy) * dy;
}

}  // namespace

QRect keptOnScreen(const QRect& wanted, const QList<QRect>& screens, const QSize& minimum) {
    if (screens.isEmpty())
        return wanted;
    const QRect* best = &screens.front();
    qint64 bestOverlap = -1, bestDistance = LLONG_MAX;
    for (const QRect& screen : screens) {
        const qint64 common = overlap(wanted, screen);
        const qint64 away = distance(screen, wanted.center());
        if (common > bestOverlap || (common == 0 && bestOverlap == 0 && away < bestDistance)) {
            best = &screen;
            bestOverlap = common;
            bestDistance = away;
        }
    }
    const QRect& screen = *best;
    const int width = std::max(std::min(wanted.width(), screen.width()), minimum.width());
    const int height = std::max(std::min(wanted.height(), screen.height()), minimum.height());
    // a window larger than the screen keeps its top left corner (and title bar) in sight
    const int x = std::max(screen.left(), std::min(wanted.x(), screen.right() + 1 - width));
    const int y = std::max(screen.top(), std::min(wanted.y(), screen.bottom() + 1 - height));
    return QRect(x, y, width, height);
}

QList<QRect> availableScreens() {
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    return areas;
}

}  // namespace telvo::gui
