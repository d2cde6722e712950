// Message windows of users and of the system queue, and compose windows. Each
// "window thread" is a job on the interface thread: its steps before the loop
// run when the window is made, the steps after it when the window goes away.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/lockedlist.h"
#include "core/contacts/deliveryhooks.h"
#include "core/contacts/messagequeue.h"
#include "core/windows/kitcalls.h"
#include "core/windows/windowjobs.h"
#include "platform/windowregistry.h"
#include "telvo/alerts.h"
#include "telvo/events.h"
#include "telvo/windows.h"
#include "telvo/wm.h"

namespace telvo::windows {

namespace {

constexpr uint16_t kFilterAll = 0xFFFF;

// Waits for the main window only away from the interface thread, since waiting on that thread
// would hold up the jobs it has to run. May still return 0.
TelvoWindow mainWindowOf(ICQSession* session) {
    TelvoWindow main = session->mainWindow.load();
    if (main == 0 && !(windowHost().onInterfaceThread && windowHost().onInterfaceThread()))
        main = notify::waitForMainWindow(session);
    return main;
}

// Gives 0 when no factory is set, which callers handle like a window that could not be made.
TelvoWindow makeWindow(ICQSession* session, int type) {
    ICQWindowFactory factory = session->windowFactory.load();
    return factory != nullptr ? factory(session, type, nullptr) : 0;
}

void focusWindow(TelvoWindow window) {
    runOnInterface([window] {
        if (windowHost().focus)
            windowHost().focus(window);
        platform::postMessage(window, UM_ACTIVATE, 1, 0);
    });
}

// The reading job of a user: the oldest message in a new window.
void openReadingWindow(ICQSession* session, uint32_t uin, int32_t token) {
    // Looked up again by uin, because the job may run some time after the click and the user may
    // have gone by then.
    ICQUser* user = ICQQueryUser(session, uin);
    ICQMessage* oldest = user != nullptr ? contacts::firstMessage(user) : nullptr;
    TelvoWindow window = oldest != nullptr ? makeWindow(session, oldest->type.load()) : 0;
    if (window == 0) {
        // Gives the slot back only while it still holds this job's token, so the claim of a later
        // job is not wiped out. For users -1 marks a free slot.
        if (user != nullptr && user->messageThread.load() == token)
            user->messageThread.store(-1);
        return;
    }
    // Registered before anything is sent, so the closing steps are in place should the window go
    // away during the calls below.
    watchWindow(session, window, [session, uin, token] {
        // The record may have been replaced while the window was open.
        if (ICQUser* live = ICQQueryUser(session, uin)) {
            // This is the message shown last, not necessarily the one the window opened with,
            // since showMessage updates shownMessage. A message is thus deleted when its window
            // closes, not when it is displayed.
            if (ICQMessage* shown = live->shownMessage.load())
                ICQDeleteMessage(session, live, 0, shown, 0);
            live->messageWindow.store(0);
            live->messageThread.store(-1);
            if (session->userFilter.load() != kFilterAll && live->mode.load() == -1)
                ICQRedrawUsers(session);
        }
        (void)token;
    });
    // The session goes first, ahead of the messages that fill the window.
    send(window, UM_SETSESSION, reinterpret_cast<TelvoParam>(session));
    user->messageWindow.store(window);
    showMessage(session, window, uin, oldest);
}

// The counterpart of openReadingWindow for the system queue. Its state lives in the session
// instead of a user, and a free thread slot is 0 here, not -1.
void openSystemWindow(ICQSession* session, int32_t token) {
    ICQSystemItem* item = contacts::firstSystemItem(session);
    TelvoWindow window = item != nullptr ? makeWindow(session, item->message.type.load()) : 0;
    if (window == 0) {
        if (session->systemThread.load() == token)
            session->systemThread.store(0);
        return;
    }
    session->systemWindow.store(window);
    // Must be set before showMessage, which finds the next system item from it.
    session->systemShown.store(item);
    watchWindow(session, window, [session] {
        // The order counts: the shown item is deleted first, so that the pending state is worked
        // out from what remains, and only then is the icon message posted. The slots are freed
        // last.
        if (auto* shown = static_cast<ICQSystemItem*>(session->systemShown.load()))
            ICQDeleteMessage(session, nullptr, 0, &shown->message, 0);
        contacts::updateSystemPending(session);
        ICQPostMessage(session, UM_SYSTEMICON, session->systemIcons[0].load(), 0);
        session->systemShown.store(nullptr);
        session->systemWindow.store(0);
        session->systemThread.store(0);
    });
    send(window, UM_SETSESSION, reinterpret_cast<TelvoParam>(session));
    showMessage(session, window, item->uin, &item->message);
}

// Opens an empty window for writing. A known user's own slot holds the window; for an unknown uin
// the session's system slot does.
void openComposeWindow(ICQSession* session, uint32_t uin, int type, int32_t token) {
    ICQUser* user = ICQQueryUser(session, uin);
    TelvoWindow window = makeWindow(session, type);
    auto clear = [session, uin, token](bool isUser) {
        if (isUser) {
            if (ICQUser* live = ICQQueryUser(session, uin)) {
                live->messageWindow.store(0);
                live->messageThread.store(-1);
            }
        } else if (session->systemThread.load() == token) {
            session->systemWindow.store(0);
            session->systemThread.store(0);
        }
    };
    if (window == 0) {
        clear(user != nullptr);
        return;
    }
    if (user != nullptr)
        user->messageWindow.store(window);
    else
        session->systemWindow.store(window);
    // Fixed at opening. If the user is removed while the window is open, closing it must not go on
    // to clear the system slot instead.
    const bool isUser = user != nullptr;
    watchWindow(session, window, [clear, isUser] { clear(isUser); });
    send(window, UM_SETSESSION, reinterpret_cast<TelvoParam>(session));
    formatWindow(window, session, uin, type, nullptr);
}

}  // namespace

void showMessage(ICQSession* session, TelvoWindow window, uint32_t uin, ICQMessage* message) {
    if (message == nullptr || window == 0)
        return;
    runOnInterface([session, window, uin, message] {
        message->window.store(window);
        ICQUser* user = uin != 0 ? ICQQueryUser(session, uin) : nullptr;
        bool more = false;
        if (user != nullptr && contacts::firstMessage(user) != nullptr) {
            user->messageWindow.store(window);
            user->shownMessage.store(message);
            more = listNext(userQueue(user), message) != nullptr;
        } else if (session->systemEvents != nullptr) {
            auto* item = static_cast<ICQSystemItem*>(session->systemShown.load());
            more = item != nullptr && listNext(session->systemEvents, item) != nullptr;
        }
        formatWindow(window, session, uin, message->type.load(), message);
        contacts::BeyondBound beyond = contacts::beyondBound(session, user != nullptr ? uin : 0);
        send(window, UM_HASNEXT, more ? 1 : 0,
             static_cast<TelvoParam>(beyond.inHistory) |
                 static_cast<TelvoParam>(static_cast<uint64_t>(beyond.notReceived) << 32));
    });
}

}  // namespace telvo::windows

