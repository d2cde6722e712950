// A QApplication on the offscreen platform, a session with a real profile and
// the main window created the way the loader creates it.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "core/windows/sessionfixture.h"
#include "gui/contactlist.h"
#include "gui/imagebutton.h"
#include "gui/mainwindow.h"
#include "gui/msgwindow.h"
#include "support/wait.h"
#include "telvo/contacts.h"
#include "telvo/gui.h"
#include "telvo/windows.h"
#include "telvo/wm.h"

namespace telvo::test {

inline QApplication& application() {
    static int argc = 1;
    static char name[] = "telvo-gui-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr)
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        auto* created = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return created;
    }();
    return *app;
}

// Runs the event loop until predicate holds (bounded).
inline bool pumpUntil(const std::function<bool()>& predicate,
                      std::chrono::milliseconds timeout = support::kLongWait) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return predicate();
}

inline void pump(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class GuiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        application();
        ICQRegisterClasses(nullptr);
        fixture = std::make_unique<SessionFixture>(0);
        fixture->setUserKey("Configure", "2");
        fixture->setUserKey("TrayIcon", "0");
    }
    void TearDown() override {
        closeAll();
        fixture.reset();
    }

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
    ICQUser* online(uint32_t uin, const char* nick, int32_t mode = 0) {
        ICQUser* user = fixture->add(uin, nick);
        user->mode.store(mode);
        user->modeIcon.store(uint16_t(ICQQueryModeBitmap(mode)));
        user->shownIcon.store(user->modeIcon.load());
        return user;
    }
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

// build/screenshots beside build/bin.
inline std::filesystem::path screenshotFolder() {
    const char* bin = std::getenv("TELVO_TEST_BIN");
    std::filesystem::path folder =
        std::filesystem::path(bin != nullptr ? bin : ".") / ".." / "screenshots";
    std::filesystem::create_directories(folder);
    return std::filesystem::weakly_canonical(folder);
}

}  // namespace telvo::test
