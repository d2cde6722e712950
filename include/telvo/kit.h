/* Exports of the tools library (libtelvokit.so): profile access, the user
   database and the status modes table. */
#pragma once

#include <stdint.h>

#include "telvo/dialogdata.h"
#include "telvo/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- profile access ----
   Buffers belong to the caller; a size always counts the terminating zero and
   every result is terminated. Text is stored without a terminating zero,
   numbers as signed decimal text. Per-user keys live in the application named
   by the own UIN in signed decimal. */

/* Null application means "MAIN", null key "ProgramPath", null default ".\\". */
char* ICQQueryPrfString(TelvoProfile profile, const char* application, const char* key,
                        const char* defaultText, char* buffer, int size);
/* ICQQueryPrfString with the session's profile. */
char* ICQQueryProfileString(ICQSession* session, const char* application, const char* key,
                            const char* defaultText, char* buffer, int size);
/* Reads a key of the UIN application; the default when there is no profile. */
char* ICQLoadString(ICQSession* session, const char* key, int size, char* buffer,
                    const char* defaultText);
/* Writes a key of the UIN application (null text = empty text); returns the text written. */
const char* ICQSaveString(ICQSession* session, const char* key, const char* text);
/* An absent or empty value gives the default; a text without leading digits gives 0. */
int32_t ICQLoadLong(ICQSession* session, const char* key, int32_t defaultValue);
int32_t ICQSaveLong(ICQSession* session, const char* key, int32_t value);
/* The number under "ReservedKeys", 0 when absent. */
int32_t ICQQueryReserved(ICQSession* session, const char* key);

/* Dialog helpers: they use the block's session, user and work buffer.
   ICQLoadDlgText leaves the control as it is while the key is unset. */
void ICQLoadDlgText(ICQDialogData* data, TelvoWindow dialog, int id, const char* key);
/* At most 254 bytes of the control's text; returns the text written (the work buffer). */
const char* ICQSaveDlgText(ICQDialogData* data, TelvoWindow dialog, int id, const char* key);
/* Buttons of a group have consecutive ids from firstId, in the order of values,
   a list ended by -1. */
void ICQLoadRadioButton(ICQDialogData* data, TelvoWindow dialog, int firstId, const char* key,
                        int32_t defaultValue, const int16_t* values);
/* The value saved, or -1 (nothing saved) when no button is checked. */
int32_t ICQSaveRadioButton(ICQDialogData* data, TelvoWindow dialog, int firstId, const char* key,
                           const int16_t* values);

/* ---- user database: application "db." + UIN; a null user is the own user ---- */

/* The value, or the empty text when absent. */
char* ICQLoadUserDB(ICQSession* session, ICQUser* user, const char* key, int size, char* buffer);
/* A null or empty text removes the key (result null); else the text written. */
const char* ICQSaveUserDB(ICQSession* session, ICQUser* user, const char* key, const char* text);
/* Sets the control's text to the value (empty when absent); buffer receives it. */
void ICQDlgLoadUserDB(ICQDialogData* data, TelvoWindow dialog, int id, const char* key, int size,
                      char* buffer);
/* Saves at most size - 1 bytes of the control's text (kept in buffer); the result of ICQSaveUserDB.
 */
const char* ICQDlgSaveUserDB(ICQDialogData* data, TelvoWindow dialog, int id, const char* key,
                             int size, char* buffer);
/* Fills the list control id with the countries and selects the stored one
   (key holds the code, key + ".name" the name); enables it when the list was
   read, disables it otherwise. 1 when the list was read. */
int ICQDlgLoadUserCountry(ICQDialogData* data, TelvoWindow dialog, int id, const char* key);
/* Saves code and name of the selected item (id 0: dialog itself is the list).
   With no selection removes the key. The code saved, 0 when none. */
int32_t ICQDlgSaveUserCountry(ICQDialogData* data, TelvoWindow dialog, int id, const char* key);
/* Reads the country list named by "MAIN"/"CtryFile" into the list control
   (id 0: the window itself; window 0: parse only) and selects code (0 = none).
   1 when the file was read, 0 when it could not be opened. */
int ICQLoadCtryList(ICQSession* session, int32_t code, TelvoWindow window, int id);

/* Texts of the user record's block; the empty text for a null record or a short block. */
const char* ICQQueryUserNick(const ICQUser* user);
const char* ICQQueryUserEmail(const ICQUser* user);
const char* ICQQueryUserFirstName(const ICQUser* user);
const char* ICQQueryUserLastName(const ICQUser* user);
const char* ICQQueryUserSound(const ICQUser* user);
/* The user's nick; for a null user the own nick of the session. */
const char* ICQQueryNick(ICQSession* session, const ICQUser* user);

/* ---- status modes ---- */

