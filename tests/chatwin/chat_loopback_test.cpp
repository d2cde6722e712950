// A chat between two real sessions of the core on loopback, each side with
// its chat window: typed lines, colour changes and the end of the chat.
#include <filesystem>
#include <fstream>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <unistd.h>

#include "chatwinfixture.h"
#include "core/chat/chatrecord.h"
#include "telvo/core.h"
#include "telvo/message.h"
#include "telvo/peer.h"
#include "tests/support/loopbacksessions.h"

namespace telvo::test {
namespace {

namespace fs = std::filesystem;

// Runs both ends of a chat in one process. Alice is m_a with number 1001, bob is m_b with number
// 1002. The windows live on the test's thread, so anything that depends on the other side is
// awaited with pumpUntil, which keeps events running; a plain wait would stall the windows.
class ChatLoopback : public LoopbackSessionsTest {
  protected:
    void SetUp() override {
        application();
        ICQRegisterClasses(nullptr);
        ICQChatInitialize(nullptr);
        // Selects the real core for the windows, so that what is typed travels over the connection
        // to the other session.
        chatwin::core() = chatwin::realCore();
        ASSERT_NO_FATAL_FAILURE(openFolder("telvo-chatwin-"));
        m_a = open(1001, "alice");
        m_b = open(1002, "bob");
        // A failed assertion leaves SetUp early with one pointer possibly null, which TearDown
        // allows for.
        ASSERT_TRUE(m_a && m_b);
        // Each side is told the other's nick, which the window titles, greetings and chat lines
        // checked below contain.
        introduce(m_a, m_b, "bob");
        introduce(m_b, m_a, "alice");
    }
    void TearDown() override {
        for (ICQSession* session : {m_a, m_b}) {
            if (session == nullptr)
                continue;
            // what the session's stop does first on the interface thread
            ICQChatCloseSession(session);
            pump();
            ICQStop(session);
        }
        pump();
        // Widgets given to deleteLater are destroyed by this call, before the folder is closed.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeFolder();
    }
    // Hides the base version to supply a wait that pumps events while the session comes up.
    ICQSession* open(uint32_t uin, const char* nick) {
        return LoopbackSessionsTest::open(
            uin, nick, [](const std::function<bool()>& done) { return pumpUntil(done); });
    }
    // Finds the session's window by walking the top-level widgets. A hidden window, or one that
    // has let go of its chat, does not count, so null can mean not yet open as well as closed.
    chatwin::ChatWindow* chatWindow(ICQSession* session) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* chat = dynamic_cast<chatwin::ChatWindow*>(w);
            if (chat != nullptr && chat->session() == session && chat->chat() != nullptr &&
                chat->isVisible())
                return chat;
        }
        return nullptr;
    }
    // An empty view gives a null string, which lets the polling below start before the first line
    // is there.
    static QString lastLine(chatwin::ChatWindow* window) {
        chatwin::ChatView* view = window->view();
        return view->count() > 0 ? view->shownText(view->count() - 1) : QString();
    }

    ICQSession* m_a = nullptr;
    ICQSession* m_b = nullptr;
};

