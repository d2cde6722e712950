// Alice's client with its main window and Bob's session, both logged on to a
// local server, a private bus and a fake notification service on it: what
// arrives is notified once per contact, answered from the notification,
// withdrawn when read, and the unread count agrees everywhere.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <set>

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "core/session/sessionthreads.h"
#include "gui/desktopnotifier.h"
#include "platform/recordingwindow.h"
#include "support/privatebus.h"
#include "support/profileserver.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/protocol.h"
#include "tests/gui/fakenotifications.h"
#include "tests/gui/guifixture.h"

namespace telvo::test {
namespace {

constexpr uint32_t kAlice = 1001;
constexpr uint32_t kBob = 1002;
constexpr uint32_t kEcho = 1000;

#if defined(__SANITIZE_THREAD__)
constexpr bool kUninstrumentedQt = true;
#else
constexpr bool kUninstrumentedQt = false;
#endif

PrivateBus* g_bus = nullptr;

PrivateBus& bus() {
    if (g_bus == nullptr) {
        g_bus = new PrivateBus;
        if (!g_bus->address().empty())
            g_bus->becomeSessionBus();  // before anything in the process asks for it
    }
    return *g_bus;
}

// The bus lives for the whole program and ends, with what it started, after
// the last test (static destruction would come after Qt's own).
class EndTheBus : public ::testing::Environment {
  public:
    void TearDown() override {
        delete g_bus;
        g_bus = nullptr;
    }
};
[[maybe_unused]] ::testing::Environment* const kEndTheBus =
    ::testing::AddGlobalTestEnvironment(new EndTheBus);

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (kUninstrumentedQt)
            GTEST_SKIP() << "Qt DBus under the thread sanitizer";
        if (bus().address().empty())
            GTEST_SKIP() << "no dbus-daemon to run a private bus";
        application();
        ICQRegisterClasses(nullptr);
        m_fake = std::make_unique<FakeNotifications>(
            QString::fromStdString(bus().address()),
            QStringList{"body", "body-markup", "actions", "inline-reply"});
        ASSERT_TRUE(m_fake->registered());
        ASSERT_TRUE(m_setup.open({kAlice, kBob}));
    }
    void TearDown() override {
        if (m_main != nullptr) {
            m_main->close();
            pump();
        }
        for (ICQSession* s : {m_alice, m_bob})
            if (s != nullptr)
                ICQStop(s);
        delete m_main;
        pump();
        m_setup.close();
        m_fake.reset();
    }
    void write(const std::string& application, const std::string& key, const std::string& value) {
        m_setup.write(application, key, value);
    }
    // The main window goes in at once: the start-up waits for one.
    ICQSession* start(uint32_t uin, const char* password) {
        ICQSession* s =
            session::startSession(uin, password, m_setup.profile(), session::StartOptions{});
        EXPECT_NE(s, nullptr);
        if (s == nullptr)
            return nullptr;
        if (uin == kBob) {
            ICQRegister(s, m_bobWindow.handle(), nullptr);
        } else {
            TelvoWindow handle = ICQCreateMainWindow(s, m_setup.profile());
            EXPECT_NE(handle, 0u);
            m_main = dynamic_cast<gui::MainWindow*>(gui::QtWindow::fromHandle(handle));
        }
        return s;
    }
    // Both logged on, each the other's contact; Alice has her main window.
    void logOnBoth(int32_t aliceMode = 0) {
        m_alice = start(kAlice, "demo1");
        m_bob = start(kBob, "demo2");
        ASSERT_TRUE(m_alice && m_bob && m_main);
        ASSERT_TRUE(pumpUntil([&] {
            for (ICQSession* s : {m_alice, m_bob})
                if (s->udpSocket.load() <= 0 || (s->flags.load() & SF_LIST_LOADED) == 0)
                    return false;
            return true;
        }));
        ICQAddUser(m_alice, kBob, "Bob", nullptr, nullptr, nullptr, nullptr, UF_CONFIRMED);
        ICQAddUser(m_alice, kEcho, "Echo", nullptr, nullptr, nullptr, nullptr, UF_CONFIRMED);
        ICQAddUser(m_bob, kAlice, "Alice", nullptr, nullptr, nullptr, nullptr, UF_CONFIRMED);
        ASSERT_NE(m_main->notifier(), nullptr);
        ASSERT_TRUE(m_main->notifier()->serviceAvailable());
        ICQSetMode(m_alice, aliceMode);
        ICQSetMode(m_bob, 0);
        ASSERT_TRUE(pumpUntil([&] {
            return (m_alice->flags.load() & SF_LOGGED_ON) && (m_bob->flags.load() & SF_LOGGED_ON);
        }));
    }
    void fromBob(const char* text) {
        ASSERT_NE(ICQMsgServer(m_bob, 0, kAlice, MSG_TEXT, text, nullptr), 0);
    }
    size_t queued(ICQSession* s, uint32_t uin) {
        ICQUser* user = ICQQueryUser(s, uin);
        return user && user->messageQueue ? listCount(user->messageQueue) : 0;
    }
    std::string lastText(ICQSession* s, uint32_t uin) {
        ICQUser* user = ICQQueryUser(s, uin);
        void* last = nullptr;
        if (user && user->messageQueue)
            for (void* at = listFirst(user->messageQueue); at;
                 at = listNext(user->messageQueue, at))
                last = at;
        return last ? static_cast<ICQMessage*>(last)->text : "";
    }
    gui::MessageWindow* readingWindow() {
        gui::MessageWindow* found = nullptr;
        pumpUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = dynamic_cast<gui::MessageWindow*>(w); m && m->isVisible())
                    found = m;
            return found != nullptr;
        });
        return found;
    }
    std::string ctlUnread(const char* options = "", const char* before = "") {
        std::string command = std::string(std::getenv("TELVO_TEST_BIN")) + "/telvo-ctl " + before +
                              std::to_string(kAlice) + " unread " + options;
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
            ::pclose(pipe);
        }
        return out;
    }

    void rebuildList() {
        ICQRedrawUsers(m_alice);
        pumpUntil([&] {
            std::set<uint32_t> shown;
            for (const auto& row : m_main->list()->rows())
                if (row.user)
                    shown.insert(row.user->uin.load());
            return shown.count(kBob) && shown.count(kEcho);
        });
    }
    // The tray as a panel shows it: the badged icon, its tooltip below.
    void saveTrayScreenshot() {
        QWidget panel;
        panel.setAttribute(Qt::WA_DontShowOnScreen);
        auto* layout = new QVBoxLayout(&panel);
        auto* strip = new QLabel;
        strip->setPixmap(m_main->trayIcon().pixmap(24, 24));
        strip->setAlignment(Qt::AlignRight);
        strip->setStyleSheet("background: #30343a; padding: 4px;");
        auto* tip = new QLabel(m_main->trayToolTip());
        tip->setStyleSheet(
            "background: #ffffe1; color: black; border: 1px solid #767676; padding: 4px;");
        layout->addWidget(strip);
        layout->addWidget(tip);
        panel.show();
        pump();
        saveScreenshot(&panel, "tray-tooltip.png");
    }

    std::unique_ptr<FakeNotifications> m_fake;
    ProfileServer m_setup{"telvo-desktop"};
    ICQSession* m_alice = nullptr;
    ICQSession* m_bob = nullptr;
    platform::RecordingWindow m_bobWindow;
    gui::MainWindow* m_main = nullptr;
};

