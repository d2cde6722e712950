#include <cerrno>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "common/lockedlist.h"
#include "core/protocol/protocolstate.h"
#include "core/protocol/transport.h"
#include "gui/conversationmodel.h"
#include "gui/conversationview.h"
#include "telvo/codepage.h"
#include "tests/gui/guifixture.h"

namespace telvo::test {
namespace {

// Adds to GuiTest a way to open a message window of any type directly, without a main window or a
// click on a contact.
class MsgWindowTest : public GuiTest {
  protected:
    // Opens a window with no contact, so a test that needs a UIN sets the field itself. The
    // session arrives by UM_SETSESSION before the window is shown. The default width of 300 is
    // what the button test measures against.
    gui::MessageWindow* make(int type, int width = 300, int height = 320) {
        TelvoWindow handle = ICQCreateMsgWindow(fixture->session, type, nullptr);
        auto* window = dynamic_cast<gui::MessageWindow*>(gui::QtWindow::fromHandle(handle));
        platform::sendMessage(handle, UM_SETSESSION, reinterpret_cast<TelvoParam>(fixture->session),
                              0);
        window->resize(width, height);
        window->show();
        pump();
        // Laid out once more after the resize and show events have run, so that control rectangles
        // fit the size asked for.
        window->layout();
        return window;
    }
    // Qt calls a control visible only when its window is shown as well, which make() has already
    // done.
    static bool shown(gui::MessageWindow* w, int id) { return w->control(id)->isVisible(); }
};

TEST_F(MsgWindowTest, ConversationWithHistoryOffShowsThisSessionAndCanBeHidden) {
    fixture->session->flags.fetch_and(~uint32_t(SF_HISTORY));
    ICQUser* ivo = online(3011, "Ivo", 0);
    fixture->deliver(3011, MSG_TEXT, "kept for this session only");
    createMain();
    ICQUserClick(ivo, 1);
    gui::MessageWindow* reading = openMessageWindow();
    ASSERT_NE(reading, nullptr);
    gui::ConversationView* view = reading->conversationView();
    ASSERT_TRUE(pumpUntil([&] { return view->loaded(); }));
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(reading->control(gui::kLabelHistoryOff)->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return view->conversation()->rowCount() == 1; }));
    EXPECT_EQ(view->conversation()->entry(0).text, "kept for this session only");
    EXPECT_FALSE(fixture->folder().exists("Logs/00003011.ICQ"));
    // the pane sits above the text and does not cover it
    EXPECT_LE(view->geometry().bottom(), reading->control(gui::kFieldText)->geometry().top());
    reading->close();
    pump();

    fixture->setUserKey("ConversationPane", "0");
    ICQEditMsg(fixture->session, 3011, 0xFF01);
    gui::MessageWindow* classic = openMessageWindow();
    ASSERT_NE(classic, nullptr);
    EXPECT_FALSE(classic->conversationView()->isVisible());
    EXPECT_FALSE(classic->control(gui::kLabelHistoryOff)->isVisible());
    classic->close();
}

