// Every task by keyboard alone, against a real local server: Qt Test key
// events go to whatever has the keyboard, nothing is clicked and no window is
// driven through its code.
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTreeWidget>

#include "dialogs/dialogwindow.h"
#include "dialogs/options/notebook.h"
#include "dialogs/search.h"
#include "gui/awaytextedit.h"
#include "gui/contactlist.h"
#include "gui/conversationmodel.h"
#include "gui/conversationview.h"
#include "gui/historywindow.h"
#include "gui/imagebutton.h"
#include "gui/mainwindow.h"
#include "gui/msgwindow.h"
#include "support/profileserver.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/gui.h"
#include "telvo/history.h"
#include "telvo/kit.h"
#include "telvo/message.h"
#include "telvo/windows.h"
#include "tests/access/keys.h"

namespace telvo::test {
namespace {

constexpr uint32_t kAlice = 1001;
constexpr uint32_t kBob = 1002;
constexpr uint32_t kEcho = 1000;
// main menu and status menu commands
constexpr uint16_t kConfigure = 1127;
constexpr uint16_t kSearchAdd = 1111;
constexpr uint16_t kHistory = 1150;
constexpr uint16_t kOnline = 5;
constexpr uint16_t kAway = 6;

class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_setup.open({kAlice}));
        m_session = m_setup.startSession(kAlice, "demo1");
        ASSERT_NE(m_session, nullptr);
        ICQAddUser(m_session, kEcho, "Echo", nullptr, nullptr, nullptr, nullptr,
                   UF_CONFIRMED | UF_HISTORY);
        TelvoWindow handle = ICQCreateMainWindow(m_session, m_setup.profile());
        m_main = dynamic_cast<gui::MainWindow*>(gui::QtWindow::fromHandle(handle));
        ASSERT_NE(m_main, nullptr);
        m_main->resize(240, 480);
        ASSERT_TRUE(activate(m_main));
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != m_main && w->isWindow() && w->isVisible())
                w->close();
        pump();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<gui::HistoryWindow*>(w) != nullptr)
                delete w;
        if (m_main != nullptr) {
            m_main->close();
            pump();
        }
        history::stopHistoryIndex(m_session);
        if (m_session != nullptr)
            ICQStop(m_session);
        delete m_main;
        pump();
        m_setup.close();
    }
    std::string userKey(const char* key) {
        char text[512] = {};
        ICQLoadString(m_session, key, sizeof text, text, "<unset>");
        return text;
    }
    ICQUser* echo() { return ICQQueryUser(m_session, kEcho); }

    // Tab to the mode button, open the status menu and choose a status.
    void chooseStatus(uint16_t command) {
        ASSERT_TRUE(activate(m_main));
        ASSERT_TRUE(tabTo([](QWidget* w) { return hasId(w, gui::kIdMode); }));
        press(Qt::Key_Space);
        ASSERT_TRUE(chooseInMenu(command)) << "no status " << command;
    }
    // F10 and a command of the main menu.
    void mainMenu(uint16_t command) {
        ASSERT_TRUE(activate(m_main));
        press(Qt::Key_F10);
        ASSERT_NE(dynamic_cast<gui::PopupMenu*>(QApplication::activePopupWidget()), nullptr)
            << "F10 opened no menu";
        ASSERT_TRUE(chooseInMenu(command)) << "no command " << command;
    }
    void logOn() {
        ASSERT_NO_FATAL_FAILURE(chooseStatus(kOnline));
        ASSERT_TRUE(pumpUntil([&] {
            return (m_session->flags.load() & SF_LOGGED_ON) && echo() != nullptr &&
                   echo()->mode.load() != -1;
        })) << "not logged on";
    }
    // Tab to the contact list and select the contact by the arrow keys.
    void selectContact(uint32_t uin) {
        // the list fills on the core's timer: the contact must be there to be chosen
        ASSERT_TRUE(pumpUntil([&] {
            for (int i = 0; i < m_main->list()->count(); ++i)
                if (m_main->list()->shownRow(i).user != nullptr &&
                    m_main->list()->shownRow(i).user->uin.load() == uin)
                    return true;
            return false;
        }));
        ASSERT_TRUE(activate(m_main));
        ASSERT_TRUE(tabTo([](QWidget* w) { return hasId(w, ICQ_ID_CONTACTLIST); }));
        press(Qt::Key_Home);
        gui::ContactList* list = m_main->list();
        for (int i = 0; i < list->count() && list->selectedUser() != nullptr &&
                        list->selectedUser()->uin.load() != uin;
             ++i)
            press(Qt::Key_Down);
        ASSERT_NE(list->selectedUser(), nullptr);
        ASSERT_EQ(list->selectedUser()->uin.load(), uin);
    }

    ProfileServer m_setup{"telvo-keyboard"};
    ICQSession* m_session = nullptr;
    gui::MainWindow* m_main = nullptr;
};

