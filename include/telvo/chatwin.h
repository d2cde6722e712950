/* Exports of the chat window library (libtelvocht.so): the chat window, its
   text view, the chat options page and the file transfer windows. */
#pragma once

#include <stdint.h>

#include "telvo/chat.h"
#include "telvo/transfer.h"
#include "telvo/types.h"

/* String source of this library for ICQMntDialog (next to ICQ_MODULE_* of
   dialogs.h); its texts come from ICQLoadChatString. */
#define ICQ_MODULE_CHAT 3

/* Chat window controls and commands. */
#define CHATWIN_ENTRY 255
#define CHATWIN_VIEW 266
#define CHATWIN_SCROLL 901
#define CHATWIN_OVERRIDE 1000
#define CHATWIN_BACKGROUND 1001
#define CHATWIN_FOREGROUND 1002

/* Window options of the chat record (windowOptions). */
#define CHATWIN_OPT_OVERRIDE 0x1
#define CHATWIN_OPT_TOP 0x2
#define CHATWIN_OPT_HIDDEN 0x4
#define CHATWIN_OPT_HIDE 0x8

/* Chat window messages of the interface's own protocol. */
#define CHATWIN_RUNSCRIPT 4107 /* command file name, profile handle */
#define CHATWIN_BGCOLOUR 4108  /* colour protocol: function code, value */
#define CHATWIN_FGCOLOUR 4109

#ifdef __cplusplus
extern "C" {
#endif

/* Called once by the loader on the interface thread, after the application
   object exists: installs the chat window interface of the core
   (ICQSetChatWindowInterface) and the transfer window opener
   (ICQSetTransferWindowOpener). anchor is unused; 0. */
int ICQChatInitialize(void* anchor);

/* The chat-system handle of a session (the chat bitmaps); null on failure.
   Any thread. */
void* ICQChatStart(ICQSession* session, TelvoWindow window);
/* Releases the handle; nothing for null. */
void ICQChatStop(ICQSession* session, void* chatSystem);

/* Creates the chat window of the record (hidden until UM_ACTIVATE) and returns
   its client window, 0 on failure. From a core thread the window is made on
   the interface thread (bounded wait). */
TelvoWindow ICQOpenChatWin(ICQChatSession* chat);

/* Opens the progress window of a new transfer (the transfer window opener);
   0 on failure. Any thread, as ICQOpenChatWin. */
TelvoWindow ICQOpenTransferWin(ICQSession* session, ICQTransfer* transfer);

/* Closes every chat and transfer window of the session at once (interface
   thread), letting go of their records. The session's stop calls it before
   the peer state goes. */
void ICQChatCloseSession(ICQSession* session);

/* Adds the chat options page to the options notebook; the notebook's answer. */
int ICQConfigureChatSystem(ICQSession* session, TelvoWindow notebook);

/* A text of this library's string table into buffer (size bytes, always
   terminated); its length, 0 when the id is unknown. */
int ICQLoadChatString(int id, int size, char* buffer);

#ifdef __cplusplus
}
#endif
