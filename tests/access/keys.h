// Driving the windows the way a keyboard does: every key goes to the open
// popup menu, else to the focused widget, else to the active window.
#pragma once

#include <functional>
#include <string>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "gui/popupmenu.h"
#include "support/qtapp.h"

namespace telvo::test {

// The newest shown top-level window of type W, waited for (bounded).
template <typename W>
W* newestShown() {
    W* found = nullptr;
    pumpUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<W*>(w); m && m->isVisible())
                found = m;
        return found != nullptr;
    });
    return found;
}

inline QWidget* keyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

inline void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = keyTarget();
    ASSERT_NE(target, nullptr) << "no window has the keyboard";
    QTest::keyClick(target, key, mods);
    pump(3);
}

inline void type(const QString& text) {
    QWidget* target = keyTarget();
    ASSERT_NE(target, nullptr) << "no window has the keyboard";
    QTest::keyClicks(target, text);
    pump(3);
}

// What the window manager does when a window comes up or is clicked on.
inline bool activate(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return pumpUntil([window] { return window->isActiveWindow(); });
}

// Tab (or Shift+Tab) until the focused widget is the one wanted; a full
// round without it fails.
inline bool tabTo(const std::function<bool(QWidget*)>& wanted, bool backwards = false,
                  int most = 80) {
    for (int i = 0; i < most; ++i) {
        if (QWidget* focus = QApplication::focusWidget(); focus && wanted(focus))
            return true;
        QWidget* target = keyTarget();
        if (target == nullptr)
            return false;
        QTest::keyClick(target, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        pump(2);
    }
    return false;
}

inline bool hasId(QWidget* widget, int id) {
    return widget != nullptr && widget->property("controlId").isValid() &&
           widget->property("controlId").toInt() == id;
}

// With a popup menu open: Down until the item of that command is highlighted,
// then Enter. False when no item has it.
inline bool chooseInMenu(uint16_t command) {
    auto* menu = dynamic_cast<gui::PopupMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr)
        return false;
    for (int i = 0; i <= menu->shownCount(); ++i) {
        if (menu->hovered() != nullptr && menu->hovered()->id == command) {
            QTest::keyClick(menu, Qt::Key_Return);
            pump(3);
            return true;
        }
        QTest::keyClick(menu, Qt::Key_Down);
    }
    return false;
}

}  // namespace telvo::test
