// The whole way of a message, with telvo-server as a separate process: the
// client logs on as Alice, Echo shows online, a double click on Echo opens a
// compose window, "Send thru server" sends, Echo's answer blinks in the list
// and opens with its text. The windows are driven by their control ids only.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include <QApplication>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>

#include "gui/contactlist.h"
#include "gui/msgwindow.h"
#include "gui/qtwindow.h"
#include "platform/profile/profilestore.h"
#include "support/tempfolder.h"
#include "telvo/core.h"
#include "telvo/gui.h"
#include "telvo/session.h"
#include "telvo/user.h"
#include "tests/e2e/processes.h"

namespace telvo::e2e {
namespace {

// The session logs on as kAlice, and kEcho is the contact whose row, windows and flags the test
// follows.
constexpr uint32_t kAlice = 1001;
constexpr uint32_t kEcho = 1000;
// The high byte sets compose windows apart: 0xFF01 & 0xFF00 is 0xFF00, while a received message
// must give 0.
constexpr int kComposeType = 0xFF01;
constexpr char kText[] = "Hello Echo, this went through the server.";
// The server, the logon and a round trip on loopback take well under a second;
// this is reached only when something is broken.
constexpr std::chrono::milliseconds kWait{30000};

// The application is created on the first call and never deleted. argc, name and argv are static
// because QApplication keeps referring to them for as long as it lives.
QApplication& application() {
    static int argc = 1;
    static char name[] = "telvo-e2e-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // The platform is chosen before the constructor reads it, and a value already set in the
        // environment wins.
        if (std::getenv("QT_QPA_PLATFORM") == nullptr)
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        auto* created = new QApplication(argc, argv);
        // The test closes windows along the way, and closing the last visible one must not make
        // the application quit.
        QApplication::setQuitOnLastWindowClosed(false);
        return created;
    }();
    return *app;
}

// Events run before each check, since the windows change only while the loop is pumped. The
// condition is tested once more after the deadline, so even a timeout of 0 checks it once.
bool pumpUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout = kWait) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (predicate())
            return true;
        // The short sleep keeps the wait from spinning when no events are pending.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return predicate();
}

// Several rounds are run because handling one event can post another.
void pump() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// build/screenshots beside build/bin.
std::filesystem::path screenshotFolder() {
    std::filesystem::path folder = std::filesystem::path(binary("")) / ".." / "screenshots";
    std::filesystem::create_directories(folder);
    // This folds the step up out of the path, so that bin/../screenshots becomes screenshots.
    return std::filesystem::weakly_canonical(folder);
}

// Pumping first lets a resize made just before reach the picture. A failed save is reported but
// does not stop the test.
void screenshot(QWidget* widget, const char* name) {
    pump();
    std::filesystem::path file = screenshotFolder() / name;
    EXPECT_TRUE(widget->grab().save(QString::fromStdString(file.string()), "PNG")) << file;
}

// A closed window can still exist as a widget, so hidden ones are left out.
std::vector<gui::MessageWindow*> visibleMessageWindows() {
    std::vector<gui::MessageWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = dynamic_cast<gui::MessageWindow*>(w); m != nullptr && m->isVisible())
            found.push_back(m);
    return found;
}

// A missing field yields a marker text such as <no field 7>, so a comparison fails with a readable
// message instead of using a null pointer.
QString fieldText(QWidget* window, int id) {
    auto* edit = qobject_cast<QPlainTextEdit*>(gui::controlById(window, id));
    return edit != nullptr ? edit->toPlainText() : QString("<no field %1>").arg(id);
}

// The fixture brings up the server, the profile and the folders they live in, while the test
// itself starts the session and the main window. TearDown also runs when SetUp or the test stops
// halfway, so it checks each piece before releasing it.
class EchoRoundTrip : public ::testing::Test {
  protected:
    void SetUp() override {
        application();
        m_folder.usePrivateSessionFolders();

        // The server starts first because the profile is written with its port. A port of 0 means
        // it did not come up.
        m_server = std::make_unique<DemoServer>(m_folder.path());
        const int port = m_server->port();
        ASSERT_NE(port, 0) << "telvo-server did not start: " << m_server->log();
        const std::string failure = writeDemoProfile(m_folder.path(), port);
        ASSERT_EQ(failure, "");
        std::string error;
        m_profile = platform::openProfile(m_folder.file("Telvo.INI"), &error);
        ASSERT_NE(m_profile, 0u) << error;
    }

