// The accept loop the peer, chat and file listeners share, with the limits
// that keep a flood of connections from using up threads and descriptors.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "common/minutebudget.h"
#include "core/peer/deadlines.h"
#include "telvo/session.h"

namespace telvo::peer {

// A connection that has not sent its whole handshake by kHandshakeDeadline
// (deadlines.h) is closed; a stranger's admitted while the slots are under
// pressure gets less time.
constexpr std::chrono::seconds kHandshakeDeadlineUnderPressure{8};
constexpr size_t kMaxHandshaking = 32;
constexpr size_t kMaxHandshakingPerAddress = 8;
// From half the slots on, one address may hold fewer of them.
constexpr size_t kHandshakingPressure = kMaxHandshaking / 2;
constexpr size_t kMaxHandshakingPerAddressUnderPressure = 2;
// Slots only connections from this host or a contact's known address may take.
constexpr size_t kHandshakingReserved = 8;
// How often a waiting accept looks at the deadlines.
constexpr int kAcceptTickMs = 250;
// Back-off while the process has no descriptors or buffers left.
constexpr int kExhaustedFirstMs = 100;
constexpr int kExhaustedMostMs = 2000;

// Connections still in their handshake, shared by all listeners of a session.
class HandshakeGate {
  public:
    using Clock = std::chrono::steady_clock;

    // A ticket for a new connection; 0 when a limit is reached. Preferred
    // addresses (this host, contacts' known ones) may use the reserved slots.
    uint64_t admit(int fd, uint32_t address, bool preferred, Clock::time_point now);
    void release(uint64_t ticket);
    // Wakes the sockets whose handshake outlived the deadline; their threads
    // then see a cancelled read and close them.
    void expire(Clock::time_point now);
    size_t pending() const;

    // Connections closed at once for the limits, for a line a minute.
    MinuteBudget refusals{1};

  private:
    struct Entry {
        int fd = -1;
        uint32_t address = 0;
        bool preferred = false;
        Clock::time_point deadline;
        bool woken = false;
    };
    mutable std::mutex m_mutex;
    std::map<uint64_t, Entry> m_entries;
    uint64_t m_next = 0;
};

// Held by the thread that serves a new connection until its handshake is read.
class HandshakeSlot {
  public:
    HandshakeSlot(HandshakeGate& gate, uint64_t ticket) : m_gate(gate), m_ticket(ticket) {}
    ~HandshakeSlot() { done(); }
    HandshakeSlot(const HandshakeSlot&) = delete;
    HandshakeSlot& operator=(const HandshakeSlot&) = delete;
    // Call before the socket can be closed: the gate must never wake a
    // descriptor number that was reused.
    void done();

  private:
    HandshakeGate& m_gate;
    uint64_t m_ticket;
};

using SlotPtr = std::shared_ptr<HandshakeSlot>;
using ServeConnection =
    std::function<void(int client, uint32_t address, uint16_t port, const SlotPtr& slot)>;

// A listener the loop may have to recreate: publish tells its owner the new socket.
struct ListenerSocket {
    int fd = -1;
    uint16_t port = 0;
    std::function<void(int fd)> publish;
};

// Accepts while the session runs and serves each admitted connection on a
// thread of its own. Errors never end it: no descriptors or buffers backs off,
// anything else recreates the socket on the same port. Returns with the
// socket still open (listener.fd) for the caller to close.
void acceptConnections(ICQSession* session, ListenerSocket& listener, int fatalLocation,
                       const char* tag, const ServeConnection& serve);

}  // namespace telvo::peer
