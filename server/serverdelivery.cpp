// Every packet to a session waits its turn: one unacknowledged at a time,
// resent with the same sequence numbers on the client's schedule, so the
// client's window of handled packets knows each resend.
#include <netinet/in.h>

#include "core/protocol/codec/bytes.h"
#include "server/server.h"
#include "server/serverconstants.h"

namespace telvo::server {

void Server::enqueue(Session& session, uint16_t command, std::vector<uint8_t> parameters,
                     int64_t messageId) {
    if (session.queue.size() >= kMaxQueued) {
        // what it carries is stored; the rest comes again at its next logon
        m_log.notice("cannot relay to " + std::to_string(session.uin) + ": " +
                     std::to_string(session.queue.size()) +
                     " packets wait; the session ends, stored messages come at its next logon");
        doom(session, "not keeping up");
        return;
    }
    Outgoing outgoing;
    outgoing.command = command;
    outgoing.parameters = std::move(parameters);
    outgoing.messageId = messageId;
    outgoing.logonReply = command == kLogonReply;
    if (messageId != 0)
        session.messagesQueued.insert(messageId);
    session.queue.push_back(std::move(outgoing));
    if (!session.dirty && !session.inFlight) {
        session.dirty = true;
        m_dirty.push_back(session.uin);
    }
    if (!m_inBatch)
        endBatch();
}

// Each call uses up one sequence number of the session, so packets must be built in the order they
// are to be numbered.
std::vector<uint8_t> Server::packet(Session& session, uint16_t command,
                                    const std::vector<uint8_t>& parameters) {
    ++session.sequence;
    v5::ServerHeader header{v5::kVersion,     session.sessionId, command,
                            session.sequence, session.sequence,  session.uin};
    return v5::buildServerPacket(header, parameters.data(), parameters.size());
}

void Server::sendNext(Session& session) {
    if (session.inFlight || session.queue.empty())
        return;
    session.flightMessages.clear();
    session.flightHasLogonReply = false;
    auto take = [&](Outgoing& outgoing) {
        if (outgoing.messageId != 0)
            session.flightMessages.push_back(outgoing.messageId);
        session.flightHasLogonReply = session.flightHasLogonReply || outgoing.logonReply;
    };
    if (session.queue.size() == 1) {
        Outgoing& only = session.queue.front();
        take(only);
        session.flightBytes = packet(session, only.command, only.parameters);
        if (m_log.enabled())
            log("send " + std::to_string(session.uin) + " cmd " + std::to_string(only.command) +
                " len " + std::to_string(session.flightBytes.size()));
        session.queue.pop_front();
    } else {
        // what waited travels as one combined packet
        std::vector<std::vector<uint8_t>> parts;
        size_t size = 0;
        // The combined packet is numbered after its parts. With the sequence at 7 and three
        // packets waiting, the parts get 8, 9 and 10 and the whole gets 11; one acknowledgement of
        // 11 settles all three.
        while (!session.queue.empty() && parts.size() < kMaxParts) {
            Outgoing& next = session.queue.front();
            size_t partSize = v5::kServerHeaderSize + next.parameters.size() + 2;
            // The first part is taken whatever its size, otherwise one large packet would block
            // the queue for good. Parts of 600, 700 and 200 bytes stop after the second, since
            // 1500 exceeds 1400; the third waits for the next flight.
            if (!parts.empty() && size + partSize > kMaxBatch)
                break;
            take(next);
            parts.push_back(packet(session, next.command, next.parameters));
            size += partSize;
            session.queue.pop_front();
        }
        ++session.sequence;
        v5::ServerHeader header{v5::kVersion,     session.sessionId, v5::kCombined,
                                session.sequence, session.sequence,  session.uin};
        if (m_log.enabled())
            log("send " + std::to_string(session.uin) + " combined " +
                std::to_string(parts.size()));
        session.flightBytes = v5::buildCombined(header, parts);
    }
    session.inFlight = true;
    session.flightSequence = session.sequence;
    // Before the logon reply is acknowledged the packet goes out at most four times, the first
    // send and 3 resends, and the session is doomed about a second after the last.
    session.resendsLeft = session.established ? kResends : kLogonResends;
    m_resends.push_back(
        {Clock::now() + kResendInterval, session.uin, session.sessionId, session.flightSequence});
    // The bytes are copied here because flightBytes must stay intact for resend.
    sendRaw(session.address, session.port, session.flightBytes);
}

void Server::onAck(Session& session, const v5::ClientHeader& header) {
    // A late or repeated acknowledgement of an earlier packet carries another sequence and must
    // not release the current one.
    if (!session.inFlight || header.sequence2 != session.flightSequence)
        return;
    session.inFlight = false;
    if (session.flightHasLogonReply)
        session.established = true;
    for (int64_t id : session.flightMessages) {
        session.messagesQueued.erase(id);
        dropMessage(session.uin, id);
    }
    session.flightMessages.clear();
    session.flightBytes.clear();
    sendNext(session);
}

void Server::resend(const Due& due) {
    Session* session = live(due.uin);
    // Entries in m_resends are not removed on acknowledgement, so a stale one is recognised here:
    // the session is gone or replaced, nothing is in flight, or a later packet is.
    if (session == nullptr || session->sessionId != due.sessionId || !session->inFlight ||
        session->flightSequence != due.sequence)
        return;
    if (session->resendsLeft <= 0) {
        doom(*session, "no acknowledgement");
        return;
    }
    --session->resendsLeft;
    if (m_log.enabled())
        log("resend " + std::to_string(session->uin) + " len " +
            std::to_string(session->flightBytes.size()));
    m_resends.push_back({Clock::now() + kResendInterval, due.uin, due.sessionId, due.sequence});
    sendRaw(session->address, session->port, session->flightBytes);
}

// Only notes the session, so the caller's reference stays valid. The session number is kept with
// the UIN to tell this session from a later one of the same user.
void Server::doom(Session& session, const char* why) {
    log("session of " + std::to_string(session.uin) + " ends: " + why);
    m_doomed.push_back({session.uin, session.sessionId});
}

// A last word outside the queue: the session ends right after it.
void Server::sendOnce(Session& session, uint16_t command) {
    std::vector<uint8_t> bytes = packet(session, command, {});
    if (m_log.enabled())
        log("send " + std::to_string(session.uin) + " cmd " + std::to_string(command) + " len " +
            std::to_string(bytes.size()));
    sendRaw(session.address, session.port, std::move(bytes));
}

void Server::sendRaw(uint32_t address, uint16_t port, std::vector<uint8_t> bytes) {
    m_outbox.push_back({address, port, std::move(bytes)});
    if (!m_inBatch)
        flushOutbox();
}

void Server::ack(const v5::ClientHeader& header, uint32_t address, uint16_t port,
                 bool afterCommit) {
    if (m_options.dropAcks || m_options.noAck.count(header.command) != 0)
        return;
    // Both sequence numbers come back as the client sent them, and the session number is taken
    // from its header, so no Session is needed.
    v5::ServerHeader reply{v5::kVersion,     header.sessionId, kAck,
                           header.sequence1, header.sequence2, header.uin};
    std::vector<uint8_t> bytes = v5::buildServerPacket(reply, nullptr, 0);
    // Outside a batch there is no later commit to wait for, so the acknowledgement leaves
    // directly.
    if (afterCommit && m_inBatch)
        m_storedAcks.push_back({address, port, std::move(bytes)});
    else
        sendRaw(address, port, std::move(bytes));
}

// A client the server does not know (it restarted, or the session ended)
// learns so at once and logs on again.
void Server::notConnected(const v5::ClientHeader& header, uint32_t address, uint16_t port) {
    // acknowledgements and goodbyes want no answer; a session sent away hears nothing more
    if (header.command == kAck || header.command == kDisconnect ||
        m_sentAway.count((uint64_t{header.uin} << 32) | header.sessionId) != 0)
        return;
    // There is no session to number this packet, so a server-wide counter is used.
    ++m_sequenceBase;
    v5::ServerHeader reply{v5::kVersion,   header.sessionId, kNotConnected,
                           m_sequenceBase, m_sequenceBase,   header.uin};
    if (m_log.enabled())
        log("send " + std::to_string(header.uin) + " cmd " + std::to_string(kNotConnected) +
            " len " + std::to_string(v5::kServerHeaderSize));
    sendRaw(address, port, v5::buildServerPacket(reply, nullptr, 0));
}

}  // namespace telvo::server
