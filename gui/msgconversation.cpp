// The message window's conversation pane: the contact's messages above the
// text the user reads or writes.
#include <cstring>

#include <QLabel>

#include "gui/conversationview.h"
#include "gui/coreapi.h"
#include "gui/msgwindow.h"
#include "telvo/gui.h"
#include "telvo/session.h"
#include "telvo/user.h"

namespace telvo::gui {

namespace {
constexpr int kLeastPaneLines = 6;
}  // namespace

ConversationView* MessageWindow::conversationView() const {
    return qobject_cast<ConversationView*>(control(kConversation));
}

bool MessageWindow::showsConversation() const {
    return m_controls && m_session != nullptr && m_uin != 0 &&
           ICQLoadLong(m_session, kConversationKey, 1) != 0;
}

bool MessageWindow::historyOff() const {
    if (m_session == nullptr || (m_session->flags.load() & SF_HISTORY) != 0)
        return false;
    return m_user == nullptr || (m_user->flags.load() & UF_HISTORY) == 0;
}

int MessageWindow::conversationHeight(int body) const {
    if (!showsConversation())
        return 0;
    const int line = fontMetrics().height();
    return std::max(kLeastPaneLines * line, body * 3 / 5);
}

void MessageWindow::updateConversation() {
    ConversationView* view = conversationView();
    if (view == nullptr)
        return;
    if (!showsConversation()) {
        if (view->uin() != 0)
            view->closeConversation();
        return;
    }
    QString contact =
        m_user != nullptr ? QString::fromUtf8(ICQQueryUserNick(m_user)) : QString::number(m_uin);
    QString own =
        QString::fromUtf8(m_session->nick, int(strnlen(m_session->nick, sizeof m_session->nick)));
    view->setNames(contact, own.isEmpty() ? QString::number(m_session->uin) : own);
    if (view->uin() != m_uin || view->session() != m_session) {
        history::Rereading rereading = conversationRereading(m_session, m_uin);
        view->openConversation(m_session, m_uin, nullptr, &rereading);
    }
}

}  // namespace telvo::gui
