// The history window on the offscreen platform: typing a query shows the
// matches of every contact, choosing one shows it in its conversation with the
// messages around it, appended records are found, and history that is off
// says so.
#include "gui/historywindow.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include "gui/guifixture.h"
#include "telvo/codepage.h"
#include "telvo/history.h"
#include "telvo/message.h"

namespace telvo::test {

namespace {

class HistoryWindowTest : public GuiTest {
  protected:
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<gui::HistoryWindow*>(w) != nullptr)
                delete w;
        history::stopHistoryIndex(fixture->session);
        history::closeAllUserFiles(fixture->session);
        GuiTest::TearDown();
    }
    void say(ICQUser* user, const char* text, int direction, uint8_t day) {
        DateTime when{};
        when.year = 2026;
        when.month = 10;
        when.day = day;
        when.hours = 9;
        when.minutes = day;
        history::recordMessage(fixture->session, user, &when, MSG_TEXT, text, direction);
    }
    void type(gui::HistoryWindow* window, const QString& text) {
        auto* query = window->findChild<QLineEdit*>("query");
        query->clear();
        // key events exist for ASCII only; other text arrives as an input method would give it
        bool ascii =
            std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii)
            QTest::keyClicks(query, text);
        else
            query->insert(text);
    }
};

TEST_F(HistoryWindowTest, TypedQueryListsMatchesAndJumpsToTheirContext) {
    ICQUser* ann = fixture->add(1001, "Ann", UF_CONFIRMED | UF_HISTORY);
    ICQUser* bob = fixture->add(1002, "Bob", UF_CONFIRMED | UF_HISTORY);
    history::startHistoryIndex(fixture->session);
    say(ann, "Shall we go hiking on Saturday?", HISTORY_RECEIVED, 3);
    say(ann, "Yes, the lake trail. See https://example.org/trail", HISTORY_SENT_SERVER, 3);
    say(ann, "Bring the big thermos", HISTORY_RECEIVED, 4);
    say(ann, "Will do!", HISTORY_SENT_DIRECT, 4);
    say(bob, "The trail map is on my desk", HISTORY_RECEIVED, 5);
    // received through the server in CP1251, as the receiver files it
    fixture->session->remoteCodepage.store(1251);
    fixture->deliver(1002, MSG_TEXT, "\xCF\xF0\xE8\xE2\xE5\xF2 \xE8\xE7 \xCC\xEE\xF1\xEA\xE2\xFB");
    ASSERT_TRUE(history::waitForHistoryIndex(fixture->session, 20000));

    gui::HistoryWindow* window = gui::HistoryWindow::open(fixture->session, 0);
    auto* results = window->findChild<QListWidget*>("results");
    type(window, "trail");
    ASSERT_TRUE(pumpUntil([&] { return results->count() == 2; }));
    // newest first, with the contact, the date and the match
    EXPECT_TRUE(results->item(0)->text().startsWith("Bob · 2026-10-05"));
    EXPECT_TRUE(results->item(1)->text().startsWith("Ann · 2026-10-03"));
    EXPECT_NE(results->item(1)->text().indexOf("lake trail"), -1);
    window->resize(900, 560);
    pump();
    saveScreenshot(window, "history-window.png");

    results->setCurrentRow(1);
    ASSERT_TRUE(pumpUntil([&] { return window->transcriptLoaded(); }));
    EXPECT_EQ(window->conversation(), 1001u);
    EXPECT_EQ(window->markedOffset(), window->results()[1].message.offset);
    QString html = window->findChild<QTextBrowser*>("transcript")->toHtml();
    // the messages before and after, the day separators and the link
    EXPECT_NE(html.indexOf("hiking on Saturday"), -1);
    EXPECT_NE(html.indexOf("big thermos"), -1);
    EXPECT_NE(html.indexOf("2026-10-03"), -1);
    EXPECT_NE(html.indexOf("2026-10-04"), -1);
    EXPECT_NE(html.indexOf("href=\"https://example.org/trail\""), -1);
    saveScreenshot(window, "history-window-context.png");

    // a prefix in Cyrillic finds the text received in CP1251
    type(window, "моск*");
    ASSERT_TRUE(pumpUntil([&] { return results->count() == 1; }));
    EXPECT_NE(results->item(0)->text().indexOf("Привет из Москвы"), -1);

    // written while the window is open
    say(bob, "A new trail opened yesterday", HISTORY_RECEIVED, 6);
    ASSERT_TRUE(history::waitForHistoryIndex(fixture->session, 20000));
    type(window, "trail");
    ASSERT_TRUE(pumpUntil([&] { return results->count() == 3; }));

    // a rebuilt index is a new file, and the window reads the new one
    history::rebuildHistoryIndex(fixture->session);
    ASSERT_TRUE(history::waitForHistoryIndex(fixture->session, 20000));
    say(bob, "Trail closed for repairs", HISTORY_RECEIVED, 8);
    ASSERT_TRUE(history::waitForHistoryIndex(fixture->session, 20000));
    type(window, "trail");
    ASSERT_TRUE(pumpUntil([&] { return results->count() == 4; }));

    // exports of the results and of the conversation
    std::string text = fixture->folder().file("results.txt");
    std::string page = fixture->folder().file("conversation.html");
    ASSERT_TRUE(window->exportResults(QString::fromStdString(text), false));
    ASSERT_TRUE(window->exportConversation(QString::fromStdString(page), true));
    QFile results_file(QString::fromStdString(text));
    ASSERT_TRUE(results_file.open(QIODevice::ReadOnly));
    EXPECT_EQ(results_file.readAll().count('\n'), 4);
    EXPECT_NE(
        QString::fromStdString(fixture->folder().read("conversation.html")).indexOf("big thermos"),
        -1);
}

