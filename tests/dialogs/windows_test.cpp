// The windows the core opens for the library: search and add, the user
// information notebook and the user options window.
#include <cstdlib>
#include <cstring>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "dialogfixture.h"
#include "dialogs/search.h"
#include "dialogs/userinfo.h"
#include "platform/windowregistry.h"
#include "telvo/session.h"
#include "telvo/user.h"
#include "telvo/wm.h"

namespace telvo::test {
namespace {

using platform::controlChecked;
using platform::controlEnabled;
using platform::controlText;
using platform::setControlText;

// These tests open windows through the core's own calls and then work them by handle, message and
// control id. Both helpers pump the event loop before they return, so a test can check the outcome
// on its next line. Tests that change a contact look at the session's user or its database
// afterwards, not only at the controls.
class Windows : public DialogWindowsTest {
  protected:
    // The result can be null when no such window came up, so callers assert it before using the
    // handle.
    dialogs::SearchWindow* openSearch() {
        EXPECT_EQ(ICQDlgOpenSearch(session()), 1);
        pump();
        return topLevel<dialogs::SearchWindow>();
    }
    // A result as the server receiver posts it: a heap text the message owns.
    void postResult(TelvoWindow window, const char* text) {
        // The extra byte holds the terminating zero. The block comes from malloc because the
        // message is given std::free to release it, and the test must not free it as well.
        char* block = static_cast<char*>(std::malloc(std::strlen(text) + 1));
        std::strcpy(block, text);
        platform::postOwnedMessage(window, UM_SEARCH_FIRST + 2, 1, block, &std::free);
        pump();
    }
};

TEST(SearchResultText, LinesAndAuthorizationCharacter) {
    // Six lines make a result: UIN, nick, first name, last name, e-mail and the authorization
    // character, where 1 means open and 0 does not.
    const dialogs::SearchResult open = dialogs::parseResult("1234\nbob\nBob\nSmith\nbob@x.org\n1");
    EXPECT_TRUE(open.valid);
    EXPECT_EQ(open.uin, 1234u);
    EXPECT_EQ(open.nick, "bob");
    EXPECT_EQ(open.email, "bob@x.org");
    EXPECT_TRUE(open.open);
    EXPECT_FALSE(dialogs::parseResult("1234\nbob\n\n\n\n0").open);
    // Rejected are an empty text, UIN 0, a UIN that is no number, and 99999999999, which is above
    // 4294967295, the largest 32-bit value.
    for (const char* bad : {"", "0\nzero\n\n\n\n1", "abc\nx\n\n\n\n1", "99999999999\nx\n1"})
        EXPECT_FALSE(dialogs::parseResult(bad).valid) << bad;
}

TEST_F(Windows, SearchFieldGroupsExcludeEachOther) {
    dialogs::SearchWindow* search = openSearch();
    ASSERT_NE(search, nullptr);
    const TelvoWindow w = search->handle();
    EXPECT_EQ(session()->searchWindow.load(), w);
    // Offline: typing never enables the start.
    setControlText(w, 252, "someone@example.org");
    // 105 needs both a filled field and a session that is online. The filled field 252 stays
    // usable while the other groups, 251 and 250, are locked.
    EXPECT_FALSE(controlEnabled(w, 105));
    EXPECT_FALSE(controlEnabled(w, 251));
    EXPECT_FALSE(controlEnabled(w, 250));
    EXPECT_TRUE(controlEnabled(w, 252));
    // The text typed while offline still counts: going online enables 105 without another edit.
    platform::sendMessage(w, UM_ONLINE, 1, 0);
    EXPECT_TRUE(controlEnabled(w, 105));
    setControlText(w, 252, "");
    // Emptying the one filled field releases all groups, and 105 goes off again although the
    // session is still online.
    for (int id : {251, 250, 260, 261, 252}) EXPECT_TRUE(controlEnabled(w, id)) << id;
    EXPECT_FALSE(controlEnabled(w, 105));
    // A second open focuses the same window.
    EXPECT_EQ(ICQDlgOpenSearch(session()), 1);
    pump();
    EXPECT_EQ(session()->searchWindow.load(), w);
}

TEST_F(Windows, SearchResultsDriveTheButtons) {
    dialogs::SearchWindow* search = openSearch();
    ASSERT_NE(search, nullptr);
    const TelvoWindow w = search->handle();
    platform::sendMessage(w, UM_ONLINE, 1, 0);
    postResult(w, "5555\nauth\nA\nB\na@b.c\n0");
    postResult(w, "6666\nfree\nC\nD\nc@d.e\n1");
    ASSERT_EQ(search->results()->topLevelItemCount(), 2);
    EXPECT_EQ(search->results()->topLevelItem(0)->text(5), "Authorize");
    EXPECT_EQ(search->results()->topLevelItem(1)->text(5), "Always");

    // Row 0 was posted with 0 as its last line, so it offers 117 in place of 109. Row 1, posted
    // with 1, offers the reverse.
    search->results()->setCurrentItem(search->results()->topLevelItem(0));
    EXPECT_FALSE(controlEnabled(w, 109));  // NoAuth unset
    EXPECT_TRUE(controlEnabled(w, 117));
    EXPECT_TRUE(controlEnabled(w, 113));

    search->results()->setCurrentItem(search->results()->topLevelItem(1));
    EXPECT_TRUE(controlEnabled(w, 109));
    EXPECT_FALSE(controlEnabled(w, 117));
    static_cast<QPushButton*>(search->control(109))->click();
    // Nothing is pumped after the click, so the contact must already exist when the click returns.
    ICQUser* added = ICQQueryUser(session(), 6666);
    ASSERT_NE(added, nullptr);
    EXPECT_STREQ(ICQQueryUserNick(added), "free");
    EXPECT_EQ(added->flags.load() & UF_NEEDAUTH, 0u);

    platform::sendMessage(w, UM_SEARCH_FIRST, 1, 0);  // a new search empties the list
    EXPECT_EQ(search->results()->topLevelItemCount(), 0);
    search->close();
    pump();
    // The session's handle must be back at 0 after the close, or it would name a window that is
    // gone.
    EXPECT_EQ(session()->searchWindow.load(), 0u);
}

TEST_F(Windows, UserInfoLoadsAndSavesTheUserDatabase) {
    // The keys are stored before the window opens, because it fills its pages from the database at
    // that point.
    ICQUser* user = fixture->add(8001, "carol");
    fixture->setKey("db.8001", "City", "Lisbon");
    fixture->setKey("db.8001", "About", "Likes chess.");
    fixture->setKey("db.8001", "Sex", "3");
    ASSERT_EQ(ICQDlgOpenUserInfo(session(), user, 0), 1);
    pump();
    auto* info = topLevel<dialogs::UserInfoWindow>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->pages().size(), 7u);
    const TelvoWindow basic = info->page(4156), address = info->page(4154),
                      about = info->page(4155);
    EXPECT_EQ(controlText(basic, 251), "8001");
    EXPECT_EQ(controlText(basic, 250), "carol");
    EXPECT_EQ(controlText(address, 106), "Lisbon");
    EXPECT_EQ(controlText(address, 103), "mail@example.org");
    EXPECT_EQ(controlText(about, 101), "Likes chess.");
    EXPECT_TRUE(controlChecked(basic, 120));  // 3 modulo 3

