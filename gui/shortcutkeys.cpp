#include "gui/shortcutkeys.h"

#include <QKeyEvent>

#include "telvo/gui.h"

namespace telvo::gui {

namespace {

constexpr uint32_t kWmChar = 0x007A;
constexpr TelvoParam kKeyUp = 0x40;

}  // namespace

int shortcutKeyCode(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            return 0x011B;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // only an Enter that reports no character
            return event->text().isEmpty() ? 0x1C00 : 0;
        case Qt::Key_F11:
            return 0x8500;
        case Qt::Key_F12:
            return 0x8600;
        default:
            return 0;
    }
}

bool checkShortcutKey(ICQSession* session, TelvoWindow window, const QKeyEvent* event) {
    if (session == nullptr || event->isAutoRepeat())
        return false;
    const int code = shortcutKeyCode(event);
    if (code == 0)
        return false;
    ICQDefMsgProc(session, window, kWmChar, kKeyUp, TelvoParam(code));
    return true;
}

}  // namespace telvo::gui