TEST_F(DesktopTest, AFieldOfAStructuredTextShowsWholeWithoutReplacementCharacters) {
    logOnBoth();
    ASSERT_NE(ICQMsgServer(m_bob, 0, kAlice, MSG_URL, "Grüße, the test file", "sendme.bin"), 0);
    ASSERT_TRUE(pumpUntil([&] { return m_fake->calls().size() == 1; }));
    EXPECT_EQ(m_fake->calls()[0].body, QString::fromUtf8("Grüße, the test file"));
}

TEST_F(DesktopTest, OneNotificationPerContactAnsweredInlineAndWithdrawnWhenRead) {
    logOnBoth();
    fromBob("hello <b>Alice</b>\nsecond line");
    ASSERT_TRUE(pumpUntil([&] { return m_fake->calls().size() == 1; }));
    const NotifyCall first = m_fake->calls()[0];
    EXPECT_EQ(first.summary, "Bob");
    EXPECT_EQ(first.body, "hello &lt;b&gt;Alice&lt;/b&gt;") << "first line, markup taken as text";
    EXPECT_TRUE(first.actions.contains("inline-reply"));
    EXPECT_TRUE(first.actions.contains("open"));
    EXPECT_TRUE(first.hints.contains("image-data"));
    EXPECT_FALSE(first.hints.contains("suppress-sound")) << "no sound of Telvo's own is set";

    fromBob("are you there?");
    ASSERT_TRUE(pumpUntil([&] { return m_fake->calls().size() == 2; }));
    EXPECT_EQ(m_fake->calls()[1].replaces, first.id) << "the contact's notification is updated";
    EXPECT_EQ(m_fake->live().size(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return queued(m_alice, kBob) == 2; }));

    // the answer goes out through the server and reads what it answers
    m_fake->reply(first.id, "yes, here");
    ASSERT_TRUE(pumpUntil([&] { return lastText(m_bob, kAlice) == "yes, here"; }))
        << "the reply never reached Bob's session";
    ASSERT_TRUE(pumpUntil([&] { return queued(m_alice, kBob) == 0; }));
    ASSERT_TRUE(pumpUntil([&] { return m_fake->live().empty(); }));

    // reading in the message window withdraws the new notification
    fromBob("one more");
    ASSERT_TRUE(pumpUntil([&] { return m_fake->live().size() == 1; }));
    uint32_t id = m_fake->live().begin()->first;
    m_fake->invokeAction(id, "open");
    gui::MessageWindow* reading = readingWindow();
    ASSERT_NE(reading, nullptr) << "Open shows the message window";
    EXPECT_EQ(reading->controls().text(gui::kFieldText), "one more");
    reading->close();
    ASSERT_TRUE(pumpUntil([&] { return m_fake->live().empty(); }));
    EXPECT_EQ(m_fake->closed().back(), id);
}

