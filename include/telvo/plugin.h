/* Telvo plug-in interface.

   A plug-in is a shared library (ELF .so) placed in the folder "plugins/" below
   the program folder. The core loads every "*.so" found there when a session
   starts, in name order, and numbers them 1, 2, ... in that order (a module
   that fails to load keeps its number; one that exports none of the entry
   points below is not a plug-in and is skipped, with a line in the system log).

   Life of a plug-in:
     1. ICQPConfigure(session, module) right after loading. Return 0 to stay
        loaded; any other value unloads the module at once.
     2. ICQPInitialize(session, mainWindow) once the main window exists, on the
        interface thread. After it the core reads the plug-in's strings (below):
        menu entries 1 to 3 (only when ICQPMenu is exported) and the
        message-window button caption 98 (or, when 98 is missing, 99: the
        plug-in then keeps history, and the user options page offers "Enable
        History").
     3. Events: ICQPMessageReceived, ICQPSystemEvent, ICQPUserEvent,
        ICQPMessageChanged; pages: ICQPAddConfigPage, ICQPAddUserPage; menu
        entries and buttons: ICQPMenu.
     4. ICQPTerminate(session) when the session stops, then the module is freed.

   Every entry point is optional and uses the C calling convention. Entry points
   run on the thread that raised the event (the server receiver, a peer
   connection, the timer or the interface thread); several may run at once, so
   a plug-in must be thread-safe. The session record is the first argument of
   each; pass it back unchanged to the core's exports. Results are ignored
   except those of ICQPConfigure and ICQPMenu.

   Strings. Linux modules carry no string resources, so a plug-in that offers
   menu entries, a button or an icon exports ICQPQueryString(id) and answers
   the ids below with a NUL-terminated string that stays valid while the module
   is loaded, or a null pointer for "none".

   Building. Compile with -fPIC -fvisibility=hidden and mark the entry points
   __attribute__((visibility("default"))); link against nothing of the core
   unless you call its exports (they are found in the running program). The
   user and message records are opaque to C; C++ plug-ins may read them through
   telvo/user.h and telvo/message.h. plugins/counter/ is a complete example.

   Versions. This header is only ever appended to. A plug-in may export
   ICQPInterfaceVersion() returning TELVO_PLUGIN_INTERFACE as it was when the
   plug-in was built; a plug-in built for a newer interface than the core's is
   skipped with a line in the system log. */
#pragma once

#include <stdint.h>

#include "telvo/types.h"

#define TELVO_PLUGIN_INTERFACE 1

/* String ids answered by ICQPQueryString. */
#define ICQP_STRING_MENU1 1 /* main window menu entries, at most 79 bytes */
#define ICQP_STRING_MENU2 2
#define ICQP_STRING_MENU3 3
#define ICQP_STRING_CAPTION 98    /* message-window button caption, at most 29 bytes */
#define ICQP_STRING_ALTCAPTION 99 /* caption of a history plug-in (used without 98) */
#define ICQP_STRING_ICON 100      /* icon file (PNG or SVG); relative to the module's folder */

/* Commands given to ICQPMenu. */
#define ICQP_COMMAND_BUTTON 98    /* the plug-in's message-window button was pressed */
#define ICQP_COMMAND_MSGWINDOW 99 /* given to ICQExecPluginOption by the message window */

/* First window id of the message-window buttons. */
#define ICQP_FIRST_BUTTON_ID 9000

/* The menu entry data sent with UM_PLUGINMENU (5365) to the main window, valid
   only during the call. */
typedef struct ICQPluginMenuEntry {
    const char* icon; /* icon file name, or null for none */
    uint16_t menu;    /* 1, 2 or 3: the string it came from */
    uint16_t plugin;  /* the plug-in's number */
    char text[80];
} ICQPluginMenuEntry;

#define ICQP_CAPTION_SIZE 30

