// Sending and accepting a file by keyboard alone, between two real sessions on
// loopback: Alice has the real main window, Bob answers through the core.
#include <filesystem>
#include <fstream>

#include "chatwin/library.h"
#include "chatwin/transfer/transferwindow.h"
#include "gui/contactlist.h"
#include "gui/mainwindow.h"
#include "gui/msgwindow.h"
#include "telvo/chatwin.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/gui.h"
#include "telvo/message.h"
#include "telvo/peer.h"
#include "telvo/transfer.h"
#include "tests/access/keys.h"
#include "tests/support/loopbacksessions.h"

namespace telvo::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kAlice = 1001;
constexpr uint32_t kBob = 1002;
constexpr uint16_t kSendFile = 1047;

class KeyboardFiles : public LoopbackSessionsTest {
  protected:
    void SetUp() override {
        application();
        ICQRegisterClasses(nullptr);
        ICQChatInitialize(nullptr);
        chatwin::core() = chatwin::realCore();
        ASSERT_NO_FATAL_FAILURE(openFolder("telvo-keyfiles-"));
        write(std::to_string(kAlice), "Configure", "2");
        write(std::to_string(kAlice), "TrayIcon", "0");
        m_alice = open(kAlice, "alice");
        m_bob = open(kBob, "bob");
        ASSERT_TRUE(m_alice && m_bob);
        introduce(m_alice, m_bob, "bob");
        introduce(m_bob, m_alice, "alice");
        // Alice's recording window makes room for the real one
        ICQDeRegister(m_alice, m_windows.front()->handle());
        TelvoWindow handle = ICQCreateMainWindow(m_alice, m_profile);
        m_main = dynamic_cast<gui::MainWindow*>(gui::QtWindow::fromHandle(handle));
        ASSERT_NE(m_main, nullptr);
        m_main->resize(240, 480);
        ASSERT_TRUE(activate(m_main));
        ASSERT_TRUE(rebuild());
        ASSERT_EQ(peer::connectContact(m_alice, kBob), 0);
        ASSERT_TRUE(pumpUntil([&] { return peer::isConnected(m_bob, kAlice); }));
        fs::create_directories(m_folder / "out");
        fs::create_directories(m_folder / "Received");
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != m_main && w->isWindow() && w->isVisible())
                w->close();
        pump();
        if (m_main != nullptr) {
            m_main->close();
            pump();
        }
        for (ICQSession* session : {m_alice, m_bob}) {
            if (session == nullptr)
                continue;
            ICQChatCloseSession(session);
            pump();
            ICQStop(session);
        }
        delete m_main;
        pump();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeFolder();
    }
    ICQSession* open(uint32_t uin, const char* nick) {
        return LoopbackSessionsTest::open(
            uin, nick, [](const std::function<bool()>& done) { return pumpUntil(done); });
    }
    // The core's timer rebuilds the list; its clock stands still here.
    bool rebuild() {
        ICQRedrawUsers(m_alice);
        return pumpUntil([&] {
            contacts::rebuildIfStale(m_alice);
            return m_main->list()->count() > 0;
        });
    }
    void selectBob() {
        ASSERT_TRUE(activate(m_main));
        ASSERT_TRUE(tabTo([](QWidget* w) { return hasId(w, ICQ_ID_CONTACTLIST); }));
        press(Qt::Key_Home);
        ASSERT_NE(m_main->list()->selectedUser(), nullptr);
        ASSERT_EQ(m_main->list()->selectedUser()->uin.load(), kBob);
    }
    static std::string contents(const fs::path& file) {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    ICQSession* m_alice = nullptr;
    ICQSession* m_bob = nullptr;
    gui::MainWindow* m_main = nullptr;
};

TEST_F(KeyboardFiles, SendAFileFromTheContactsMenu) {
    std::ofstream(m_folder / "out" / "plan.txt") << "the plan";
    ASSERT_NO_FATAL_FAILURE(selectBob());
    press(Qt::Key_Menu);
    ASSERT_TRUE(chooseInMenu(kSendFile)) << "the Menu key opened no contact menu";
    gui::MessageWindow* offer = newestShown<gui::MessageWindow>();
    ASSERT_NE(offer, nullptr);
    ASSERT_EQ(offer->type(), 0xFF03);
    ASSERT_TRUE(activate(offer));
    // the file field is in the Tab order
    ASSERT_TRUE(tabTo([](QWidget* w) { return hasId(w, gui::kFieldSecond); }));
    type(QString::fromStdString((m_folder / "out" / "plan.txt").string()));
    ASSERT_TRUE(tabTo([](QWidget* w) { return hasId(w, gui::kFieldText); }));
    type("our plan");
    press(Qt::Key_Return, Qt::ControlModifier);

    ICQMessage* request = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (request = firstMessage(m_bob, kAlice)) != nullptr; }))
        << "Bob got no offer";
    ASSERT_EQ(ICQAcceptRequest(ICQQueryUser(m_bob, kAlice), request), 1);
    EXPECT_TRUE(
        pumpUntil([&] { return contents(m_folder / "Received" / "plan.txt") == "the plan"; }));
}

TEST_F(KeyboardFiles, AcceptAFileFromTheMessageWindow) {
    std::ofstream(m_folder / "out" / "photo.txt") << "a photo";
    ASSERT_EQ(ICQRequestFile(m_bob, 0, kAlice, "a photo", (m_folder / "out" / "photo.txt").c_str()),
              1);
    ASSERT_TRUE(pumpUntil([&] { return firstMessage(m_alice, kBob) != nullptr; }));
    ASSERT_TRUE(rebuild());
    ASSERT_NO_FATAL_FAILURE(selectBob());
    press(Qt::Key_Return);
    gui::MessageWindow* request = newestShown<gui::MessageWindow>();
    ASSERT_NE(request, nullptr);
    ASSERT_EQ(request->type() & 0xFF, 3);
    ASSERT_TRUE(activate(request));
    ASSERT_TRUE(tabTo([](QWidget* w) { return hasId(w, gui::kBtnAccept); }));
    press(Qt::Key_Return);
    EXPECT_TRUE(pumpUntil([&] {
        return contents(m_folder / "Received" / "photo.txt") == "a photo";
    })) << "Enter on Accept took no file";
    // the transfer windows close with Esc
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* transfer = dynamic_cast<chatwin::TransferWindow*>(w);
            transfer != nullptr && transfer->isVisible() && transfer->session() == m_alice) {
            QPointer<QWidget> watch(transfer);
            ASSERT_TRUE(activate(transfer));
            press(Qt::Key_Escape);
            EXPECT_TRUE(pumpUntil([&] { return watch == nullptr || !watch->isVisible(); }));
        }
}

}  // namespace
}  // namespace telvo::test
