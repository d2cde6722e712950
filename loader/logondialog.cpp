#include "loader/logondialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTimer>

#include "gui/standardbuttons.h"

namespace telvo::loader {

namespace {

std::string firstChars(const QString& text) {
    std::string bytes = text.toStdString();
    // at most 39 bytes, never cutting a UTF-8 sequence
    if (bytes.size() > kLogonFieldChars) {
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
    grid->addWidget(m_reason, 5, 0, 1, 2);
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

    m_server = new QLineEdit(
        QString::fromStdString(parameters->server.empty() ? std::string(kDefaultServer) + ":" +
                                                                std::to_string(kDefaultServerPort)
                                                          : parameters->server),
        this);
    m_server->setObjectName(kServerField);
    m_server->setToolTip(tr("The server and its port, as host:port"));
    setTabOrder(m_password, m_server);
    setTabOrder(m_server, m_save);
    auto* serverLabel = new QLabel(tr("Server:"), this);
    serverLabel->setBuddy(m_server);

    auto* uinLabel = new QLabel(tr("User's UIN:"), this);
    uinLabel->setBuddy(m_uin);
    auto* passwordLabel = new QLabel(tr("Password:"), this);
    passwordLabel->setBuddy(m_password);
    grid->addWidget(uinLabel, 0, 0);
    grid->addWidget(m_uin, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(serverLabel, 2, 0);
    grid->addWidget(m_server, 2, 1);
    grid->addWidget(m_save, 3, 1);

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
    grid->addLayout(buttons, 4, 0, 1, 2);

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
    // the running session keeps its server
    m_server->setReadOnly(true);
}

void LogonDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QLineEdit* start = m_uin->text().isEmpty() ? m_uin : m_password;
    start->setFocus(Qt::OtherFocusReason);
}

void LogonDialog::closeEvent(QCloseEvent* event) {
    if (result() != 1)
        cancel();
    event->accept();
}

void LogonDialog::logon() {
    m_parameters->uin = firstChars(m_uin->text());
    m_parameters->password = firstChars(m_password->text());
    // asked again, the session keeps the server it has
    m_parameters->server =
        m_server->isReadOnly() ? std::string() : m_server->text().trimmed().toStdString();
    std::string host;
    int port = 0;
    if (m_parameters->uin.empty()) {
        m_uin->setFocus(Qt::OtherFocusReason);
    } else if (m_parameters->password.empty()) {
        m_password->setFocus(Qt::OtherFocusReason);
    } else if (!m_server->isReadOnly() && !parseServer(m_parameters->server, &host, &port)) {
        m_server->setFocus(Qt::OtherFocusReason);
        m_server->selectAll();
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

std::string downloadFolder() {
    QString folder = qEnvironmentVariable("XDG_DOWNLOAD_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath("Telvo").toStdString();
}

}  // namespace telvo::loader