TEST_F(HistoryWindowTest, AContactsCodePageChosenLaterReadsItsOldMessagesRight) {
    fixture->add(1005, "Vera", UF_CONFIRMED | UF_HISTORY);
    history::startHistoryIndex(fixture->session);
    fixture->session->remoteCodepage.store(1252);
    // too short to be detected: kept as the account's code page read it
    fixture->deliver(1005, MSG_TEXT, "\xc4\xee \xe7\xe0\xe2\xf2\xf0\xe0!");
    ASSERT_TRUE(history::waitForHistoryIndex(fixture->session, 20000));
    ASSERT_EQ(ICQSetUserCodepage(fixture->session, 1005, 1251), 1);
    gui::HistoryWindow* window = gui::HistoryWindow::open(fixture->session, 1005);
    ASSERT_TRUE(pumpUntil([&] { return window->transcriptLoaded(); }));
    QString text = window->findChild<QTextBrowser*>("transcript")->toPlainText();
    EXPECT_NE(text.indexOf(QString::fromUtf8("До завтра!")), -1) << text.toStdString();
}

TEST_F(HistoryWindowTest, DeletingAConversationEmptiesItsResultsAndFile) {
    ICQUser* dan = fixture->add(1004, "Dan", UF_CONFIRMED | UF_HISTORY);
    history::startHistoryIndex(fixture->session);
    say(dan, "Remember the blue kettle", HISTORY_RECEIVED, 7);
    ASSERT_TRUE(history::waitForHistoryIndex(fixture->session, 20000));
    gui::HistoryWindow* window = gui::HistoryWindow::open(fixture->session, 1004);
    auto* results = window->findChild<QListWidget*>("results");
    type(window, "kettle");
    ASSERT_TRUE(pumpUntil([&] { return results->count() == 1; }));

    QTest::mouseClick(window->findChild<QPushButton*>("deleteHistory"), Qt::LeftButton);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = window->findChild<QMessageBox*>()) != nullptr; }));
    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return results->count() == 0; }));
    EXPECT_FALSE(fixture->folder().exists("Logs/00001004.ICQ"));
    ASSERT_TRUE(history::waitForHistoryIndex(fixture->session, 20000));
    type(window, "kettle blue");
    pump(20);
    EXPECT_TRUE(
        pumpUntil([&] { return window->findChild<QLabel*>("status")->text() == "0 matches"; }));
}

TEST_F(HistoryWindowTest, HistoryThatIsOffOffersToTurnItOn) {
    ICQUser* cat = fixture->add(1003, "Cat");
    history::startHistoryIndex(fixture->session);
    createMain();
    // the contact's menu opens it on the contact's conversation
    rebuild();
    ASSERT_GE(main->findChild<gui::ContactList*>()->selectUin(1003), 0);
    main->menuCommand(1150, nullptr);
    gui::HistoryWindow* window = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = dynamic_cast<gui::HistoryWindow*>(w); h && h->isVisible())
                window = h;
        return window != nullptr;
    }));
    EXPECT_EQ(window->conversation(), 1003u);
    pump();
    auto* note = window->findChild<QLabel*>("historyOff");
    auto* turnOn = window->findChild<QPushButton*>("turnOn");
    EXPECT_TRUE(note->isVisible());
    QTest::mouseClick(turnOn, Qt::LeftButton);
    pump();
    EXPECT_NE(cat->flags.load() & UF_HISTORY, 0u);
    EXPECT_FALSE(note->isVisible());

    // it reads the session, so it goes with the main window
    QPointer<gui::HistoryWindow> watch(window);
    closeAll();
    EXPECT_TRUE(watch.isNull());
}

}  // namespace

}  // namespace telvo::test
