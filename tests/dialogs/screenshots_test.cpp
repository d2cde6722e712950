// Writes pictures of every notebook page and of the About box to
// build/screenshots/ for reviewers.
#include <cstdlib>
#include <cstring>

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "dialogfixture.h"
#include "dialogs/search.h"
#include "dialogs/userinfo.h"
#include "dialogs/windows.h"
#include "platform/windowregistry.h"
#include "telvo/wm.h"

namespace telvo::test {
namespace {

using Screenshots = DialogTest;

// A slash in a tab title would be read as a folder in the path, so it becomes a dash: "HTTP/Nat"
// gives "options-http-nat.png".
std::string fileName(QString tab) {
    tab.replace('/', '-');
    return "options-" + tab.toLower().toStdString() + ".png";
}

TEST_F(Screenshots, NotebookPagesAndAboutBox) {
    // The sample data is stored before any window opens, so that the pictures show filled fields.
    fixture->setUserKey("NICK", "Alice");
    fixture->setUserKey("msg:0001", "Out for lunch, back at two.");
    dialogs::OptionsNotebook* book = openNotebook();
    ASSERT_NE(book, nullptr);
    book->resize(820, 560);
    for (int i = 0; i < int(book->pages().size()); ++i) {
        book->showPage(i);
        // The switch to the page is followed by pump() before the picture is taken; without that
        // step the picture could still show a page that isn't laid out or painted.
        pump();
        saveScreenshot(book, fileName(book->tabText(i)));
    }
    // ICQAboutBox comes back only after the dialog ends, so the picture and the accept() have to
    // be queued before the call.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
                saveScreenshot(dialog, "about-box.png");
                dialog->accept();
            }
    });
    ICQAboutBox(session(), book->handle());
}

TEST_F(Screenshots, Windows) {
    fixture->setUserKey("NICK", "Alice");
    fixture->setUserKey("E-MAIL", "alice@example.org");
    ICQDlgOpenSearch(session());
    pump();
    auto* search = shown<dialogs::SearchWindow>();
    ASSERT_NE(search, nullptr);
    platform::sendMessage(search->handle(), UM_ONLINE, 1, 0);
    for (const char* text : {"5555\ncarol\nCarol\nDias\ncarol@example.org\n1",
                             "6666\nbob\nBob\nSmith\nbob@example.net\n0"}) {
        char* block = static_cast<char*>(std::malloc(std::strlen(text) + 1));
        std::strcpy(block, text);
        platform::postOwnedMessage(search->handle(), UM_SEARCH_FIRST + 2, 1, block, &std::free);
    }
    pump();
    search->results()->setCurrentItem(search->results()->topLevelItem(1));
    pump();
    saveScreenshot(search, "search-window.png");

    ICQUser* user = fixture->add(8001, "carol");
    fixture->setKey("db.8001", "City", "Lisbon");
    fixture->setKey("db.8001", "Phone", "+351 21 000 0000");
    fixture->setKey("db.8001", "Sex", "1");
    ICQDlgOpenUserInfo(session(), user, 0);
    pump();
    auto* info = shown<dialogs::UserInfoWindow>();
    ASSERT_NE(info, nullptr);
    for (int i : {0, 2, 6}) {
        info->tabs()->setCurrentIndex(i);
        pump();
        saveScreenshot(info, "userinfo-" + std::to_string(i + 1) + ".png");
    }

    ICQDlgOpenCurrentUser(session(), 0);
    pump();
    auto* current = shown<dialogs::CurrentUserWindow>();
    ASSERT_NE(current, nullptr);
    saveScreenshot(current, "current-user.png");

    ICQAwayMsg(session(), user, 0, 4, "In a meeting until three.");
    pump();
    auto* away = shown<dialogs::AwayWindow>();
    ASSERT_NE(away, nullptr);
    saveScreenshot(away, "away-message.png");

    ASSERT_EQ(ICQDlgOpenUserFlags(session(), user, 0), 1);
    pump();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<dialogs::DialogWindow*>(w);
            window && window->isVisible() && window->windowTitle().contains("ICQ#"))
            saveScreenshot(window, "user-options.png");

    ICQChkKbrd(session(), 0, 0x1C00);
    pump();
    if (auto* debug = shown<dialogs::DebugModesWindow>())
        saveScreenshot(debug, "debug-modes.png");

    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "queryWindow" && w->isVisible()) {
                saveScreenshot(w, "query-window.png");
                w->findChild<QPushButton*>("cancel")->click();
            }
    });
    char refusal[128] = {};
    ICQDlgOpenQueryWindow(session(), 8001, 0, 2, "carol", sizeof refusal, refusal);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<dialogs::DialogWindow*>(w) != nullptr)
            w->close();
    pump();
}

}  // namespace
}  // namespace telvo::test
