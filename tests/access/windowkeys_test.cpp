// Every window opens from the menus and closes with Esc, by keyboard alone.
#include <set>

#include <QMessageBox>
#include <QPointer>

#include "gui/contactlist.h"
#include "tests/access/everywindow.h"
#include "tests/access/keys.h"

namespace telvo::test {
namespace {

using WindowKeys = EveryWindowTest;

bool closed(const QPointer<QWidget>& window) {
    return pumpUntil([&] { return window == nullptr || !window->isVisible(); });
}

TEST_F(WindowKeys, EscClosesEveryWindowAndMenu) {
    // the user setting that lets Esc close message windows
    fixture->session->flags.fetch_or(SF_ESC2CLOSE);
    int closedCount = 0;
    visitEveryWindow([&](const std::string& name, QWidget* window) {
        if (window == main)
            return;
        QPointer<QWidget> watch(window);
        // a menu has the keyboard while it is open; a window once it is active
        if (dynamic_cast<gui::PopupMenu*>(window) == nullptr) {
            ASSERT_TRUE(activate(window)) << name;
        }
        press(Qt::Key_Escape);
        EXPECT_TRUE(closed(watch)) << name << " stayed open after Esc";
        ++closedCount;
    });
    EXPECT_GE(closedCount, 18);
}

// The windows the menus open, each found by what is new on the screen.
TEST_F(WindowKeys, TheMenusOpenTheirWindowsByKeyboard) {
    online(3001, "Echo", 0);
    fixture->session->mode.store(0);
    fixture->session->flags.fetch_or(SF_LOGGED_ON);
    ASSERT_NE(createMain(), nullptr);
    platform::sendMessage(main->handle(), UM_SYSTEMEVENT, SYSEVT_ONLINE, 0);
    rebuild();
    auto visible = [] {
        std::set<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && dynamic_cast<gui::PopupMenu*>(w) == nullptr &&
                qobject_cast<QMessageBox*>(w) == nullptr)
                shown.insert(w);
        return shown;
    };
    // Opens the command's window from a menu, then closes it with Esc.
    auto openAndClose = [&](bool contactMenu, uint16_t command, const char* what) {
        ASSERT_TRUE(activate(main));
        const std::set<QWidget*> before = visible();
        if (contactMenu) {
            ASSERT_TRUE(tabTo([](QWidget* w) { return hasId(w, ICQ_ID_CONTACTLIST); }));
            press(Qt::Key_Home);
            press(Qt::Key_F10, Qt::ShiftModifier);
        } else {
            ASSERT_TRUE(tabTo([](QWidget* w) { return hasId(w, gui::kIdLogo); }));
            press(Qt::Key_Space);
        }
        ASSERT_TRUE(chooseInMenu(command)) << what;
        QWidget* opened = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            for (QWidget* w : visible())
                if (before.count(w) == 0)
                    opened = w;
            return opened != nullptr;
        })) << what
            << " opened no window";
        QPointer<QWidget> watch(opened);
        ASSERT_TRUE(activate(opened)) << what;
        press(Qt::Key_Escape);
        EXPECT_TRUE(closed(watch)) << what << " stayed open after Esc";
    };
    const std::pair<uint16_t, const char*> mainCommands[] = {
        {1111, "Search/Add"}, {1127, "Configure"}, {1128, "Current user"},
        {1150, "History"},    {1151, "Keyboard"},
    };
    for (const auto& [command, what] : mainCommands) openAndClose(false, command, what);
    // the About box is modal: Esc ends it from inside its own loop
    bool aboutSeen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll.stop();
            aboutSeen = true;
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    poll.start(5);
    ASSERT_TRUE(activate(main));
    press(Qt::Key_F10);
    // the command returns once Esc has ended the box's own loop
    ASSERT_TRUE(chooseInMenu(1126));
    EXPECT_TRUE(aboutSeen) << "no About box";

    // the contact's menu last: its compose windows may raise alerts in a session
    // without a network
    const std::pair<uint16_t, const char*> contactCommands[] = {
        {1000, "Send Message"},
        {1002, "Send URL"},
        {1031, "User info"},
        {1150, "History"},
    };
    for (const auto& [command, what] : contactCommands) openAndClose(true, command, what);
}

}  // namespace
}  // namespace telvo::test
