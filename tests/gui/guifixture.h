// A QApplication on the offscreen platform, a session with a real profile and
// the main window created the way the loader creates it.
#pragma once

#include <gtest/gtest.h>
#include <memory>

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "core/windows/sessionfixture.h"
#include "gui/contactlist.h"
#include "gui/imagebutton.h"
#include "gui/mainwindow.h"
#include "gui/msgwindow.h"
#include "support/qtapp.h"
#include "support/wait.h"
#include "telvo/contacts.h"
#include "telvo/gui.h"
#include "telvo/windows.h"
#include "telvo/wm.h"

namespace telvo::test {

// Base of the window tests. A subclass with its own TearDown must finish with GuiTest::TearDown(),
// after closing the kinds of window that closeAll() does not know.
class GuiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        application();
        ICQRegisterClasses(nullptr);
        fixture = std::make_unique<SessionFixture>(0);
        fixture->setUserKey("Configure", "2");
        fixture->setUserKey("TrayIcon", "0");
    }
    // Windows go before the fixture, because they work on the session it owns.
    void TearDown() override {
        closeAll();
        fixture.reset();
    }

    // Settings that the window should see at creation must be written before this call. The result
    // is also kept in main, which closeAll() later deletes; it is null if the handle is not a
    // MainWindow.
    gui::MainWindow* createMain() {
        TelvoWindow handle = ICQCreateMainWindow(fixture->session, fixture->profile());
        EXPECT_NE(handle, 0u);
        main = dynamic_cast<gui::MainWindow*>(gui::QtWindow::fromHandle(handle));
        pump();
        return main;
    }
    // The core's list rebuild, as the timer runs it.
    void rebuild() {
        ICQRedrawUsers(fixture->session);
        contacts::rebuildIfStale(fixture->session);
        pump();
    }
    // Adds a contact and sets its mode directly, with no server involved. Both icon fields get the
    // same bitmap, so they agree with the mode. Call rebuild() afterwards to see it in the list.
    ICQUser* online(uint32_t uin, const char* nick, int32_t mode = 0) {
        ICQUser* user = fixture->add(uin, nick);
        user->mode.store(mode);
        user->modeIcon.store(uint16_t(ICQQueryModeBitmap(mode)));
        user->shownIcon.store(user->modeIcon.load());
        return user;
    }
    // Message windows and boxes close before the main window. Since main is reset to null, a test
    // may call this itself and TearDown can call it again.
    void closeAll() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<gui::MessageWindow*>(w) != nullptr || dynamic_cast<QMessageBox*>(w))
                w->close();
        pump();
        if (main != nullptr) {
            main->close();
            pump();
            delete main;
            main = nullptr;
        }
        pump();
    }
    // Gives null if no message window becomes visible before the wait ends, so callers check the
    // result.
    gui::MessageWindow* openMessageWindow() {
        gui::MessageWindow* found = nullptr;
        pumpUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = dynamic_cast<gui::MessageWindow*>(w); m && m->isVisible())
                    found = m;
            return found != nullptr;
        });
        return found;
    }

    std::unique_ptr<SessionFixture> fixture;
    gui::MainWindow* main = nullptr;
};

}  // namespace telvo::test