// A message the server did not take is marked in words: on its row of the
// conversation, and by a line of the contact's window, live and when a
// window opens after the fact.
TEST_F(MsgWindowTest, AMessageNotDeliveredIsMarkedInTheConversationAndTheWindow) {
    constexpr uint32_t kIvo = 3012;
    ICQSession* session = fixture->session;
    online(kIvo, "Ivo", 0);
    createMain();
    // logged on as far as sending goes, with no server to send to
    ASSERT_EQ(createList(&session->memory, &session->pendingPackets), 0);
    session->mode.store(0);
    session->sessionId.store(0x1234);
    session->retryCount.store(1);

    ICQEditMsg(session, kIvo, 0xFF01);
    gui::MessageWindow* compose = openMessageWindow();
    ASSERT_NE(compose, nullptr);
    compose->controls().setText(gui::kFieldText, "did it arrive?");
    compose->command(gui::kBtnSendServer);
    ASSERT_TRUE(pumpUntil([&] { return !compose->isVisible(); })) << "sent, the window closes";

    // its resends run out while the server still speaks: refused
    ProtocolState* protocol = protocol::state(session);
    ++protocol->heard;
    protocol::resendPending(session);
    EXPECT_EQ(protocol::pendingCount(session), 0u);

    ICQEditMsg(session, kIvo, 0xFF01);
    gui::MessageWindow* later = openMessageWindow();
    ASSERT_NE(later, nullptr);
    QWidget* line = later->control(gui::kLabelNotDelivered);
    ASSERT_TRUE(pumpUntil([&] { return line->isVisible(); }));
    EXPECT_EQ(later->controls().text(gui::kLabelNotDelivered),
              "Not delivered: \u201Cdid it arrive?\u201D");
    gui::ConversationView* view = later->conversationView();
    ASSERT_TRUE(pumpUntil([&] { return view->conversation()->rowCount() == 1; }));
    const QModelIndex row = view->conversation()->index(0);
    EXPECT_TRUE(view->conversation()->entry(0).notDelivered);
    EXPECT_EQ(row.data(gui::ConversationModel::KindRole).toString(), "Not delivered");
    EXPECT_TRUE(row.data(Qt::AccessibleTextRole).toString().contains("Not delivered"));

    // another one the window hears of while open, sent from elsewhere
    platform::sendMessage(later->handle(), UM_NOTDELIVERED, kIvo, 0x7777);
    EXPECT_EQ(later->controls().text(gui::kLabelNotDelivered),
              "2 messages to this contact were not delivered.");
    // seen, they are not told again; the conversation keeps its mark
    later->close();
    pump();
    ICQEditMsg(session, kIvo, 0xFF01);
    gui::MessageWindow* again = openMessageWindow();
    ASSERT_NE(again, nullptr);
    pump();
    EXPECT_FALSE(again->control(gui::kLabelNotDelivered)->isVisible());
    ASSERT_TRUE(
        pumpUntil([&] { return again->conversationView()->conversation()->rowCount() == 1; }));
    EXPECT_TRUE(again->conversationView()->conversation()->entry(0).notDelivered);
    again->close();
    pump();
    destroyList(&session->pendingPackets);
    protocol::releaseState(session);
}

TEST_F(MsgWindowTest, ThreeActionButtonsShareThreeHundredPixels) {
    gui::MessageWindow* w = make(2);
    // A margin of 12 on both sides leaves 276 pixels, or 92 for each button: 12, 12 + 92 = 104,
    // 104 + 92 = 196, and the last one ends at 288.
    const int xs[] = {12, 104, 196};
    const int ids[] = {gui::kBtnAccept, gui::kBtnReject, gui::kBtnReply};
    for (int i = 0; i < 3; ++i) {
        QRect r = w->control(ids[i])->geometry();
        EXPECT_EQ(r.x(), xs[i]) << ids[i];
        EXPECT_EQ(r.width(), 92) << ids[i];
    }
    w->close();
}

TEST_F(MsgWindowTest, AuthorizationButtonsByType) {
    struct Case {
        int type;
        bool addToList, authorizeMe, actionBox;
    };
    // Type 7 shows all three, type 1 can add the sender but not authorize, and types 13 and 14
    // have no action box at all.
    const Case cases[] = {{2, false, false, true},   {3, false, false, true},
                          {7, true, true, true},     {1, true, false, true},
                          {13, false, false, false}, {14, false, false, false}};
    for (const Case& c : cases) {
        gui::MessageWindow* w = make(c.type, 420, 360);
        EXPECT_EQ(shown(w, gui::kBtnAddToList), c.addToList) << c.type;
        EXPECT_EQ(shown(w, gui::kBtnAuthorizeMe), c.authorizeMe) << c.type;
        EXPECT_EQ(shown(w, gui::kBoxAction), c.actionBox) << c.type;
        w->close();
        pump();
    }
}

