// What the server protocol keeps beside the session record.
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "core/protocol/codec/v5codec.h"
#include "core/protocol/dumplimits.h"
#include "telvo/session.h"

namespace telvo::protocol {

// An element of pendingPackets: the scrambled packet follows the fields.
struct PendingPacket {
    uint32_t address;  // network order
    uint32_t port;     // network order, upper 16 bits 0
    int16_t retries;   // resends left; touched through std::atomic_ref
    uint16_t secondSequence;
    uint16_t command;
    uint32_t length;
    uint32_t id;           // unique per session, to find the element again after a send
    uint32_t sessionId;    // of the session that sent it: acknowledgements must match
    uint32_t heardAtSend;  // ProtocolState::heard when it was queued
    uint16_t firstSequence;
    uint8_t resends;  // how many resend walks transmitted it
    uint8_t packet[1];
};

// List packets of the logon chain: sent ones wait for their acknowledgements,
// the rest wait for room in the window.
// The state lives in the session's pool and is never destructed: the packets
// are held only while a list is under way (an empty vector owns nothing).
struct ChainStep {
    uint16_t command = 0;
    int outstanding = 0;  // not yet acknowledged, sent or not
    std::vector<std::vector<uint8_t>> packets;
    size_t nextUnsent = 0;
};

// The last (first, second) sequence pairs handled from the server: a late
// repeat after newer packets is still dropped.
struct ReceivedWindow {
    static constexpr size_t kSize = 64;
    uint32_t sessionId = 0;
    uint32_t pairs[kSize] = {};
    size_t count = 0;
    size_t next = 0;
    // True when the pair is new (and now remembered).
    bool admit(uint32_t session, uint32_t pair);
    bool seen(uint32_t session, uint32_t pair) const;
    void reset() { count = next = 0; }
};

// The parts of the last combined packet its handlers got through: when one
// of them could not be kept, the server sends the whole packet again, and
// only what was not handled yet is handled then.
struct PartlyHandled {
    uint32_t sessionId = 0xFFFFFFFFu;
    uint32_t pair = 0;
    std::bitset<256> handled;
};

// A session id no attempt draws (they are below 2^31): set while offline, so
// nothing of an ended session is accepted or sent.
constexpr uint32_t kNoSession = 0xFFFFFFFFu;

// While a thread handles a server packet: the session id it came with. What
// the handler sends belongs to that session and is dropped once it ended.
class HandlingPacket {
  public:
    explicit HandlingPacket(uint32_t sessionId);
    ~HandlingPacket();
    HandlingPacket(const HandlingPacket&) = delete;
    HandlingPacket& operator=(const HandlingPacket&) = delete;
    // The session id of the packet this thread handles; kNoSession when none.
    static uint32_t current();
    // A handler could not keep what the packet carried (a full queue): the
    // packet is not acknowledged, so the server sends it again.
    static void notKept();
    // How often notKept was called since this packet's handling began.
    int notKeptCount() const;

  private:
    uint32_t m_before;
    int m_notKeptBefore;
};

}  // namespace telvo::protocol

