// The main window's share of the unread count: the tray's badge and tooltip,
// the title's count and the desktop notifications, refreshed together on
// every change of a queue.
#include <QSystemTrayIcon>

#include "gui/contactlist.h"
#include "gui/desktopnotifier.h"
#include "gui/mainwindow.h"

namespace telvo::gui {

void MainWindow::setUpUnread() {
    m_titleCount = new TitleCount(this);
#ifdef TELVO_HAVE_QTDBUS
    m_notifier = std::make_unique<DesktopNotifier>(m_session);
#endif
    refreshUnread(0);
}

void MainWindow::refreshUnread(uint32_t uin) {
    m_unread = queryUnread(m_session);
    if (m_list != nullptr) {
        std::vector<std::pair<uint32_t, uint32_t>> counts;
        for (const ICQUnread& contact : m_unread.contacts)
            counts.emplace_back(contact.uin, contact.count);
        m_list->setUnread(counts);
    }
    if (m_titleCount != nullptr)
        m_titleCount->setCount(m_unread.total);
    updateTray();
    if (m_notifier)
        m_notifier->unreadChanged(uin);
}

void MainWindow::setTrayState(const QString& state) {
    m_trayState = state;
    updateTray();
}

// Unread messages come first in the tooltip, then the connection state.
void MainWindow::updateTray() {
    m_trayIcon = badgedIcon(m_currentIcon, m_unread.total);
    QString line = unreadLine(m_unread);
    m_trayTip =
        line.isEmpty() ? m_trayState : (m_trayState.isEmpty() ? line : line + "\n" + m_trayState);
    if (m_tray != nullptr) {
        m_tray->setIcon(m_trayIcon);
        m_tray->setToolTip(m_trayTip);
    }
}

}  // namespace telvo::gui
