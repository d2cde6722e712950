// A QApplication on the offscreen platform, a session on a real profile, and
// helpers to reach the options notebook and its pages by control id.
#pragma once

#include <gtest/gtest.h>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

#include "core/windows/sessionfixture.h"
#include "dialogs/dialogwindow.h"
#include "dialogs/options/notebook.h"
#include "dialogs/options/optionpage.h"
#include "platform/controls.h"
#include "support/qtapp.h"
#include "telvo/dialogs.h"
#include "telvo/gui.h"
#include "telvo/kit.h"
#include "telvo/options.h"

namespace telvo::test {

// The first visible top-level window of type W.
template <typename W>
W* shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<W*>(w); found && found->isVisible())
            return found;
    return nullptr;
}

// The first top-level window of type W, shown or not.
template <typename W>
W* topLevel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<W*>(w))
            return found;
    return nullptr;
}

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        application();
        ICQRegisterClasses(nullptr);
        fixture = std::make_unique<SessionFixture>(0);
    }
    void TearDown() override {
        if (notebook() != nullptr)
            notebook()->close();
        pump();
        fixture.reset();
    }

    ICQSession* session() const { return fixture->session; }
    dialogs::OptionsNotebook* notebook() const {
        return dynamic_cast<dialogs::OptionsNotebook*>(
            gui::QtWindow::fromHandle(fixture->session->optionsWindow.load()));
    }
    dialogs::OptionsNotebook* openNotebook() {
        EXPECT_EQ(ICQOpenConfigDlg(session()), 1);
        pump();
        dialogs::OptionsNotebook* book = notebook();
        EXPECT_NE(book, nullptr);
        return book;
    }
    // The page whose tab reads tab.
    TelvoWindow page(const QString& tab) const {
        dialogs::OptionsNotebook* book = notebook();
        const auto pages = book->pages();
        for (int i = 0; i < int(pages.size()); ++i)
            if (book->tabText(i) == tab)
                return pages[size_t(i)];
        ADD_FAILURE() << "no page " << tab.toStdString();
        return 0;
    }
    // Presses a notebook button (Ok 125, Cancel 108) and lets the close run.
    void press(int id) {
        pressNotebookButton(id);
        pump();
    }
    void pressNotebookButton(int id) {
        // The notebook's own buttons are its direct descendants outside every page.
        for (auto* button : notebook()->findChildren<QAbstractButton*>()) {
            if (button->property("controlId").toInt() != id)
                continue;
            bool inPage = false;
            for (QWidget* up = button->parentWidget(); up && up != notebook();
                 up = up->parentWidget())
                if (dynamic_cast<gui::QtWindow*>(up) != nullptr)
                    inPage = true;
            if (!inPage) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no notebook button " << id;
    }
    std::string userKey(const char* key) {
        char text[512] = {};
        ICQLoadString(session(), key, sizeof text, text, "<unset>");
        return text;
    }

    std::unique_ptr<SessionFixture> fixture;
};

// Closes the dialog windows a test left open before the session goes.
class DialogWindowsTest : public DialogTest {
  protected:
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<dialogs::DialogWindow*>(w) != nullptr)
                w->close();
        pump();
        DialogTest::TearDown();
    }
};

}  // namespace telvo::test
