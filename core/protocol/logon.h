// The connection state machine: logon, logon chain, status, going offline.
#pragma once

#include <cstddef>
#include <cstdint>

#include "telvo/session.h"

namespace telvo::protocol {

constexpr uint16_t kCmdLogon = 1000;
constexpr uint16_t kCmdContactList = 1030;
constexpr uint16_t kCmdStatus = 1240;
constexpr uint16_t kCmdInvisibleList = 1700;
constexpr uint16_t kCmdVisibleList = 1710;
// At most this many UINs per list packet: some servers force a user offline on more.
constexpr size_t kListUinsPerPacket = 100;
// List packets in flight at once: a long list never floods the socket buffers.
constexpr size_t kListWindow = 8;
constexpr int32_t kOfflineRequest = 0x1FF;

// The status word of a requested status (stores wantedMode and "MODE").
int32_t buildStatusWord(ICQSession* session, int32_t requested);
// Sends the status (1240) when online and not logging on; unconditionally or on a change.
void sendStatus(ICQSession* session, bool unconditional);
// The server acknowledged a command: the logon chain moves on.
void logonChain(ICQSession* session, uint16_t command);
// True for the list packets of the logon chain (1030, 1700, 1710).
bool isChainList(uint16_t command);
// Logon reply (90) accepted.
void logonAccepted(ICQSession* session, const uint8_t* parameters, size_t length);
// Server-initiated endings.
void serverGoAway(ICQSession* session, int event, uint16_t delay);
void passwordRejected(ICQSession* session);
// The refused-password alert, after waiting (bounded) for a main window.
void announceRejection(ICQSession* session);

// Goes offline on a thread of its own after a refused password (no retry,
// "MODE" and the wanted status kept for the next logon), then alerts. Thread token.
int leaveRejected(ICQSession* session);
// ICQSetMode without recording the user's choice (internal endings record theirs).
int setMode(ICQSession* session, int32_t requested);

// Timer work.
void protocolSecond(ICQSession* session);
void protocolMinute(ICQSession* session);

// Threads the protocol started that still run (logon, go-offline, disconnect).
int threadsAlive(ICQSession* session);

}  // namespace telvo::protocol
