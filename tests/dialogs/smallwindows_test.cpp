// The own details, the away window, the query window and the colour window.
#include <QApplication>
#include <QCheckBox>
#include <QDial>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "dialogfixture.h"
#include "dialogs/windows.h"
#include "platform/recordingwindow.h"
#include "telvo/session.h"
#include "telvo/user.h"
#include "telvo/wm.h"

namespace telvo::test {
namespace {

using platform::controlChecked;
using platform::controlEnabled;
using platform::controlText;

// The windows are opened through the same calls the program uses and then driven by control id or
// object name. Most appear after pump() and are looked up by their class; the query window holds
// its caller until it is answered, so its answers are queued on a timer beforehand. Results are
// checked in the profile, in the caller's buffer or in the messages a recording owner received.
class SmallWindows : public DialogWindowsTest {};

TEST_F(SmallWindows, CurrentUserShowsAndSavesTheOwnDetails) {
    fixture->setUserKey("NICK", "alice");
    fixture->setUserKey("E-MAIL", "alice@example.org");
    fixture->setUserKey("BMONTH", "3");
    fixture->setUserKey("REMEMBERPW", "1");
    ASSERT_EQ(ICQDlgOpenCurrentUser(session(), 0), 1);
    pump();
    auto* window = shown<dialogs::CurrentUserWindow>();
    ASSERT_NE(window, nullptr);
    const TelvoWindow w = window->handle();
    EXPECT_EQ(window->windowTitle(), "alice's (ICQ# 4711) Configuration");
    EXPECT_EQ(controlText(w, 251), "4711");
    EXPECT_EQ(controlText(w, 252), "alice@example.org");
    // Months are stored from 1 and rows count from 0, so the stored 3 selects row 2.
    EXPECT_EQ(platform::controlSelectedItem(w, 101), 2);
    // No day was stored, so no row is selected, rather than the first.
    EXPECT_EQ(platform::controlSelectedItem(w, 102), -1);
    EXPECT_TRUE(controlChecked(w, 127));
    EXPECT_TRUE(controlChecked(w, 111));  // AUTHORIZE defaults to 1

    platform::setControlText(w, 250, "alicia");
    // Row 13 stands for day 14, the value expected under BDAY below.
    platform::selectControlItem(w, 102, 13);
    platform::setControlChecked(w, 127, false);
    platform::setControlChecked(w, 103, true);
    // This button saves the window; the keys are checked straight after the click, without pump().
    static_cast<QPushButton*>(window->control(125))->click();
    EXPECT_FALSE(controlEnabled(w, 127));  // for the rest of the window's life
    EXPECT_EQ(userKey("REMEMBERPW"), "0");
    EXPECT_EQ(userKey("BDAY"), "14");
    EXPECT_EQ(userKey("BMONTH"), "3");
    EXPECT_EQ(userKey("WEBPRES"), "1");
    EXPECT_EQ(userKey("NICK"), "alicia");
}

TEST_F(SmallWindows, AwayWindowTitleAndTheDontShowFlag) {
    // Known codes give a sentence with the contact's name. The code 0x23 falls back to a general
    // title with the code in four hexadecimal digits, while 0x20 gives no title at all.
    EXPECT_EQ(dialogs::awayTitle(9, "bob"), "bob is busy");
    EXPECT_EQ(dialogs::awayTitle(1, "bob"), "Request refused by bob");
    EXPECT_EQ(dialogs::awayTitle(0x23, "bob"), "User is unavailable (0023)");
    EXPECT_EQ(dialogs::awayTitle(0x20, "bob"), "");

    ICQUser* user = fixture->add(9001, "bob");
    std::string text = "at the dentist";
    ASSERT_EQ(ICQAwayMsg(session(), user, 0, 4, text.c_str()), 1);
    // The overwrite comes before pump(), so a window that kept only the pointer would show a row
    // of x instead of the message.
    text.assign(text.size(), 'x');  // the window keeps its own copy
    pump();
    auto* window = shown<dialogs::AwayWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "bob is away");
    EXPECT_EQ(window->findChild<QPlainTextEdit*>()->toPlainText(), "at the dentist");
    window->findChild<QCheckBox*>()->setChecked(true);
    static_cast<QPushButton*>(window->control(113))->click();
    pump();
    // The contact is looked up afresh, and the mask ignores its other flags. The bit must be set
    // once the box was checked and the window left through button 113.
    EXPECT_NE(ICQQueryUser(session(), 9001)->flags.load() & UF_NOAWAYSHOW, 0u);
}

TEST_F(SmallWindows, OneAwayWindowPerContactTakesTheNewestText) {
    ICQUser* bob = fixture->add(9001, "bob");
    ICQUser* carol = fixture->add(9002, "carol");
    // All twenty texts arrive before pump() runs. The calls have to end up in one window even
    // though nothing has handled the earlier ones yet, and the last, "text 19", has to win.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(ICQAwayMsg(session(), bob, 0, 4, ("text " + std::to_string(i)).c_str()), 1);
    ASSERT_EQ(ICQAwayMsg(session(), carol, 0, 9, "busy"), 1);
    pump();
    std::vector<dialogs::AwayWindow*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* away = dynamic_cast<dialogs::AwayWindow*>(w))
            windows.push_back(away);
    // One window belongs to bob and one to carol, so texts are merged per contact and not across
    // contacts.
    ASSERT_EQ(windows.size(), 2u);
    dialogs::AwayWindow* ofBob = dialogs::AwayWindow::find(session(), 9001);
    ASSERT_NE(ofBob, nullptr);
    EXPECT_EQ(ofBob->findChild<QPlainTextEdit*>()->toPlainText(), "text 19");
    // once closed, the next text opens a window again
    ofBob->close();
    pump();
    ASSERT_EQ(ICQAwayMsg(session(), bob, 0, 4, "back soon"), 1);
    pump();
    ofBob = dialogs::AwayWindow::find(session(), 9001);
    ASSERT_NE(ofBob, nullptr);
    EXPECT_EQ(ofBob->findChild<QPlainTextEdit*>()->toPlainText(), "back soon");
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* away = dynamic_cast<dialogs::AwayWindow*>(w))
            away->close();
    pump();
}