    void TearDown() override {
        // Windows go before the session they show, the session before the profile it was started
        // with, and the server last.
        for (gui::MessageWindow* window : visibleMessageWindows()) window->close();
        pump();
        if (m_main != nullptr) {
            m_main->close();
            pump();
        }
        if (m_session != nullptr)
            ICQStop(m_session);
        m_session = nullptr;
        pump();
        // If closing already destroyed the main window, the QPointer is null and this delete does
        // nothing.
        delete m_main.data();
        if (m_profile != 0)
            platform::closeProfile(m_profile);
        if (m_server) {
            EXPECT_EQ(m_server->stop(), 0) << m_server->log();
        }
    }

    // The row of uin in the list, -1 when not listed.
    static int rowOf(gui::ContactList* list, uint32_t uin) {
        // Rows without a user are skipped.
        const auto& rows = list->rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].user != nullptr && rows[i].user->uin.load() == uin)
                return int(i);
        return -1;
    }

    static void doubleClickRow(gui::ContactList* list, int row) {
        // The click lands in the middle of the row, counted from the first visible one: row 3 with
        // top index 1 gives two and a half row heights. The row must be listed, as -1 would put
        // the point above the list.
        const int y = (row - list->topIndex()) * gui::ContactList::kRowHeight +
                      gui::ContactList::kRowHeight / 2;
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, y));
    }

    support::TempFolder m_folder{"telvo-e2e"};
    std::unique_ptr<DemoServer> m_server;
    TelvoProfile m_profile = 0;
    ICQSession* m_session = nullptr;
    QPointer<QWidget> m_main;
};

