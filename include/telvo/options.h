/* The options notebook "Main settings" and its page protocol. Every page is a
   window that gets UM_SETDATA (5496) with the dialog data block (load; the page
   keeps the block), UM_PAGESAVE (5355, save) and UM_PAGEDISCARD (5356,
   discard). Pages are built by each library's page export while the notebook
   is built, in tab order. */
#pragma once

#include <stdint.h>

#include "telvo/dialogdata.h"
#include "telvo/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ICQ_TAB_MAJOR 64  /* a tab of its own */
#define ICQ_TAB_MINOR 128 /* a page behind the last major tab */
#define ICQ_TAB_NONE 0    /* follows the page before it without a tab */

/* Notebook push buttons. */
#define ICQ_OPTIONS_OK 125
#define ICQ_OPTIONS_CANCEL 108

/* Builds a page as a window whose parent is the notebook and returns its
   handle (0: no page). The window answers the page protocol. */
typedef TelvoWindow (*ICQPageFunction)(TelvoWindow notebook, int dialogId);

/* Shows and focuses the notebook, or opens it. 1 when shown or opening. */
int ICQOpenConfigDlg(ICQSession* session);

/* The client's shortcut keys for a window of the client (key code: scan code
   in the high byte, character in the low byte): Escape closes a window other
   than the main window while "ESC2CLOSE" is on, Enter without a character
   opens "Debug Modes", F11 rebuilds the contact list, F12 reconnects. 1 when
   the key is one of them. */
int ICQChkKbrd(ICQSession* session, TelvoWindow window, int key);

/* Inserts the page made by function as the notebook's last page; its tab and
   status texts are string stringId of module (ICQ_MODULE_* of dialogs.h)
   split at the first ".". The page window, 0 when it could not be made. */
TelvoWindow ICQMntDialog(TelvoWindow notebook, uint32_t style, ICQPageFunction function,
                         uint32_t module, int dialogId, int stringId);

/* Page exports, each (session, notebook); the result of the last mount. */
int ICQConfigureNetwork(ICQSession* session, TelvoWindow notebook);
int ICQConfigureTools(ICQSession* session, TelvoWindow notebook);
int ICQConfigureSkinManager(ICQSession* session, TelvoWindow notebook);
int ICQSkinManagerOptions(ICQSession* session, TelvoWindow notebook);
/* ICQConfigureChatSystem (the chat window library) is looked up by name;
   ICQConfigureDialogManager is in dialogs.h. */

#ifdef __cplusplus
}
#endif
