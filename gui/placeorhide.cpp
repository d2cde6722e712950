#include <QWidget>

#include "gui/qtwindow.h"
#include "telvo/gui.h"

namespace telvo::gui {

QWidget* controlById(QWidget* parent, int id) {
    if (parent == nullptr)
        return nullptr;
    const auto children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        QVariant value = child->property("controlId");
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}

// Layouts are computed with the origin at the bottom left, as the window
// arithmetic is written; Qt places from the top left.
void placeOrHide(QWidget* parent, int id, int x, int y, int cx, int cy) {
    QWidget* child = controlById(parent, id);
    if (child == nullptr)
        return;
    if (cx <= 0 || cy <= 0) {
        child->hide();
        return;
    }
    child->setGeometry(x, parent->height() - y - cy, cx, cy);
    child->show();
}

}  // namespace telvo::gui

extern "C" void ICQPlaceOrHide(TelvoWindow parent, int id, int x, int y, int cx, int cy) {
    try {
        if (auto* window = telvo::gui::QtWindow::fromHandle(parent))
            telvo::gui::placeOrHide(window, id, x, y, cx, cy);
    } catch (...) {
    }
}