    setControlText(address, 106, "Porto");
    setControlText(about, 101, "");
    platform::setControlChecked(basic, 120, false);
    setControlText(basic, 250, "caroline");
    info->button(125)->click();
    pump();
    char buffer[64];
    // The user is looked up anew by UIN on each call. The value is copied into a string, so the
    // next call can reuse the buffer.
    auto db = [&](const char* key) {
        return std::string(
            ICQLoadUserDB(session(), ICQQueryUser(session(), 8001), key, sizeof buffer, buffer));
    };
    EXPECT_EQ(db("City"), "Porto");
    EXPECT_EQ(db("About"), "");  // an emptied field removes the key
    EXPECT_STREQ(ICQQueryUserNick(ICQQueryUser(session(), 8001)), "caroline");
}

TEST_F(Windows, ADetailsReplyReloadsOnlyItsGroup) {
    ICQUser* user = fixture->add(8003, "erin");
    ASSERT_EQ(ICQDlgOpenUserInfo(session(), user, 0), 1);
    pump();
    auto* info = topLevel<dialogs::UserInfoWindow>();
    ASSERT_NE(info, nullptr);
    // These keys change behind the open window, which goes on showing the old values until a reply
    // arrives.
    fixture->setKey("db.8003", "About", "new about");
    fixture->setKey("db.8003", "City", "new city");
    // The high word names the group: 230 << 16 reloads About but leaves City empty. The 0 sent
    // further down reloads City too.
    platform::sendMessage(info->handle(), UM_USERINFOREPLY, 8003, TelvoParam(230) << 16);
    EXPECT_EQ(controlText(info->page(4155), 101), "new about");
    EXPECT_EQ(controlText(info->page(4154), 106), "");
    platform::sendMessage(info->handle(), UM_USERINFOREPLY, 8003, 0);
    EXPECT_EQ(controlText(info->page(4154), 106), "new city");
}

TEST_F(Windows, ProcessDialogRunsAWindowJob) {
    // Being static, the flag can be set by a lambda without captures, and only such a lambda
    // converts to a plain function pointer.
    static bool built = false;
    auto build = [](ICQSession*, TelvoWindow, void* argument) -> TelvoWindow {
        built = true;
        auto* window = new dialogs::DialogWindow(nullptr, Qt::Window);
        // The window has no parent to delete it, so it deletes itself when closed.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(static_cast<const char*>(argument));
        return window->handle();
    };
    // The array is writable because the argument is a plain void pointer, which a string literal
    // does not convert to.
    static char name[] = "anyDialog";
    EXPECT_EQ(ICQProcessDialog(session(), nullptr, "Any", build, name), 1);
    pump();
    EXPECT_TRUE(built);
    EXPECT_EQ(ICQProcessDialog(session(), nullptr, "Any", nullptr, nullptr), 0);
}

TEST_F(Windows, UserFlagsWindowEditsOneUser) {
    // UF_IGNORE is the flag to be cleared. UF_CONFIRMED is set to prove that saving keeps flags
    // the test does not touch.
    ICQUser* user = fixture->add(8002, "dave", UF_CONFIRMED | UF_IGNORE);
    ASSERT_EQ(ICQDlgOpenUserFlags(session(), user, 0), 1);
    pump();
    gui::QtWindow* page = nullptr;
    // The page with the check boxes is a window nested inside the visible dialog, so it is found
    // by its type among the dialog's children.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<dialogs::DialogWindow*>(w); window && window->isVisible())
            for (QWidget* child : window->findChildren<QWidget*>())
                if (auto* inner = dynamic_cast<gui::QtWindow*>(child))
                    page = inner;
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(controlChecked(page->handle(), 144));
    EXPECT_TRUE(page->control(143)->isVisibleTo(page));
    platform::setControlChecked(page->handle(), 144, false);
    platform::setControlChecked(page->handle(), 147, true);
    // Button 125 is taken from the surrounding dialog. A button with the same id directly on the
    // page is passed over.
    for (auto* button : page->window()->findChildren<QPushButton*>())
        if (button->property("controlId").toInt() == 125 && button->parentWidget() != page)
            button->click();
    pump();
    const uint32_t flags = ICQQueryUser(session(), 8002)->flags.load();
    EXPECT_EQ(flags & UF_IGNORE, 0u);
    EXPECT_NE(flags & UF_AUTOOPEN, 0u);
    EXPECT_NE(flags & UF_CONFIRMED, 0u);
}

}  // namespace
}  // namespace telvo::test
