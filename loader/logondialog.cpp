#include "loader/logondialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include "gui/standardbuttons.h"

namespace telvo::loader {

namespace {

std::string firstChars(const QString& text) {
    std::string bytes = text.toStdString();
    // at most 39 bytes, never cutting a UTF-8 sequence
    if (bytes.size() > kLogonFieldChars) {
        // The field limits count characters, not bytes, so the cut is needed here. With 38 ASCII
        // letters and a two-byte "é" there are 40 bytes; byte 39 is a continuation byte, so the
        // cut moves back to 38 and drops the whole "é".
        size_t cut = kLogonFieldChars;
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
        bytes.resize(cut);
    }
    return bytes;
}

}  // namespace

LogonDialog::LogonDialog(LogonParameters* parameters, QWidget* parent)
    : QDialog(parent), m_parameters(parameters) {
    setWindowTitle(tr("Telvo Startup"));
    setModal(true);
    setWindowIcon(QApplication::windowIcon());

    auto* grid = new QGridLayout(this);
    m_reason = new QLabel(this);
    m_reason->setObjectName(kReasonLabel);
    m_reason->setStyleSheet("color: #a01010; font-weight: bold;");
    m_reason->setWordWrap(true);
    m_reason->hide();
    grid->addWidget(m_reason, 4, 0, 1, 2);
    m_uin = new QLineEdit(QString::fromStdString(parameters->uin), this);
    m_uin->setObjectName(kUinField);
    m_uin->setMaxLength(static_cast<int>(kLogonFieldChars));
    m_password = new QLineEdit(this);
    m_password->setObjectName(kPasswordField);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(kPasswordChars);
    m_save = new QCheckBox(tr("Save Password"), this);
    m_save->setObjectName(kSavePassword);
    m_save->setChecked(false);
    parameters->savePassword = false;

    auto* uinLabel = new QLabel(tr("User's UIN:"), this);
    uinLabel->setBuddy(m_uin);
    auto* passwordLabel = new QLabel(tr("Password:"), this);
    passwordLabel->setBuddy(m_password);
    grid->addWidget(uinLabel, 0, 0);
    grid->addWidget(m_uin, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(m_save, 2, 1);

    auto* buttons = new QHBoxLayout;
    auto* logonButton = new QPushButton(tr("Logon"), this);
    logonButton->setObjectName(kLogonButton);
    logonButton->setDefault(true);
    auto* cancelButton = new QPushButton(gui::standardButtonText(QDialogButtonBox::Cancel), this);
    cancelButton->setObjectName(kCancelButton);
    auto* newUser = new QPushButton(tr("New User"), this);
    newUser->setObjectName(kNewUserButton);
    newUser->setEnabled(false);
    buttons->addWidget(logonButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(newUser);
    grid->addLayout(buttons, 3, 0, 1, 2);

    connect(m_save, &QCheckBox::toggled, this,
            [this](bool checked) { m_parameters->savePassword = checked; });
    connect(logonButton, &QPushButton::clicked, this, [this] { logon(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
}

void LogonDialog::askAgain(const QString& reason) {
    m_reason->setText(reason);
    m_reason->show();
    m_uin->setReadOnly(true);
    m_password->clear();
}

void LogonDialog::showEvent(QShowEvent* event) {
    // The base class goes first so that the dialog has its size before it is centred. On a
    // 1920x1040 area a 300x160 dialog moves to 959-149, 519-79, which is 810, 440.
    QDialog::showEvent(event);
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QLineEdit* start = m_uin->text().isEmpty() ? m_uin : m_password;
    start->setFocus(Qt::OtherFocusReason);
}

void LogonDialog::closeEvent(QCloseEvent* event) {
    // QDialog's own handler closes through reject(), which does nothing here, so the cancel must
    // be made by hand. A result of 1 is left alone to keep the accepted input.
    if (result() != 1)
        cancel();
    event->accept();
}

void LogonDialog::logon() {
    m_parameters->uin = firstChars(m_uin->text());
    m_parameters->password = firstChars(m_password->text());
    // An empty field keeps the dialog open and takes the focus, the UIN first.
    if (m_parameters->uin.empty()) {
        m_uin->setFocus(Qt::OtherFocusReason);
    } else if (m_parameters->password.empty()) {
        m_password->setFocus(Qt::OtherFocusReason);
    } else {
        done(1);
    }
}

void LogonDialog::cancel() {
    m_parameters->uin.clear();
    m_parameters->password.clear();
    done(0);
}

int runLogonDialog(LogonParameters* parameters) {
    LogonDialog dialog(parameters);
    int result = dialog.exec();
    // closing the window counts as Cancel
    if (result != 1) {
        parameters->uin.clear();
        parameters->password.clear();
    }
    return result;
}

}  // namespace telvo::loader
