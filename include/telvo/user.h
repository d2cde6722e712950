/* The user record: one contact of the session's contact list. C code sees it opaque. */
#pragma once

#include "telvo/types.h"

/* User flags. Those with a letter are saved in the contact file. */
#define UF_CONFIRMED 0x00000001u   /* confirmed member of the server contact list */
#define UF_BLINK 0x00000002u       /* blink phase */
#define UF_PENDING 0x00000004u     /* has pending messages */
#define UF_WAITAUTH 0x00000008u    /* w: waiting for this user's authorization */
#define UF_KEPT 0x00000010u        /* p: kept and saved, no behaviour */
#define UF_REFUSED 0x00000020u     /* r: this user refused authorization */
#define UF_DELETED 0x00000040u     /* deleted, kept in memory until purged */
#define UF_IGNORE 0x00000080u      /* i: messages are dropped */
#define UF_AUTOOPEN 0x00000100u    /* a: open this user's messages automatically */
#define UF_INCOMPLETE 0x00000200u  /* R: basic information incomplete */
#define UF_NEEDAUTH 0x00000400u    /* A: this user requires authorization */
#define UF_NOTICE 0x00000800u      /* n: the server's user notice arrived */
#define UF_LOG 0x00001000u         /* l: keep a text log file */
#define UF_RECENT 0x00002000u      /* a message or offline notice in the last 30 minutes */
#define UF_INVISIBLE 0x00004000u   /* I: always invisible to this user */
#define UF_VISIBLE 0x00008000u     /* V: always visible to this user */
#define UF_SCRIPTS 0x00010000u     /* S: run helper scripts for this user's events */
#define UF_INFOPENDING 0x00020000u /* an information request is pending */
#define UF_NOAWAYSHOW 0x00040000u  /* m: do not show this user's away message */
#define UF_NOAWAYSEND 0x00080000u  /* o: do not send the away message to this user */
#define UF_HISTORY 0x00100000u     /* h: keep a binary history file */
#define UF_ACCEPTFILES 0x00200000u /* F: accept file requests automatically */
#define UF_RESUMEFILES 0x00400000u /* f: resume files automatically */
#define UF_PEERONLY 0x00800000u    /* seen online only through a peer connection */
#define UF_HIDDEN 0x40000000u      /* H: never shown, messages dropped */

/* Bitmap number of the offline status (ICQQueryModeBitmap(-1)). */
#define ICQ_BITMAP_OFFLINE 10

/* Strings of the record's block, in order (ICQQueryUserNick ... ICQQueryUserSound). */
enum { USER_NICK = 0, USER_EMAIL = 1, USER_FIRSTNAME = 2, USER_LASTNAME = 3, USER_SOUND = 4 };

#ifdef __cplusplus

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "common/smallmutex.h"

namespace telvo {
struct LockedList;
}

// Fields in their classic order. Fields that several threads touch are atomic
// (relaxed is enough: each is written whole and read without a lock). The record
// is followed by its string block: five NUL-terminated strings (nick, e-mail,
// first name, last name, sound file) of stringsLength bytes in total.
// Strings never change in place: new strings mean a new record (ICQRefreshUser).
// Records live in the session's contact list and are freed by the minute
// housekeeping, so threads that keep a user across a wait keep its UIN and look
// the live record up again (ICQQueryUser).
// A record is linked into the list before it is filled; uin is stored last, so
// a list walker skips a record whose uin reads 0.
struct ICQUser {
    std::atomic<uint32_t> uin{0};          // key of the record; 0 while being filled
    std::atomic<int32_t> mode{-1};         // status word, -1 offline
    std::atomic<uint32_t> ip{0};           // network byte order, 0 unknown
    std::atomic<uint32_t> realIp{0};       // the peer's own address, network byte order
    std::atomic<uint32_t> port{0};         // peer TCP port
    std::atomic<uint32_t> flags{0};        // UF_*
    std::atomic<int32_t> savedValue{0};    // fifth column of the contact file, kept as is
    std::atomic<uint32_t> onlineValue{0};  // from the user-online notice, not saved
    std::atomic<uint16_t> shownIcon{ICQ_BITMAP_OFFLINE};
    std::atomic<TelvoWindow> messageWindow{0};
    std::atomic<int32_t> messageThread{0};  // window token: 0 none, -1 closed
    std::atomic<ICQMessage*> shownMessage{nullptr};
    std::atomic<int32_t> peerSocket{-1};  // 0 or -1 none
    std::atomic<int32_t> peerThread{0};   // 0 or less none
    std::atomic<uint16_t> modeIcon{ICQ_BITMAP_OFFLINE};
    std::atomic<uint16_t> eventIcon{ICQ_BITMAP_OFFLINE};
    std::atomic<uint16_t> eventIcon2{ICQ_BITMAP_OFFLINE};
    std::atomic<int32_t> idleMinutes{0};
    std::atomic<void*> pendingChat{nullptr};  // chat session record being set up
    std::atomic<FILE*> logStream{nullptr};    // text log; logMutex held per entry and for close
    telvo::SmallMutex logMutex;               // four bytes: there is one per contact
    std::atomic<int32_t> historyFile{-1};     // -1 closed
    ICQSession* session = nullptr;
    telvo::LockedList* messageQueue = nullptr;  // ICQMessage records, oldest first; userQueue()
    uint16_t stringsLength = 0;                 // the five string lengths plus 5
    char strings[];                             // nick\0email\0first\0last\0sound\0
};

// The user's message queue: made with the first message and gone with the
// last, so it is null while none waits. Read it once and use that copy.
inline telvo::LockedList* userQueue(ICQUser* user) {
    return std::atomic_ref<telvo::LockedList*>(user->messageQueue).load(std::memory_order_acquire);
}

#endif /* __cplusplus */