TEST_F(MsgWindowTest, ByteCounterRefusesATooLongServerMessage) {
    gui::MessageWindow* w = make(0xFF01, 460, 360);
    // make() gives no contact, so the recipient is typed in here.
    platform::sendMessage(w->handle(), UM_SETTEXT, gui::kFieldUin,
                          reinterpret_cast<TelvoParam>("4242"));
    platform::sendMessage(w->handle(), UM_ONLINE, 1, 0);
    w->controls().setText(gui::kFieldText, std::string(500, 'a'));
    pump();
    // the terminating zero counts, as in the session
    EXPECT_EQ(w->roomLeft(true), -51);
    // 500 letters and the zero make 501 bytes. Through the server the limit is 450, hence -51;
    // direct it is 955, hence 454.
    EXPECT_EQ(w->roomLeft(false), 454);
    EXPECT_NE(w->controls().text(gui::kLabelRoom).find("-51"), std::string::npos)
        << w->controls().text(gui::kLabelRoom);
    // The command is called directly, without the button, so the refusal has to come from the send
    // itself.
    w->command(gui::kBtnSendServer);
    pump();
    EXPECT_TRUE(w->isVisible()) << "a refused send keeps the window and its text";
    EXPECT_EQ(w->controls().text(gui::kFieldText).size(), 500u);
    // The limit is read from the profile at each call, so the open window follows the change: 600
    // - 501 = 99, and 501 leaves exactly 0.
    fixture->setUserKey("SRVMsgMax", "600");
    EXPECT_EQ(w->roomLeft(true), 99);
    fixture->setUserKey("SRVMsgMax", "501");
    EXPECT_EQ(w->roomLeft(true), 0);
    w->close();
}

TEST_F(MsgWindowTest, ChoosingTheContactsCodePageReadsTheShownMessageAgain) {
    fixture->session->remoteCodepage.store(1252);
    ICQUser* olga = fixture->add(3101, "Olga");
    // too short for detection: shown in the account's code page first
    fixture->deliver(3101, MSG_TEXT, "\xcf\xf0\xe8\xe2\xe5\xf2!");
    createMain();
    ICQUserClick(olga, 1);
    gui::MessageWindow* w = openMessageWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->controls().text(gui::kFieldText), "Ïðèâåò!");
    auto* combo = qobject_cast<QComboBox*>(w->control(gui::kComboCodepage));
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->currentData().toInt(), -1) << "the account's default";
    const int cyrillic = combo->findData(1251);
    ASSERT_GE(cyrillic, 0);
    combo->setCurrentIndex(cyrillic);
    emit combo->activated(cyrillic);
    pump();
    EXPECT_EQ(w->controls().text(gui::kFieldText), "Привет!");
    int own = 0;
    EXPECT_EQ(ICQQueryUserCodepage(fixture->session, 3101, &own), 1251);
    EXPECT_EQ(own, 1);
    w->close();
}

TEST_F(MsgWindowTest, ATextTheCodePageLacksIsNotSentButAsksForOneThatCarriesIt) {
    fixture->session->remoteCodepage.store(1252);
    fixture->add(3102, "Ivan");
    gui::MessageWindow* w = make(0xFF01, 460, 360);
    platform::sendMessage(w->handle(), UM_SETTEXT, gui::kFieldUin,
                          reinterpret_cast<TelvoParam>("3102"));
    platform::sendMessage(w->handle(), UM_ONLINE, 1, 0);
    w->controls().setText(gui::kFieldText, "Ärger привет");
    w->command(gui::kBtnSendServer);
    pump();
    auto* dialog = w->findChild<QInputDialog*>("codepageChoice");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->labelText().indexOf(QString::fromUtf8("Western (1252): п р и в е т")), -1)
        << dialog->labelText().toStdString();
    const QStringList offered = dialog->comboBoxItems();
    EXPECT_EQ(offered.last(), "Unicode (UTF-8)");
    EXPECT_FALSE(offered.contains("Western (1252)"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->controls().text(gui::kFieldText), "Ärger привет");
    dialog->setTextValue("Unicode (UTF-8)");
    dialog->accept();
    pump();
    // the choice stays for the conversation; offline here, so the window stays too
    EXPECT_EQ(ICQQueryUserCodepage(fixture->session, 3102, nullptr), 1208);
    auto* combo = qobject_cast<QComboBox*>(w->control(gui::kComboCodepage));
    EXPECT_EQ(combo->currentData().toInt(), 1208);
    EXPECT_TRUE(w->isVisible());
    w->close();
}

