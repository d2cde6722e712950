// Opens every window of the client in turn on the offscreen platform, the way
// the core opens it, and hands each to a visitor while it is shown.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "chatwin/transfer/transferwindow.h"
#include "dialogs/dialogwindow.h"
#include "dialogs/options/notebook.h"
#include "gui/historywindow.h"
#include "gui/mainwindow.h"
#include "gui/popupmenu.h"
#include "telvo/dialogs.h"
#include "telvo/options.h"
#include "telvo/transfer.h"
#include "tests/access/keys.h"
#include "tests/chatwin/chatwinfixture.h"

namespace telvo::test {

using WindowVisitor = std::function<void(const std::string& name, QWidget* window)>;

class EveryWindowTest : public ChatWinTest {
  protected:
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<gui::HistoryWindow*>(w) != nullptr)
                delete w;
        if (main != nullptr) {
            main->close();
            pump();
            delete main;
            main = nullptr;
        }
        ChatWinTest::TearDown();
    }

    gui::MainWindow* createMain() {
        fixture->setUserKey("Configure", "2");
        fixture->setUserKey("TrayIcon", "0");
        TelvoWindow handle = ICQCreateMainWindow(fixture->session, fixture->profile());
        main = dynamic_cast<gui::MainWindow*>(gui::QtWindow::fromHandle(handle));
        if (main != nullptr) {
            main->resize(240, 480);
            main->show();
        }
        pump();
        return main;
    }
    ICQUser* online(uint32_t uin, const char* nick, int32_t mode = 0) {
        ICQUser* user = fixture->add(uin, nick);
        user->mode.store(mode);
        user->modeIcon.store(uint16_t(ICQQueryModeBitmap(mode)));
        user->shownIcon.store(user->modeIcon.load());
        return user;
    }
    void rebuild() {
        ICQRedrawUsers(fixture->session);
        contacts::rebuildIfStale(fixture->session);
        pump();
    }
    // A modal dialog open(): visit it while it runs, then let it go.
    void visitModal(const std::string& name, const std::function<void()>& open,
                    const WindowVisitor& visit) {
        bool seen = false;
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [&] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                poll->stop();
                seen = true;
                visit(name, modal);
                if (modal->isVisible())
                    modal->reject();
            }
        });
        poll->start(5);
        open();
        delete poll;
        EXPECT_TRUE(seen) << name;
    }
    // Closes a window unless the visitor closed it already.
    void closeTopLevel(const QPointer<QWidget>& window) {
        if (window != nullptr && window->isVisible())
            window->close();
        pump();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void show(const WindowVisitor& visit, const std::string& name, QWidget* window) {
        QPointer<QWidget> guard(window);
        visit(name, window);
        closeTopLevel(guard);
    }

    // Every window with its contents, one after another.
    void visitEveryWindow(const WindowVisitor& visit) {
        fixture->setUserKey("NICK", "Alice");
        fixture->setUserKey("msg:0001", "Out for lunch, back at two.");
        online(3001, "Echo", 0);
        online(3002, "Anna", 1);
        fixture->add(3003, "Fiona");
        ICQUser* sender = online(3004, "Ivo", 0);
        fixture->deliver(3004, 1, "Hello there");
        sender->shownIcon.store(sender->eventIcon.load());
        fixture->session->mode.store(0);
        fixture->session->flags.fetch_or(SF_LOGGED_ON);

        ASSERT_NE(createMain(), nullptr);
        platform::sendMessage(main->handle(), UM_SYSTEMEVENT, SYSEVT_ONLINE, 0);
        rebuild();
        main->list()->select(0);
        pump();
        visit("Main window", main);
        const std::pair<int, const char*> menus[] = {{gui::kMenuMain, "Main menu"},
                                                     {gui::kMenuMode, "Status menu"},
                                                     {gui::kMenuUser, "User menu"}};
        for (const auto& [id, name] : menus) {
            gui::PopupMenu* menu = main->menu(id);
            menu->popupAt(id == gui::kMenuUser ? uint16_t(0x0001) : uint16_t(0xFFFF),
                          main->geometry().center());
            pump();
            visit(name, menu);
            menu->hide();
            pump();
        }

        ICQEditMsg(fixture->session, 3001, MSG_COMPOSE);
        gui::MessageWindow* compose = newestShown<gui::MessageWindow>();
        ASSERT_NE(compose, nullptr);
        show(visit, "Message window (compose)", compose);
        ICQUserClick(sender, 1);
        gui::MessageWindow* received = newestShown<gui::MessageWindow>();
        ASSERT_NE(received, nullptr);
        show(visit, "Message window (received)", received);
        ICQEditMsg(fixture->session, 3001, MSG_COMPOSE_URL);
        gui::MessageWindow* url = newestShown<gui::MessageWindow>();
        ASSERT_NE(url, nullptr);
        show(visit, "Message window (URL)", url);

        gui::HistoryWindow* history = gui::HistoryWindow::open(fixture->session, 0);
        ASSERT_NE(history, nullptr);
        pump();
        show(visit, "History", history);

        ASSERT_EQ(ICQOpenConfigDlg(fixture->session), 1);
        pump();
        auto* book = dynamic_cast<dialogs::OptionsNotebook*>(
            gui::QtWindow::fromHandle(fixture->session->optionsWindow.load()));
        ASSERT_NE(book, nullptr);
        show(visit, "Options", book);
        visitModal(
            "About box", [&] { ICQAboutBox(fixture->session, main->handle()); }, visit);

        ICQDlgOpenSearch(fixture->session);
        pump();
        QWidget* search = newestShown<dialogs::DialogWindow>();
        ASSERT_NE(search, nullptr);
        show(visit, "Search/Add", search);

        ICQUser* carol = fixture->add(8001, "carol");
        ICQDlgOpenUserInfo(fixture->session, carol, 0);
        pump();
        QWidget* info = newestShown<dialogs::DialogWindow>();
        ASSERT_NE(info, nullptr);
        show(visit, "User information", info);

        ICQDlgOpenUserFlags(fixture->session, carol, 0);
        pump();
        QWidget* flags = newestShown<dialogs::DialogWindow>();
        ASSERT_NE(flags, nullptr);
        show(visit, "User flags", flags);

        ICQDlgOpenCurrentUser(fixture->session, 0);
        pump();
        QWidget* own = newestShown<dialogs::DialogWindow>();
        ASSERT_NE(own, nullptr);
        show(visit, "Own details", own);

        ICQAwayMsg(fixture->session, carol, 0, 4, "In a meeting until three.");
        pump();
        QWidget* away = newestShown<dialogs::DialogWindow>();
        ASSERT_NE(away, nullptr);
        show(visit, "Away message", away);

        char refusal[256] = "Not now";
        visitModal(
            "Confirm operation",
            [&] {
                ICQDlgOpenQueryWindow(fixture->session, 8001, 0, 0, "carol", sizeof refusal,
                                      refusal);
            },
            visit);

        chatwin::ChatWindow* chatWindow = open();
        ASSERT_NE(chatWindow, nullptr);
        show(visit, "Chat", chatWindow);

        for (int direction : {FILE_SENDING, FILE_RECEIVING}) {
            auto transfer = transferRecord(direction, "/home/me/outbox/*.txt", 2, 5000);
            TelvoWindow handle = ICQOpenTransferWin(fixture->session, transfer.get());
            pump();
            QWidget* window = gui::QtWindow::fromHandle(handle);
            ASSERT_NE(window, nullptr);
            show(visit, direction == FILE_SENDING ? "Transfer (sending)" : "Transfer (receiving)",
                 window);
        }
    }

    gui::MainWindow* main = nullptr;
};

}  // namespace telvo::test