// Takes the file: URLs the desktop would be asked to open.
class DesktopOpener : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST_F(DesktopTest, AReceivedFileIsOfferedToOpenOrShowInItsFolder) {
    logOnBoth();
    DesktopOpener opener;
    QDesktopServices::setUrlHandler("file", &opener, "open");
    const QString path = QString::fromStdString(m_setup.folder().file("Received/notes.txt"));
    m_main->notifier()->fileReceived(kBob, path);
    ASSERT_TRUE(pumpUntil([&] { return m_fake->calls().size() == 1; }));
    const NotifyCall call = m_fake->calls()[0];
    EXPECT_EQ(call.summary, "File received from Bob");
    EXPECT_EQ(call.body, "notes.txt");
    EXPECT_TRUE(call.actions.contains("open-file"));
    EXPECT_TRUE(call.actions.contains("show-folder"));
    m_fake->invokeAction(call.id, "open-file");
    ASSERT_TRUE(pumpUntil([&] { return opener.opened.size() == 1; }));
    EXPECT_EQ(opener.opened[0].toLocalFile(), path);
    // no file manager on this bus: its folder is opened
    m_fake->invokeAction(call.id, "show-folder");
    ASSERT_TRUE(pumpUntil([&] { return opener.opened.size() == 2; }));
    EXPECT_EQ(opener.opened[1].toLocalFile(), QFileInfo(path).absolutePath());
    QDesktopServices::unsetUrlHandler("file");
}