TEST_F(EchoRoundTrip, AnswerBlinksInTheListAndOpensWithItsText) {
    m_session = ICQStart(kAlice, nullptr, m_profile);
    ASSERT_NE(m_session, nullptr) << "no session for the demo profile";
    ASSERT_EQ(ICQRegisterClasses(nullptr), 0);
    TelvoWindow handle = ICQCreateMainWindow(m_session, m_profile);
    ASSERT_NE(handle, 0u);
    m_main = gui::QtWindow::fromHandle(handle);
    ASSERT_NE(m_main, nullptr);
    m_main->resize(240, 420);
    pump();

    auto* list = dynamic_cast<gui::ContactList*>(gui::controlById(m_main, ICQ_ID_CONTACTLIST));
    ASSERT_NE(list, nullptr) << "no contact list (control 106)";

    // Logged on: the session is online and Echo's row shows it online.
    ASSERT_TRUE(pumpUntil([&] { return m_session->mode.load() != -1; }))
        << "no logon; server log:\n"
        << m_server->log();
    // The row is looked up on each round, because it may be absent at first or move. Online means
    // a mode other than -1 and a shown picture that is the status picture and not the offline one.
    ASSERT_TRUE(pumpUntil([&] {
        int row = rowOf(list, kEcho);
        if (row < 0)
            return false;
        ICQUser* echo = list->rows()[row].user;
        return echo->mode.load() != -1 && echo->shownIcon.load() == echo->modeIcon.load() &&
               echo->modeIcon.load() != ICQ_BITMAP_OFFLINE;
    })) << "Echo never showed online";
    // The user pointer is kept from here on, while the row number is fetched again before each
    // click.
    ICQUser* echo = list->rows()[rowOf(list, kEcho)].user;
    EXPECT_EQ(list->textAt(rowOf(list, kEcho)), "Echo");
    EXPECT_GE(rowOf(list, 1002), 0) << "Bob is not listed";
    screenshot(m_main, "e2e-main-window.png");

    // A double click on Echo opens a compose window for Echo.
    doubleClickRow(list, rowOf(list, kEcho));
    gui::MessageWindow* compose = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (gui::MessageWindow* w : visibleMessageWindows())
            if (w->type() == kComposeType)
                compose = w;
        return compose != nullptr;
    })) << "no compose window";
    EXPECT_EQ(fieldText(compose, gui::kFieldUin), "1000");
    // The window may be deleted as it closes, which would leave the plain pointer dangling. The
    // QPointer turns null, so the later wait accepts both a deleted and a hidden window.
    QPointer<QWidget> composeAlive(compose);

    auto* text = qobject_cast<QPlainTextEdit*>(gui::controlById(compose, gui::kFieldText));
    ASSERT_NE(text, nullptr);
    auto* send = qobject_cast<QPushButton*>(gui::controlById(compose, gui::kBtnSendServer));
    ASSERT_NE(send, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return text->isVisible() && send->isVisible(); }));
    // The button must be off while the text is empty and come on through typing alone.
    EXPECT_FALSE(send->isEnabled()) << "sending is offered without text";
    text->setFocus();
    QTest::keyClicks(text, kText);
    ASSERT_TRUE(pumpUntil([&] { return send->isEnabled(); })) << "Send thru server stays off";
    compose->resize(480, 320);
    screenshot(compose, "e2e-compose-window.png");
    QTest::mouseClick(send, Qt::LeftButton);
    // A send that went out closes the window.
    ASSERT_TRUE(pumpUntil([&] { return composeAlive == nullptr || !composeAlive->isVisible(); }))
        << "the compose window stayed open: the send was refused";

    // Echo's answer: pending, and the row blinks between the event picture and
    // the status picture.
    ASSERT_TRUE(pumpUntil([&] { return (echo->flags.load() & UF_PENDING) != 0; }))
        << "no answer from Echo; server log:\n"
        << m_server->log();
    // The status picture counts only after the event picture was seen. For status, event, status,
    // the first is ignored, the second sets shownEvent and the third ends the wait, which proves a
    // full blink.
    bool shownEvent = false;
    bool shownModeAfterEvent = false;
    ASSERT_TRUE(pumpUntil([&] {
        uint16_t shown = echo->shownIcon.load();
        // The event picture must differ from the status picture, or a row at rest could pass for a
        // blink.
        if (shown == echo->eventIcon.load() && shown != echo->modeIcon.load()) {
            if (!shownEvent)
                screenshot(m_main, "e2e-main-window-pending.png");
            // Set after the picture is taken, this limits the screenshot to the first sighting.
            shownEvent = true;
        } else if (shownEvent && shown == echo->modeIcon.load()) {
            shownModeAfterEvent = true;
        }
        return shownModeAfterEvent;
    })) << "the row never blinked (event picture seen: "
        << shownEvent << ")";
    EXPECT_EQ(visibleMessageWindows().size(), 0u) << "the answer opened without a click";

    // Opening Echo now shows the answer with its text.
    doubleClickRow(list, rowOf(list, kEcho));
    gui::MessageWindow* received = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        // Telling windows apart by type keeps a compose window from passing for the answer.
        for (gui::MessageWindow* w : visibleMessageWindows())
            if (w->type() != kComposeType)
                received = w;
        return received != nullptr;
    })) << "the answer did not open";
    EXPECT_EQ(received->type() & 0xFF00, 0) << std::hex << received->type();
    // Echo returns the text it was sent, so the received field must equal kText exactly.
    EXPECT_TRUE(pumpUntil([&] { return fieldText(received, gui::kFieldText) == kText; }))
        << fieldText(received, gui::kFieldText).toStdString();
    EXPECT_EQ(fieldText(received, gui::kFieldUin), "1000");
    received->resize(480, 320);
    screenshot(received, "e2e-message-window.png");
    // Read and closed: no longer pending, the row stops blinking.
    received->close();
    // Both conditions are needed: the flag could clear while the row still shows the event
    // picture.
    EXPECT_TRUE(pumpUntil([&] {
        return (echo->flags.load() & UF_PENDING) == 0 &&
               echo->shownIcon.load() == echo->modeIcon.load();
    })) << "Echo still pending after the answer was shown";
}

}  // namespace
}  // namespace telvo::e2e
