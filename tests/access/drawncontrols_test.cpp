// The controls the interface draws itself, as a screen reader and a keyboard
// meet them: the list announces what changed, the menus answer their keys,
// and everything paints in the desktop's colours.
#include <algorithm>

#include <QImage>
#include <QTreeWidget>

#include "dialogs/search.h"
#include "gui/contactlist.h"
#include "gui/imagebutton.h"
#include "tests/access/accessibletree.h"
#include "tests/access/everywindow.h"
#include "tests/access/keys.h"

namespace telvo::test {
namespace {

using DrawnControls = EveryWindowTest;

TEST_F(DrawnControls, TheContactListReadsAndAnnouncesAContactComingOnlineAndAWaitingMessage) {
    online(3001, "Anna", 0);
    ICQUser* boris = fixture->add(3002, "Boris");
    ASSERT_NE(createMain(), nullptr);
    rebuild();
    gui::ContactList* list = main->list();
    ASSERT_GE(list->count(), 2);  // the contacts and their categories
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(list);
    ASSERT_EQ(reader->role(), QAccessible::List);
    auto rowOf = [&](uint32_t uin) {
        for (int i = 0; i < list->count(); ++i)
            if (list->shownRow(i).user != nullptr && list->shownRow(i).user->uin.load() == uin)
                return i;
        return -1;
    };
    EXPECT_EQ(reader->child(rowOf(3002))->text(QAccessible::Name), "Boris, Offline");

    // what a screen reader is told: the row of the contact that came online...
    list->spokenChanges();
    boris->mode.store(0);
    boris->modeIcon.store(uint16_t(ICQQueryModeBitmap(0)));
    boris->shownIcon.store(boris->modeIcon.load());
    rebuild();
    const int row = rowOf(3002);
    EXPECT_EQ(reader->child(row)->text(QAccessible::Name), "Boris, Online");
    const std::vector<int> online = list->spokenChanges();
    EXPECT_TRUE(online == std::vector<int>{-1} ||
                std::find(online.begin(), online.end(), row) != online.end());
    // ...and the row where a message now waits, alone
    fixture->deliver(3002, 1, "are you there?");
    ASSERT_TRUE(pumpUntil([&] { return main->unreadTotal() == 1; }));
    EXPECT_EQ(reader->child(rowOf(3002))->text(QAccessible::Name), "Boris, Online, 1 unread");
    EXPECT_EQ(list->spokenChanges(), std::vector<int>{rowOf(3002)});
}

TEST_F(DrawnControls, MenusAnswerArrowsLettersAndEsc) {
    online(3001, "Anna", 0);
    ASSERT_NE(createMain(), nullptr);
    rebuild();
    gui::PopupMenu* menu = main->menu(gui::kMenuMain);
    ASSERT_TRUE(activate(main));
    press(Qt::Key_F10);
    ASSERT_EQ(QApplication::activePopupWidget(), menu);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(menu);
    ASSERT_EQ(reader->role(), QAccessible::PopupMenu);
    // the keyboard starts on the top item, and the reader is told where it is
    ASSERT_EQ(menu->hovered(), menu->shownItem(0));
    EXPECT_TRUE(reader->child(0)->state().focused);
    press(Qt::Key_Up);
    EXPECT_EQ(menu->hovered(), menu->shownItem(menu->shownCount() - 1)) << "Up wraps round";
    press(Qt::Key_Down);
    EXPECT_EQ(menu->hovered(), menu->shownItem(0));
    // a letter several items start moves among them; Esc closes without a command
    const QChar shared = QChar('S');  // "Search/Add Users", "Shutdown"
    int starting = 0;
    for (int i = 0; i < menu->shownCount(); ++i)
        starting += menu->shownItem(i)->visible.startsWith(shared) ? 1 : 0;
    ASSERT_GE(starting, 2);
    press(Qt::Key_S);
    ASSERT_NE(menu->hovered(), nullptr);
    EXPECT_TRUE(menu->hovered()->visible.startsWith(shared));
    EXPECT_TRUE(menu->isVisible());
    press(Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // a letter only one item starts chooses it at once: "Keyboard" shows the keys
    press(Qt::Key_F10);
    press(Qt::Key_K);
    EXPECT_FALSE(menu->isVisible());
    QWidget* keys = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "keyboardHelp" && w->isVisible())
                keys = w;
        return keys != nullptr;
    }));
    EXPECT_TRUE(accessReport(keys).unnamed.empty());
    ASSERT_TRUE(activate(keys));
    press(Qt::Key_Escape);
    EXPECT_TRUE(pumpUntil([&] { return !keys->isVisible(); }));
}

// A high-contrast desktop for one test.
struct DesktopPalette {
    explicit DesktopPalette(const QPalette& palette) : m_before(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~DesktopPalette() { QApplication::setPalette(m_before); }
    QPalette m_before;
};

TEST_F(DrawnControls, DrawnControlsPaintInTheDesktopsColours) {
    QPalette contrast;
    contrast.setColor(QPalette::Window, Qt::black);
    contrast.setColor(QPalette::Base, Qt::black);
    contrast.setColor(QPalette::Button, Qt::black);
    contrast.setColor(QPalette::WindowText, Qt::white);
    contrast.setColor(QPalette::ButtonText, Qt::white);
    contrast.setColor(QPalette::Text, Qt::white);
    contrast.setColor(QPalette::Highlight, Qt::yellow);
    contrast.setColor(QPalette::HighlightedText, Qt::black);
    DesktopPalette desktop(contrast);
    online(3001, "Anna", 0);
    ASSERT_NE(createMain(), nullptr);
    rebuild();
    main->list()->select(0);
    pump();
    auto at = [](QWidget* w, int x, int y) { return w->grab().toImage().pixelColor(x, y); };
    EXPECT_EQ(at(main->button(gui::kIdSystem), 6, 6), QColor(Qt::black)) << "button";
    const QImage list = main->list()->viewport()->grab().toImage();
    EXPECT_EQ(list.pixelColor(list.width() - 3, 3 * gui::ContactList::kRowHeight),
              QColor(Qt::black))
        << "list background";
    EXPECT_EQ(list.pixelColor(list.width() - 3, gui::ContactList::kRowHeight / 2),
              QColor(Qt::yellow))
        << "selected row";
    gui::PopupMenu* menu = main->menu(gui::kMenuMain);
    menu->popupAt(0xFFFF, main->geometry().center());
    pump();
    EXPECT_EQ(at(menu, 2, 2), QColor(Qt::black)) << "menu";
    menu->hide();
    ICQDlgOpenSearch(fixture->session);
    auto* search = newestShown<dialogs::SearchWindow>();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->results()->styleSheet().isEmpty()) << "results in fixed colours";
    search->close();
    pump();
}

}  // namespace
}  // namespace telvo::test