TEST_F(SmallWindows, QueryWindowSavesTheRefusalTextAndIsOneAtATime) {
    char buffer[128] = {};
    int nested = -1;
    QTimer::singleShot(0, [&] {
        QDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "queryWindow")
                dialog = static_cast<QDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Refuse Authorization to bob (ICQ# 9001)");
        char other[16];
        nested = ICQDlgOpenQueryWindow(session(), 1, 0, 0, "x", sizeof other, other);
        EXPECT_TRUE(dialog->findChild<QCheckBox*>("saveText")->isChecked());
        dialog->findChild<QPlainTextEdit*>("text")->setPlainText("not now");
        dialog->findChild<QPushButton*>("ok")->click();
    });
    EXPECT_EQ(ICQDlgOpenQueryWindow(session(), 9001, 0, 2, "bob", sizeof buffer, buffer), 1);
    EXPECT_EQ(nested, 0);
    EXPECT_STREQ(buffer, "not now");
    EXPECT_EQ(userKey("qry0002.text"), "not now");

    // The next refusal starts with the saved text; Cancel still hands it back.
    std::memset(buffer, 0, sizeof buffer);
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "queryWindow") {
                EXPECT_EQ(w->findChild<QPlainTextEdit*>("text")->toPlainText(), "not now");
                EXPECT_FALSE(w->findChild<QCheckBox*>("saveText")->isChecked());
                w->findChild<QPushButton*>("cancel")->click();
            }
    });
    EXPECT_EQ(ICQDlgOpenQueryWindow(session(), 9001, 0, 2, "bob", sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "not now");
}

TEST_F(SmallWindows, QueryWindowKeepsItsPlacePerQueryType) {
    // The helper queues the answer to the next query window. Its timer fires after the helper has
    // returned, so the arguments are captured by value; what seen points to must live until the
    // window is answered.
    auto answer = [](bool ok, QPoint moveTo, QPoint* seen) {
        QTimer::singleShot(0, [=] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "queryWindow" && w->isVisible()) {
                    // The position is read before any move, so it tells where the window opened.
                    if (seen != nullptr)
                        *seen = w->pos();
                    // QPoint(0, 0) counts as null and means that the window stays where it is.
                    if (!moveTo.isNull())
                        w->move(moveTo);
                    w->findChild<QPushButton*>(ok ? "ok" : "cancel")->click();
                }
        });
    };
    char buffer[64] = {};
    answer(false, QPoint(140, 90), nullptr);
    EXPECT_EQ(ICQDlgOpenQueryWindow(session(), 9001, 0, 1, "bob", sizeof buffer, buffer), 0);
    EXPECT_NE(userKey("swp:qry0001"), "<unset>");  // Cancel keeps the place too
    // The place was kept for query type 1, so type 2 must still have none.
    EXPECT_EQ(userKey("swp:qry0002"), "<unset>");
    QPoint seen;
    // The empty point leaves the window alone this time, and seen receives the place it was opened
    // at.
    answer(true, {}, &seen);
    EXPECT_EQ(ICQDlgOpenQueryWindow(session(), 9001, 0, 1, "bob", sizeof buffer, buffer), 1);
    // back where it was left, give or take the frame
    EXPECT_LE((seen - QPoint(140, 90)).manhattanLength(), 16) << seen.x() << "," << seen.y();
}

