/*
 * Sets up what a fuzz harness needs before it can feed bytes to code that reads a socket: a socket
 * already loaded with the input, a working folder of its own, a window that answers on the spot,
 * and two ready sessions. Both sessions are static and built on first use, so state that one input
 * leaves in them is still there for the next. peerSession() relies on immediateWindow() for its
 * main window.
 */
#include "fuzz/support/streamfuzz.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/lockedlist.h"
#include "platform/commandwire.h"
#include "platform/windowregistry.h"
#include "telvo/contacts.h"
#include "telvo/net.h"
#include "telvo/peer.h"

namespace telvo::fuzz {

namespace {

class ImmediateLoop final : public platform::MessageLoop {
  public:
    void schedule(TelvoWindow window) override { platform::deliverQueued(window); }
};

class HandlerWindow final : public platform::MessageReceiver {
  public:
    explicit HandlerWindow(WindowHandler handler) : m_handler(std::move(handler)) {}
    TelvoParam receive(uint32_t message, TelvoParam first, TelvoParam second) override {
        // An empty handler is allowed: peerSession() passes nullptr, and its messages are simply
        // taken and answered with 0.
        if (m_handler)
            m_handler(message, first, second);
        return 0;
    }

  private:
    WindowHandler m_handler;
};

}  // namespace

// The caller owns the returned end and closes it. Closing the writing end here gives the reader an
// end of stream after the last byte instead of a wait for more.
int socketWith(const uint8_t* data, size_t size) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    platform::wire::writeFully(ends[1], data, size);
    ::close(ends[1]);
    return ends[0];
}

void enterScratchFolder(const char* purpose) {
    // The static's initialiser runs once per process, so only the first caller's purpose names the
    // folder. The process id keeps parallel workers apart: purpose "peer" in process 77 gives
    // telvo-fuzz-peer-77.
    static bool entered = [purpose] {
        std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            ("telvo-fuzz-" + std::string(purpose) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        return true;
    }();
    (void)entered;
}

TelvoWindow immediateWindow(WindowHandler handler) {
    // windows of a harness live as long as the process
    static ImmediateLoop loop;
    // Registration is handed a bare pointer, so a window has to stay at a fixed address; the deque
    // owns them and nothing removes them.
    static std::deque<std::unique_ptr<HandlerWindow>> windows;
    windows.push_back(std::make_unique<HandlerWindow>(std::move(handler)));
    return platform::registerWindow(windows.back().get(), &loop);
}

ICQSession* serverSession() {
    static ICQSession* shared = [] {
        auto* session = new ICQSession;
        session->uin = kOwnUin;
        session->sessionId.store(kSessionId);
        session->running.store(0);
        session->udpSocket.store(ICQOpenUDP());
        ICQBindSocket(session->udpSocket.load(), 0);
        session->serverAddress.store(htonl(INADDR_LOOPBACK));
        session->serverPort.store(9);
        session->mode.store(0);
        session->flags.store(SF_LOGGED_ON);
        createList(&session->memory, &session->pendingPackets);
        contacts::attachSession(session);
        ICQAddUser(session, kContactUin, "friend", nullptr, nullptr, nullptr, nullptr,
                   UF_CONFIRMED);
        return session;
    }();
    return shared;
}

ICQSession* peerSession() {
    static ICQSession* shared = [] {
        auto* session = new ICQSession;
        session->uin = kOwnUin;
        session->running.store(1);
        session->mode.store(0);
        session->mainWindow.store(immediateWindow(nullptr));
        contacts::attachSession(session);
        ICQAddUser(session, kContactUin, "friend", nullptr, nullptr, nullptr, nullptr,
                   UF_CONFIRMED);
        // events would run scripts, play sounds and beep: not what a fuzzer measures
        peer::PeerServices services = peer::defaultServices();
        services.userEvent = nullptr;
        services.systemEvent = nullptr;
        services.chatEvent = nullptr;
        services.fileEvent = nullptr;
        services.beep = nullptr;
        peer::attachSession(session, services);
        return session;
    }();
    return shared;
}

}  // namespace telvo::fuzz
