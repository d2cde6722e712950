/* Server protocol exports of the core library: status and connection, and the
   commands the interface sends through the login server. */
#pragma once

#include <stdint.h>

#include "telvo/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Session events raised by the connection (UM_SYSTEMEVENT). */
#define ICQ_EVENT_ONLINE 1
#define ICQ_EVENT_OFFLINE 2
#define ICQ_EVENT_STATUS 3
#define ICQ_EVENT_CONNECTING 4
#define ICQ_EVENT_LOGON_COMPLETE 9
#define ICQ_EVENT_GO_AWAY 12
#define ICQ_EVENT_TRY_AGAIN 13
#define ICQ_EVENT_REJECTED 19
#define ICQ_EVENT_CONTACTED 20
#define ICQ_EVENT_NETWORK_ERROR 21

/* Default limit of a message through the server, bytes in the network code
   page (setting "SRVMsgMax"); direct messages keep ICQ_MSG_MAX. */
#define ICQ_SRV_MSG_MAX 450
#define ICQ_MSG_MAX 955

/* ---- connection ---- */

/* Changes the status, logs on or goes offline (-1 or 0x1FF). Returns mode afterwards. */
int ICQSetMode(ICQSession* session, int32_t mode);
/* On a thread of its own: closes peer connections, then goes offline. Thread token. */
int ICQGoOffline(ICQSession* session);
/* On a thread of its own: goes offline and stays offline ("MODE" = -1). Thread token. */
int ICQDisconnect(ICQSession* session);
/* Goes offline and logs on again about 3 seconds later. Returns the session. */
ICQSession* ICQRecconect(ICQSession* session);
/* The machine is about to sleep: says goodbye and goes offline, keeping the
   wanted status; ICQRetryNow after the wake-up (or a few seconds) logs on
   again. 1 when a connection was ended. */
int ICQPrepareForSleep(ICQSession* session);

/* Where the connection stands, as the user and telvo-ctl see it. */
#define ICQ_CONNECTION_OFFLINE 0    /* the user chose it */
#define ICQ_CONNECTION_CONNECTING 1 /* logon sent or about to be */
#define ICQ_CONNECTION_ONLINE 2
#define ICQ_CONNECTION_LOST 3     /* no answer, sent away, network error */
#define ICQ_CONNECTION_REJECTED 4 /* the password was refused */
#define ICQ_CONNECTION_WAITING 5  /* the server said try again */
#define ICQ_CONNECTION_STALLED 6  /* logged on, the server silent for a while */
/* One of ICQ_CONNECTION_*; *retryIn (may be null) gets the seconds until the
   next automatic logon, 0 when none is planned. */
int ICQConnectionState(ICQSession* session, int32_t* retryIn);
/* The line the user reads ("Server not answering: retrying in 12 s"), cut to
   size - 1 bytes and terminated; its length. */
int ICQConnectionText(ICQSession* session, char* buffer, int size);
/* Logs on at once when an automatic logon is planned (lost or waiting); 1
   when it started, else 0. */
int ICQRetryNow(ICQSession* session);

/* Bytes left for the text (and second text) in the network code page, the
   terminating zero counted: through the server ("SRVMsgMax") or direct
   (ICQ_MSG_MAX). Negative: that many bytes too many. */
int ICQMessageRoom(ICQSession* session, const char* text, const char* secondText, int direct);
/* The same for a text to uin in a code page (-1: the contact's). */
int ICQMessageRoomIn(ICQSession* session, uint32_t uin, const char* text, const char* secondText,
                     int direct, int codepage);

/* ---- commands through the server ---- */

/* 1 when sent; 0 and a warning alert when not connected, when the text is too
   long for the server, or when it cannot be converted. window 0 = main window. */
int ICQMsgServer(ICQSession* session, TelvoWindow window, uint32_t uin, uint16_t type,
                 const char* text, const char* secondText);
/* The same in a given code page (-1: the contact's). A text with characters
   the code page lacks is not sent: 0 and a warning alert. */
int ICQMsgServerIn(ICQSession* session, TelvoWindow window, uint32_t uin, uint16_t type,
                   const char* text, const char* secondText, int codepage);
/* The token of the last message through the server this thread queued (0
   none): call it right after ICQMsgServer to know the message again. */
uint32_t ICQLastQueuedMessage(void);
/* What became of a token's message (the message window also gets
   UM_NOTDELIVERED when it was not delivered). */
#define ICQ_DELIVERY_WAITING 0
#define ICQ_DELIVERY_DELIVERED 1
#define ICQ_DELIVERY_NOT_DELIVERED 2
#define ICQ_DELIVERY_UNKNOWN 3 /* too old */
int ICQMessageDelivery(ICQSession* session, uint32_t token);
int ICQRequestBasicInfo(ICQSession* session, TelvoWindow unused, uint32_t uin);
int ICQSearchByUin(ICQSession* session, TelvoWindow window, uint32_t uin);
/* Null texts count as empty. */
int ICQSearchUser(ICQSession* session, TelvoWindow window, const char* nick, const char* firstName,
                  const char* lastName, const char* email);
int ICQCloseSearch(ICQSession* session, TelvoWindow unused);
TelvoWindow ICQSetSearchWindow(ICQSession* session, TelvoWindow window);
int ICQCanRequestUserInfo(ICQSession* session);
int ICQRequestExtendedInfo(ICQSession* session, TelvoWindow unused, uint32_t uin);
/* 0 sent (or cancelled), -1 not connected. */
int ICQReAskAut(ICQSession* session, TelvoWindow window, ICQUser* user);
/* 0 sent or cancelled, -1 not connected. */
int ICQRequestAut(ICQSession* session, TelvoWindow window, uint32_t uin, const char* nick,
                  const char* email, const char* firstName, const char* lastName);
int ICQAuthorize(ICQSession* session, TelvoWindow window, uint32_t uin);
int ICQRefuse(ICQSession* session, TelvoWindow window, uint32_t uin, const char* nick);
ICQSession* ICQConfirmUser(ICQSession* session, ICQUser* user);
ICQUser* ICQAddNewUser(ICQSession* session, uint32_t uin, const char* nick, const char* email,
                       const char* firstName, const char* lastName);

/* Own basic information (sub-command 1000) and security settings (1060, only
   when changed); 1 when sent. */
int ICQSendBasicInfo(ICQSession* session);
int ICQSendSecurity(ICQSession* session);

#ifdef __cplusplus
}
#endif
