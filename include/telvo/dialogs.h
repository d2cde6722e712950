/* Exports of the dialog library (libtelvodlg.so): search and add, user
   information and user flags, the own details, away and query windows, file
   and colour selection, message boxes and the About box. */
#pragma once

#include <stdint.h>

#include "telvo/dialogdata.h"
#include "telvo/types.h"
#include "telvo/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

/* String sources for ICQMessageBox and ICQMntDialog. */
#define ICQ_MODULE_CORE 0    /* the core's string table (ICQLoadMsg) */
#define ICQ_MODULE_DIALOGS 1 /* this library's strings */
#define ICQ_MODULE_KIT 2     /* the tools library's strings (ICQLoadKitString) */
/* 3: the chat window library's strings (ICQLoadChatString, see chatwin.h). */

/* Message box styles (buttons in the low nibble, an icon above). */
#define ICQ_MB_OK 0x0000
#define ICQ_MB_OKCANCEL 0x0001
#define ICQ_MB_RETRYCANCEL 0x0002
#define ICQ_MB_YESNO 0x0004
#define ICQ_MB_YESNOCANCEL 0x0005
#define ICQ_MB_QUERY 0x0010
#define ICQ_MB_WARNING 0x0020
#define ICQ_MB_INFORMATION 0x0030
#define ICQ_MB_ERROR 0x0040
/* Buttons pressed. */
#define ICQ_MBID_OK 1
#define ICQ_MBID_CANCEL 2
#define ICQ_MBID_RETRY 4
#define ICQ_MBID_YES 6
#define ICQ_MBID_NO 7
#define ICQ_MBID_ERROR 0xFFFF

/* Loads the window classes of the library; returns a non-zero handle of the
   dialog manager (released by ICQDlgTerminate). anchor is unused. */
uint32_t ICQDlgInitialize(ICQSession* session, void* anchor);
void ICQDlgTerminate(ICQSession* session, uint32_t handle);

/* Modal box whose caption is the string before its first "." and whose text
   the rest; owner 0 is the session's main window. The button pressed. */
int ICQMessageBox(ICQSession* session, TelvoWindow owner, uint32_t module, int stringId,
                  uint32_t style);
/* The modal About box, owned by owner. */
void ICQAboutBox(ICQSession* session, TelvoWindow owner);

/* The search window "Search/Add" (one per session; a second call focuses it). */
int ICQDlgOpenSearch(ICQSession* session);
/* The user information notebook ("UserInfo") and the user flags window ("UserFlags"). */
int ICQDlgOpenUserInfo(ICQSession* session, ICQUser* user, TelvoWindow owner);
int ICQDlgOpenUserFlags(ICQSession* session, ICQUser* user, TelvoWindow owner);
/* The own details and logon options ("CurrentUser"). */
int ICQDlgOpenCurrentUser(ICQSession* session, TelvoWindow owner);
/* The away window ("AwayMsg") for a reply code and text; non-zero when shown. */
int ICQAwayMsg(ICQSession* session, ICQUser* user, TelvoWindow owner, int code, const char* text);
/* Modal confirmation of the text sent with a request or refusal (types 0 to 4):
   1 for "Ok" (buffer holds the text), 0 for "Cancel" or while another one is open. */
int ICQDlgOpenQueryWindow(ICQSession* session, uint32_t uin, TelvoWindow owner, int type,
                          const char* nick, int size, char* buffer);
/* Lets the user pick a file whose path goes into control id of dialog;
   pattern may be null. 1 when a file was chosen. */
int ICQSelectFile(TelvoWindow dialog, int id, ICQDialogData* data, const char* pattern,
                  const char* title);
/* Colour window for owner, speaking the colour protocol through message. 1 when opened. */
int ICQSelectColor(TelvoWindow owner, ICQSession* session, uint32_t message);

/* Runs a dialog of any library as a window job under the position key name:
   function builds it on the interface thread with argument. 1 when the job
   was taken; 0 (and a line in the system log) when not. */
int ICQProcessDialog(ICQSession* session, ICQUser* user, const char* name,
                     ICQWindowFunction function, void* argument);

/* Options pages of this library: "Options.Default user options" (the default
   user flags), then the Auto-Open/Icons page. The last mount's result. */
int ICQConfigureDialogManager(ICQSession* session, TelvoWindow notebook);

#ifdef __cplusplus
}

#include <string>

namespace telvo::dialogs {

// Splits a title string at its first ".": caption before, text after (empty
// when there is no ".").
void splitTitle(const std::string& title, std::string& caption, std::string& text);
// A text of a string source (ICQ_MODULE_*), empty when missing.
std::string moduleString(uint32_t module, int id);

}  // namespace telvo::dialogs

#endif /* __cplusplus */
