// Enter, Esc and Tab in the dialog windows, and Esc in the colour window.
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "dialogfixture.h"
#include "dialogs/search.h"
#include "dialogs/windows.h"
#include "platform/recordingwindow.h"
#include "telvo/session.h"
#include "telvo/user.h"

namespace telvo::test {
namespace {

// Sends real key events to the dialog windows and checks what they set off. For Enter and Esc a
// table names each window's default and cancel buttons, and watch() counts their presses while the
// keys go to the control that field() picks. Tab order is checked by following the focus chain and
// comparing positions. The colour window is tested apart, through the messages its owner receives.
// Closing may run later, so the tests call pump() before they look at the outcome.
class DialogKeys : public DialogWindowsTest {
  protected:
    // The window's push button by control id, counting its presses.
    static QPushButton* watch(QWidget* window, int id, int& presses) {
        // The cast to QtWindow is unchecked, so the window passed in must be one. A control that
        // is missing or no push button gives null and a failed check.
        auto* button = qobject_cast<QPushButton*>(static_cast<gui::QtWindow*>(window)->control(id));
        EXPECT_NE(button, nullptr) << id;
        // The connection lasts as long as the button and writes through the reference, so the
        // counter must still exist whenever the button is pressed.
        if (button != nullptr)
            QObject::connect(button, &QPushButton::pressed, [&presses] { ++presses; });
        return button;
    }
};

// Where a key starts: a one-line field, else a check box (both pass Enter on).
QWidget* field(QWidget* window) {
    // Falls back to a check box for windows without a one-line field; null if there is neither.
    if (auto* edit = window->findChild<QLineEdit*>())
        return edit;
    return window->findChild<QCheckBox*>();
}

struct KeyCase {
    const char* name;
    // Called again within the same case when Enter has closed the window, so it must be able to
    // open it more than once.
    std::function<QWidget*()> open;
    int defaultId;
    int cancelId;
};

TEST_F(DialogKeys, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
    const KeyCase cases[] = {
        {"own details",
         [this]() -> QWidget* {
             EXPECT_EQ(ICQDlgOpenCurrentUser(session(), 0), 1);
             pump();
             return shown<dialogs::CurrentUserWindow>();
         },
         125, 108},
        {"away text",
         [this]() -> QWidget* {
             ICQUser* user = fixture->add(9001, "bob");
             EXPECT_EQ(ICQAwayMsg(session(), user, 0, 4, "out"), 1);
             pump();
             return shown<dialogs::AwayWindow>();
         },
         113, 110},
        {"debug modes",
         [this]() -> QWidget* {
             EXPECT_EQ(ICQChkKbrd(session(), 0, 0x1C00), 1);
             pump();
             return shown<dialogs::DebugModesWindow>();
         },
         201, 200},
        {"search",
         [this]() -> QWidget* {
             // Cleared before the window opens, so that what Esc does here doesn't depend on this
             // flag.
             session()->flags.fetch_and(~uint32_t(SF_ESC2CLOSE));
             EXPECT_EQ(ICQDlgOpenSearch(session()), 1);
             pump();
             // Accepts a window that is not visible yet; the loop below shows it.
             return topLevel<dialogs::SearchWindow>();
         },
         105, 108},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* window = c.open();
        ASSERT_NE(window, nullptr);
        window->show();
        int defaults = 0, cancels = 0;
        QPushButton* byDefault = watch(window, c.defaultId, defaults);
        watch(window, c.cancelId, cancels);
        // the search's start waits for a logon; the key is what is tested here
        if (byDefault != nullptr)
            byDefault->setEnabled(true);
        // Enter in a one-line field reaches the window; in a text field it is a new line
        if (auto* text = window->findChild<QPlainTextEdit*>(); text && !text->isReadOnly()) {
            // Sent before any other key, so the count must still be 0. A read-only text field is
            // skipped.
            QTest::keyClick(text, Qt::Key_Return);
            EXPECT_EQ(defaults, 0);
        }
        QWidget* edit = field(window);
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(defaults, 0) << "Shift+Enter is not Enter";
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(defaults, 1);
        EXPECT_EQ(cancels, 0);
        // Enter may close and delete the window during pump(); the QPointer then turns null
        // instead of dangling.
        QPointer<QWidget> stays(window);
        pump();
        // Esc is tried on the same window if it survived Enter, otherwise on a newly opened one.
        QPointer<QWidget> again(stays && stays->isVisible() ? window : c.open());
        ASSERT_NE(again, nullptr);
        int cancelled = 0;
        // A new count, since the window may be a new one with a button of its own.
        watch(again, c.cancelId, cancelled);
        QTest::keyClick(field(again), Qt::Key_Escape);
        EXPECT_EQ(cancelled, 1);
        pump();
        // A deleted window and a hidden one both count as closed.
        EXPECT_TRUE(!again || !again->isVisible())
            << "Esc closes the window through its cancel button";
    }
}

TEST_F(DialogKeys, TabWalksTheControlsInReadingOrder) {
    ASSERT_EQ(ICQDlgOpenCurrentUser(session(), 0), 1);
    pump();
    auto* window = shown<dialogs::CurrentUserWindow>();
    ASSERT_NE(window, nullptr);
    QWidget* first = window->findChild<QLineEdit*>();
    ASSERT_NE(first, nullptr);
    std::vector<QWidget*> walk{first};
    // The chain is a ring, so the walk ends on coming back to the first field; 200 collected
    // controls is a second stop. Hidden, disabled and non-Tab widgets are passed over.
    for (QWidget* w = first->nextInFocusChain(); w != first && walk.size() < 200;
         w = w->nextInFocusChain())
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
            w->isEnabled())
            walk.push_back(w);
    // Too short a walk would let the order check below pass with little to compare.
    ASSERT_GT(walk.size(), 8u);
    // Controls can have different parents, so positions are compared in window coordinates.
    auto at = [window](QWidget* w) { return w->mapTo(window, QPoint(0, 0)); };
    for (size_t i = 1; i < walk.size(); ++i) {
        const QPoint a = at(walk[i - 1]), b = at(walk[i]);
        // Half the previous control's height separates the rows. After a control at y 100 that is
        // 20 high, anything below 110 is a new row and may start at any x; from 90 to 110 it is
        // the same row and must lie further right.
        const bool nextRow = b.y() > a.y() + walk[i - 1]->height() / 2;
        const bool sameRowRight =
            std::abs(b.y() - a.y()) <= walk[i - 1]->height() / 2 && b.x() > a.x();
        EXPECT_TRUE(nextRow || sameRowRight)
            << walk[i - 1]->metaObject()->className() << " at " << a.x() << "," << a.y() << " then "
            << walk[i]->metaObject()->className() << " at " << b.x() << "," << b.y();
    }
}

// Esc inside the embedded picker closes the whole window, as anywhere else in it.
TEST_F(DialogKeys, EscInTheColourPickerClosesTheColourWindow) {
    constexpr uint32_t kColourMessage = 4200;
    platform::RecordingWindow owner(nullptr);
    owner.setHandler([](uint32_t message, TelvoParam code, TelvoParam) -> TelvoParam {
        // The owner answers 900 to code 1 and 0 to anything else.
        return message == kColourMessage && code == 1 ? 900 : 0;
    });
    ASSERT_EQ(ICQSelectColor(owner.handle(), session(), kColourMessage), 1);
    pump();
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "colourWindow" && w->isVisible())
            window = w;
    ASSERT_NE(window, nullptr);
    auto* picker = window->findChild<QColorDialog*>();
    ASSERT_NE(picker, nullptr);
    QLineEdit* field = picker->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    // Enter goes to a field inside the picker and must not close it.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(picker->isVisible()) << "Enter leaves the picker alone";
    QPointer<QWidget> gone(window);
    QTest::keyClick(field, Qt::Key_Escape);
    pump();
    EXPECT_TRUE(!gone || !gone->isVisible());
    // Has to stop the test when empty, because back() on the next line needs at least one message.
    ASSERT_FALSE(owner.messages(kColourMessage).empty());
    // The last message the owner gets after Esc carries code 4.
    EXPECT_EQ(owner.messages(kColourMessage).back().first, 4);
}

}  // namespace
}  // namespace telvo::test