TEST_F(Keyboard, LogOnMessageAContactAndReadTheAnswer) {
    ASSERT_NO_FATAL_FAILURE(logOn());

    ASSERT_NO_FATAL_FAILURE(selectContact(kEcho));
    press(Qt::Key_Return);
    gui::MessageWindow* compose = newestShown<gui::MessageWindow>();
    ASSERT_NE(compose, nullptr);
    ASSERT_EQ(compose->type(), 0xFF01);
    ASSERT_TRUE(activate(compose));
    ASSERT_TRUE(tabTo([](QWidget* w) { return hasId(w, gui::kFieldText); }));
    type("ping by keyboard");
    const TelvoWindow sent = compose->handle();
    ASSERT_TRUE(pumpUntil([&] { return compose->controls().enabled(gui::kBtnSendServer); }));
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return !platform::isWindow(sent); })) << "the send did not go";

    // the answer waits in the list; Enter on the contact reads it
    ASSERT_TRUE(pumpUntil([&] { return ICQQueryMsgType(m_session, echo()) == 1; }));
    ASSERT_NO_FATAL_FAILURE(selectContact(kEcho));
    press(Qt::Key_Return);
    gui::MessageWindow* reading = newestShown<gui::MessageWindow>();
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->type(), 1);
    EXPECT_EQ(reading->controls().text(gui::kFieldText), "ping by keyboard");
    ASSERT_TRUE(activate(reading));
    const TelvoWindow read = reading->handle();
    press(Qt::Key_Escape);
    EXPECT_TRUE(pumpUntil([&] { return !platform::isWindow(read); })) << "Esc left it open";
}

TEST_F(Keyboard, EscKeepsADraftForTheNextOpening) {
    ASSERT_NO_FATAL_FAILURE(selectContact(kEcho));
    press(Qt::Key_Return);
    gui::MessageWindow* compose = newestShown<gui::MessageWindow>();
    ASSERT_NE(compose, nullptr);
    ASSERT_TRUE(activate(compose));
    ASSERT_TRUE(tabTo([](QWidget* w) { return hasId(w, gui::kFieldText); }));
    type("half a thought");
    const TelvoWindow first = compose->handle();
    press(Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !platform::isWindow(first); }));

    ASSERT_NO_FATAL_FAILURE(selectContact(kEcho));
    press(Qt::Key_Return);
    gui::MessageWindow* again = newestShown<gui::MessageWindow>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->controls().text(gui::kFieldText), "half a thought");
    // Ctrl+W closes too, and an emptied draft is gone
    ASSERT_TRUE(activate(again));
    ASSERT_TRUE(tabTo([](QWidget* w) { return hasId(w, gui::kFieldText); }));
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Delete);
    const TelvoWindow second = again->handle();
    press(Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return !platform::isWindow(second); }));
    EXPECT_FALSE(gui::MessageWindow::hasDraft(m_session, kEcho));
}

TEST_F(Keyboard, ChangeStatusAndSetTheAwayText) {
    ASSERT_NO_FATAL_FAILURE(logOn());
    ASSERT_NO_FATAL_FAILURE(chooseStatus(kAway));
    ASSERT_TRUE(pumpUntil([&] { return (m_session->mode.load() & 0xFFFF) == 1; }))
        << "mode " << m_session->mode.load();

    ASSERT_NO_FATAL_FAILURE(mainMenu(kConfigure));
    auto* book = newestShown<dialogs::OptionsNotebook>();
    ASSERT_NE(book, nullptr);
    QPointer<QWidget> notebook(book);
    ASSERT_TRUE(activate(book));
    // the page list, then Down until the away page shows
    ASSERT_TRUE(tabTo([](QWidget* w) { return w->objectName() == "tabs"; }));
    auto awayEditor = [&]() -> gui::AwayTextEdit* {
        for (auto* e : book->findChildren<gui::AwayTextEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    };
    press(Qt::Key_Home);
    for (int i = 0; i < 40 && awayEditor() == nullptr; ++i) press(Qt::Key_Down);
    ASSERT_NE(awayEditor(), nullptr) << "no away page";
    // the mode list of the page: Down until the Away text shows in the editor
    ASSERT_TRUE(tabTo(
        [&](QWidget* w) { return hasId(w, 101) && book->isAncestorOf(w) && w->isVisible(); }));
    press(Qt::Key_Home);
    auto* modes = qobject_cast<QListWidget*>(QApplication::focusWidget());
    ASSERT_NE(modes, nullptr);
    for (int i = 0; i < modes->count() && modes->currentItem() &&
                    modes->currentItem()->data(Qt::UserRole).toInt() != 1;
         ++i)
        press(Qt::Key_Down);
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == awayEditor(); }));
    gui::AwayTextEdit* editor = awayEditor();
    const QString before = editor->toPlainText();

    // Esc puts back what was there; Enter is a line break; Tab moves on
    type("scratch");
    press(Qt::Key_Escape);
    EXPECT_EQ(editor->toPlainText(), before);
    EXPECT_TRUE(book->isVisible()) << "the first Esc only undoes the typing";
    press(Qt::Key_A, Qt::ControlModifier);
    type("back at two");
    press(Qt::Key_Return);
    type("ring me");
    press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->toPlainText(), "back at two\nring me");
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == editor; }, true));
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return notebook == nullptr || !notebook->isVisible(); }))
        << "Ctrl+Enter did not save";
    EXPECT_EQ(userKey("msg:0001"), "back at two\nring me");
}

