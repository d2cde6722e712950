/* Chat sessions: the record the chat window reads, the line export and the
   interface the chat window library implements. */
#pragma once

#include <stdint.h>

#include "telvo/types.h"

/* Chat session states. */
#define CHAT_SETUP 0
#define CHAT_RUNNING 1
#define CHAT_ENDED 2
#define CHAT_RESET 3
#define CHAT_WINDOW_ENDED 5

/* Greetings the window shows when it opens (string ids). */
#define CHAT_GREETING_ENTERS 1201
#define CHAT_GREETING_BAD_HANDSHAKE 1202
#define CHAT_GREETING_NO_HANDSHAKE 1203

/* Stream control bytes. */
#define CHAT_CTRL_FOREGROUND 0x00
#define CHAT_CTRL_BACKGROUND 0x01
#define CHAT_CTRL_BEEP 0x07
#define CHAT_CTRL_BACKSPACE 0x08
#define CHAT_CTRL_LF 0x0A
#define CHAT_CTRL_CR 0x0D
#define CHAT_CTRL_FONT 0x10
#define CHAT_CTRL_STYLE 0x11
#define CHAT_CTRL_SIZE 0x12

/* UM_CHATLINE (5249) carries (chat record, malloc'ed copy of the line, local
   text, a single space for an empty line); the registry frees the copy. The
   window sets lineTaken once it has taken the line. The other chat messages
   keep their parameters: UM_CHATBYTE (byte, record), UM_CHATCHANGE (control byte,
   record), UM_CHATEND (0, record), UM_CHATSYSTEM (handle or 0, session),
   UM_CHATTICK (idle minutes, 0). */

/* A received line is handed over when it reaches this many characters. */
#define CHAT_LINE_MAX 240

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ICQChatSession ICQChatSession;

/* What the chat window library offers the core. The program (or a test) fills it
   once at load time with ICQSetChatWindowInterface; until then chats run without
   a window. Every function may be called from a core thread: the library moves
   the work to its interface thread itself. */
typedef struct ICQChatWindowInterface {
    /* When the chat listener starts: the chat-system handle, null on failure. */
    void* (*chatStart)(ICQSession* session, TelvoWindow mainWindow);
    /* When the chat listener ends. */
    void (*chatStop)(ICQSession* session, void* chatSystem);
    /* Creates the chat window of the record and returns its client window, 0 on
       failure. The library sets the record's windowThread above 0 while the window
       lives, and to -1 once it is gone (after clearing window). */
    TelvoWindow (*openChatWin)(ICQChatSession* chat);
} ICQChatWindowInterface;

/* Installs the interface (copied); null removes it. */
void ICQSetChatWindowInterface(const ICQChatWindowInterface* chatInterface);

/* Sends a typed line and its 0x0D. The text is translated in place to the remote
   code page, so the buffer must be writable and NUL-terminated. 1 when sent, 0 when
   the socket is closed or a send fails. */
int ICQSendChatLine(ICQChatSession* chat, char* text);

/* Sends stream bytes as they are (a colour or font change, a typed character),
   whole, under the connection's send lock; 1 when sent. */
int ICQSendChatBytes(ICQChatSession* chat, const void* data, int length);

/* The window library calls this once its chat window is gone (or was never made
   after openChatWin returned a window): clears window and windowThread (-1) and
   lets go of the record, which may be freed at once. */
void ICQChatWindowClosed(ICQChatSession* chat);

#ifdef __cplusplus
}

#include <atomic>
#include <cstdint>

// One chat connection. Allocated by the chat code, freed by whichever of the
// network side and the window side finishes last. Fields the window library
// owns are marked so; the rest it only reads.
struct ICQChatSession {
    std::atomic<uint8_t> state{CHAT_SETUP};
    std::atomic<uint32_t> windowOptions{0};  // window library
    std::atomic<uint32_t> idle{0};           // minutes of set-up or since the last byte
    ICQSession* session = nullptr;
    ICQUser* user = nullptr;  // look up by peerUin before use after a wait
    uint32_t peerUin = 0;
    std::atomic<TelvoWindow> window{0};  // chat window's client window
    std::atomic<TelvoWindow> frame{0};   // window library
    uint16_t clientWidth = 0;            // window library
    uint16_t clientHeight = 0;           // window library
    char peerFont[20] = {};
    std::atomic<uint32_t> peerForeground{0};
    std::atomic<uint32_t> peerBackground{0};
    std::atomic<uint32_t> peerFontSize{0};
    std::atomic<uint32_t> peerFontFace{0};
    std::atomic<uint32_t> foreground{0xFFFFFF};
    std::atomic<uint32_t> background{0};
    std::atomic<uint32_t> fontSize{12};
    std::atomic<uint32_t> fontFace{0};
    std::atomic<int32_t> socket{-1};  // 0 or less: closed
    uint32_t peerAddress = 0;
    std::atomic<int32_t> windowThread{0};  // window token: 0 none, above 0 open, -1 ended
    uint16_t greeting = CHAT_GREETING_ENTERS;
    std::atomic<uint8_t> lineLength{0};
    char line[256] = {};                              // line being received (network form)
    std::atomic<uint32_t> backgroundColourWindow{0};  // window library
    std::atomic<uint32_t> textColourWindow{0};        // window library

    // Beyond the classic record.
    char ownFont[128] = {};
    std::atomic<bool> lineTaken{true};  // set by the window on UM_CHATLINE
    // Network side and window side; the one that lets go last frees the record.
    std::atomic<int> owners{1};
};

namespace telvo::chat {

// The installed window interface (all entries null when none).
const ICQChatWindowInterface& windowInterface();

// Called by the peer code (core-internal).
// Starts the chat listener when it does not run; true when its socket is there.
bool ensureListener(ICQSession* session);
// The chat listener's port, 0 when it does not run.
uint16_t listenerPort(ICQSession* session);
// The peer accepted our request: connect to its chat port.
bool startConnecting(ICQSession* session, uint32_t uin, uint16_t port);
// Minute housekeeping of a user's pending or running chat (set-up time-out, 5360).
void minuteTick(ICQSession* session, ICQUser* user);
// minuteTick for every chat of the session (the peer code calls it once a minute).
void minuteTickAll(ICQSession* session);
// Stops the listener and every chat of the session (bounded wait).
void stopAll(ICQSession* session);
// Number of chat threads still running.
int threadsAlive(ICQSession* session);

}  // namespace telvo::chat

#endif /* __cplusplus */
