#include <atomic>
#include <chrono>
#include <thread>

#include "core/session/sessionwait.h"
#include "platform/windowregistry.h"
#include "telvo/events.h"

namespace telvo::notify {

namespace {
// 400 rounds of 10 ms make a wait of about four seconds.
constexpr int kMainWindowRounds = 400;
constexpr int kRoundMs = 10;
}  // namespace

TelvoWindow waitForMainWindow(ICQSession* session) {
    session::waitForSessionChange(
        [session] { return session->mainWindow.load() != 0 || session->running.load() == 0; },
        std::chrono::milliseconds(kMainWindowRounds * kRoundMs));
    return session->mainWindow.load();
}

}  // namespace telvo::notify

extern "C" {

int ICQSetHandle(ICQSession* session, TelvoWindow window) {
    if (session != nullptr) {
        session->mainWindow.store(window);
        telvo::session::sessionChanged();
    }
    return 0;
}

TelvoWindow ICQQueryMainWindow(ICQSession* session) {
    return session != nullptr ? session->mainWindow.load() : 0;
}

uint32_t ICQQueryUin(ICQSession* session) {
    return session != nullptr ? session->uin : 0;
}

// Weak: the message queue code defines the same export; either one serves.
__attribute__((weak)) int ICQPostMessage(ICQSession* session, uint32_t message, TelvoParam first,
                                         TelvoParam second) {
    if (session == nullptr)
        return 0;
    // Loaded once, so the handle that was checked is the one posted to.
    TelvoWindow window = session->mainWindow.load();
    if (window == 0)
        return 0;
    try {
        return telvo::platform::postMessage(window, message, first, second) ? 1 : 0;
    } catch (...) {
        // A failure by exception looks to the caller like a refused post.
        return 0;
    }
}

}  // extern "C"
