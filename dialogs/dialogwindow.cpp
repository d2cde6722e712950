/*
 * Gives the library's windows their common behaviour: receive offers each message to the derived
 * class's onMessage and acts on it itself only when that returns false. UM_SETSESSION and
 * UM_SETDATA supply what session() reports, and dataArrived runs once the block is stored, so
 * derived windows can load their controls there. Alerts are posted on to the session, and keys go
 * to the dialog's buttons before the Escape setting is tried.
 */
#include "dialogs/dialogwindow.h"

#include <QKeyEvent>

#include "gui/dialogkeys.h"
#include "platform/windowregistry.h"
#include "telvo/events.h"
#include "telvo/session.h"
#include "telvo/strings.h"
#include "telvo/windows.h"
#include "telvo/wm.h"

namespace telvo::dialogs {

DialogWindow::DialogWindow(QWidget* parent, Qt::WindowFlags flags) : QtWindow(parent, flags) {}

DialogWindow::~DialogWindow() {
    // Before members go: no message may reach a half-destroyed window.
    releaseHandle();
}

ICQSession* DialogWindow::session() const {
    // The block's session takes precedence; m_session serves before a block arrives or when the
    // block names none.
    if (m_data != nullptr && m_data->session != nullptr)
        return m_data->session;
    return m_session;
}

void DialogWindow::storePlaceOnce(const char* name) {
    if (m_placeStored || session() == nullptr)
        return;
    m_placeStored = true;
    ICQStoreWindowPos(session(), handle(), name);
}

bool DialogWindow::onMessage(uint32_t, TelvoParam, TelvoParam, TelvoParam&) {
    return false;
}

TelvoParam DialogWindow::receive(uint32_t message, TelvoParam first, TelvoParam second) {
    TelvoParam result = 0;
    if (onMessage(message, first, second, result))
        return result;
    switch (message) {
        case UM_SETSESSION:
            m_session = reinterpret_cast<ICQSession*>(first);
            break;
        case UM_SETDATA:
            m_data = reinterpret_cast<ICQDialogData*>(first);
            // A session set earlier by UM_SETSESSION is kept. Otherwise the block's session is
            // remembered, so it still answers if a null block comes later.
            if (m_data != nullptr && m_session == nullptr)
                m_session = m_data->session;
            dataArrived();
            break;
        case UM_ACTIVATE:
            show();
            raise();
            activateWindow();
            break;
        case UM_WARNING:
        case UM_ERROR:
        case UM_NETERROR:
        case UM_FATAL:
            if (session() != nullptr)
                ICQPostMessage(session(), message, first, second);
            break;
        case TELVO_WM_CLOSE:
            close();
            break;
        default:
            break;
    }
    return result;
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    if (isWindow() && gui::dialogKey(this, event))
        return;
    ICQSession* s = session();
    if (event->key() == Qt::Key_Escape && isWindow() && s != nullptr &&
        (s->flags.load() & SF_ESC2CLOSE)) {
        close();
        return;
    }
    QtWindow::keyPressEvent(event);
}

void DialogWindow::showEvent(QShowEvent* event) {
    QtWindow::showEvent(event);
    if (isWindow() && !m_tabsOrdered) {
        m_tabsOrdered = true;
        gui::orderTabsVisually(this);
    }
}

QString coreText(int id, const char* fallback) {
    // The buffer starts zeroed, so a load that writes nothing reads as empty and leads to the
    // fallback.
    char text[256] = {};
    ICQLoadMsg(nullptr, id, sizeof text, text);
    return text[0] != 0 ? QString::fromUtf8(text) : QString::fromUtf8(fallback);
}

}  // namespace telvo::dialogs
