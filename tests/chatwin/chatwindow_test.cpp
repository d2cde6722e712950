// The chat window driven with the core's messages, read through its controls.
#include <thread>

#include <QInputDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <sys/stat.h>

#include "chatwinfixture.h"
#include "telvo/codepage.h"

namespace telvo::test {
namespace {

using chatwin::ChatView;

// Checks that a window requested on another thread is built on the interface thread, stays hidden
// at first and appears with its greeting once activated.
TEST_F(ChatWinTest, OpensFromACoreThreadAndGreets) {
    TelvoWindow handle = 0;
    std::thread core([&] { handle = ICQOpenChatWin(chat.get()); });
    // the window is made on this thread while the core thread waits
    ASSERT_TRUE(pumpUntil([&] { return chat->windowThread.load() > 0; }));
    core.join();
    // Read after the join, since the other thread writes the variable.
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(chat->window.load(), handle);
    EXPECT_EQ(chat->frame.load(), handle);
    chatwin::ChatWindow* window = chatwin::chatWindowOf(handle);
    ASSERT_NE(window, nullptr);
    // Creation alone does not show the window; the UM_ACTIVATE posted below does.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "Peer (ICQ# 2002)");

    system = ICQChatStart(fixture->session, 0);
    platform::postMessage(handle, UM_CHATSYSTEM, reinterpret_cast<TelvoParam>(system), 0);
    platform::postMessage(handle, UM_ACTIVATE, 0, 0);
    pump();
    EXPECT_TRUE(window->isVisible());
    for (int id : {CHATWIN_OVERRIDE, CHATWIN_BACKGROUND, CHATWIN_FOREGROUND})
        EXPECT_TRUE(platform::hasControl(handle, id)) << id;
    EXPECT_TRUE(platform::hasControl(handle, CHATWIN_ENTRY));
    ASSERT_EQ(window->view()->count(), 1);
    EXPECT_EQ(window->view()->shownText(0).toStdString(), "*** Peer enters the chat");
}

// The greeting code is set before the window opens, because the first line is composed from it.
TEST_F(ChatWinTest, GreetingsNameTheHandshakeProblem) {
    chat->greeting = CHAT_GREETING_BAD_HANDSHAKE;
    chatwin::ChatWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->view()->shownText(0).toStdString(),
              "*** Warning: Bad handshake received from Peer");
}

// Runs raw peer lines through the window and compares what the view shows, including the edge
// cases of the action prefix.
TEST_F(ChatWinTest, PeerLinesShowTheNickAndMeActions) {
    chatwin::ChatWindow* window = open();
    ASSERT_NE(window, nullptr);
    // The prefix needs no space after it, so "/meow" becomes an action with the text "ow". A line
    // of one space is kept, which gives two spaces after the nick.
    const std::pair<const char*, const char*> cases[] = {
        {"hello", "<Peer> hello"},
        {"/me waves", "* Peer waves"},
        {"/meow", "* Peer ow"},
        {" ", "<Peer>  "},
    };
    for (auto [line, shown] : cases) {
        // Cleared before each post and awaited after it, so every case is checked once its own
        // line has been taken.
        chat->lineTaken = false;
        ASSERT_TRUE(postText(chat->window, UM_CHATLINE, chat.get(), line));
        ASSERT_TRUE(pumpUntil([&] { return chat->lineTaken.load(); })) << line;
        EXPECT_EQ(window->view()->shownText(window->view()->count() - 1).toStdString(), shown);
        EXPECT_EQ(window->view()->kind(window->view()->count() - 1), ChatView::Peer);
    }
    // a peer that is not in the list
    chat->peerUin = 9999;
    postText(chat->window, UM_CHATLINE, chat.get(), "who?");
    pump();
    EXPECT_EQ(window->view()->shownText(window->view()->count() - 1).toStdString(),
              "<Anonymous> who?");
}

// Covers the three outcomes of pressing Enter: a line that is accepted, one that is refused and an
// empty one.
TEST_F(ChatWinTest, EnterSendsTheLineThroughTheCore) {
    chatwin::ChatWindow* window = open();
    ASSERT_NE(window, nullptr);
    QLineEdit* entry = window->entry();
    entry->setText("hello there");
    QTest::keyClick(entry, Qt::Key_Return);
    ASSERT_EQ(recorded().lines, std::vector<std::string>{"hello there"});
    EXPECT_EQ(platform::controlText(chat->window, CHATWIN_ENTRY), "");
    EXPECT_EQ(window->view()->shownText(window->view()->count() - 1).toStdString(),
              "<Me> hello there");

    // a refused send keeps the text and shows nothing
    recorded().lineAnswer = 0;
    entry->setText("lost");
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(platform::controlText(chat->window, CHATWIN_ENTRY), "lost");
    EXPECT_EQ(window->view()->count(), 2);

    // an empty entry still goes to the core
    recorded().lineAnswer = 1;
    entry->clear();
    QTest::keyClick(entry, Qt::Key_Return);
    // Three, because the refused line was also recorded when it was offered.
    ASSERT_EQ(recorded().lines.size(), 3u);
    EXPECT_EQ(recorded().lines.back(), "");
}

TEST_F(ChatWinTest, ALineTheContactsCodePageLacksWaitsForACodePageThatCarriesIt) {
    chatwin::ChatWindow* window = open();
    ASSERT_NE(window, nullptr);
    fixture->session->remoteCodepage.store(1252);
    ASSERT_EQ(ICQSetUserCodepage(fixture->session, kPeer, -1), 1);
    QLineEdit* entry = window->entry();
    entry->setText("Ärger привет");
    QTest::keyClick(entry, Qt::Key_Return);
    auto* dialog = window->findChild<QInputDialog*>("codepageChoice");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(recorded().lines.empty()) << "nothing left before the choice";
    EXPECT_NE(dialog->labelText().indexOf(QString::fromUtf8("п р и в е т")), -1);
    dialog->setTextValue("Unicode (UTF-8)");
    dialog->accept();
    pump();
    ASSERT_EQ(recorded().lines, std::vector<std::string>{"Ärger привет"});
    EXPECT_EQ(ICQQueryUserCodepage(fixture->session, kPeer, nullptr), 1208);
}

// Drives the colour messages by their first parameter: 1 asks for the setting's number, 6 stores a
// colour, 5 and 2 read it back in the two byte orders, and 4 passes it to the peer and keeps it.
TEST_F(ChatWinTest, ColourChangesReachThePeerAndTheView) {
    chatwin::ChatWindow* window = open();
    ASSERT_NE(window, nullptr);
    const TelvoWindow handle = chat->window;
    EXPECT_EQ(platform::sendMessage(handle, CHATWIN_BGCOLOUR, 1, 0), 1204);
    EXPECT_EQ(platform::sendMessage(handle, CHATWIN_FGCOLOUR, 1, 0), 1205);
    // the colour window speaks red in the high byte
    platform::sendMessage(handle, CHATWIN_BGCOLOUR, 6, 0x112233);
    // The record holds red in the low byte, so 0x112233 is stored as 0x332211.
    EXPECT_EQ(chat->background.load(), 0x332211u);
    EXPECT_EQ(platform::sendMessage(handle, CHATWIN_BGCOLOUR, 5, 0), 0x112233);
    EXPECT_EQ(platform::sendMessage(handle, CHATWIN_BGCOLOUR, 2, 0), 0x332211);
    platform::sendMessage(handle, CHATWIN_BGCOLOUR, 4, 0);
    ASSERT_EQ(recorded().bytes.size(), 1u);
    // After the leading 1 come the stored value's bytes, lowest first: red 0x11, green 0x22, blue
    // 0x33 and a zero.
    EXPECT_EQ(recorded().bytes[0], (std::vector<uint8_t>{1, 0x11, 0x22, 0x33, 0}));
    EXPECT_EQ(ICQLoadLong(fixture->session, "Chat:1204", -1), 0x332211);

    // with the socket closed the colour is kept but not sent
    chat->socket = 0;
    platform::sendMessage(handle, CHATWIN_FGCOLOUR, 6, 0xFF0000);
    platform::sendMessage(handle, CHATWIN_FGCOLOUR, 4, 0);
    EXPECT_EQ(recorded().bytes.size(), 1u);
    // 0xFF0000 is pure red in the colour window's order and becomes 0x0000FF when saved, although
    // nothing was sent.
    EXPECT_EQ(ICQLoadLong(fixture->session, "Chat:1205", -1), 0x0000FF);

    // a change of the peer's colour in the stream
    postText(handle, UM_CHATLINE, chat.get(), "coloured");
    pump();
    const int last = window->view()->count() - 1;
    // The record is changed first and the message only announces it. The line was shown before, so
    // the view has to recolour existing text.
    chat->peerForeground = 0x0000FF;
    platform::postMessage(handle, UM_CHATCHANGE, CHAT_CTRL_FOREGROUND,
                          reinterpret_cast<TelvoParam>(chat.get()));
    pump();
    EXPECT_EQ(window->view()->textColour(last), QColor(255, 0, 0));
    EXPECT_EQ(window->view()->backgroundColour(last), QColor(0, 0, 0x40));

    // override: the peer's lines in the own colours, and it is kept
    platform::postMessage(handle, gui::kWmCommand, CHATWIN_OVERRIDE, gui::kCommandFromButton);
    pump();
    EXPECT_EQ(window->view()->textColour(last), chatwin::streamColour(chat->foreground));
    EXPECT_EQ(window->view()->backgroundColour(last), chatwin::streamColour(chat->background));
    EXPECT_EQ(ICQLoadLong(fixture->session, "Chat:Over", -1), 1);
}

// The peer's face and style, at the size of the own lines whatever size it announced.
TEST_F(ChatWinTest, PeerFontOfTheStreamDrawsItsLines) {
    // The font fields are filled in before the window opens, as the peer's announcement would have
    // left them.
    std::snprintf(chat->peerFont, sizeof chat->peerFont, "Courier");
    chat->peerFontSize = 14;
    chat->peerFontFace = 1;
    chatwin::ChatWindow* window = open();
    ASSERT_NE(window, nullptr);
    postText(chat->window, UM_CHATLINE, chat.get(), "bold");
    pump();
    QFont font = window->view()->lineFont(window->view()->count() - 1);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(QFontInfo(font).fixedPitch());
    EXPECT_FALSE(window->view()->lineFont(0).bold());  // the greeting
    // A line of the user's own gives the size to compare with. The 14 set above must not show up
    // in the peer's line.
    window->entry()->setText("mine");
    QTest::keyClick(window->entry(), Qt::Key_Return);
    const QFont own = window->view()->lineFont(window->view()->count() - 1);
    EXPECT_EQ(window->view()->kind(window->view()->count() - 1), ChatView::Own);
    EXPECT_EQ(font.pointSizeF(), own.pointSizeF());
    EXPECT_EQ(font.pointSizeF(), window->view()->font().pointSizeF());
}

// Fills the view to its limit and checks which lines are dropped and when the view follows new
// text. bottom() counts the lines down to the lowest one shown, so it equals count() at the end.
TEST_F(ChatWinTest, TheViewKeepsAHundredLinesAndFollowsOnlyAtTheBottom) {
    chatwin::ChatWindow* window = open();
    ASSERT_NE(window, nullptr);
    ChatView* view = window->view();
    // Posts 99 lines, which with the greeting make 100. The next one pushes the greeting out.
    for (int i = 1; i < 100; ++i)
        postText(chat->window, UM_CHATLINE, chat.get(), std::to_string(i));
    pump();
    ASSERT_EQ(view->count(), 100);
    EXPECT_EQ(view->bottom(), 100);
    postText(chat->window, UM_CHATLINE, chat.get(), "100");
    pump();
    EXPECT_EQ(view->count(), 100);
    EXPECT_EQ(view->shownText(0).toStdString(), "<Peer> 1");  // the greeting went
    EXPECT_EQ(view->bottom(), 100);

    view->scroll(0, ChatView::LineUp);
    view->scroll(0, ChatView::LineUp);
    EXPECT_EQ(view->bottom(), 98);
    auto* bar = qobject_cast<QScrollBar*>(window->control(CHATWIN_SCROLL));
    ASSERT_NE(bar, nullptr);
    // The bar's value is one more than bottom(): 99 stands for 98, and the 101 used below stands
    // for the end.
    EXPECT_EQ(bar->value(), 99);
    postText(chat->window, UM_CHATLINE, chat.get(), "101");
    pump();
    EXPECT_EQ(view->bottom(), 98);  // scrolled back: stays
    // A second argument of 0 is a jump to the bar position given first; the named steps move by
    // one line.
    view->scroll(101, 0);
    EXPECT_EQ(view->bottom(), 100);
    view->scroll(0, ChatView::LineDown);
    EXPECT_EQ(view->bottom(), 100);  // clamped
}

// Wraps a long line in a narrow window and checks that each piece fits the view and that nothing
// is lost at the breaks.
TEST_F(ChatWinTest, LongLinesBreakIntoPiecesThatFit) {
    chatwin::ChatWindow* window = open();
    ASSERT_NE(window, nullptr);
    window->resize(260, 300);
    pump();
    std::string longLine;
    for (int i = 0; i < 12; ++i) longLine += "word" + std::to_string(i) + " ";
    postText(chat->window, UM_CHATLINE, chat.get(), longLine);
    pump();
    ChatView* view = window->view();
    const int last = view->count() - 1;
    // Joined without a separator further down, so the pieces have to keep the spaces at which they
    // were split.
    QStringList pieces = view->pieces(last);
    ASSERT_GT(pieces.size(), 1);
    // Measured in the font of that line, since a peer's line may use a different one from the
    // view.
    QFontMetrics metrics(view->lineFont(last));
    for (const QString& piece : pieces) EXPECT_LE(metrics.horizontalAdvance(piece), view->width());
    EXPECT_EQ(pieces.join(QString()), view->shownText(last));
}

// Runs once with a limit of 0, which turns hiding off, and once with 5. An idle count of 5 does
// not exceed the limit and leaves the window visible; 6 hides it. A new line brings it back.
TEST_F(ChatWinTest, HidesWhenIdleAndReturnsWithTheNextLine) {
    for (auto [limit, hides] : {std::pair{"0", false}, std::pair{"5", true}}) {
        fixture->setUserKey("Chat:hide", limit);
        // Each round starts with a fresh record, as the previous one ended with its window.
        chat = std::make_unique<ICQChatSession>();
        chat->session = fixture->session;
        chat->peerUin = kPeer;
        chat->socket = 7;
        chatwin::ChatWindow* window = open();
        ASSERT_NE(window, nullptr);
        platform::postMessage(chat->window, UM_CHATTICK, 5, 0);
        pump();
        EXPECT_TRUE(window->isVisible()) << limit;
        platform::postMessage(chat->window, UM_CHATTICK, 6, 0);
        pump();
        EXPECT_EQ(window->isVisible(), !hides) << limit;
        postText(chat->window, UM_CHATLINE, chat.get(), "back");
        pump();
        EXPECT_TRUE(window->isVisible()) << limit;
        // The window has to go before the next round replaces the record it refers to.
        window->close();
        pump();
    }
}

// The window outlives the peer: the notice is added and the transcript stays readable, while
// typing is switched off.
TEST_F(ChatWinTest, ThePeerLeavingDisablesTheEntry) {
    chatwin::ChatWindow* window = open();
    ASSERT_NE(window, nullptr);
    platform::postMessage(chat->window, UM_CHATEND, 0, reinterpret_cast<TelvoParam>(chat.get()));
    pump();
    EXPECT_EQ(window->view()->shownText(window->view()->count() - 1).toStdString(),
              "*** User disconnected");
    EXPECT_FALSE(platform::controlEnabled(chat->window, CHATWIN_ENTRY));
    EXPECT_TRUE(window->isVisible());
}

// Checks the order of closing, that the record is released once, and that messages arriving
// afterwards do no harm.
TEST_F(ChatWinTest, ClosingClosesColourWindowsFirstAndLetsGoOnce) {
    chatwin::ChatWindow* window = open();
    ASSERT_NE(window, nullptr);
    const TelvoWindow handle = chat->window;
    auto* colours = new RecordingWindow(nullptr, Qt::Window);
    // With 3 the window learns which colour window belongs to it, so that it can close that one
    // first.
    platform::sendMessage(handle, CHATWIN_BGCOLOUR, 3, TelvoParam(colours->handle()));
    EXPECT_EQ(chat->backgroundColourWindow.load(), colours->handle());

    window->close();
    pump();
    EXPECT_EQ(recorded().events, (std::vector<std::string>{"colour window closed", "closed"}));
    EXPECT_EQ(chat->backgroundColourWindow.load(), 0u);
    // A value of -1 marks the window as gone, where a positive one meant it was running.
    EXPECT_EQ(chat->windowThread.load(), -1);
    window = nullptr;
    // the window is gone: late messages are dropped, the record is not touched
    chat->lineTaken = true;
    EXPECT_FALSE(postText(handle, UM_CHATLINE, chat.get(), "late"));
    // Runs the pending destruction of the window, so the count below also covers a second release
    // from its destructor.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(recorded().closed.size(), 1u);
    // Closing did not destroy this window, so the test still owns it.
    delete colours;
}

// A zero in place of the chat system means that it has stopped, and the window then closes by
// itself.
TEST_F(ChatWinTest, AChatSystemThatStopsClosesTheWindow) {
    chatwin::ChatWindow* window = open();
    ASSERT_NE(window, nullptr);
    platform::postMessage(chat->window, UM_CHATSYSTEM, 0,
                          reinterpret_cast<TelvoParam>(fixture->session));
    ASSERT_TRUE(pumpUntil([&] { return !recorded().closed.empty(); }));
    EXPECT_EQ(recorded().closed.front(), chat.get());
}

// The release has to happen inside the call, because a session that is shutting down may not
// return to the event loop.
TEST_F(ChatWinTest, SessionCloseLetsGoOfEveryWindowAtOnce) {
    ASSERT_NE(open(), nullptr);
    ICQChatCloseSession(fixture->session);
    EXPECT_EQ(recorded().closed.size(), 1u);  // without running the loop
}

// Sends the output of a script as chat lines. Only text ended by a newline counts, so the script's
// last output is left out and two lines remain.
TEST_F(ChatWinTest, ACommandFileSendsItsOutputLineByLine) {
    chatwin::ChatWindow* window = open();
    ASSERT_NE(window, nullptr);
    // The message carries a bare pointer into this string, so it has to live until the message has
    // been handled.
    const std::string script = fixture->folder().path() + "/hello.sh";
    {
        std::FILE* file = std::fopen(script.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("#!/bin/sh\necho first line\necho second line\nprintf 'no newline'\n", file);
        // Closed before the script runs, so that its text has left the stdio buffer.
        std::fclose(file);
    }
    ::chmod(script.c_str(), 0755);
    // captured on a worker; the lines come back to the window
    platform::postMessage(chat->window, CHATWIN_RUNSCRIPT,
                          reinterpret_cast<TelvoParam>(script.c_str()),
                          TelvoParam(fixture->profile()));
    ASSERT_TRUE(pumpUntil([&] { return recorded().lines.size() == 2; }));
    EXPECT_EQ(recorded().lines, (std::vector<std::string>{"first line", "second line"}));
    EXPECT_EQ(window->view()->shownText(window->view()->count() - 1).toStdString(),
              "<Me> second line");
}

// Loads a page of the options notebook from the settings, changes both controls and saves. Control
// 101 is the stay-on-top check box and 102 the idle limit.
TEST_F(ChatWinTest, OptionsPageLoadsAndSaves) {
    fixture->setUserKey("Chat:top", "1");
    fixture->setUserKey("Chat:hide", "15");
    RecordingWindow notebook(nullptr, Qt::Window);
    TelvoWindow page = chatwin::makeChatPage(notebook.handle(), 608);
    ASSERT_NE(page, 0u);
    // A number that is not the chat page's gives 0 and no window.
    EXPECT_EQ(chatwin::makeChatPage(notebook.handle(), 600), 0u);
    ICQDialogData data{};
    data.session = fixture->session;
    data.window = page;
    // The page receives a pointer to data and reads the session from it, so data must outlive the
    // page's use of it.
    platform::sendMessage(page, UM_SETDATA, reinterpret_cast<TelvoParam>(&data), 0);
    EXPECT_TRUE(platform::controlChecked(page, 101));
    EXPECT_EQ(platform::controlText(page, 102), "15");
    platform::setControlChecked(page, 101, false);
    platform::setControlText(page, 102, "3600");
    auto* spin = gui::QtWindow::fromHandle(page)->control(102);
    spin->setProperty("value", 3600);
    platform::sendMessage(page, UM_PAGESAVE, 0, 0);
    EXPECT_EQ(ICQLoadLong(fixture->session, "Chat:top", -1), 0);
    EXPECT_EQ(ICQLoadLong(fixture->session, "Chat:hide", -1), 3600);
    char tab[64] = {};
    ICQLoadChatString(9000, sizeof tab, tab);
    EXPECT_STREQ(tab, "Chat.Chat system configuration");
}

}  // namespace
}  // namespace telvo::test

namespace telvo::test {
namespace {

// Shrunk as far as it goes, the window still shows its buttons, the entry and
// three lines of the view.
TEST_F(ChatWinTest, AtItsMinimumSizeNothingIsCut) {
    chatwin::ChatWindow* window = open();
    ASSERT_NE(window, nullptr);
    window->show();
    // Qt raises a size below the minimum to the minimum, so this asks for the smallest window
    // possible.
    window->resize(1, 1);
    pump();
    EXPECT_EQ(window->size(), window->minimumSize());
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // Geometry is relative to the parent, so only direct children can be compared with the
        // window's own rectangle.
        if (child->isVisibleTo(window) && child->parentWidget() == window) {
            EXPECT_TRUE(window->rect().contains(child->geometry()))
                << child->metaObject()->className();
        }
    }
    EXPECT_TRUE(window->entry()->isVisibleTo(window));
    EXPECT_GE(window->view()->height(), 3 * QFontMetrics(window->view()->font()).height());
}

}  // namespace
}  // namespace telvo::test
