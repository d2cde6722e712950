// Chat and transfer windows on the offscreen platform, driven with the
// messages the core posts; the core's chat and transfer calls are recorded.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QLocale>

#include "chatwin/chatpage.h"
#include "chatwin/chatwindow.h"
#include "chatwin/library.h"
#include "chatwin/transfer/transferwindow.h"
#include "core/windows/sessionfixture.h"
#include "platform/windowregistry.h"
#include "telvo/chatwin.h"
#include "telvo/gui.h"
#include "telvo/kit.h"
#include "telvo/wm.h"
#include "tests/gui/guifixture.h"

namespace telvo::test {

// What the windows handed to the core.
struct CoreRecord {
    std::vector<std::string> lines;
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<ICQChatSession*> closed;
    std::vector<int> speeds;
    // The answer the fake sendLine gives. A test can set another value after SetUp, which puts it
    // back to 1 with the rest of the record.
    int lineAnswer = 1;
    // the order of things the close path does
    std::vector<std::string> events;
};

// One static record for the whole test program: the fake calls capture nothing, so this is how
// they and the tests meet. SetUp assigns an empty one, so nothing carries over between tests.
inline CoreRecord& recorded() {
    static CoreRecord record;
    return record;
}

inline chatwin::CoreCalls fakeCore() {
    chatwin::CoreCalls calls;
    calls.sendLine = [](ICQChatSession*, char* text) {
        recorded().lines.emplace_back(text);
        return recorded().lineAnswer;
    };
    calls.sendBytes = [](ICQChatSession*, const void* data, int length) {
        auto* at = static_cast<const uint8_t*>(data);
        // The bytes are copied, so a test can compare them after the caller's buffer is gone.
        recorded().bytes.emplace_back(at, at + length);
        return 1;
    };
    calls.windowClosed = [](ICQChatSession* chat) {
        recorded().closed.push_back(chat);
        // Shares the events list with RecordingWindow, so a test can check which of the two
        // closings came first.
        recorded().events.push_back("closed");
        chat->window = 0;
        chat->windowThread = -1;
    };
    calls.setFileSpeed = [](ICQTransfer* transfer, int speed) {
        // The speed is stored in the transfer as well as recorded, so whoever reads it back finds
        // the value last set.
        transfer->speed = uint32_t(speed);
        recorded().speeds.push_back(speed);
        return 1;
    };
    return calls;
}

// Posts an owned text as the core does for lines and file names.
inline bool postText(TelvoWindow window, uint32_t message, void* record, const std::string& text) {
    // strdup allocates with malloc, which makes free the matching release. Each message has its
    // own copy, so the caller's string may end right after the call.
    return platform::postOwnedMessage(window, message, reinterpret_cast<TelvoParam>(record),
                                      strdup(text.c_str()), free);
}

// A window that records what it is sent (a colour window, a notebook).
class RecordingWindow : public gui::QtWindow {
  public:
    using gui::QtWindow::QtWindow;
    TelvoParam receive(uint32_t message, TelvoParam, TelvoParam) override {
        messages.push_back(message);
        if (message == TELVO_WM_CLOSE)
            recorded().events.push_back("colour window closed");
        return 0;
    }
    std::vector<uint32_t> messages;
};

class ChatWinTest : public ::testing::Test {
  protected:
    static constexpr uint32_t kPeer = 2002;

    void SetUp() override {
        application();
        // numbers grouped with full stops, whatever the machine's locale
        m_locale = QLocale();
        // The old default was saved the line before. Expected texts such as "5.000" depend on this
        // locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ICQRegisterClasses(nullptr);
        ICQChatInitialize(nullptr);
        recorded() = CoreRecord{};
        // Installed before any window is opened, so no window of a test reaches the real calls.
        chatwin::core() = fakeCore();
        fixture = std::make_unique<SessionFixture>(0);
        std::snprintf(fixture->session->nick, sizeof fixture->session->nick, "Me");
        peer = fixture->add(kPeer, "Peer");
        chat = std::make_unique<ICQChatSession>();
        chat->session = fixture->session;
        chat->peerUin = kPeer;
        chat->user = peer;
        chat->socket = 7;
        // Colours keep red in the lowest byte and blue in the third: 0x00FFFF is full red and
        // green, 0x400000 is blue alone at 0x40.
        chat->foreground = 0xFFFFFF;
        chat->background = 0x000000;
        chat->peerForeground = 0x00FFFF;  // yellow
        chat->peerBackground = 0x400000;  // dark blue
    }
    void TearDown() override {
        QLocale::setDefault(m_locale);
        // Windows a test left open are closed while the fake core, the session and the chat still
        // exist, because closing calls back into them.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (dynamic_cast<gui::QtWindow*>(w) != nullptr)
                w->close();
        }
        pump();
        // Qt does not carry out deleteLater in a plain round of event processing outside an event
        // loop, so the deferred deletes are sent by hand.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        chatwin::core() = chatwin::realCore();
        // The chat system is stopped with the session, so this has to come before the fixture is
        // released.
        if (system != nullptr)
            ICQChatStop(fixture->session, system);
        fixture.reset();
    }

    // A transfer with the peer, as the core hands it to a transfer window.
    std::unique_ptr<ICQTransfer> transferRecord(int direction, const std::string& text,
                                                uint32_t files, uint64_t bytes) {
        auto transfer = std::make_unique<ICQTransfer>();
        transfer->session = fixture->session;
        transfer->uin = kPeer;
        transfer->direction = direction;
        transfer->text = text;
        transfer->fileCount = files;
        transfer->bytesTotal = bytes;
        return transfer;
    }

    // Opens the window as the core's chat thread does and shows it.
    chatwin::ChatWindow* open() {
        TelvoWindow handle = ICQOpenChatWin(chat.get());
        EXPECT_NE(handle, 0u);
        chat->window = handle;
        // Started at the first open() of a test and reused by later ones; TearDown stops it.
        if (system == nullptr)
            system = ICQChatStart(fixture->session, 0);
        platform::postMessage(handle, UM_CHATSYSTEM, reinterpret_cast<TelvoParam>(system),
                              reinterpret_cast<TelvoParam>(fixture->session));
        platform::postMessage(handle, UM_CONFIG, reinterpret_cast<TelvoParam>(fixture->session),
                              TelvoParam(fixture->profile()));
        platform::postMessage(handle, UM_ACTIVATE, 0, 0);
        // The three messages above were only queued; they are handled here, in the order they were
        // posted.
        pump();
        return chatwin::chatWindowOf(handle);
    }

    std::unique_ptr<SessionFixture> fixture;
    ICQUser* peer = nullptr;
    std::unique_ptr<ICQChatSession> chat;
    // Null until open() starts the chat system, which tells TearDown whether there is one to stop.
    void* system = nullptr;

  private:
    QLocale m_locale;
};

}  // namespace telvo::test
