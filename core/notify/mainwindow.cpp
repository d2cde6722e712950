/*
 * Holds the session's main window handle: stores it, reads it, waits for it and posts to it. The
 * handle is atomic, so one thread can set it through ICQSetHandle while another polls in
 * waitForMainWindow; 0 means there is no window.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/windowregistry.h"
#include "telvo/events.h"

namespace telvo::notify {

namespace {
// 400 rounds of 10 ms make a wait of about four seconds.
constexpr int kMainWindowRounds = 400;
constexpr int kRoundMs = 10;
}  // namespace

TelvoWindow waitForMainWindow(ICQSession* session) {
    for (int round = 0; round < kMainWindowRounds; ++round) {
        TelvoWindow window = session->mainWindow.load();
        if (window != 0)
            return window;
        // A session that has stopped will not be waited for any longer.
        if (session->running.load() == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kRoundMs));
    }
    // One last read catches a handle stored during the final sleep.
    return session->mainWindow.load();
}

}  // namespace telvo::notify

extern "C" {

int ICQSetHandle(ICQSession* session, TelvoWindow window) {
    if (session != nullptr)
        session->mainWindow.store(window);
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
