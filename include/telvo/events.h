/* Interface notifications: the main window, posts, broadcasts and the event
   dispatchers that tell the interface, event scripts and plug-ins. */
#pragma once

#include <stdint.h>

#include "telvo/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sets the main window (0 clears it); 0. */
int ICQSetHandle(ICQSession* session, TelvoWindow window);
/* The main window, 0 while none is registered or for a null session. */
TelvoWindow ICQQueryMainWindow(ICQSession* session);
/* The own UIN, 0 for a null session. */
uint32_t ICQQueryUin(ICQSession* session);
/* Posts to the main window when there is one; 1 when posted. */
int ICQPostMessage(ICQSession* session, uint32_t message, TelvoParam first, TelvoParam second);
/* Posts to every window of the session: the system message window, the options
   notebook, windows showing system items, every registered dialog and, per
   user, the windows showing its messages and its message window. */
void ICQWinBroadcast(ICQSession* session, uint32_t message, TelvoParam first, TelvoParam second);
/* Posts to the windows showing the user's messages, its message window and the
   registered dialogs of its UIN. */
void ICQUserBroadcast(ICQUser* user, uint32_t message, TelvoParam first, TelvoParam second);

#ifdef __cplusplus
}

/* ---- core-internal operations ---- */

#include <functional>

#include "telvo/session.h"

struct ICQChatSession;
struct ICQTransfer;
struct ICQSystemItem;

namespace telvo::notify {

// System event: posts UM_SYSTEMEVENT (code, status low 9 bits) to the main
// window, runs the script "Rexx:S%04d", calls every plug-in's ICQPSystemEvent.
void systemEvent(ICQSession* session, int code);
// User event: posts UM_USEREVENT (code, user); runs "Rexx:U%04d" when the user
// has UF_SCRIPTS; calls every plug-in's ICQPUserEvent.
void userEvent(ICQSession* session, int code, ICQUser* user);
// Chat event: posts UM_CHATEVENT (code, chat) and runs "Rexx:c%04d" (no user).
void chatEvent(ICQChatSession* chat, int code);
// File event: posts UM_FILEEVENT (code, transfer) and runs "Rexx:F%04d" with
// the transfer's current file name as %P and its peer as the user.
void fileEvent(ICQSession* session, ICQTransfer* transfer, int code);

// A message was filed in the user's queue (direction 0): writes the user log,
// the history and the system-log copy, runs "Rexx:u%04d" (the message type;
// UF_SCRIPTS users only), calls every plug-in's ICQPMessageReceived, posts
// UM_USERMSG (user, message) and raises user event 25, in that order.
void userMessageFiled(ICQSession* session, ICQUser* user, ICQMessage* message);
// An item was filed in the system queue: runs "Rexx:s%04d" (the message type)
// and posts UM_SYSTEMMSG (item, 0). Nothing is recorded for system items.
void systemMessageFiled(ICQSession* session, ICQSystemItem* item);
// The next unread message changed: every plug-in's ICQPMessageChanged.
void nextUnreadChanged(ICQSession* session, uint32_t uin, ICQMessage* message);

// Blinking, every 21st pass of the timer loop: connecting animation, system
// queue icon, contact icons (UM_LISTREPAINT when any changed).
void blinkStep(ICQSession* session, int tick);

// The after-start-up steps as one job on the interface thread: dialog library,
// connecting notice, plug-in initialization with their menu entries, desktop
// object, automatic away watch. Posted; never waits.
void afterStartup(ICQSession* session);
// At stop: a start-up job still waiting for this session will not run.
void cancelAfterStartup(ICQSession* session);

// Waits up to 400 x 10 ms for the main window; returns it or 0.
TelvoWindow waitForMainWindow(ICQSession* session);

// Seams for the steps of the after-start-up job that other libraries own. Each
// is optional: an unset dialog step is skipped; unset desktop-object and
// auto-away steps call the tools library's ICQCreateObject / ICQAddAutoAway
// when it is loaded. Set once before sessions start.
struct StartupSteps {
    // ICQDlgInitialize: returns the dialog manager handle (0 none).
    std::function<uint32_t(ICQSession*)> initializeDialogs;
    std::function<void(ICQSession*)> createDesktopObject;
    std::function<void(ICQSession*)> addAutoAway;
    // Runs a job on the interface thread; unset: the job is posted to a window
    // of the core's own on the main window's message loop.
    std::function<void(std::function<void()>)> postToInterface;
};
StartupSteps& startupSteps();

// The registered dialogs belong to the window jobs; they hand the broadcasts a
// walker over (window, UIN) pairs. Unset: broadcasts skip dialogs.
using DialogVisitor = void (*)(TelvoWindow window, uint32_t uin, void* context);
using DialogWalker = void (*)(ICQSession* session, DialogVisitor visit, void* context);
void setDialogWalker(DialogWalker walker);

}  // namespace telvo::notify

#endif /* __cplusplus */
