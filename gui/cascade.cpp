#include "gui/cascade.h"

#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QScreen>

namespace telvo::gui {

namespace {

// The windows placed so far by kind, the latest last; closed ones drop out.
QHash<QString, QList<QPointer<QWidget>>>& placed() {
    static QHash<QString, QList<QPointer<QWidget>>> windows;
    return windows;
}

QRect screenArea(QWidget* main, QWidget* window) {
    QScreen* screen =
        main != nullptr && main->screen() != nullptr ? main->screen() : window->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

bool taken(const QList<QPointer<QWidget>>& others, QWidget* window, const QPoint& at) {
    for (const QPointer<QWidget>& other : others)
        if (other && other != window && other->isVisible() &&
            (other->pos() - at).manhattanLength() < kCascadeStep / 2)
            return true;
    return false;
}

}  // namespace

void cascade(QWidget* window, const char* kind, bool saved, QWidget* main) {
    QList<QPointer<QWidget>>& others = placed()[QString::fromUtf8(kind)];
    others.removeAll(QPointer<QWidget>());
    others.removeAll(QPointer<QWidget>(window));
    const QRect area = screenArea(main, window);
    QPoint at = window->pos();
    if (!saved) {
        at = area.center() - QPoint(window->width() / 2, window->height() / 2);
        // the last one still open is where the next goes from
        for (auto it = others.crbegin(); it != others.crend(); ++it)
            if (*it && (*it)->isVisible()) {
                at = (*it)->pos() + QPoint(kCascadeStep, kCascadeStep);
                break;
            }
    }
    // never on top of another of its kind; back to the top left past the bottom right
    for (int tries = 0; taken(others, window, at) && tries < 64; ++tries)
        at += QPoint(kCascadeStep, kCascadeStep);
    if (at.x() + window->width() > area.right() || at.y() + window->height() > area.bottom())
        at = area.topLeft() + QPoint(kCascadeStep, kCascadeStep) * (int(others.size()) % 8);
    at.setX(std::max(at.x(), area.left()));
    at.setY(std::max(at.y(), area.top()));
    window->move(at);
    others.append(window);
}

}  // namespace telvo::gui
