/* Window jobs of the core: message windows of users and of the system queue,
   compose windows, dialogs opened for the dialog library, the dialog list,
   window positions, fonts and message text formatting. */
#pragma once

#include <stdint.h>

#include "telvo/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Called on the interface thread to build a dialog: returns the dialog window (0 failed). */
typedef TelvoWindow (*ICQWindowFunction)(ICQSession* session, TelvoWindow owner, void* argument);

/* Length of a stored window position ("swp:" keys). */
#define ICQ_WINDOW_POS_SIZE 36
/* Longest window name of a position key. */
#define ICQ_WINDOW_NAME_MAX 10

/* Opens (reading its oldest message) or focuses the user's message window; with
   compose set, a user without messages gets a compose window. 0. */
int ICQUserClick(ICQUser* user, int compose);
/* Opens or focuses the system message window; 0. */
int ICQSystemClick(ICQSession* session);
/* Opens a compose window (0xFF01 message, 0xFF02 chat, 0xFF03 file, 0xFF04 URL)
   for the UIN, or activates the one that is open; 0. */
int ICQEditMsg(ICQSession* session, uint32_t uin, int type);
/* Opens a compose window (0xFF01) filled with the given details, for people who
   are not in the list. authorize is not used. 1 when the window job was taken.
   Exported as "ICQMessage"; the C++ name differs because the message record
   type already carries that name. */
int ICQMessageTo(ICQSession* session, uint32_t uin, const char* nick, const char* email,
                 const char* firstName, const char* lastName, int authorize)
#if defined(__GNUC__)
    __asm__("ICQMessage")
#endif
        ;
/* Opens a dialog through function on the interface thread; 1 when the job was
   taken, 0 when it was not. key: position key (may be null or empty). */
int ICQOpenWindow(ICQSession* session, ICQUser* user, TelvoWindow owner, const char* key,
                  ICQWindowFunction function, void* argument);
/* Focuses the open search window (1), else ICQOpenWindow. */
int ICQOpenSearch(ICQSession* session, ICQUser* user, TelvoWindow owner, const char* key,
                  ICQWindowFunction function, void* argument);

/* Dialog list. 1 when entered, 0 (warning 7501 posted to the window) when not. */
int ICQRegisterDialog(ICQSession* session, int32_t tag, TelvoWindow window);
int ICQUserDialog(ICQSession* session, ICQUser* user, int32_t tag, TelvoWindow window);
/* Removes the entry (the system message window is marked closed); 0. */
int ICQDeRegisterDialog(ICQSession* session, TelvoWindow window);

/* Fills the window with the user's data (user null: the UIN alone); 0. */
int ICQConfigureWindow(ICQSession* session, ICQUser* user, uint32_t uin, TelvoWindow window);

/* Saves the position of a showing window under "swp:" + name; 1 when written. */
int ICQStoreWindowPos(ICQSession* session, TelvoWindow window, const char* name);
/* Restores it; without a 36-byte record the window is centred (sized from its
   font when width and height are given) and shown. 1 when a record was used. */
int ICQRestoreWindowPos(ICQSession* session, TelvoWindow window, const char* name, int width,
                        int height);
/* 1 when "AUTOOPEN" enables the current status. */
int ICQAutoOpen(ICQSession* session);
/* 1 when the pointer is inside the window's rectangle, edges included. */
int MouseOver(TelvoWindow window);
/* Sets the window's font from "font:%04d" or the core's default string; 1 when set. */
int ICQSetFont(TelvoWindow window, ICQSession* session, int fontId);

#ifdef __cplusplus
}

/* ---- core-internal operations and the seam to the interface library ---- */

#include <functional>
#include <string>

#include "telvo/session.h"

namespace telvo::windows {

// What the window jobs need from the toolkit. The interface library fills it
// once (ICQRegisterClasses); unset entries make the matching step do nothing,
// so the core builds and tests without Qt.
struct WindowHost {
    // True on the thread that owns every window.
    std::function<bool()> onInterfaceThread;
    // Runs job later on the interface thread; never waits.
    std::function<void(std::function<void()>)> post;
    // Geometry in desktop pixels, origin at the bottom left.
    std::function<bool(TelvoWindow, int& x, int& y, int& cx, int& cy, bool& visible)> geometry;
    std::function<void(TelvoWindow, int x, int y, int cx, int cy, bool size)> moveTo;
    std::function<void(TelvoWindow)> show;
    std::function<void(TelvoWindow)> focus;
    std::function<void(TelvoWindow, int& averageWidth, int& emHeight)> fontMetrics;
    std::function<void(int& cx, int& cy)> desktopSize;
    std::function<void(int& x, int& y)> pointer;
    // Font in the "8.Helv" form.
    std::function<void(TelvoWindow, const std::string& font)> setFont;
    std::function<std::string()> clipboardText;
    // Busy pointer on (true) or off.
    std::function<void(bool)> waitPointer;
};
WindowHost& windowHost();

// Runs job on the interface thread: at once when called there, else posted.
void runOnInterface(std::function<void()> job);

// The interface library reports every window the core made (factory or window
// function) when it goes away; the job's after-loop steps run then.
void windowDestroyed(TelvoWindow window);
// Called before the session is freed, on the interface thread: closes every
// window the core opened for the session, running their after-loop steps.
void closeSessionWindows(ICQSession* session);

// Shows a record in a message window: stores the window in the record, makes it
// the user's window and shown message, formats the window and tells it whether
// another message follows (uin 0: a system item).
void showMessage(ICQSession* session, TelvoWindow window, uint32_t uin, ICQMessage* message);

// Fills a message window for a message type and record (record null: composing).
// 1 when the UIN is a user of the list.
int formatWindow(TelvoWindow window, ICQSession* session, uint32_t uin, int type,
                 ICQMessage* message);

// Splits a structured text at 0xFE bytes; the last field runs to the end.
std::string readField(const char*& cursor);

// The 36-byte position record: flags, cy, cx, y, x, then four reserved words.
struct WindowPos {
    uint32_t flags = 0;
    int32_t cy = 0, cx = 0, y = 0, x = 0;
};
std::string encodeWindowPos(const WindowPos& pos);
bool decodeWindowPos(const std::string& bytes, WindowPos& pos);

}  // namespace telvo::windows

#endif /* __cplusplus */
