// Writes pictures of the main window and of message windows for reviewers.
#include <tuple>

#include <QPixmap>

#include "gui/popupmenu.h"
#include "tests/gui/guifixture.h"

namespace telvo::test {
namespace {

TEST_F(GuiTest, Screenshots) {
    online(3001, "Echo", 0);
    online(3002, "Anna (away)", 1);
    online(3003, "Boris", 0x11);
    online(3004, "Chen is free for chat", 0x20);
    online(3005, "Dora", 0x13);
    online(3006, "Ernesto, home page and birthday", 0x280000);
    online(3007, "A contact whose nick is far too long to fit into one row of the list", 5);
    fixture->add(3008, "Fiona (offline)");
    fixture->add(3009, "Gustav (offline)");
    ICQUser* waiting = fixture->add(3010, "Hana awaits authorization", UF_CONFIRMED | UF_WAITAUTH);
    (void)waiting;
    ICQUser* sender = online(3011, "Ivo sent a message", 0);
    fixture->deliver(3011, 1,
                     "Hello! This message arrived through the server. A long message wraps "
                     "inside the window instead of running past its edge, so every word stays "
                     "readable.\nSecond line.");
    sender->shownIcon.store(sender->eventIcon.load());
    ICQUser* linker = online(3012, "Jana", 0);
    fixture->deliver(3012, 4, "Project page\xFEhttp://example.org/telvo/");

    linker->shownIcon.store(linker->eventIcon.load());
    // Logged on and online, as a user sees it.
    fixture->session->mode.store(0);
    fixture->session->flags.fetch_or(SF_LOGGED_ON);
    createMain();
    platform::sendMessage(main->handle(), UM_SYSTEMEVENT, SYSEVT_ONLINE, 0);
    main->resize(240, 480);
    main->show();
    pump();
    rebuild();
    main->list()->select(1);
    pump();
    saveScreenshot(main, "main-window.png");
    for (auto [id, name, mask] : {std::tuple{gui::kMenuMain, "menu-main.png", 0x01},
                                  std::tuple{gui::kMenuMode, "menu-status.png", 0x7FFF},
                                  std::tuple{gui::kMenuUser, "menu-user.png", 0x7F}}) {
        gui::PopupMenu* popup = main->menu(id);
        ASSERT_NE(popup, nullptr);
        popup->popupAt(uint16_t(mask), main->mapToGlobal(QPoint(20, 20)));
        pump();
        saveScreenshot(popup, name);
        popup->hide();
    }

    ICQUserClick(sender, 1);
    gui::MessageWindow* received = openMessageWindow();
    ASSERT_NE(received, nullptr);
    received->resize(560, 360);
    pump();
    saveScreenshot(received, "message-received.png");
    received->close();
    pump();

    ICQUserClick(linker, 1);
    gui::MessageWindow* url = openMessageWindow();
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->controls().text(gui::kFieldSecond), "http://example.org/telvo/");
    url->resize(560, 360);
    pump();
    saveScreenshot(url, "message-url.png");
    url->close();
    pump();

    ICQEditMsg(fixture->session, 3001, 0xFF01);
    gui::MessageWindow* compose = openMessageWindow();
    ASSERT_NE(compose, nullptr);
    platform::sendMessage(compose->handle(), UM_ONLINE, 1, 0);
    compose->controls().setText(gui::kFieldText, "Hi Echo, are you there?");
    compose->resize(560, 360);
    pump();
    saveScreenshot(compose, "message-compose.png");
    compose->close();
    pump();
}

}  // namespace
}  // namespace telvo::test
