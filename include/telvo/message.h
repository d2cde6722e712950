/* The message record and the system queue item. C code sees them opaque. */
#pragma once

#include "telvo/types.h"

/* Message types. Received types keep the low 15 bits of the network type. */
#define MSG_TEXT 0x0001
#define MSG_CHAT 0x0002
#define MSG_FILE 0x0003
#define MSG_URL 0x0004 /* description 0xFE URL */
#define MSG_AUTH_REQUEST 0x0006
#define MSG_AUTH_REFUSED 0x0007
#define MSG_AUTH_GRANTED 0x0008
#define MSG_ADDED 0x000C /* you were added */
#define MSG_WWPAGER 0x000D
#define MSG_EMAIL_EXPRESS 0x000E
#define MSG_COMPOSE_REPLY 0xFE01 /* reply being composed; also "the window only closes" */
#define MSG_FILE_ACCEPTED 0xFE03 /* file request accepted automatically */
#define MSG_COMPOSE 0xFF01       /* message being composed */
#define MSG_COMPOSE_CHAT 0xFF02  /* chat request being sent */
#define MSG_COMPOSE_FILE 0xFF03  /* file being offered */
#define MSG_COMPOSE_URL 0xFF04   /* URL being sent */

/* Field separator of structured texts. */
#define MSG_SEPARATOR 0xFE
/* Low byte of msgFlags marking an urgent message. */
#define MSG_FLAG_URGENT 0x40
/* ICQDeleteMessage action bit: an answer is about to be composed. */
#define MSG_ACTION_COMPOSE 0x8000
/* Title index of unknown types and of "no record". */
#define MSG_TITLE_UNKNOWN 3

#ifdef __cplusplus

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

// A filed message. The text follows the head: the sender's length plus a NUL.
// The record stays valid until ICQReadNext or ICQDeleteMessage removes it.
struct ICQMessage {
    std::atomic<uint16_t> type{0};  // may turn into MSG_FILE_ACCEPTED after filing
    uint16_t msgFlags = 0;          // peer: the sender's flags; server: 0
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    std::atomic<uint32_t> sequence{0};   // peer message sequence, 0 from the server
    std::atomic<TelvoWindow> window{0};  // window showing it, 0 none
    uint32_t codepage = 0;               // what the text was decoded from
    uint32_t originalLength = 0;         // bytes as they arrived, after the text's NUL
    char text[];                         // local text (UTF-8), fields split by 0xFE
};

// The bytes of a message as they arrived, to decode them again in another code page.
inline std::string_view messageOriginal(const ICQMessage* message) {
    const char* after = message->text + std::char_traits<char>::length(message->text) + 1;
    return {after, message->originalLength};
}

// An entry of the session's system queue (systemEvents).
struct ICQSystemItem {
    uint32_t uin = 0;  // sender, 0 for none
    ICQMessage message;
};

#endif /* __cplusplus */