TEST_F(MsgWindowTest, FileSpecificationMatchingNothingIsNamedAndTheWindowStays) {
    gui::MessageWindow* w = make(0xFF03, 460, 360);
    const std::string pattern = "/no/such/folder/*.zip";
    w->controls().setText(gui::kFieldSecond, pattern);
    // The test itself reports the failed file search, with ENOENT as the error, and the window
    // answers with a box.
    platform::sendMessage(w->handle(), UM_FILEREQUEST, ENOENT, 1);
    pump();
    // Found by object name among the window's children; the box does not block, or the test could
    // not go on to accept it.
    auto* box = w->findChild<QMessageBox*>("noFileMatches");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_NE(box->text().toStdString().find("\"" + pattern + "\""), std::string::npos)
        << box->text().toStdString();
    box->accept();
    pump();
    EXPECT_TRUE(w->isVisible());
    // The specification stays in the field, so the user can correct it instead of typing it again.
    EXPECT_EQ(w->controls().text(gui::kFieldSecond), pattern);
    w->close();
}

TEST_F(MsgWindowTest, NameFieldsKeepTheirLimitsInBytes) {
    gui::MessageWindow* w = make(6, 420, 360);
    // 30 two-byte characters: 60 bytes, more than the first name's 39.
    const std::string first = QString(30, QChar(0xE9)).toStdString();
    // Controls 260 and 261 take the first and last name, and the subject field shows both joined
    // by a space.
    platform::sendMessage(w->handle(), UM_SETTEXT, 260,
                          reinterpret_cast<TelvoParam>(first.c_str()));
    platform::sendMessage(w->handle(), UM_SETTEXT, 261, reinterpret_cast<TelvoParam>("Doe"));
    // The cut falls between whole characters: 19 of them take 38 bytes, and a twentieth would need
    // 40, over the limit of 39.
    EXPECT_EQ(w->controls().text(gui::kFieldSubject),
              QString(19, QChar(0xE9)).toStdString() + " Doe");
    w->close();
}