// The boxes stand for single bits of the status. The start value 0x20 shows as box 106; checking
// 101 adds 0x01, which makes 0x21 in both the text and value().
TEST_F(SmallWindows, DebugModesShowTheStatusBits) {
    session()->mode.store(0x20);
    EXPECT_EQ(ICQChkKbrd(session(), 0, 0x1C00), 1);
    pump();
    auto* debug = shown<dialogs::DebugModesWindow>();
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(controlText(debug->handle(), 267), "0x00000020");
    EXPECT_TRUE(controlChecked(debug->handle(), 106));
    platform::setControlChecked(debug->handle(), 101, true);
    EXPECT_EQ(controlText(debug->handle(), 267), "0x00000021");
    EXPECT_EQ(debug->value(), 0x21u);
    debug->close();
    pump();
    // A key code the function has no use for returns 0, in contrast to the 1 for the code that
    // opened the window.
    EXPECT_EQ(ICQChkKbrd(session(), 0, 0x4141), 0);
}

TEST_F(SmallWindows, ColourWindowSpeaksTheOwnersProtocol) {
    constexpr uint32_t kColourMessage = 4200;
    platform::RecordingWindow owner(nullptr);
    // The recording owner plays the part of a real one: it answers code 1 with the number of a
    // title string and code 5 with the starting colour. The remaining codes are notices, for which
    // 0 will do.
    owner.setHandler([](uint32_t message, TelvoParam code, TelvoParam) -> TelvoParam {
        if (message != kColourMessage)
            return 0;
        if (code == 1)
            return 900;  // any string of the core's table
        if (code == 5)
            return 0x102030;
        return 0;
    });
    ASSERT_EQ(ICQSelectColor(owner.handle(), session(), kColourMessage), 1);
    pump();
    auto codes = [&] {
        std::vector<int> list;
        for (const auto& m : owner.messages(kColourMessage)) list.push_back(int(m.first));
        return list;
    };
    // The order is part of the protocol: the window asks for its title, announces its handle and
    // then asks for the colour.
    EXPECT_EQ(codes(), (std::vector<int>{1, 3, 5}));
    QDial* red = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "colourWindow" && w->isVisible())
            for (QDial* dial : w->findChildren<QDial*>())
                if (dial->property("controlId").toInt() == 101)
                    red = dial;
    ASSERT_NE(red, nullptr);
    // Red is the top byte of the colour, so 0x102030 puts 0x10 on this dial.
    EXPECT_EQ(red->value(), 0x10);
    // QDial limits a value to its range, so 0xFF arrives only if the dial reaches 255.
    red->setValue(0xFF);
    const auto picked = owner.messages(kColourMessage).back();
    EXPECT_EQ(picked.first, 6);
    // Only the red byte changes: 0x102030 becomes 0xFF2030, with green and blue kept.
    EXPECT_EQ(picked.second, 0xFF2030);
    red->window()->close();
    pump();
    EXPECT_EQ(codes().back(), 4);
}

// The chat window closes its colour windows when it goes: the close message
// sent to the handle of code 3 ends the window, which says goodbye with code 4.
TEST_F(SmallWindows, ColourWindowClosesOnTheOwnersCloseMessage) {
    // The number differs from the one in the test above. The caller chooses it, and the window has
    // to use whatever number it was given.
    constexpr uint32_t kColourMessage = 4108;
    // Declared before the owner, whose handler writes to it by reference, so that it outlives the
    // handler.
    TelvoWindow colour = 0;
    platform::RecordingWindow owner(nullptr);
    owner.setHandler([&colour](uint32_t message, TelvoParam code, TelvoParam value) -> TelvoParam {
        // Code 3 carries the handle of the new window as its value. The owner has no other way
        // here to learn which window to close.
        if (message == kColourMessage && code == 3)
            colour = TelvoWindow(value);
        return message == kColourMessage && code == 1 ? 900 : 0;
    });
    ASSERT_EQ(ICQSelectColor(owner.handle(), session(), kColourMessage), 1);
    pump();
    ASSERT_NE(colour, 0u);
    ASSERT_NE(gui::QtWindow::fromHandle(colour), nullptr);
    platform::sendMessage(colour, TELVO_WM_CLOSE, 0, 0);
    pump();
    ASSERT_FALSE(owner.messages(kColourMessage).empty());
    EXPECT_EQ(owner.messages(kColourMessage).back().first, 4);
    // The handle no longer leads to a window, so an owner that still holds it gets null instead of
    // a dead object.
    EXPECT_EQ(gui::QtWindow::fromHandle(colour), nullptr);
    // a second close finds nothing and tells the owner nothing more
    const size_t told = owner.messages(kColourMessage).size();
    platform::sendMessage(colour, TELVO_WM_CLOSE, 0, 0);
    EXPECT_EQ(owner.messages(kColourMessage).size(), told);
}

}  // namespace
}  // namespace telvo::test
