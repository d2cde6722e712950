/* The request block of the command channel (request 5): answers beyond 0 (done)
   and -1 (failed), shared by the session and telvo-ctl. */
#pragma once

/* Type 1, send a message: why it was not sent. */
#define ICQ_SEND_NOT_CONNECTED (-2)
#define ICQ_SEND_UNKNOWN_CONTACT (-3)
/* The 32-bit count of bytes too many follows at ICQ_SEND_EXCESS_AT. */
#define ICQ_SEND_TOO_LONG (-4)
#define ICQ_SEND_EXCESS_AT 9
/* The text's characters the code page lacks, or an unknown code page: the
   reason, a terminated text, replaces the message at ICQ_SEND_TEXT_AT. A
   sender may name the code page (number or name, terminated) right after the
   message's zero; without it the contact's applies. */
#define ICQ_SEND_UNSENDABLE (-5)
#define ICQ_SEND_TEXT_AT 9
/* Sent (0) through the server: the 32-bit token of the message replaces the
   text at ICQ_SEND_TOKEN_AT (0 when it went directly); request type 45 with
   the token as subject answers one byte: 0 waiting for the server's
   acknowledgement, 1 delivered, 2 not delivered, 3 unknown. */
#define ICQ_SEND_TOKEN_AT 9
#define ICQ_REQUEST_DELIVERY 45

/* Type 5, the session: [3] connecting, [4..7] mode, [8] connection state
   (ICQ_CONNECTION_*), [9..12] seconds to the next automatic logon, then the
   resends count; a shorter block gets the fields that fit. */
#define ICQ_SESSION_STATE_AT 8
#define ICQ_SESSION_RETRY_AT 9
#define ICQ_SESSION_RESENDS_AT 13
#define ICQ_SESSION_BLOCK_SIZE 17
