#include <QMessageBox>
#include <QScreen>

#include "gui/popupmenu.h"
#include "tests/gui/guifixture.h"

namespace telvo::test {
namespace {

using gui::ImageButton;

TEST_F(GuiTest, RebuildShowsTheCoreRowsAndKeepsTheSelection) {
    online(2001, "Alice");
    online(2002, "Bob", 1);
    fixture->add(2003, "Carol");
    createMain();
    rebuild();
    gui::ContactList* list = main->list();
    ASSERT_EQ(list->count(), 3);

    // The row is found by its text, so the test does not depend on how the list sorts contacts by
    // status or name.
    int bob = -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->textAt(i) == "Bob")
            bob = i;
    ASSERT_GE(bob, 0);
    list->select(bob);
    // A fourth contact changes the rows, so the selection has to follow the UIN 2002 and not a row
    // number.
    fixture->add(2004, "Dave");
    rebuild();
    ASSERT_EQ(list->count(), 4);
    ASSERT_NE(list->selectedUser(), nullptr);
    EXPECT_EQ(list->selectedUser()->uin.load(), 2002u);
    EXPECT_EQ(ICQQuerySelected(main->handle())->uin.load(), 2002u);

    // The remembered contact leaves the list: nothing is selected afterwards.
    ICQDeleteUser(ICQQueryUser(fixture->session, 2002));
    rebuild();
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->selectedUser(), nullptr);
}

TEST_F(GuiTest, UinNamedBeforeTheRebuildIsSelectedWhenListed) {
    online(2101, "Erin");
    online(2102, "Frank");
    createMain();
    // Message 4111 carries a UIN. It is sent before the rebuild, so the window has to remember
    // 2102 until the contact gets a row.
    platform::sendMessage(main->handle(), 4111, 2102, 0);
    rebuild();
    ASSERT_NE(main->list()->selectedUser(), nullptr);
    EXPECT_EQ(main->list()->selectedUser()->uin.load(), 2102u);
}

TEST_F(GuiTest, FilterValueChecksOnlineOrAll) {
    createMain();
    struct Case {
        int filter;
        bool online;
    };
    // Of these three values only 11 checks the Online button; 0xFFFF and 3 both check All.
    for (Case c : {Case{11, true}, Case{0xFFFF, false}, Case{3, false}}) {
        // The fill messages go as a pair, 1 and then 0, with no rows between them; the buttons are
        // read after the second.
        platform::sendMessage(main->handle(), UM_LISTFILL, 1, c.filter);
        platform::sendMessage(main->handle(), UM_LISTFILL, 0, c.filter);
        // Both buttons are read, so a state with both or neither checked fails too.
        EXPECT_EQ(bool(main->button(gui::kIdOnline)->state() & ImageButton::Checked), c.online)
            << c.filter;
        EXPECT_EQ(bool(main->button(gui::kIdAll)->state() & ImageButton::Checked), !c.online)
            << c.filter;
    }
}

TEST_F(GuiTest, AlertBoxTitleNamesTagStringAndLocation) {
    createMain();
    static const char tag[] = "CONTACT";
    platform::postMessage(main->handle(), UM_WARNING, (158 << 16) | 6,
                          reinterpret_cast<TelvoParam>(tag));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = dynamic_cast<QMessageBox*>(w); b && b->isVisible())
                box = b;
        return box != nullptr;
    }));
    EXPECT_EQ(box->windowTitle(), "Telvo alert (CONTACT[0006:0158])");
    EXPECT_FALSE(box->text().isEmpty());
    saveScreenshot(box, "alert-box.png");
    box->close();

    // An id without a string still explains itself.
    platform::postMessage(main->handle(), UM_NETERROR, (7 << 16) | 9999, 10061);
    box = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = dynamic_cast<QMessageBox*>(w); b && b->isVisible())
                box = b;
        return box != nullptr;
    }));
    EXPECT_EQ(box->windowTitle(), "Telvo alert (NET[9999:0007])");
    EXPECT_EQ(box->text(), "Can't load message 9999:10061");
}

TEST_F(GuiTest, ModeMenuHasEightRowsAndIsMovedOntoTheDesktop) {
    createMain();
    gui::PopupMenu* modes = main->menu(gui::kMenuMode);
    // eight statuses and "Retry now", shown only while a logon is planned
    ASSERT_EQ(modes->items().size(), 9u);
    // The mask leaves out "Retry now", so eight of the nine items show. The point lies far right
    // of any usual screen, which forces the menu to move back.
    modes->popupAt(gui::kModeMaskStatus, QPoint(100000, 0));
    EXPECT_EQ(modes->height(), 168);
    QRect desktop = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(desktop.contains(modes->geometry()))
        << modes->geometry().x() << "," << modes->geometry().y();
    modes->hide();
    EXPECT_EQ(main->modeText(7), "Online");
}

TEST_F(GuiTest, UserMenuMaskFollowsTheContact) {
    ICQUser* user = online(2201, "Gina", 0x200000);
    // The awaited authorization and the mode 0x200000 both add entries to the contact's menu mask.
    user->flags.fetch_or(UF_WAITAUTH);
    createMain();
    // The size is fixed before the list's rectangle is read, since the click points below are
    // computed from it.
    main->resize(220, 400);
    pump();
    rebuild();
    QRect listRect = main->list()->geometry();
    main->contextClick(QPoint(listRect.left() + 10, listRect.top() + 5));
    gui::PopupMenu* menu = main->menu(gui::kMenuUser);
    // 0x57 is bits 0, 1, 2, 4 and 6. Masking first means that other bits may be set without
    // failing the test.
    EXPECT_EQ(menu->mask() & 0x57, 0x57) << std::hex << menu->mask();
    menu->hide();
    // Below the last row nothing opens.
    menu->popupAt(0, QPoint(0, 0));
    // Showing the menu with mask 0 wiped the mask of the first click, so a 0 at the end proves
    // that the second click set nothing.
    menu->hide();
    // 5 * 19 + 3 is 98 pixels below the list's top, well past the single contact's row.
    main->contextClick(QPoint(listRect.left() + 10, listRect.top() + 5 * 19 + 3));
    EXPECT_EQ(menu->mask(), 0);
}

TEST_F(GuiTest, DoubleClickOpensAComposeWindowAndSendEnablesWithText) {
    online(2301, "Echo");
    createMain();
    rebuild();
    main->list()->select(0);
    ICQUserClick(main->list()->selectedUser(), 1);
    gui::MessageWindow* window = openMessageWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->type(), 0xFF01);
    EXPECT_EQ(window->controls().text(gui::kFieldUin), "2301");
    // Session and contact are both reported online first, so the empty text is the only thing left
    // that keeps the send buttons off.
    platform::sendMessage(window->handle(), UM_ONLINE, 1, 0);
    platform::sendMessage(window->handle(), UM_USERSTATUS, 1, 0);
    EXPECT_FALSE(window->controls().enabled(gui::kBtnSendServer));
    EXPECT_FALSE(window->controls().enabled(gui::kBtnSend));
    window->controls().setText(gui::kFieldText, "x");
    pump();
    EXPECT_TRUE(window->controls().enabled(gui::kBtnSendServer));
    EXPECT_TRUE(window->controls().enabled(gui::kBtnSend));
    EXPECT_TRUE(window->controls().enabled(gui::kCheckUrgent));
    window->controls().setText(gui::kFieldText, "");
    pump();
    EXPECT_FALSE(window->controls().enabled(gui::kBtnSendServer));
    EXPECT_FALSE(window->controls().enabled(gui::kBtnSend));
}

}  // namespace
}  // namespace telvo::test