TEST_F(DesktopTest, DoNotDisturbPostsNothingAndTheSettingsTurnPartsOff) {
    write(std::to_string(kAlice), "NotifyText", "0");
    // a kept message reaches the window only after its history record is on
    // the disk; without history it follows its queueing at once, which is
    // what the waits on the count below rely on
    write(std::to_string(kAlice), "HISTORY", "0");
    logOnBoth(0x13);
    fromBob("quiet please");
    // the count is told after the message: once it is in, so is the message
    ASSERT_TRUE(pumpUntil([&] { return m_main->unreadTotal() == 1; }));
    pump(20);
    EXPECT_TRUE(m_fake->calls().empty());

    // with "silent in DND" off the same status notifies
    write(std::to_string(kAlice), "NotifyQuiet", "0");
    fromBob("secret text");
    ASSERT_TRUE(pumpUntil([&] { return m_fake->calls().size() == 1; }));
    EXPECT_EQ(m_fake->calls()[0].body.indexOf("secret"), -1) << "the text is hidden";

    write(std::to_string(kAlice), "Notify", "0");
    fromBob("not shown");
    ASSERT_TRUE(pumpUntil([&] { return m_main->unreadTotal() == 3; }));
    pump(20);
    EXPECT_EQ(m_fake->calls().size(), 1u) << [&] {
        std::string bodies;
        for (const NotifyCall& call : m_fake->calls())
            bodies +=
                call.body.toStdString() + " (replaces " + std::to_string(call.replaces) + ") ";
        return bodies;
    }();
}

// The tray, the title, the list's blinking rows, the notifications and
// telvo-ctl all say the same after messages arrive and after some are read.
TEST_F(DesktopTest, UnreadCountAgreesEverywhere) {
    logOnBoth();
    fromBob("first");
    fromBob("second");
    ASSERT_NE(ICQMsgServer(m_alice, 0, kEcho, MSG_TEXT, "ping", nullptr), 0);  // Echo answers
    ASSERT_TRUE(
        pumpUntil([&] { return queued(m_alice, kBob) == 2 && queued(m_alice, kEcho) == 1; }));
    auto agree = [&](uint32_t total, const std::string& ctl, std::set<uint32_t> pending,
                     const QString& line) {
        EXPECT_TRUE(pumpUntil([&] { return m_main->unreadTotal() == total; }));
        EXPECT_TRUE(m_main->trayToolTip().startsWith(line)) << m_main->trayToolTip().toStdString();
        if (total > 0)
            EXPECT_TRUE(m_main->windowTitle().startsWith(QString("(%1) ").arg(total)))
                << m_main->windowTitle().toStdString();
        else
            EXPECT_FALSE(m_main->windowTitle().startsWith("("));
        EXPECT_EQ(ctlUnread(), ctl);
        rebuildList();
        std::set<uint32_t> blinking;
        for (const auto& row : m_main->list()->rows())
            if (row.user && (row.user->flags.load() & UF_PENDING))
                blinking.insert(row.user->uin.load());
        EXPECT_EQ(blinking, pending);
        EXPECT_TRUE(pumpUntil([&] { return m_fake->live().size() == pending.size(); }));
        std::set<QString> notified;
        for (const auto& [id, call] : m_fake->live()) notified.insert(call.summary);
        std::set<QString> expected;
        for (uint32_t uin : pending) expected.insert(uin == kBob ? "Bob" : "Echo");
        EXPECT_EQ(notified, expected);
    };
    agree(3, "1002 2 Bob\n1000 1 Echo\n", {kBob, kEcho}, "3 unread messages from Bob, Echo");
    EXPECT_EQ(ctlUnread("--json"),
              "{\"uin\":1002,\"count\":2,\"nick\":\"Bob\"}\n"
              "{\"uin\":1000,\"count\":1,\"nick\":\"Echo\"}\n");
    EXPECT_EQ(ctlUnread("", "--json "), ctlUnread("--json")) << "--json before the UIN too";
    saveTrayScreenshot();

    ICQUserClick(ICQQueryUser(m_alice, kBob), 1);
    gui::MessageWindow* reading = readingWindow();
    ASSERT_NE(reading, nullptr);
    reading->command(gui::kBtnReadNext);
    ASSERT_TRUE(pumpUntil([&] { return queued(m_alice, kBob) == 1; }));
    agree(1 + 1, "1002 1 Bob\n1000 1 Echo\n", {kBob, kEcho}, "2 unread messages from Bob, Echo");
    reading->command(gui::kBtnReadNext);
    ASSERT_TRUE(pumpUntil([&] { return queued(m_alice, kBob) == 0; }));
    agree(1, "1000 1 Echo\n", {kEcho}, "1 unread message from Echo");
}

}  // namespace
}  // namespace telvo::test

#include "desktop_test.moc"