TEST_F(Keyboard, SearchTheHistoryAndOpenAResult) {
    history::startHistoryIndex(m_session);
    DateTime when{};
    when.year = 2026;
    when.month = 10;
    when.day = 3;
    when.hours = 9;
    history::recordMessage(m_session, echo(), &when, MSG_TEXT, "the kettle is on",
                           HISTORY_RECEIVED);
    when.day = 4;
    history::recordMessage(m_session, echo(), &when, MSG_TEXT, "tea at four", HISTORY_SENT_SERVER);

    ASSERT_NO_FATAL_FAILURE(mainMenu(kHistory));
    auto* window = newestShown<gui::HistoryWindow>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(activate(window));
    ASSERT_TRUE(tabTo([](QWidget* w) { return w->objectName() == "query"; }));
    type("kettle");
    ASSERT_TRUE(pumpUntil([&] { return window->results().size() == 1; }));
    ASSERT_TRUE(tabTo([](QWidget* w) { return w->objectName() == "results"; }));
    press(Qt::Key_Home);
    ASSERT_TRUE(pumpUntil([&] { return window->transcriptLoaded(); }));
    EXPECT_EQ(window->conversation(), kEcho);
    auto* transcript = window->findChild<gui::ConversationView*>("transcript");
    ASSERT_NE(transcript, nullptr);
    const gui::ConversationModel* shown = transcript->conversation();
    ASSERT_GT(shown->rowCount(), 0);
    EXPECT_TRUE(shown->plainText(shown->rowCount() - 1).contains("tea at four"));
    QPointer<gui::HistoryWindow> watch(window);
    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(pumpUntil([&] { return watch == nullptr || !watch->isVisible(); }));
}

TEST_F(Keyboard, FindAndAddAContact) {
    ASSERT_NO_FATAL_FAILURE(logOn());
    ASSERT_NO_FATAL_FAILURE(mainMenu(kSearchAdd));
    auto* search = newestShown<dialogs::SearchWindow>();
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(activate(search));
    ASSERT_TRUE(tabTo([](QWidget* w) { return hasId(w, 251); }));
    type(QString::number(kBob));
    // a user presses Enter once the window shows it can search, and again
    // while the search does not start (the session may have no room to send yet)
    ASSERT_TRUE(pumpUntil([&] { return search->controls().enabled(105); }));
    // started: the fields are given up while it runs, or it already found Bob
    auto running = [&] { return !search->controls().enabled(251); };
    auto started = [&] { return running() || search->results()->topLevelItemCount() > 0; };
    for (int i = 0; i < 50 && !started(); ++i) {
        press(Qt::Key_Return);
        pumpUntil(started, std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(started()) << "Enter never started the search";
    ASSERT_TRUE(pumpUntil([&] { return search->results()->topLevelItemCount() > 0; }))
        << "no result";
    // the end of the search gives the fields back (and the focus to the first)
    ASSERT_TRUE(pumpUntil([&] { return !running(); })) << "the search never ended";
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == search->results(); }));
    press(Qt::Key_Home);
    press(Qt::Key_Return);
    EXPECT_TRUE(pumpUntil([&] { return ICQQueryUser(m_session, kBob) != nullptr; }))
        << "Enter on the result did not add it";
    EXPECT_EQ(search->results()->topLevelItemCount(), 1) << "Enter searched again";
    QPointer<QWidget> watch(search);
    ASSERT_TRUE(activate(search));
    press(Qt::Key_Escape);
    EXPECT_TRUE(pumpUntil([&] { return watch == nullptr || !watch->isVisible(); }));
}

}  // namespace
}  // namespace telvo::test