// Follows one chat from request to close. The order matters: the peers connect, bob's session
// receives the request, and accepting it opens the windows.
TEST_F(ChatLoopback, TwoSessionsChatThroughTheirWindows) {
    ASSERT_EQ(peer::connectContact(m_a, 1002), 0);
    ASSERT_TRUE(pumpUntil([&] { return peer::isConnected(m_b, 1001); }));
    ASSERT_EQ(ICQRequestChat(m_a, 0, 1002, "chat?"), 1);
    ASSERT_TRUE(pumpUntil([&] { return firstMessage(m_b, 1001) != nullptr; }));
    ASSERT_EQ(ICQAcceptRequest(ICQQueryUser(m_b, 1001), firstMessage(m_b, 1001)), 1);

    chatwin::ChatWindow* alice = nullptr;
    chatwin::ChatWindow* bob = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        alice = chatWindow(m_a);
        bob = chatWindow(m_b);
        return alice && bob && alice->view()->count() > 0 && bob->view()->count() > 0;
    }));
    EXPECT_EQ(alice->view()->shownText(0).toStdString(), "*** bob enters the chat");
    EXPECT_EQ(alice->windowTitle().toStdString(), "bob (ICQ# 1002)");

    alice->entry()->setText("hello bob");
    QTest::keyClick(alice->entry(), Qt::Key_Return);
    // Checked without pumping, because the sender's own view shows the line as part of the key
    // press. Bob's copy has to cross the connection.
    EXPECT_EQ(lastLine(alice).toStdString(), "<alice> hello bob");
    ASSERT_TRUE(pumpUntil([&] { return lastLine(bob) == "<alice> hello bob"; }))
        << lastLine(bob).toStdString();
    bob->entry()->setText("/me waves");
    QTest::keyClick(bob->entry(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return lastLine(alice) == "* bob waves"; }))
        << lastLine(alice).toStdString();

    // bob picks a new background; alice sees bob's lines on it
    const TelvoWindow bobWindow = bob->handle();
    // The first call hands over the colour and the second, with 4, passes it on to the peer.
    platform::sendMessage(bobWindow, CHATWIN_BGCOLOUR, 6, 0x203040);  // red in the high byte
    platform::sendMessage(bobWindow, CHATWIN_BGCOLOUR, 4, 0);
    // The index of a line alice already shows, so the check proves that old lines are recoloured
    // as well as new ones.
    const int last = alice->view()->count() - 1;
    ASSERT_TRUE(pumpUntil(
        [&] { return alice->view()->backgroundColour(last) == QColor(0x20, 0x30, 0x40); }));

    // alice leaves: bob's window stays with its transcript and the entry off,
    // also after bob's side of the chat has ended and let go of the record
    const int transcript = bob->view()->count();
    auto* record = static_cast<chat::ChatRecord*>(bob->chat());
    // Becomes null if the window is destroyed, which a plain pointer could not show.
    QPointer<chatwin::ChatWindow> bobAfter(bob);
    alice->close();
    ASSERT_TRUE(pumpUntil([&] { return lastLine(bob) == "*** User disconnected"; }))
        << lastLine(bob).toStdString();
    // Polls until the window is the record's one remaining owner. The record is read only while
    // the window exists, so a window that closes early ends the wait and fails the assertion
    // below.
    ASSERT_TRUE(pumpUntil([&] { return !bobAfter || record->owners.load() == 1; }));
    pump();
    ASSERT_TRUE(bobAfter) << "the window was closed under the user";
    EXPECT_TRUE(bob->isVisible());
    EXPECT_FALSE(bob->entry()->isEnabled());
    EXPECT_EQ(bob->view()->count(), transcript + 1);
    EXPECT_EQ(bob->view()->shownText(0).toStdString(), "*** alice enters the chat");
    bob->resize(560, 340);
    pump();
    saveScreenshot(bob, "chat-peer-left.png");
    // closing it now is the last owner letting go
    bob->close();
    pump();
    EXPECT_TRUE(pumpUntil([&] { return chatWindow(m_b) == nullptr; }));
}

TEST_F(ChatLoopback, AFileThatIsThereIsAskedAboutInTheReceivingWindow) {
    ASSERT_EQ(peer::connectContact(m_a, 1002), 0);
    ASSERT_TRUE(pumpUntil([&] { return peer::isConnected(m_b, 1001); }));
    fs::create_directories(m_folder / "out");
    fs::create_directories(m_folder / "Received");
    std::ofstream(m_folder / "out" / "note.txt") << "the new note";
    std::ofstream(m_folder / "Received" / "note.txt") << "an old note that is longer";
    ASSERT_EQ(ICQRequestFile(m_a, 0, 1002, "a note", (m_folder / "out" / "*.txt").c_str()), 1);
    ASSERT_TRUE(pumpUntil([&] { return firstMessage(m_b, 1001) != nullptr; }));
    ASSERT_EQ(ICQAcceptRequest(ICQQueryUser(m_b, 1001), firstMessage(m_b, 1001)), 1);

    auto transferWindow = [](ICQSession* session) -> chatwin::TransferWindow* {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* t = dynamic_cast<chatwin::TransferWindow*>(w);
            if (t != nullptr && t->session() == session && t->transfer() != nullptr)
                return t;
        }
        return nullptr;
    };
    chatwin::TransferWindow* receiving = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        receiving = transferWindow(m_b);
        return receiving != nullptr && receiving->question() != nullptr;
    }));
    EXPECT_EQ(receiving->windowTitle().toStdString(), "Receiving file from alice (ICQ# 1001)");
    chatwin::TransferWindow* sending = transferWindow(m_a);
    ASSERT_NE(sending, nullptr);
    EXPECT_EQ(sending->windowTitle().toStdString(), "Sending file to bob (ICQ# 1002)");
    const TelvoWindow ask = receiving->question()->handle();
    EXPECT_EQ(platform::controlText(ask, chatwin::ExistingFileDialog::kName), "note.txt");
    EXPECT_EQ(platform::controlText(receiving->handle(), chatwin::kCurrent), "note.txt");
    EXPECT_EQ(platform::controlText(receiving->handle(), chatwin::kStatus), "Waiting");
    receiving->question()->press(chatwin::ExistingFileDialog::kReplace);

    fs::path received = m_folder / "Received" / "note.txt";
    auto contents = [&] {
        std::ifstream in(received);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    ASSERT_TRUE(pumpUntil([&] { return contents() == "the new note"; })) << contents();
    ASSERT_TRUE(pumpUntil([&] {
        return platform::controlText(receiving->handle(), chatwin::kStatus) == "Received";
    }));
}

}  // namespace
}  // namespace telvo::test
