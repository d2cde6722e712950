// The "Telvo Startup" dialog that asks for UIN and password.
#pragma once

#include <QCoreApplication>
#include <QDialog>

#include "loader/logondecision.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace telvo::loader {

class LogonDialog final : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(LogonDialog)

  public:
    // Object names of the controls, for tests and styling.
    static constexpr const char* kUinField = "uin";
    static constexpr const char* kPasswordField = "password";
    static constexpr const char* kSavePassword = "savePassword";
    static constexpr const char* kLogonButton = "logon";
    static constexpr const char* kCancelButton = "cancel";
    static constexpr const char* kNewUserButton = "newUser";
    static constexpr const char* kReasonLabel = "reason";
    static constexpr int kPasswordChars = 8;

    explicit LogonDialog(LogonParameters* parameters, QWidget* parent = nullptr);

    // Asked again for a running session: why, and its UIN cannot change.
    void askAgain(const QString& reason);

  protected:
    void showEvent(QShowEvent* event) override;
    // Only the push buttons end the dialog: Esc is ignored, closing cancels.
    void reject() override {}
    void closeEvent(QCloseEvent* event) override;

  private:
    void logon();
    void cancel();

    LogonParameters* m_parameters;
    QLineEdit* m_uin;
    QLineEdit* m_password;
    QCheckBox* m_save;
    QLabel* m_reason;
};

// Shows the dialog modally; 1 when the user pressed Logon with both fields filled.
int runLogonDialog(LogonParameters* parameters);

}  // namespace telvo::loader
