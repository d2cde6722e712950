// The peer subsystem's share of a session: connections, threads, listeners,
// transfers, chats. Shared by core/peer and core/chat.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/peer/acceptor.h"
#include "core/peer/codec/peerpackets.h"
#include "core/peer/connectionlimits.h"
#include "core/peer/link.h"
#include "telvo/chat.h"
#include "telvo/peer.h"
#include "telvo/session.h"
#include "telvo/transfer.h"
#include "telvo/user.h"

namespace telvo::peer {

// The messages and requests sent on a connection and not answered yet: an
// acknowledgement is believed only when it answers one of them.
class OutstandingRequests {
  public:
    void add(uint32_t sequence) {
        std::lock_guard lock(m_mutex);
        if (m_sequences.size() == kMost)
            m_sequences.pop_front();  // a peer that never answers cannot make it grow
        m_sequences.push_back(sequence);
    }
    bool take(uint32_t sequence) {
        std::lock_guard lock(m_mutex);
        for (auto at = m_sequences.begin(); at != m_sequences.end(); ++at) {
            if (*at == sequence) {
                m_sequences.erase(at);
                return true;
            }
        }
        return false;
    }

  private:
    static constexpr size_t kMost = 64;
    std::mutex m_mutex;
    std::deque<uint32_t> m_sequences;
};

struct PeerConnection {
    ICQSession* session = nullptr;
    std::atomic<bool> active{false};
    std::atomic<int32_t> thread{0};
    Link link;
    std::atomic<uint32_t> sequence{0};
    std::atomic<uint32_t> uin{0};
    uint32_t address = 0;
    uint16_t port = 0;
    // The last chat request: only its answer opens a chat (messages and
    // offers sent after it must not make its answer look stale).
    std::atomic<uint32_t> chatRequest{0};
    // Made by connectContact (not accepted), and when: two contacts that
    // connect to each other at once keep the connection of the lower UIN.
    bool outgoing = false;
    std::chrono::steady_clock::time_point started{};
    // False for the other side's connection of such a crossing: it is read
    // until the other side closes it, but it is not the contact's connection.
    std::atomic<bool> current{true};
    OutstandingRequests outstanding;
    uint64_t limitTicket = 0;  // its place among the connections that came in, 0 none

    uint32_t nextSequence() { return ++sequence; }
    // The sequence of a message or request that expects an acknowledgement.
    uint32_t nextRequest() {
        uint32_t next = nextSequence();
        outstanding.add(next);
        return next;
    }
};

// Threads the subsystem starts; stop waits (bounded) until none runs.
class ThreadGroup {
  public:
    // Runs body on a new detached thread; false when the thread could not start.
    bool start(std::function<void()> body);
    int alive() const { return m_alive.load(); }
    // True when all ended within the time.
    bool waitAll(int milliseconds);

  private:
    std::atomic<int> m_alive{0};
    std::mutex m_mutex;
    std::condition_variable m_done;
};

}  // namespace telvo::peer

// The session record names it at global scope.
struct PeerState {
    telvo::peer::PeerServices services;
    std::atomic<bool> stopping{false};
    std::atomic<uint32_t> seconds{0};  // timer seconds seen, for the chats' minute
    telvo::peer::ThreadGroup threads;

    std::mutex mutex;  // guards the lists below, never held across a blocking call
    std::list<std::shared_ptr<telvo::peer::PeerConnection>> connections;
    std::list<std::shared_ptr<ICQTransfer>> transfers;
    std::list<ICQChatSession*> chats;

    // Listeners (their fds also sit in the session's tcpSocket/chatSocket/fileSocket).
    std::atomic<int> listenerFd{-1};
    std::atomic<bool> listenerRunning{false};
    std::atomic<int> chatFd{-1};
    std::atomic<uint16_t> chatPort{0};
    std::atomic<bool> chatRunning{false};
    std::atomic<void*> chatHandle{nullptr};  // what session->chatState holds, for chat threads
    std::atomic<int> fileFd{-1};
    std::atomic<uint16_t> filePort{0};
    std::atomic<bool> fileRunning{false};
    std::mutex listenerStart;               // one start of each listener at a time
    telvo::peer::HandshakeGate handshakes;  // shared by the three listeners
    telvo::MinuteBudget dumps{10};          // peer packets written to the system log
    telvo::peer::RejectionLimits rejections;
    telvo::peer::ConnectionLimits established;
    telvo::peer::KnownAddresses contactAddresses;
};