TEST_F(MsgWindowTest, FunctionKeyActsOnceOnReleaseWhateverTheRepeats) {
    gui::MessageWindow* w = make(0xFF01, 420, 360);
    QWidget* text = w->control(gui::kFieldText);
    // Sends the event straight to the text field with the auto-repeat flag set by hand, which
    // QTest::keyClick() does not offer.
    auto key = [text](QEvent::Type kind, bool repeat) {
        QKeyEvent event(kind, Qt::Key_F6, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(text, &event);
    };
    // A held key: a press, repeats, then the release.
    key(QEvent::KeyPress, false);
    key(QEvent::KeyPress, true);
    key(QEvent::KeyRelease, true);
    key(QEvent::KeyPress, true);
    EXPECT_EQ(w->type(), 0xFF01) << "nothing happens before the key is let go";
    key(QEvent::KeyRelease, false);
    // F6 switches the compose window between types 0xFF01 and 0xFF04, so the second full press
    // below brings it back.
    EXPECT_EQ(w->type(), 0xFF04);
    QTest::keyClick(text, Qt::Key_F6);
    EXPECT_EQ(w->type(), 0xFF01);
    w->close();
}

// Ctrl+Enter always sends; Enter sends only with the setting, when Shift+Enter
// is the new line. The send button that the keys press names them.
TEST_F(MsgWindowTest, EnterKeysSendOrBreakTheLineByTheSetting) {
    struct Case {
        bool enterSends;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int sends;
        int newLines;
    };
    // The last two columns are the expected clicks of the send button and the expected new lines;
    // each row has exactly one of them.
    const Case cases[] = {
        {false, Qt::Key_Return, Qt::NoModifier, 0, 1},
        {false, Qt::Key_Return, Qt::ControlModifier, 1, 0},
        {false, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, 1, 0},
        {false, Qt::Key_Return, Qt::ShiftModifier, 0, 1},
        {true, Qt::Key_Return, Qt::NoModifier, 1, 0},
        {true, Qt::Key_Enter, Qt::KeypadModifier, 1, 0},
        {true, Qt::Key_Return, Qt::ShiftModifier, 0, 1},
        {true, Qt::Key_Return, Qt::ControlModifier, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enterSends << " key " << c.key << " mods " << c.mods);
        // Written before the window is made, so both its tooltip and its keys start out with the
        // setting of this case.
        fixture->setUserKey(gui::kEnterSendsKey, c.enterSends ? "1" : "0");
        gui::MessageWindow* w = make(0xFF01, 460, 360);
        platform::sendMessage(w->handle(), UM_ONLINE, 1, 0);
        w->controls().setText(gui::kFieldText, "hello");
        pump();
        auto* send = qobject_cast<QPushButton*>(w->control(gui::kBtnSendServer));
        ASSERT_TRUE(send != nullptr && send->isEnabled());
        EXPECT_NE(send->toolTip().indexOf("Ctrl+Enter"), -1) << send->toolTip().toStdString();
        // "Ctrl+Enter" contains "Enter" as well, so the comma is what tells a tooltip that also
        // names plain Enter.
        EXPECT_EQ(send->toolTip().contains("Enter,"), c.enterSends);
        int sends = 0;
        // Counts clicks of the button, so a key passes only if it sends through the button and not
        // by another way.
        QObject::connect(send, &QPushButton::clicked, [&sends] { ++sends; });
        auto* text = static_cast<QPlainTextEdit*>(w->control(gui::kFieldText));
        // With the cursor at the end, a new line is added after "hello" and replaces nothing.
        text->moveCursor(QTextCursor::End);
        // Becomes null when the window is deleted, so the end of the loop can tell whether there
        // is still something to close.
        QPointer<gui::MessageWindow> window(w);
        QTest::keyClick(text, c.key, c.mods);
        pump();
        EXPECT_EQ(sends, c.sends);
        // After a send the text field may be gone together with its window, so it is read only
        // when nothing was sent.
        if (c.sends == 0) {
            EXPECT_EQ(int(text->toPlainText().count('\n')), c.newLines);
        }
        if (window)  // a send that went closes the window
            window->close();
        pump();
    }
}

// The text field's menu is the standard one, with the scripts after it.
TEST_F(MsgWindowTest, TextFieldMenuHasTheEditsAndTheScripts) {
    // The script has to be in the folder before the menu is opened, as the menu lists what is
    // there.
    std::filesystem::create_directories(fixture->folder().file("Scripts"));
    fixture->folder().write("Scripts/sign.cmd", "echo signed\n");
    createMain();
    gui::MessageWindow* w = make(0xFF01, 460, 360);
    auto* text = static_cast<QPlainTextEdit*>(w->control(gui::kFieldText));
    QPoint middle = text->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, middle,
                            text->viewport()->mapToGlobal(middle));
    // Sent to the viewport, the child that gets mouse events in a Qt scroll area. The call returns
    // with the menu open, so the menu can be searched for below.
    QApplication::sendEvent(text->viewport(), &event);
    pump();
    QMenu* menu = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "textMenu" && top->isVisible())
            menu = qobject_cast<QMenu*>(top);
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    // Takes off the mnemonic mark and the shortcut after the tab, so an entry like "Cu&t", tab,
    // "Ctrl+X" compares as "Cut".
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            entries << a->text().remove('&').section('\t', 0, 0);
    for (const char* standard : {"Cut", "Copy", "Paste", "Select All"})
        EXPECT_TRUE(entries.contains(standard))
            << standard << " in " << entries.join(",").toStdString();
    // Scripts come after the standard entries, so the only script is the last entry.
    EXPECT_EQ(entries.last(), "sign.cmd");
    menu->close();
    w->close();
}

