// The chat page of the options notebook.
#pragma once

#include <QCoreApplication>

#include "gui/qtwindow.h"
#include "telvo/dialogdata.h"

class QCheckBox;
class QSpinBox;

namespace telvo::chatwin {

class ChatPage : public gui::QtWindow {
    Q_DECLARE_TR_FUNCTIONS(ChatPage)

  public:
    static constexpr int kGoTop = 101;
    static constexpr int kHideMinutes = 102;
    static constexpr int kDialogId = 608;
    static constexpr int kTitle = 9000;

    explicit ChatPage(QWidget* parent);
    TelvoParam receive(uint32_t message, TelvoParam first, TelvoParam second) override;

  private:
    ICQDialogData* m_data = nullptr;
    QCheckBox* m_goTop;
    QSpinBox* m_minutes;
};

// The page function handed to the notebook (an ICQPageFunction).
TelvoWindow makeChatPage(TelvoWindow notebook, int dialogId);

}  // namespace telvo::chatwin
