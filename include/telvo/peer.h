/* Peer connections: listener, handshake, direct messages and requests. */
#pragma once

#include <stdint.h>

#include "telvo/types.h"

/* Peer protocol commands and numbers. */
#define PEER_VERSION 3
#define PEER_CMD_CANCEL 2000
#define PEER_CMD_ACK 2010
#define PEER_CMD_MESSAGE 2030
/* Largest peer packet a receiver accepts (after the 16-bit framing length). */
#define PEER_MAX_PACKET 2048

#ifdef __cplusplus
extern "C" {
#endif

/* Sends a direct message over the contact's open peer connection. text2 (or
   null) is appended after a 0xFE byte. Type 2 is ICQRequestChat. 1 when sent;
   0 after a warning alert (3, location 772, "TCPTHD") to window. */
int ICQMsgDirect(ICQSession* session, TelvoWindow window, uint32_t uin, uint16_t type,
                 const char* text, const char* text2, uint16_t flags);
/* The same in a given code page (-1: the contact's). A text with characters
   the code page lacks is not sent: 0 and a warning alert. */
int ICQMsgDirectIn(ICQSession* session, TelvoWindow window, uint32_t uin, uint16_t type,
                   const char* text, const char* text2, uint16_t flags, int codepage);
/* Sends a chat request; 1 when sent, 0 without a peer connection, chat listener or on
   a failed send. */
int ICQRequestChat(ICQSession* session, TelvoWindow window, uint32_t uin, const char* text);
/* Accepts a chat (type 2) or file (type 3) request record; 1, 0 for other types. */
int ICQAcceptRequest(ICQUser* user, ICQMessage* message);
/* Refuses a chat or file request with reason; 1 when handed on, 0 without a peer
   connection or for other types. */
int ICQRejectRequest(ICQUser* user, ICQMessage* message, const char* reason);
/* The dialog library names the function that shows a peer's away text
   (ICQAwayMsg): the contact, the text (local code page), mode and status code. */
typedef void (*ICQAwayMsgHandler)(ICQSession* session, uint32_t uin, const char* text, int mode,
                                  int code);
void ICQSetAwayMsgHandler(ICQAwayMsgHandler handler);

/* 1 when a direct connection to the contact may be tried. */
int ICQCanConnect(ICQSession* session, ICQUser* user);
/* Address (network order) to connect to the contact, 0 when none. */
uint32_t ICQQueryUserIP(ICQUser* user);

#ifdef __cplusplus
}

#include <cstddef>
#include <string>

#include "telvo/clock.h"

namespace telvo::peer {

// What the peer, chat and file code needs from the rest of the core. The session
// attaches a table filled with the core's real functions; tests give fakes. A
// null entry is skipped (a lookup that is null finds nothing).
struct PeerServices {
    // Contacts: the live record for the UIN, or null.
    ICQUser* (*findUser)(ICQSession* session, uint32_t uin) = nullptr;
    // "ACCEPTALL": adds a contact that arrived on its own.
    ICQUser* (*addUser)(ICQSession* session, uint32_t uin) = nullptr;
    // Files a received message; text in the remote code page, length bytes.
    // False when it was kept nowhere (its queue is full and history off).
    bool (*deliverMessage)(ICQSession* session, uint32_t uin, uint16_t type, size_t length,
                           const char* text, uint32_t sequence, uint16_t flags) = nullptr;
    // Records a sent message in history (direction 2).
    void (*recordSent)(ICQSession* session, uint32_t uin, uint16_t type,
                       const char* text) = nullptr;
    // Settings: application null is the own UIN's application.
    std::string (*readString)(ICQSession* session, const char* application, const char* key,
                              const char* fallback) = nullptr;
    long (*readInt)(ICQSession* session, const char* application, const char* key,
                    long fallback) = nullptr;
    // One line of the system log.
    void (*writeLog)(ICQSession* session, const char* line) = nullptr;
    // Window messages (queued). An owned post carries a malloc'ed block as its
    // second parameter, freed with free() after delivery or when dropped.
    bool (*post)(TelvoWindow window, uint32_t message, TelvoParam first,
                 TelvoParam second) = nullptr;
    bool (*postOwned)(TelvoWindow window, uint32_t message, TelvoParam first,
                      void* block) = nullptr;
    bool (*isWindow)(TelvoWindow window) = nullptr;
    // Posts to every window of the session (ICQWinBroadcast).
    void (*broadcast)(ICQSession* session, uint32_t message, TelvoParam first,
                      TelvoParam second) = nullptr;
    // Events: user (5200), session (5199), chat (5203), file (5204).
    void (*userEvent)(ICQUser* user, int event) = nullptr;
    void (*systemEvent)(ICQSession* session, int event, TelvoParam parameter) = nullptr;
    void (*chatEvent)(ICQSession* session, void* chat, int event) = nullptr;
    void (*fileEvent)(ICQSession* session, void* transfer, int event) = nullptr;
    // The contact's display changed / the list needs a redraw.
    void (*updateUser)(ICQUser* user) = nullptr;
    void (*redraw)(ICQSession* session) = nullptr;
    // Shows a peer's away text (ICQAwayMsg).
    void (*awayMessage)(ICQSession* session, uint32_t uin, const char* text, int mode,
                        int code) = nullptr;
    // Code pages: local (UTF-8) to the network's and back; null keeps the bytes.
    // uin: the contact the text goes to or comes from (0 none), for its code page;
    // codepage: -1 the contact's, -2 the contact's or UTF-8 when it lacks a character
    std::string (*toRemote)(ICQSession* session, const std::string& text, uint32_t uin,
                            int codepage) = nullptr;
    std::string (*toLocal)(ICQSession* session, const std::string& text, uint32_t uin) = nullptr;
    // why text cannot go to uin in codepage (empty: it can)
    std::string (*unsendable)(ICQSession* session, const std::string& text, uint32_t uin,
                              int codepage) = nullptr;
    // Opens the transfer window of a record (direction 1 or 2); 0 when none.
    TelvoWindow (*openTransferWindow)(ICQSession* session, void* transfer) = nullptr;
    // Beep (frequency, milliseconds).
    void (*beep)(int frequency, int milliseconds) = nullptr;
};

// The core's default table (real exports); tests start from an empty one.
const PeerServices& defaultServices();

// Creates the peer, chat and file state of a session with a table (tests);
// startListener attaches the default table by itself.
bool attachSession(ICQSession* session, const PeerServices& services);
// Stops every peer, chat and file thread (bounded) and frees the state.
void detachSession(ICQSession* session);
// The table attached to the session (never null after attachSession).
const PeerServices& services(ICQSession* session);

// Starts the peer listener thread ("PEER" on); true when it runs or was started.
// The bound port ends up in session->tcpPort.
bool startListener(ICQSession* session);
// Opens an outgoing peer connection to a contact when ICQCanConnect allows it and
// none is open. 0 started or already connected, -1 not a contact, -2 refused.
int connectContact(ICQSession* session, uint32_t uin);
// Closes the sockets of all peer connections (going offline).
void closeConnections(ICQSession* session);
// A status request (ICQSetMode): going offline (-1) cancels every file
// transfer; any other status brings back a peer listener that is gone.
void modeRequested(ICQSession* session, int32_t mode);
// Closes the contact's peer connection (idle for 20 minutes); its thread finishes it.
void closeConnection(ICQSession* session, uint32_t uin);
// Number of peer, chat and file threads still running.
int threadsAlive(ICQSession* session);
// 1 when the contact's peer connection is open and serving.
bool isConnected(ICQSession* session, uint32_t uin);

}  // namespace telvo::peer

#endif /* __cplusplus */