TEST_F(MsgWindowTest, ComposingTextLimitCountsBytes) {
    gui::MessageWindow* w = make(0xFF01, 460, 360);
    // 300 two-byte characters are 600 bytes; the limit of 512 bytes keeps 256 of them. The 600
    // plain letters further down keep 512.
    w->controls().setText(gui::kFieldText, QString(300, QChar(0xE9)).toStdString());
    w->countText();
    EXPECT_EQ(w->controls().text(gui::kFieldText), QString(256, QChar(0xE9)).toStdString());
    w->controls().setText(gui::kFieldText, std::string(600, 'a'));
    w->countText();
    EXPECT_EQ(w->controls().text(gui::kFieldText).size(), 512u);
    w->close();
}

TEST_F(MsgWindowTest, FocusingAMinimizedWindowRestoresIt) {
    gui::MessageWindow* w = make(0xFF01, 460, 360);
    w->showMinimized();
    pump();
    ASSERT_TRUE(w->isMinimized());
    // Goes through the window host by handle, the way the core reaches a window without knowing
    // its Qt class.
    windows::windowHost().focus(w->handle());
    pump();
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->isVisible());
    w->close();
}

TEST_F(MsgWindowTest, NarrowWindowGetsNoPluginButtonsAndUrgentOnlyInMessageTypes) {
    gui::MessageWindow* w = make(0xFF02, 420, 300);
    EXPECT_FALSE(shown(w, gui::kCheckUrgent));
    EXPECT_FALSE(shown(w, gui::kCheckAutoOpen));
    w->close();
    // The size is the same as before, so the difference in controls comes from the type alone.
    w = make(1, 420, 300);
    EXPECT_TRUE(shown(w, gui::kCheckAutoOpen));
    EXPECT_TRUE(shown(w, gui::kBtnReadNext));
    w->close();
}

TEST_F(MsgWindowTest, LongTextsWrapInsteadOfOverflowing) {
    gui::MessageWindow* w = make(1, 360, 300);
    // One word without a space gives no place to break between words, so the field has to break
    // inside it.
    std::string word(3000, 'w');
    platform::sendMessage(w->handle(), UM_SETTEXT, gui::kFieldText,
                          reinterpret_cast<TelvoParam>(word.c_str()));
    pump();
    auto* edit = dynamic_cast<QPlainTextEdit*>(w->control(gui::kFieldText));
    ASSERT_NE(edit, nullptr);
    EXPECT_LE(edit->geometry().right(), w->width());
    EXPECT_NE(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
    w->close();
}

}  // namespace
}  // namespace telvo::test

namespace telvo::test {
namespace {

TEST_F(MsgWindowTest, PostsToAClosedWindowAreDropped) {
    gui::MessageWindow* w = make(1);
    const TelvoWindow handle = w->handle();
    // Accepted because the window still exists, but not yet handled when it closes. The pump below
    // must drop it without touching the window that is gone.
    EXPECT_TRUE(platform::postMessage(handle, UM_SETTEXT, gui::kFieldText, 0));
    w->close();
    pump();
    EXPECT_FALSE(platform::isWindow(handle));
    // The handle no longer names a window, so the post is refused at once and nothing is queued.
    EXPECT_FALSE(platform::postMessage(handle, UM_SETTEXT, gui::kFieldText, 0));
    pump();
}

}  // namespace
}  // namespace telvo::test
