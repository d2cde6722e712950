#include "loader/logondialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "support/qtapp.h"

namespace telvo::test {
namespace {

using loader::LogonDialog;

class LogonDialogTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { s_app = &application(); }

    // A missing control is reported with its name, which says more than the failure that would
    // follow from the null pointer.
    template <typename T>
    static T* child(LogonDialog& dialog, const char* name) {
        T* widget = dialog.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static QApplication* s_app;
};
QApplication* LogonDialogTest::s_app = nullptr;

TEST_F(LogonDialogTest, FieldsAndFocusOnOpening) {
    loader::LogonParameters parameters;
    parameters.uin = "12345";
    LogonDialog dialog(&parameters);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Telvo Startup");
    EXPECT_TRUE(dialog.isModal());
    auto* uin = child<QLineEdit>(dialog, LogonDialog::kUinField);
    auto* password = child<QLineEdit>(dialog, LogonDialog::kPasswordField);
    EXPECT_EQ(uin->text(), "12345");
    EXPECT_TRUE(password->text().isEmpty());
    saveScreenshot(&dialog, "logon-dialog.png");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->maxLength(), 8);
    EXPECT_FALSE(child<QCheckBox>(dialog, LogonDialog::kSavePassword)->isChecked());
    EXPECT_FALSE(child<QPushButton>(dialog, LogonDialog::kNewUserButton)->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, LogonDialog::kLogonButton)->isDefault());
    EXPECT_TRUE(QTest::qWaitFor([&] { return password->hasFocus(); }));
}

// Logon with an empty field keeps the dialog open and moves the focus to that field, the UIN
// first.
TEST_F(LogonDialogTest, LogonNeedsBothFields) {
    loader::LogonParameters parameters;
    LogonDialog dialog(&parameters);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* uin = child<QLineEdit>(dialog, LogonDialog::kUinField);
    auto* password = child<QLineEdit>(dialog, LogonDialog::kPasswordField);
    auto* logon = child<QPushButton>(dialog, LogonDialog::kLogonButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return uin->hasFocus(); }));

    QTest::mouseClick(logon, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(uin->hasFocus());

    uin->setText("4242");
    QTest::mouseClick(logon, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(password->hasFocus());

    QTest::keyClicks(password, "secretpassword");
    // Fourteen characters were typed, and the limit of eight keeps the first eight.
    EXPECT_EQ(password->text(), "secretpa");
    QTest::mouseClick(child<QCheckBox>(dialog, LogonDialog::kSavePassword), Qt::LeftButton);
    // The check box reaches the parameters as soon as it is clicked, before Logon is pressed.
    EXPECT_TRUE(parameters.savePassword);
    QTest::mouseClick(logon, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(parameters.uin, "4242");
    EXPECT_EQ(parameters.password, "secretpa");
}

TEST_F(LogonDialogTest, CancelEmptiesAndEscapeIsIgnored) {
    loader::LogonParameters parameters;
    parameters.uin = "99";
    LogonDialog dialog(&parameters);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    child<QLineEdit>(dialog, LogonDialog::kPasswordField)->setText("pw");
    // A plain QDialog would be rejected by Escape; this one has to stay open.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(child<QPushButton>(dialog, LogonDialog::kCancelButton), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 0);
    // Cancel also clears the UIN that was passed in, so the caller finds both strings empty and
    // not the old "99".
    EXPECT_TRUE(parameters.uin.empty());
    EXPECT_TRUE(parameters.password.empty());
}

}  // namespace
}  // namespace telvo::test
