#include "core/peer/acceptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "core/peer/peerstate.h"
#include "telvo/net.h"

namespace telvo::peer {

namespace {

// These errors concern descriptors or memory, not the listener itself, so the loop waits and keeps
// the socket.
bool exhausted(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// Sleeps in small steps so a stop is not kept waiting.
void pause(ICQSession* session, PeerState* peer, int milliseconds) {
    // Waits are rounded up to whole steps: 100 ms takes five sleeps, and a stop is noticed after
    // at most one.
    constexpr int kStepMs = 20;
    for (int waited = 0; waited < milliseconds && session->running && !peer->stopping;
         waited += kStepMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
}

void reportRefusals(ICQSession* session, uint32_t count) {
    if (count > 0)
        writeLog(session, std::to_string(count) +
                              " more connections closed at once: too many waiting for a handshake");
}

// Descriptors a listener leaves free at the least (a quarter of the limit when more).
constexpr uint64_t kSpareDescriptorsLeast = 16;

void reportExhaustion(ICQSession* session, uint32_t count) {
    if (count > 0)
        writeLog(session, std::to_string(count) +
                              " more times no connection could be accepted: out of descriptors");
}

}  // namespace

uint64_t HandshakeGate::admit(int fd, uint32_t address, bool preferred, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    size_t total = m_entries.size();
    size_t fromAddress = 0, ofPreferred = 0;
    for (const auto& [ticket, entry] : m_entries) {
        fromAddress += entry.address == address;
        ofPreferred += entry.preferred;
    }
    if (total >= kMaxHandshaking)
        return 0;
    // the reserved slots are for this host and contacts' addresses only
    if (!preferred && total - ofPreferred >= kMaxHandshaking - kHandshakingReserved)
        return 0;
    // under pressure an address holds fewer slots, for less time: a trickle
    // costs its sender more addresses than it costs us slots
    bool pressure = total >= kHandshakingPressure;
    size_t perAddress =
        pressure && !preferred ? kMaxHandshakingPerAddressUnderPressure : kMaxHandshakingPerAddress;
    if (fromAddress >= perAddress)
        return 0;
    uint64_t ticket = ++m_next;
    // this host and contacts keep the whole time however busy the slots are
    auto deadline =
        now + (pressure && !preferred ? kHandshakeDeadlineUnderPressure : kHandshakeDeadline);
    m_entries[ticket] = {fd, address, preferred, deadline, false};
    return ticket;
}

void HandshakeGate::release(uint64_t ticket) {
    std::lock_guard lock(m_mutex);
    m_entries.erase(ticket);
}

void HandshakeGate::expire(Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    for (auto& [ticket, entry] : m_entries) {
        if (!entry.woken && now >= entry.deadline) {
            // the slot stays taken until its thread has let go of the socket
            entry.woken = true;
            // Cancelled under the lock: a thread calling release() waits here, so it cannot go on
            // to close the socket while its number is being used.
            ICQCancelSocket(entry.fd);
        }
    }
}

size_t HandshakeGate::pending() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void HandshakeSlot::done() {
    if (m_ticket != 0)
        m_gate.release(m_ticket);
    // Clearing the ticket lets the destructor run after an explicit done() without releasing
    // twice.
    m_ticket = 0;
}

void acceptConnections(ICQSession* session, ListenerSocket& listener, int fatalLocation,
                       const char* tag, const ServeConnection& serve) {
    PeerState* peer = state(session);
    HandshakeGate& gate = peer->handshakes;
    int backoff = kExhaustedFirstMs;
    // one line a minute however often a descriptor comes free in between
    MinuteBudget exhaustionLines{1};
    const uint64_t descriptorLimit = processDescriptorLimit();
    const uint64_t spare = std::max<uint64_t>(kSpareDescriptorsLeast, descriptorLimit / 4);
    while (session->running && !peer->stopping) {
        uint32_t address = 0;
        uint16_t remotePort = 0;
        // an idle listener sleeps until a client comes; a stop cancels the wait
        setAcceptTick(listener.fd, gate.pending() > 0 || peer->established.hasDeadlines());
        int client = acceptOn(listener.fd, &address, &remotePort);
        int error = errno;
        auto now = HandshakeGate::Clock::now();
        gate.expire(now);
        peer->established.expire(now);
        int64_t seconds = steadySeconds();
        reportRefusals(session, gate.refusals.settle(seconds));
        for (const std::string& line : peer->rejections.settle(seconds)) writeLog(session, line);
        reportExhaustion(session, exhaustionLines.settle(seconds));
        if (client < 0) {
            // a tick of the accept's time-out, or a cancel: look at running again
            if (error == ETIMEDOUT || error == EINTR || error == EAGAIN)
                continue;
            if (exhausted(error)) {
                MinuteBudget::Verdict verdict = exhaustionLines.take(seconds);
                reportExhaustion(session, verdict.refusedBefore);
                if (verdict.allowed)
                    writeLog(session, std::string("Can't accept a connection: ") +
                                          std::strerror(error) + ", waiting");
                pause(session, peer, backoff);
                backoff = std::min(backoff * 2, kExhaustedMostMs);
                continue;
            }
            writeLog(session, std::string("Listener failed: ") + std::strerror(error) +
                                  ", listening again on port " + std::to_string(listener.port));
            int replacement = openListener(listener.port, nullptr);
            if (replacement < 0) {
                pause(session, peer, backoff);
                backoff = std::min(backoff * 2, kExhaustedMostMs);
                continue;
            }
            closeSocket(listener.fd);
            listener.fd = replacement;
            if (listener.publish)
                listener.publish(replacement);
            continue;
        }
        backoff = kExhaustedFirstMs;
        bool preferred = address == kLoopback || address == session->hostAddress.load() ||
                         peer->contactAddresses.contains(address);
        // descriptors come lowest first: a high number means few are left, and
        // those belong to the program and its toolkit, never to a peer
        bool fewLeft = static_cast<uint64_t>(client) + spare >= descriptorLimit;
        uint64_t ticket = fewLeft ? 0 : gate.admit(client, address, preferred, now);
        if (ticket == 0) {
            closeSocket(client);
            MinuteBudget::Verdict verdict = gate.refusals.take(steadySeconds());
            reportRefusals(session, verdict.refusedBefore);
            if (verdict.allowed)
                writeLog(session, "Connection from " + dotted(address) +
                                      " closed at once: too many waiting for a handshake");
            continue;
        }
        auto slot = std::make_shared<HandshakeSlot>(gate, ticket);
        prepareSocket(client);
        if (!peer->threads.start([serve, client, address, remotePort, slot] {
                serve(client, address, remotePort, slot);
            })) {
            slot->done();
            closeSocket(client);
            postFatal(session, mainWindow(session), 7504, fatalLocation, tag);
        }
    }
}

}  // namespace telvo::peer
