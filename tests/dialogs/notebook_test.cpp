// The options notebook: its pages in tab order, one notebook per session,
// Ok saving every page and Cancel keeping every setting.
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <dlfcn.h>

#include "dialogfixture.h"
#include "telvo/session.h"

namespace telvo::test {
namespace {

using Notebook = DialogTest;

// The tests here work on a live notebook: openNotebook() gives the window, page() finds a page by
// its tab title, and press() ends the notebook with a button id. Titles and their order are
// therefore part of what the other tests rely on.
TEST_F(Notebook, OpensWithEveryPageInTabOrder) {
    dialogs::OptionsNotebook* book = openNotebook();
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->isVisible());
    EXPECT_EQ(book->windowTitle(), "Telvo Main settings for  (ICQ# 4711)");
    QStringList tabs;
    for (int i = 0; i < int(book->pages().size()); ++i) tabs << book->tabText(i);
    const QStringList expected = {"Network", "HTTP/Nat",        "Away",  "URL", "Sounds", "Helpers",
                                  "Options", "Auto-Open/Icons", "Locale"};
    EXPECT_EQ(tabs, expected);
    // Each page got the block and the string id as its window id.
    for (TelvoWindow page : book->pages()) {
        // The dynamic_cast turns a handle without a window, or one of another window class, into
        // null, which stops the test before data() is used.
        auto* window = dynamic_cast<dialogs::DialogWindow*>(gui::QtWindow::fromHandle(page));
        ASSERT_NE(window, nullptr);
        EXPECT_NE(window->data(), nullptr);
        EXPECT_EQ(window->data()->session, session());
        EXPECT_TRUE(window->property("controlId").isValid());
    }
}

TEST_F(Notebook, SecondOpenFocusesTheSameWindow) {
    dialogs::OptionsNotebook* book = openNotebook();
    const TelvoWindow first = session()->optionsWindow.load();
    // Hiding keeps the notebook alive with its handle still in the session, so the second call has
    // to show this one again instead of making a new one.
    book->hide();
    EXPECT_EQ(ICQOpenConfigDlg(session()), 1);
    pump();
    EXPECT_EQ(session()->optionsWindow.load(), first);
    EXPECT_TRUE(book->isVisible());
}

// Two different pages are edited before Ok, which shows that saving isn't limited to the page in
// front. "SERVER" has an older value to replace, while this test stores nothing under
// "url:BROWSER" beforehand.
TEST_F(Notebook, OkSavesEveryPageAndMarksConfigured) {
    fixture->setUserKey("SERVER", "before.example");
    openNotebook();
    platform::setControlText(page("Network"), 162, "after.example");
    platform::setControlText(page("URL"), 101, "firefox");
    press(ICQ_OPTIONS_OK);
    EXPECT_EQ(notebook(), nullptr);
    // A handle of 0 in the session is the state without a notebook.
    EXPECT_EQ(session()->optionsWindow.load(), 0u);
    EXPECT_EQ(userKey("SERVER"), "after.example");
    EXPECT_EQ(userKey("url:BROWSER"), "firefox");
    // The default passed here is 0, so a 2 can come only from a value that Ok stored.
    EXPECT_EQ(ICQLoadLong(session(), "Configure", 0), 2);
}

TEST_F(Notebook, CancelAndCloseKeepEverySetting) {
    // 0 stands for closing the window itself, without any button; the branch below calls close()
    // for it.
    for (int how : {ICQ_OPTIONS_CANCEL, 0}) {
        // Both keys are set again in each round, so the second round doesn't depend on what the
        // first one left.
        fixture->setUserKey("SERVER", "before.example");
        fixture->setUserKey("msg:0001", "gone fishing");
        dialogs::OptionsNotebook* book = openNotebook();
        platform::setControlText(page("Network"), 162, "after.example");
        platform::setControlText(page("Away"), 102, "typed but not kept");
        if (how != 0)
            press(how);
        else
            book->close();
        pump();
        EXPECT_EQ(notebook(), nullptr);
        EXPECT_EQ(userKey("SERVER"), "before.example");
        EXPECT_EQ(userKey("msg:0001"), "gone fishing");
    }
}

TEST_F(Notebook, ReopensWithTheSizeItWasLeftAt) {
    dialogs::OptionsNotebook* book = openNotebook();
    // a size other than the first one that the screen holds
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The bound works on width and height separately. A notebook of 700x500 grows to 740x530; on a
    // 720x600 screen the limit is 710x590, which gives 710x530.
    const QSize left = (book->size() + QSize(40, 30)).boundedTo(screen - QSize(10, 10));
    // If the bound gave back the old size, the comparison at the end would hold even with no size
    // remembered, so the test stops here.
    ASSERT_NE(left, book->size());
    book->resize(left);
    // The notebook is left through Cancel on purpose: the window size is kept even though the page
    // settings are dropped.
    press(ICQ_OPTIONS_CANCEL);
    ASSERT_EQ(notebook(), nullptr);
    book = openNotebook();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->size(), left);
}

// Two calls have to fail with 0: one names the page id 9999 on a real notebook, the other the page
// id 601 on the window handle 0. The page count afterwards shows that neither left a half-added
// tab.
TEST_F(Notebook, MountingWithoutAPageAddsNothing) {
    dialogs::OptionsNotebook* book = openNotebook();
    const size_t before = book->pages().size();
    EXPECT_EQ(ICQMntDialog(book->handle(), ICQ_TAB_MAJOR, &dialogs::libraryPage, ICQ_MODULE_DIALOGS,
                           9999, 8500),
              0u);
    EXPECT_EQ(ICQMntDialog(0, ICQ_TAB_MAJOR, &dialogs::libraryPage, ICQ_MODULE_DIALOGS, 601, 8500),
              0u);
    EXPECT_EQ(book->pages().size(), before);
}

}  // namespace
}  // namespace telvo::test
