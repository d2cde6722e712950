/* Contact list, user records and message queues of the core library. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "telvo/message.h"
#include "telvo/types.h"
#include "telvo/user.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- contact list ---- */

/* The live (not deleted) user with that UIN; null when none or while the session stops. */
ICQUser* ICQQueryUser(ICQSession* session, uint32_t uin);
/* Adds a user, or updates the flags of the live one. Null strings are allowed.
   Null for UIN 0 or when out of memory. */
ICQUser* ICQAddUser(ICQSession* session, uint32_t uin, const char* nick, const char* email,
                    const char* firstName, const char* lastName, const char* sound, uint32_t flags);
/* The record that now stands for the user: a new one carrying the new strings,
   or the old one when out of memory. The old record is purged later. */
ICQUser* ICQRefreshUser(ICQUser* user, const char* nick, const char* email, const char* firstName,
                        const char* lastName, const char* sound);
/* Marks the user deleted; returns its session. */
ICQSession* ICQDeleteUser(ICQUser* user);
/* Replaces the flags (UF_*); 0. */
int ICQSetUserFlags(ICQUser* user, uint32_t flags);
/* Marks the contact list changed: the file is written at the next minute; 0. */
int ICQSaveContactList(ICQSession* session);
/* Marks the list display stale: the list is rebuilt at the next timer pass; 0. */
int ICQRedrawUsers(ICQSession* session);
/* Sets the display filter (low byte: categories 0 to 7), saves it as "USERFLT"; 0. */
int ICQSetFilter(ICQSession* session, uint16_t filter);
/* The user's session, null for a null user. */
ICQSession* ICQQueryUserConnct(ICQUser* user);
/* Bitmap number of the status strip for a status word (-1 gives 10). */
int ICQQueryModeBitmap(int32_t mode);
/* Stores the own details and tells the server what changed; 0. */
int ICQSaveUserInfo(ICQSession* session, const char* nick, const char* firstName,
                    const char* lastName, const char* email, int authorize);

/* ---- message records ---- */

/* Type of the user's oldest message, or (null user) of the oldest system item; 0 when empty. */
int ICQQueryMsgType(ICQSession* session, ICQUser* user);
/* Title index (0 to 15; MSG_TITLE_UNKNOWN for unknown types and a null record).
   Writes the title formatted with name into buffer when buffer is not null. */
int ICQQueryMsgTitle(ICQSession* session, const ICQMessage* message, const char* name, int size,
                     char* buffer);
/* Sends UM_TITLE (title text, index << 16 | type) to the window. */
void ICQSetWindowTitle(TelvoWindow window, ICQSession* session, const ICQMessage* message,
                       const char* name);
/* Closes the shown message of the user (null: the system item) and shows the next
   one in the same window, or closes the window; 0. */
int ICQReadNext(ICQSession* session, ICQUser* user, TelvoWindow window);
/* 1 when message was the head of the user's queue (null user: of the system queue)
   and was deleted; 0 and nothing changed otherwise. action: the window type that
   will be composed next, with MSG_ACTION_COMPOSE when an answer follows. */
int ICQDeleteMessage(ICQSession* session, ICQUser* user, TelvoWindow window, ICQMessage* message,
                     int action);
/* One contact's unread messages: what the tray, the title, notifications and
   the command channel all count. */
typedef struct ICQUnread {
    uint32_t uin;
    uint32_t count;
    char nick[32]; /* UTF-8, cut on a character boundary, always terminated */
} ICQUnread;
/* Fills up to capacity entries in list order for the contacts whose queues hold
   messages; returns how many contacts have unread messages (may exceed capacity).
   After every change of a queue the core posts UM_UNREAD (UIN, 0) to the main window. */
int ICQQueryUnread(ICQSession* session, ICQUnread* items, int capacity);
/* Posts to the main window when there is one; 1 when posted. */
int ICQPostMessage(ICQSession* session, uint32_t message, TelvoParam first, TelvoParam second);

#ifdef __cplusplus
}

/* ---- core-internal operations, for the other subsystems of the core ---- */

#include <string>

#include "telvo/clock.h"

namespace telvo::contacts {

// Creates the contact list, the system queue and this subsystem's state of a
// session and loads "USERFLT". Called once at start, before anything else here.
bool attachSession(ICQSession* session);
// Frees this subsystem's state; after the final save, before the pool goes.
void detachSession(ICQSession* session);

// Loads the contact file (start-up thread, before plug-ins load). Posts the
// Part's warnings; an unreadable file is never overwritten in this session.
void loadContactFile(ICQSession* session);
// Writes the contact file when the list is marked changed (timer minute, ICQStop).
// False when a write was due and failed; the changes stay marked.
bool saveContactFileIfChanged(ICQSession* session);
// The file name: data path, own UIN, ".DAT".
std::string contactFileName(ICQSession* session);

// Timer thread: every 10 ms; rebuilds the list display when it is stale.
void rebuildIfStale(ICQSession* session);
// Timer thread: once a minute.
void minuteHousekeeping(ICQSession* session);
// The first live contact in list order whose details are incomplete and not
// asked for yet, or 0. A walk that found none is not repeated before the list
// display is rebuilt again (every change of a record marks it stale).
uint32_t nextIncompleteContact(ICQSession* session);
// Timer thread: every twelfth minute; removes "db.<UIN>" of users not in the list.
void purgeUserDatabase(ICQSession* session);

// Message delivery from the server receiver (sequence 0, flags 0) and from peer
// connections. text is in the remote code page, length bytes (no NUL needed);
// sent is the sender's time or null. The sender's user record or null. kept,
// when given, is set false when the message was kept nowhere (a full queue
// with history off, no memory): a peer is then answered busy.
ICQUser* deliverMessage(ICQSession* session, uint32_t uin, uint16_t type, const DateTime* sent,
                        size_t length, const char* text, uint32_t sequence, uint16_t flags,
                        bool* kept = nullptr);

// External request 5 type 6: selector 1 nick, 2 first name, 3 last name,
// 4 e-mail, 5 dotted IP (empty while offline). 0, or -1 when the UIN is not a
// live user. buffer is always terminated when size > 0.
int queryUserField(ICQSession* session, uint32_t uin, int selector, char* buffer, size_t size);

// A user-information reply being consumed field by field.
struct ReplyCursor {
    const uint8_t* data = nullptr;
    size_t remaining = 0;
};
// Each writer consumes one field and stores it in "db.<UIN>" under key (user
// null: consumed, not stored). A field that does not fit ends the reading:
// nothing is stored, remaining becomes 0 and the result is false.
bool storeUserText(ICQSession* session, ICQUser* user, const char* key, ReplyCursor& reply);
bool storeUserByte(ICQSession* session, ICQUser* user, const char* key, ReplyCursor& reply);
bool storeUserWord(ICQSession* session, ICQUser* user, const char* key, ReplyCursor& reply);
bool storeUserLong(ICQSession* session, ICQUser* user, const char* key, ReplyCursor& reply);

}  // namespace telvo::contacts

#endif /* __cplusplus */
