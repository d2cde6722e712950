#include "chatwin/chatpage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <dlfcn.h>

#include "chatwin/library.h"
#include "telvo/chatwin.h"
#include "telvo/kit.h"
#include "telvo/options.h"
#include "telvo/wm.h"

namespace telvo::chatwin {

ChatPage::ChatPage(QWidget* parent) : gui::QtWindow(parent) {
    m_goTop = new QCheckBox(chatText(9001));
    gui::setControlId(m_goTop, kGoTop);
    m_minutes = new QSpinBox;
    gui::setControlId(m_minutes, kHideMinutes);
    m_minutes->setRange(0, 3600);
    auto* hide = new QHBoxLayout;
    auto* hideLabel = new QLabel(chatText(9002));
    hideLabel->setBuddy(m_minutes);
    hide->addWidget(hideLabel);
    hide->addWidget(m_minutes);
    hide->addWidget(new QLabel(chatText(9003)));
    hide->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_goTop);
    outer->addLayout(hide);
    outer->addStretch();
}

TelvoParam ChatPage::receive(uint32_t message, TelvoParam first, TelvoParam) {
    switch (message) {
        case UM_SETDATA:
            m_data = reinterpret_cast<ICQDialogData*>(first);
            if (m_data != nullptr) {
                m_goTop->setChecked(ICQLoadLong(m_data->session, "Chat:top", 0) != 0);
                m_minutes->setValue(ICQLoadLong(m_data->session, "Chat:hide", 0));
            }
            return 0;
        case UM_PAGESAVE:
            if (m_data != nullptr) {
                // Takes over a number that was typed but not yet committed; otherwise value()
                // could still be the old one.
                m_minutes->interpretText();
                ICQSaveLong(m_data->session, "Chat:top", m_goTop->isChecked() ? 1 : 0);
                ICQSaveLong(m_data->session, "Chat:hide", m_minutes->value());
            }
            return 0;
        default:
            return 0;
    }
}

TelvoWindow makeChatPage(TelvoWindow notebook, int dialogId) {
    gui::QtWindow* parent = gui::QtWindow::fromHandle(notebook);
    // Refuses a handle without a window behind it and any other dialog id.
    if (parent == nullptr || dialogId != ChatPage::kDialogId)
        return 0;
    return (new ChatPage(parent))->handle();
}

}  // namespace telvo::chatwin

extern "C" int ICQConfigureChatSystem(ICQSession*, TelvoWindow notebook) {
    try {
        // the dialog library holds the notebook; it is in the process when a notebook exists
        using Mount = TelvoWindow(TelvoWindow, uint32_t, ICQPageFunction, uint32_t, int, int);
        // Looked up at run time, so this library needs no link to the dialog library; without the
        // symbol the result is 0.
        auto* mount = reinterpret_cast<Mount*>(dlsym(RTLD_DEFAULT, "ICQMntDialog"));
        if (mount == nullptr)
            return 0;
        return int(mount(notebook, ICQ_TAB_MAJOR, &telvo::chatwin::makeChatPage, ICQ_MODULE_CHAT,
                         telvo::chatwin::ChatPage::kDialogId, telvo::chatwin::ChatPage::kTitle));
    } catch (...) {
        // No exception may leave through the C interface, so any failure becomes 0.
        return 0;
    }
}
