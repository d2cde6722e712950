// The whole road of a refused password in one process, against a local
// server: the alert waits for the user, the logon dialog opens again, and the
// right password logs on; and the main window's connection line when the
// server stops answering.
#include <gtest/gtest.h>
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "gui/connectionline.h"
#include "gui/imagebutton.h"
#include "gui/mainwindow.h"
#include "gui/popupmenu.h"
#include "loader/interface.h"
#include "loader/logondialog.h"
#include "support/profileserver.h"
#include "telvo/core.h"
#include "telvo/gui.h"
#include "telvo/protocol.h"

namespace telvo::test {
namespace {

// One of the server's demo accounts. Its decimal form is also the profile section with the
// account's keys.
constexpr uint32_t kAlice = 1001;

// Gives null while no such window is visible, so it can be polled from pumpUntil.
template <typename T>
T* visibleTopLevel() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<T*>(widget); found != nullptr && found->isVisible())
            return found;
    return nullptr;
}

// Alerts are told apart by their "telvoAlert" property, not by their text. A box without the
// property reads as 0 and so does not match a real message id.
QMessageBox* alert(int messageId) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = dynamic_cast<QMessageBox*>(widget);
            box != nullptr && box->isVisible() && box->property("telvoAlert").toInt() == messageId)
            return box;
    return nullptr;
}

class LogonAgain : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_setup.open({kAlice}));
        m_setup.write(std::to_string(kAlice), "REMEMBERPW", "1");
    }
    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (dynamic_cast<QMessageBox*>(widget) || dynamic_cast<loader::LogonDialog*>(widget))
                widget->close();
        if (m_main != nullptr) {
            m_main->close();
            pump();
        }
        if (m_session != nullptr)
            ICQStop(m_session);
        delete m_main;
        pump();
        m_setup.close();
    }
    std::string read(const std::string& key) {
        return m_setup.read(std::to_string(kAlice), key).value_or("<absent>");
    }
    void start(const char* password) {
        m_session = m_setup.startSession(kAlice, password);
        ASSERT_NE(m_session, nullptr);
        TelvoWindow handle = loader::createMainWindow(m_session, m_setup.profile());
        ASSERT_NE(handle, 0u);
        m_main = dynamic_cast<gui::MainWindow*>(gui::QtWindow::fromHandle(handle));
        ASSERT_NE(m_main, nullptr);
        m_main->resize(240, 420);
    }
    bool loggedOn() const { return (m_session->flags.load() & SF_LOGGED_ON) != 0; }

    ProfileServer m_setup{"telvo-logonagain"};
    ICQSession* m_session = nullptr;
    // Null until start has made the window. The fixture deletes it, so tests may still ask a
    // closed window for its state.
    gui::MainWindow* m_main = nullptr;
};

TEST_F(LogonAgain, RefusedPasswordAlertWaitsThenTheDialogLogsOnWithTheRightOne) {
    start("wrong");
    ICQSetMode(m_session, 0x11);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = alert(7502)) != nullptr; }));
    EXPECT_NE(box->text().indexOf("Rejected by server"), -1) << box->text().toStdString();
    // the alert waits: the program and the session stay while it is open
    pump(50);
    EXPECT_TRUE(m_main->isVisible());
    EXPECT_EQ(alert(7502), box);
    EXPECT_EQ(ICQConnectionState(m_session, nullptr), ICQ_CONNECTION_REJECTED);
    EXPECT_EQ(read("MODE"), "17");
    saveScreenshot(box, "wrong-password-alert.png");

    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    loader::LogonDialog* dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (dialog = visibleTopLevel<loader::LogonDialog>()); }));
    EXPECT_EQ(dialog->windowTitle(), "Telvo Startup");
    auto* uin = dialog->findChild<QLineEdit*>(loader::LogonDialog::kUinField);
    auto* password = dialog->findChild<QLineEdit*>(loader::LogonDialog::kPasswordField);
    auto* reason = dialog->findChild<QLabel*>(loader::LogonDialog::kReasonLabel);
    ASSERT_TRUE(uin && password && reason);
    EXPECT_EQ(uin->text(), "1001");
    EXPECT_TRUE(uin->isReadOnly());
    EXPECT_EQ(reason->text(), "Password rejected");
    EXPECT_TRUE(reason->isVisible());
    EXPECT_TRUE(m_main->isVisible());
    saveScreenshot(dialog, "logon-dialog-again.png");

    QTest::keyClicks(password, "demo1");
    QTest::mouseClick(dialog->findChild<QPushButton*>(loader::LogonDialog::kLogonButton),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return loggedOn(); }));
    EXPECT_EQ(m_session->mode.load() & 0x1FF, 0x11);
    EXPECT_EQ(read("MODE"), "17");
    EXPECT_TRUE(m_main->isVisible());
    ASSERT_TRUE(
        pumpUntil([&] { return m_main->connectionLine()->state() == ICQ_CONNECTION_ONLINE; }));
    EXPECT_TRUE(m_main->connectionLine()->isHidden());
}

TEST_F(LogonAgain, CancelInTheReopenedDialogEndsTheProgram) {
    start("wrong");
    ICQSetMode(m_session, 0);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = alert(7502)) != nullptr; }));
    // Closes the alert without a mouse click; what follows is the same as after OK.
    box->accept();
    loader::LogonDialog* dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (dialog = visibleTopLevel<loader::LogonDialog>()); }));
    QTest::mouseClick(dialog->findChild<QPushButton*>(loader::LogonDialog::kCancelButton),
                      Qt::LeftButton);
    // Closing the window is the visible end. The object itself lives until TearDown, so it can
    // still be asked.
    EXPECT_TRUE(pumpUntil([&] { return !m_main->isVisible(); }));
    // The session has let go of the closed window's handle.
    EXPECT_EQ(m_session->mainWindow.load(), 0u);
}

TEST_F(LogonAgain, ConnectionLineCountsDownWhileTheServerDoesNotAnswer) {
    m_setup.write(std::to_string(kAlice), "retry:Offline", "1");
    start("demo1");
    m_main->show();
    ICQSetMode(m_session, 0);
    ASSERT_TRUE(pumpUntil([&] { return loggedOn(); }));
    gui::ConnectionLine* line = m_main->connectionLine();
    ASSERT_TRUE(pumpUntil([&] { return line->state() == ICQ_CONNECTION_ONLINE; }));
    EXPECT_TRUE(line->isHidden());

    m_setup.server().get().setPaused(true);
    ICQSetMode(m_session, 1);
    ASSERT_TRUE(pumpUntil([&] { return line->state() == ICQ_CONNECTION_LOST; }));
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text().left(34), "Server not answering: retrying in ");
    const int first = line->retryIn();
    ASSERT_TRUE(pumpUntil([&] { return line->retryIn() < first; }));
    auto* mode = dynamic_cast<gui::ImageButton*>(m_main->control(gui::kIdMode));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->label(), QString("Lost (%1 s)").arg(line->retryIn()));
    EXPECT_EQ(QString::fromStdString(m_main->controls().text(gui::kIdConnection)), line->text());
    saveScreenshot(m_main, "main-window-server-not-answering.png");

    // "Retry now" is offered in the mode menu and logs on at once
    EXPECT_TRUE(line->retryPlanned());
    EXPECT_EQ(m_main->menu(gui::kMenuMode)->itemText(gui::kCommandRetryNow), "Retry now");
    m_setup.server().get().setPaused(false);
    m_main->menuCommand(gui::kCommandRetryNow, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return loggedOn(); }));
    EXPECT_TRUE(pumpUntil([&] { return line->isHidden(); }));
}

}  // namespace
}  // namespace telvo::test