/* Entry points a plug-in may export (names as given). */
typedef int (*ICQPConfigureEntry)(ICQSession* session, void* module);
typedef void (*ICQPInitializeEntry)(ICQSession* session, TelvoWindow mainWindow);
typedef void (*ICQPTerminateEntry)(ICQSession* session);
typedef void (*ICQPAddConfigPageEntry)(ICQSession* session, TelvoWindow notebook);
typedef void (*ICQPAddUserPageEntry)(ICQSession* session, ICQUser* user, TelvoWindow notebook);
typedef void (*ICQPMessageReceivedEntry)(ICQSession* session, uint32_t uin, ICQMessage* message);
typedef void (*ICQPSystemEventEntry)(ICQSession* session, int event);
typedef void (*ICQPUserEventEntry)(ICQSession* session, ICQUser* user, int event);
/* user: the user the menu or button belongs to, or what the caller gives. */
typedef intptr_t (*ICQPMenuEntry)(ICQSession* session, ICQUser* user, int command,
                                  TelvoWindow window);
/* uin 0 and a null message when nothing is unread. */
typedef void (*ICQPMessageChangedEntry)(ICQSession* session, uint32_t uin, ICQMessage* message);
typedef const char* (*ICQPQueryStringEntry)(int id);
typedef int (*ICQPInterfaceVersionEntry)(void);
/* Resolved and kept, never called. */
typedef void (*ICQPOpenEntry)(void);

/* Creates a push button in a message window for ICQPAddMsgButtons; set by the
   interface library. Returns non-zero when the button was made. */
typedef int (*ICQPButtonFactory)(TelvoWindow parent, int id, const char* caption);

#ifdef __cplusplus
extern "C" {
#endif

/* ---- exported by the core for the other libraries ----
   Three of them share their names and prototypes with plug-in entry points; a
   plug-in that defines its own keeps its own (the core only takes entry points
   that live in the plug-in's file). */

/* Calls every plug-in's ICQPAddConfigPage (options notebook being built). */
void ICQPAddConfigPage(ICQSession* session, TelvoWindow notebook);
/* Calls every plug-in's ICQPAddUserPage (user information notebook being built). */
void ICQPAddUserPage(ICQSession* session, ICQUser* user, TelvoWindow notebook);
/* Calls every plug-in's ICQPMessageReceived. */
void ICQPMessageReceived(ICQSession* session, uint32_t uin, ICQMessage* message);
/* One button per plug-in with a caption, ids from firstId on (through the
   button factory); returns the id after the last button. */
int ICQPAddMsgButtons(ICQSession* session, TelvoWindow parent, int firstId);
/* Sets the function ICQPAddMsgButtons creates buttons with. */
void ICQPSetButtonFactory(ICQPButtonFactory factory);
/* Command 98/99: key is a button's window id; else key is a plug-in number.
   Returns ICQPMenu's result; 0 when no plug-in matches; the plug-in entry
   (as a non-zero value) when it has no ICQPMenu. */
intptr_t ICQExecPluginOption(ICQSession* session, ICQUser* user, int command, int key,
                             TelvoWindow window);
/* 1 when a loaded plug-in keeps history (caption from string 99), else 0. */
int ICQQueryHistoryPlugin(ICQSession* session);

#ifdef __cplusplus
}

/* ---- core-internal operations ---- */

#include <string>

namespace telvo::plugins {

// Finds and loads "<ProgramPath>plugins/*.so", or for an installed program
// (ProgramPath the data folder beside the modules) the module folder's
// "plugins/" (name order). Load failures are
// logged with a readable reason and keep their number.
void loadPlugins(ICQSession* session);
// ICQPInitialize, menu entries (5365, sent to the main window) and captions;
// on the interface thread.
void initializePlugins(ICQSession* session, TelvoWindow mainWindow);
// ICQPTerminate and unloading of every plug-in.
void unloadPlugins(ICQSession* session);

void systemEvent(ICQSession* session, int event);
void userEvent(ICQSession* session, ICQUser* user, int event);
void messageReceived(ICQSession* session, uint32_t uin, ICQMessage* message);
void messageChanged(ICQSession* session, uint32_t uin, ICQMessage* message);

// How many entries the session's plug-in list has (loaded or not).
int pluginCount(ICQSession* session);

}  // namespace telvo::plugins

#endif /* __cplusplus */
