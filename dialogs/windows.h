// The smaller windows: the own details, a peer's away message, the modal
// confirmation of a request's text and the colour window.
#pragma once

#include <string>

#include <QCoreApplication>

#include "dialogs/dialogwindow.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace telvo::dialogs {

class CurrentUserWindow final : public DialogWindow {
    Q_DECLARE_TR_FUNCTIONS(CurrentUserWindow)

  public:
    CurrentUserWindow();
    ~CurrentUserWindow() override;

  protected:
    bool onMessage(uint32_t message, TelvoParam first, TelvoParam second,
                   TelvoParam& result) override;
    void dataArrived() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void fill();
    void saveDetails();
};

// Title of the away window for a reply code (empty: keep the template's).
QString awayTitle(int code, const QString& nick);

class AwayWindow final : public DialogWindow {
    Q_DECLARE_TR_FUNCTIONS(AwayWindow)

  public:
    AwayWindow(ICQSession* session, ICQUser* user, int code, const std::string& text);
    ~AwayWindow() override;
    // The open window of this contact, if any (one per contact).
    static AwayWindow* find(ICQSession* session, uint32_t uin);
    // A newer text of the same contact replaces the one shown.
    void showText(int code, const std::string& text);

  protected:
    bool onMessage(uint32_t message, TelvoParam first, TelvoParam second,
                   TelvoParam& result) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    ICQUser* m_user;
    ICQSession* m_session;
    uint32_t m_uin;
    QPlainTextEdit* m_text = nullptr;
    bool m_closed = false;
};

// "Debug Modes": the own status word as 32 check boxes.
class DebugModesWindow final : public DialogWindow {
    Q_DECLARE_TR_FUNCTIONS(DebugModesWindow)

  public:
    explicit DebugModesWindow(ICQSession* session);
    ~DebugModesWindow() override;
    uint32_t value() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void showValue();
    QCheckBox* m_boxes[32] = {};
    QLabel* m_label = nullptr;
    bool m_closed = false;
};

}  // namespace telvo::dialogs