using namespace telvo::windows;

extern "C" {

// Tries in turn to focus the open window, to leave a job under way alone, to read the oldest
// message and, if compose is set, to start a new one. The result is 0 in every case and tells the
// caller nothing.
int ICQUserClick(ICQUser* user, int compose) {
    try {
        if (user == nullptr || user->session == nullptr)
            return 0;
        ICQSession* session = user->session;
        if (mainWindowOf(session) == 0)
            return 0;
        TelvoWindow window = user->messageWindow.load();
        if (window != 0) {
            focusWindow(window);
            return 0;
        }
        // A positive token without a window means that the job is claimed but has not made its
        // window yet.
        if (user->messageThread.load() > 0)
            return 0;
        const uint32_t uin = user->uin.load();
        if (telvo::contacts::firstMessage(user) != nullptr) {
            const int32_t token = nextToken();
            // Claimed before the job is handed over, so a second click arriving before it runs
            // stops at the check above.
            user->messageThread.store(token);
            // Captures the uin and not the user pointer, as the record may be replaced before the
            // job runs.
            runOnInterface([session, uin, token] { openReadingWindow(session, uin, token); });
        } else if (compose != 0) {
            ICQEditMsg(session, uin, 0xFF01);
        }
    } catch (...) {
    }
    return 0;
}

int ICQSystemClick(ICQSession* session) {
    try {
        if (session == nullptr)
            return 0;
        TelvoWindow window = session->systemWindow.load();
        if (window != 0) {
            focusWindow(window);
            return 0;
        }
        // An empty system queue opens nothing, and a job already claimed is not started twice.
        if (session->systemThread.load() > 0 ||
            telvo::contacts::firstSystemItem(session) == nullptr)
            return 0;
        const int32_t token = nextToken();
        session->systemThread.store(token);
        runOnInterface([session, token] { openSystemWindow(session, token); });
    } catch (...) {
    }
    return 0;
}

int ICQEditMsg(ICQSession* session, uint32_t uin, int type) {
    try {
        if (session == nullptr)
            return 0;
        ICQUser* user = ICQQueryUser(session, uin);
        // All unknown uins share the one system slot, so an open system window is activated
        // instead of a second one being made.
        std::atomic<TelvoWindow>& window =
            user != nullptr ? user->messageWindow : session->systemWindow;
        std::atomic<int32_t>& thread =
            user != nullptr ? user->messageThread : session->systemThread;
        if (TelvoWindow open = window.load(); open != 0) {
            telvo::platform::postMessage(open, UM_ACTIVATE, 1, 0);
            return 0;
        }
        if (thread.load() > 0)
            return 0;
        const int32_t token = nextToken();
        // As with a click, the slot is claimed before the job is posted.
        thread.store(token);
        runOnInterface(
            [session, uin, type, token] { openComposeWindow(session, uin, type, token); });
        if (user != nullptr)
            if (auto connect = telvo::contacts::contactHooks().connectPeer)
                connect(session, uin);
        ICQRedrawUsers(session);
    } catch (...) {
    }
    return 0;
}

int ICQMessageTo(ICQSession* session, uint32_t uin, const char* nick, const char* email,
                 const char* firstName, const char* lastName, int) {
    try {
        if (session == nullptr)
            return 0;
        // The job may run after the caller's strings are gone, so it gets copies. Each is cut at
        // its limit, and null becomes an empty string.
        auto copy = [](const char* text, size_t max) {
            return text != nullptr ? std::string(text, strnlen(text, max)) : std::string();
        };
        const std::string n = copy(nick, 40);
        const std::string e = copy(email, 256);
        const std::string f = copy(firstName, 80);
        const std::string l = copy(lastName, 80);
        runOnInterface([session, uin, n, e, f, l] {
            TelvoWindow window = makeWindow(session, 0xFF01);
            if (window == 0)
                return;
            send(window, UM_SETSESSION, reinterpret_cast<TelvoParam>(session));
            // A known user gives 1; otherwise the bare number is shown in 251.
            int isUser = formatWindow(window, session, uin, 0xFF01, nullptr);
            if (!isUser)
                sendText(window, 251, std::to_string(uin));
            // Filled in after formatWindow, so the caller's values are the last ones written.
            sendText(window, 250, n);
            sendText(window, 252, e);
            sendText(window, 260, f);
            sendText(window, 261, l);
            ICQRegisterDialog(session, 0, window);
            // This window takes no user or system slot, so several can be open at once; closing
            // one only takes it off the dialog list.
            watchWindow(session, window,
                        [session, window] { ICQDeRegisterDialog(session, window); });
        });
        // Says that the job was handed over, not that a window was made.
        return 1;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