namespace telvo::peer {

PeerState* state(ICQSession* session);
int32_t nextToken();

// Helpers over the services table; all tolerate null entries.
ICQUser* findUser(ICQSession* session, uint32_t uin);
void writeLog(ICQSession* session, const std::string& line);
bool post(ICQSession* session, TelvoWindow window, uint32_t message, TelvoParam first,
          TelvoParam second);
// Posts (first, heap copy of text): the registry frees the copy once the
// message was delivered or dropped.
bool postText(ICQSession* session, TelvoWindow window, uint32_t message, TelvoParam first,
              const std::string& text);
std::string readString(ICQSession* session, const char* application, const char* key,
                       const char* fallback);
long readInt(ICQSession* session, const char* application, const char* key, long fallback);
// codepage -2 (default): UTF-8 where the contact's lacks a character
std::string toRemote(ICQSession* session, const std::string& text, uint32_t uin = 0,
                     int codepage = -2);
std::string unsendable(ICQSession* session, const std::string& text, uint32_t uin, int codepage);
std::string toLocal(ICQSession* session, const std::string& text, uint32_t uin = 0);
void userEvent(ICQUser* user, int event);
void systemEvent(ICQSession* session, int event);
void updateUser(ICQUser* user);
void redraw(ICQSession* session);
TelvoWindow mainWindow(ICQSession* session);
// Alerts to a window (the same numbers the core's alert helpers post).
void postWarning(ICQSession* session, TelvoWindow window, int stringId, int location,
                 const char* tag);
void postError(ICQSession* session, TelvoWindow window, int stringId, int location,
               const char* tag);
void postFatal(ICQSession* session, TelvoWindow window, int stringId, int location,
               const char* tag);
void postNetError(ICQSession* session, TelvoWindow window, int stringId, int location, int error);

// The trailer head for this session's current status (flags as given).
TrailerHead trailerHead(ICQSession* session, const PeerConnection& connection, uint16_t flags,
                        bool withStatusFlags);

// The open connection of a contact (with a socket), or null.
std::shared_ptr<PeerConnection> connectionFor(ICQSession* session, uint32_t uin);

// Handshake checks shared by peer, chat and file connections: the contact (added
// when "ACCEPTALL"), the address rule. Null after a rejection (logged with what,
// "Connection", "Chat" or "File", and session event 22).
ICQUser* checkHandshake(ICQSession* session, uint32_t uin, const Handshake& handshake,
                        uint32_t remoteAddress, uint16_t remotePort, const char* what);
// A rejected handshake's log lines and session event, each within its limits.
void reportRejection(ICQSession* session, const char* reason, uint32_t uin, uint32_t remoteAddress,
                     uint16_t remotePort, const char* what);

// Serving and finishing a peer connection (peerconnection.cpp).
void servePeer(const std::shared_ptr<PeerConnection>& connection);
void finishPeer(const std::shared_ptr<PeerConnection>& connection);
void removeConnection(ICQSession* session, const std::shared_ptr<PeerConnection>& connection);

// Handlers the peer connection dispatches to (file transfer, transfer*.cpp).
void fileRequestReceived(ICQSession* session, ICQUser* user, const PeerPacket& packet);
void fileAnswerReceived(ICQSession* session, ICQUser* user, const PeerPacket& packet);
bool acceptFile(ICQSession* session, ICQUser* user, ICQMessage* message,
                const std::shared_ptr<PeerConnection>& connection);
bool refuseFile(ICQSession* session, const std::shared_ptr<PeerConnection>& connection,
                uint32_t sequence, const char* reason);
void stopTransfers(ICQSession* session);
// Going offline: every transfer is cancelled, its window told, and the list
// emptied of records no thread or window uses any more.
void cancelTransfers(ICQSession* session);

}  // namespace telvo::peer

namespace telvo::chat {
// Chat answers on the peer connection (core/chat).
bool acceptChat(ICQSession* session, const std::shared_ptr<peer::PeerConnection>& connection,
                uint32_t sequence);
bool refuseChat(ICQSession* session, const std::shared_ptr<peer::PeerConnection>& connection,
                uint32_t sequence, const char* reason);
}  // namespace telvo::chat