struct ProtocolState {
    // The connection lock: every change of the connection state (mode, flags,
    // session id, pending packets, the logon attempt) happens under it.
    std::recursive_mutex connection;
    // Counts the user's and callers' requests: a going-offline thread acts only
    // when nothing was asked after it.
    std::atomic<uint64_t> asks{0};
    // The current attempt's logon: seconds since it went out (-1 none yet),
    // the second of its next resend, and the failed attempts in a row.
    int logonSeconds = -1;
    int logonResendAt = 0;
    int logonInterval = 1;
    int failedAttempts = 0;
    // Resend rounds with packets unanswered since the server was last heard.
    std::atomic<int> unansweredRounds{0};
    // Counts the server's packets: a message that runs out of resends while
    // the server still speaks was refused, the connection is not gone.
    std::atomic<uint32_t> heard{0};
    // Messages through the server by packet id, newest last: waiting,
    // delivered (acknowledged) or not delivered.
    std::mutex deliveryMutex;
    std::deque<std::pair<uint32_t, uint8_t>> deliveries;
    // What each waiting message was (contact, type, the text as recorded), by
    // packet id, until its fate is known: a message not delivered is marked
    // in the contact's history and window. Under deliveryMutex.
    struct SentMessage {
        uint32_t uin = 0;
        uint16_t type = 0;
        std::string text;
    };
    std::map<uint32_t, SentMessage> sentMessages;
    telvo::protocol::ReceivedWindow received;
    telvo::protocol::PartlyHandled partlyHandled;  // the receiver thread's alone
    std::mutex sequenceMutex;
    telvo::v5::LinearRandom defaultRandom;
    // Tests fix R1, R2 and the logon's draws through this.
    std::atomic<telvo::v5::RandomSource*> random{nullptr};
    std::mutex randomMutex;
    std::atomic<uint32_t> nextPacketId{1};
    // Each logon attempt takes a new generation; a stale attempt is dropped.
    std::atomic<uint32_t> logonGeneration{0};
    std::atomic<int> threadsAlive{0};
    // Senders hold it shared while they use udpSocket; the receiver holds it
    // alone to close the socket, so no send reaches a closed or reused number.
    std::shared_mutex udpSocketMutex;
    std::mutex chainMutex;
    telvo::protocol::ChainStep chain;
    // Why the connection last ended (telvo::protocol::Ending) and the texts the
    // user reads about it; the strings under connectionMutex.
    std::atomic<uint8_t> ending{0};
    std::mutex connectionMutex;
    std::string endingDetail;
    std::string serverName;
    // The refusal of the current logon attempt was handled (one alert per attempt).
    std::atomic<bool> refused{false};
    // The status word the server was last told (logon packet or 1240).
    std::atomic<int32_t> toldWord{-1};
    // Held while a list packet is taken from the chain and sent, so they leave in order.
    std::mutex chainSendMutex;
    // A list packet was acknowledged since the last resend round.
    std::atomic<bool> chainMoved{false};
    // Receiver socket bookkeeping for tests and the bench.
    std::atomic<uint64_t> packetsSent{0};
    std::atomic<uint64_t> datagramsReceived{0};
    telvo::protocol::DumpLimits dumpLimits;
};

namespace telvo::protocol {

// The state, created in the session's pool on first use; null when out of memory.
ProtocolState* state(ICQSession* session);
// Ends the state at session stop, once no thread of the session runs; the
// pool frees its memory with the session.
void releaseState(ICQSession* session);
// The connection lock of the session; not held when the state cannot be made.
std::unique_lock<std::recursive_mutex> lockConnection(ICQSession* session);
// An unpredictable value from the system's random source (session ids and
// first sequence numbers).
uint32_t systemRandom(ICQSession* session);
// Draws from the session's source under its lock.
uint32_t draw(ICQSession* session);
void seedRandom(ICQSession* session, uint32_t seed);
// Next sequence numbers (packetSequence + 1, messageSequence + 1 unless not counted).
void nextSequences(ICQSession* session, bool countSecond, uint16_t& first, uint16_t& second);

// Profile access of the protocol: the UIN application.
int32_t loadLong(ICQSession* session, const char* key, int32_t fallback);
void saveLong(ICQSession* session, const char* key, int32_t value);
std::string loadString(ICQSession* session, const char* key, const char* fallback, int size);
void deleteKey(ICQSession* session, const char* key);

// Session events, broadcasts and alerts through the notification part.
void raiseEvent(ICQSession* session, int event);
void broadcast(ICQSession* session, uint32_t message, TelvoParam first, TelvoParam second);
void postToMain(ICQSession* session, uint32_t message, TelvoParam first, TelvoParam second);
void warning(ICQSession* session, TelvoWindow window, int stringId, int location, const char* tag);
void fatal(ICQSession* session, int stringId, int location, const char* tag);
void netError(ICQSession* session, int stringId, int location, int error);

bool connected(ICQSession* session);

}  // namespace telvo::protocol