#define ICQ_MODE_COUNT 10     /* entries of the modes table */
#define ICQ_MODE_PAGE_COUNT 7 /* modes the options pages offer */
#define ICQ_MODE_OFFLINE_BIT 0x10000000
#define ICQ_ICON_CONNECTING 7

/* The modes table: ICQ_MODE_COUNT values ended by -1. Read-only. */
const int32_t* ICQQueryModes(void);
/* The current mode's name into buffer; returns its icon number. */
int ICQQueryModeName(ICQSession* session, int size, char* buffer);
/* 1 when flags enable the session's current mode (bit 28: offline), else 0. */
int ICQQueryModeFlag(ICQSession* session, int32_t flags);
/* Name of a table value as options pages show it (at most 19 bytes); the
   "Interface"/"mode:%04x" name wins. Returns buffer. */
char* ICQQueryModeText(ICQSession* session, int32_t mode, int size, char* buffer);
/* Labels and checks the check boxes firstId .. firstId + 6 (and offlineId when not 0). */
void ICQLoadModeFlags(TelvoWindow dialog, int firstId, int offlineId, const char* key,
                      int32_t defaultValue, ICQDialogData* data);
/* Stores the check boxes as a flag word; returns it. */
int32_t ICQSaveModeFlags(TelvoWindow dialog, int firstId, int offlineId, const char* key,
                         ICQDialogData* data);

/* ---- HTTP client for plug-ins ---- */

#define ICQ_HTTP_NO_TIMEOUT (-10)    /* the receive time-out could not be set */
#define ICQ_HTTP_NO_CONNECTION (-11) /* the connection could not be made */
#define ICQ_HTTP_SEND_FAILED (-12)   /* not sent whole; or host or path holds CR/LF, or too long */
#define ICQ_HTTP_NO_HOST (-13)       /* the host name could not be resolved */
#define ICQ_HTTP_NO_SOCKET (-14)     /* no socket could be created */

/* Connects to host port 80 and sends a GET for path. *address (network order)
   is resolved from host when 0 and kept for later calls. The connected socket
   (the caller reads and closes it) or one of the codes above. */
int32_t ICQSendHTTPRequest(ICQSession* session, const char* host, const char* path,
                           uint32_t* address);
/* One receive into buffer (not terminated; its first byte is zeroed first):
   bytes received, 0 at the end of the answer, -1 on error or time-out. */
int ICQhttpRecv(ICQSession* session, int32_t socket, char* buffer, int size);

/* ---- URLs and desktop objects ---- */

#define ICQ_URL_REFUSED (-1)

/* Opens url with "url:BROWSER" (default xdg-open) and the argument template
   "url:PARMS" (default %s; "%s" stands for the URL). 0 when started;
   ICQ_URL_REFUSED for a URL that begins with "-" or holds control
   characters, or when the browser could not be started. */
int ICQOpenURL(ICQSession* session, const char* url);
/* Saves url as a link on the desktop ("url:FOLDER", default the desktop
   folder), titled with description, whose ";" become "," in place. 1 when
   made, 0 on failure. */
int ICQCreateURLObject(ICQSession* session, const char* url, char* description);
/* Makes or refreshes the launcher that logs on with the own UIN and sets
   "OBJECT" to 0. 1 when made, 0 when the launcher folder does not exist. */
int ICQCreateObject(ICQSession* session);
/* The session's local code page (1208 for a null session). */
uint32_t ICQQueryLocalCodepage(ICQSession* session);

/* ---- automatic away on desktop lock-up ---- */

#define ICQ_AUTOAWAY_SLOTS 5

/* Installs or releases the desktop lock watch; the watch calls ICQLockupHook
   (any thread) whenever the desktop gets locked. */
typedef void (*ICQLockupWatch)(void);
void ICQSetLockupWatch(ICQLockupWatch install, ICQLockupWatch release);
void ICQLockupHook(void);
/* The desktop's idle time in seconds (the idle watch calls it, any thread);
   ICQVerifyEvent switches to "AAwayMode" after "AAwayIdle" minutes (default 10)
   and to N/A after "ANAIdle" minutes (default 20) from a mode "AAwayFlg"
   enables, and back to the mode before once the desktop is in use again. */
void ICQIdleHook(uint32_t idleSeconds);
/* Enters the session (with its main window) into the table; 0 and the log
   line "Failure adding auto-away table" when the table is full. */
int ICQAddAutoAway(ICQSession* session);
/* Removes every entry of the session; the watch is released with the last. */
int ICQRemoveAutoAway(ICQSession* session);
/* Called every second: after a lock-up, switches to "AAwayMode" (default 1)
   once when "AAwayFlg" (the record's autoAwayModes) enables the current
   mode. 1 when it switched. */
int ICQVerifyEvent(ICQSession* session);

/* Text of the tools library's string table (at most size - 1 bytes, terminated;
   empty when the id is missing). The length copied. */
int ICQLoadKitString(int id, int size, char* buffer);

#ifdef __cplusplus
}
#endif
