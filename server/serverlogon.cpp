// One logon per UIN: a live session is kept; a newcomer waits while the old
// one is asked whether it still lives, and comes in only when it does not.
#include <algorithm>

#include <arpa/inet.h>

#include "core/protocol/codec/bytes.h"
#include "server/server.h"
#include "server/serverconstants.h"

namespace telvo::server {

namespace {

uint64_t sessionKey(uint32_t uin, uint32_t sessionId) {
    return (uint64_t{uin} << 32) | sessionId;
}

std::string dotted(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

}  // namespace

void Server::onLogon(const v5::ClientHeader& header, const uint8_t* parameters, size_t length,
                     uint32_t address, uint16_t port) {
    v5::Reader reader(parameters, length);
    uint32_t time = 0, tcpPort = 0, status = 0, ownAddress = 0;
    LogonRequest request;
    reader.u32(time);
    reader.u32(tcpPort);
    reader.string(request.password);
    reader.skip(4);
    reader.raw32(ownAddress);
    reader.u8(request.direct);
    reader.u32(status);
    // a client that stops after its status announces no peer version
    size_t peerBytes = std::min(reader.remaining(), request.peerFields.size());
    std::copy_n(reader.here(), peerBytes, request.peerFields.begin());
    request.uin = header.uin;
    request.sessionId = header.sessionId;
    request.address = address;
    request.port = port;
    request.tcpPort = tcpPort <= 0xFFFF ? tcpPort : 0;
    // behind address translation the client's own idea differs from what we see
    request.ownAddress = ownAddress != 0 ? ownAddress : address;
    request.status = static_cast<int32_t>(status);

    if (!reader.ok()) {
        log("reject logon of " + std::to_string(header.uin) + ": malformed");
        refuse(request, kBadPassword);
        return;
    }
    checkLogon(std::move(request));
}

void Server::checkLogon(LogonRequest request) {
    uint32_t uin = request.uin;
    Session* existing = live(uin);
    if (existing != nullptr && existing->sessionId == request.sessionId)
        return;  // a resent logon of the session we know
    auto checking = m_checking.find(uin);
    if (checking != m_checking.end() && checking->second == request.sessionId)
        return;  // the same logon, still being checked
    Clock::time_point now = Clock::now();
    Clock::time_point when = m_throttle.checkAt(request.address, now);
    if (when > now) {
        // one waits per address, the latest; a full table of guessers waits for nobody
        log("logon of " + std::to_string(uin) + " waits: its address guessed wrong");
        if (when == Clock::time_point::max())
            return;
        uint32_t address = request.address;
        auto [parked, fresh] = m_parkedLogons.try_emplace(address);
        // the one it replaces is never checked: its password goes now
        parked->second.password.assign(parked->second.password.size(), '\0');
        parked->second = std::move(request);
        if (fresh)
            m_parkedTimes.emplace(when, address);
        return;
    }
    // a UIN without an account goes the same way as one with: the same
    // answers after the same work, so nobody learns which UINs exist
    std::optional<Account> account = m_accounts.find(uin);
    bool decoy = !account || account->echo;
    if (m_tryAgainLeft > 0 || (existing != nullptr && m_options.busyWhileOnline) ||
        checking != m_checking.end() || m_checking.size() >= kMaxAwaitingLogon) {
        if (m_tryAgainLeft > 0)
            --m_tryAgainLeft;
        log("try again for " + std::to_string(uin));
        refuse(request, kTryAgain);
        return;
    }
    request.hash = decoy ? m_decoyHash : account->passwordHash;
    request.decoy = decoy;
    m_checking[uin] = request.sessionId;
    m_checks.submit(std::move(request));
}

void Server::resumeParkedLogons(Clock::time_point now) {
    while (!m_parkedTimes.empty() && m_parkedTimes.begin()->first <= now) {
        uint32_t address = m_parkedTimes.begin()->second;
        m_parkedTimes.erase(m_parkedTimes.begin());
        auto parked = m_parkedLogons.find(address);
        if (parked == m_parkedLogons.end())
            continue;
        Clock::time_point when = m_throttle.checkAt(address, now);
        if (when > now) {
            if (when != Clock::time_point::max())
                m_parkedTimes.emplace(when, address);
            else
                m_parkedLogons.erase(parked);
            continue;
        }
        LogonRequest request = std::move(parked->second);
        m_parkedLogons.erase(parked);
        checkLogon(std::move(request));
    }
}

void Server::refuseWrongPassword(LogonRequest& request) {
    Clock::time_point now = Clock::now();
    Clock::time_point when = m_throttle.failed(request.uin, request.address, now);
    if (when <= now || m_heldRefusals.size() >= kMaxAwaitingLogon) {
        log("reject logon of " + std::to_string(request.uin));
        refuse(request, kBadPassword);
        return;
    }
    log("reject logon of " + std::to_string(request.uin) + " in " +
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count()) +
        " ms");
    m_heldRefusals.emplace(when, std::move(request));
}

void Server::onChecked(LogonRequest& request) {
    auto checking = m_checking.find(request.uin);
    if (checking != m_checking.end() && checking->second == request.sessionId)
        m_checking.erase(checking);
    if (!request.accepted || request.decoy) {
        refuseWrongPassword(request);
        return;
    }
    m_throttle.succeeded(request.address);
    Session* existing = live(request.uin);
    if (existing == nullptr) {
        accept(request);
        return;
    }
    if (m_options.replaceLogon) {
        log("logon of " + std::to_string(request.uin) + " replaces the live one");
        if (m_sentAway.size() >= kMaxSentAway)
            m_sentAway.clear();
        m_sentAway.insert(sessionKey(existing->uin, existing->sessionId));
        sendOnce(*existing, kGoAway);
        goOffline(*existing, true);
        accept(request);
        return;
    }
    startProbe(*existing, request);
}

void Server::refuse(const LogonRequest& request, uint16_t command) {
    // no session exists for these: the answer goes out once, like the client's logon
    m_sequenceBase = static_cast<uint16_t>(m_sequenceBase + 4099);
    v5::ServerHeader header{v5::kVersion,   request.sessionId, command,
                            m_sequenceBase, m_sequenceBase,    request.uin};
    if (m_log.enabled())
        log("send " + std::to_string(request.uin) + " cmd " + std::to_string(command) + " len " +
            std::to_string(v5::kServerHeaderSize + 4));
    std::vector<uint8_t> filler(4, 0);
    sendRaw(request.address, request.port,
            v5::buildServerPacket(header, filler.data(), filler.size()));
}

void Server::accept(LogonRequest& request) {
    Session& session = m_sessions[request.uin];
    session = Session{};
    session.uin = request.uin;
    session.sessionId = request.sessionId;
    session.address = request.address;
    session.port = request.port;
    session.tcpPort = request.tcpPort;
    session.ownAddress = request.ownAddress;
    session.direct = request.direct;
    session.peerFields = request.peerFields;
    session.status = request.status;
    Clock::time_point now = Clock::now();
    session.lastSeen = now;
    session.announceAfter = now + kAnnounceDelay;
    // clients drop a packet whose sequence numbers equal the last one they saw,
    // across logons too: every attempt starts somewhere else
    m_sequenceBase = static_cast<uint16_t>(m_sequenceBase + 4099);
    session.sequence = m_sequenceBase;
    ++m_logons;
    session.since = std::time(nullptr);
    recordOnline(session);
    // twelve zero bytes, then the address as the server sees it
    std::vector<uint8_t> reply;
    reply.reserve(20);
    reply.resize(12, 0);
    v5::Writer(reply).raw32(session.address).u32(0);
    enqueue(session, kLogonReply, std::move(reply));
    m_announcements.push_back({session.announceAfter, session.uin, session.sessionId, 0});
}

void Server::recordOnline(const Session& session) {
    m_db->setOnline({session.uin, dotted(session.address) + ":" + std::to_string(session.port),
                     session.since, session.status});
}

void Server::startProbe(Session& old, LogonRequest& newcomer) {
    if (old.held)
        refuse(*old.held, kTryAgain);  // the latest newcomer is the one that waits
    old.held = std::move(newcomer);
    if (old.probing)
        return;
    log("asking the live session of " + std::to_string(old.uin));
    old.probing = true;
    m_probes.push_back(
        {Clock::now() + std::chrono::milliseconds(m_options.probeMs), old.uin, old.sessionId, 0});
    if (old.inFlight) {
        // what waits for its acknowledgement asks the question already
        sendRaw(old.address, old.port, old.flightBytes);
        return;
    }
    // a notice about itself: acknowledged like any packet, changes nothing it shows
    std::vector<uint8_t> notice;
    v5::Writer(notice).u32(old.uin).u32(static_cast<uint32_t>(old.status));
    enqueue(old, kStatusChanged, std::move(notice));
}

void Server::onProbeAnswered(Session& session) {
    session.probing = false;
    if (session.held) {
        log("try again for " + std::to_string(session.uin));
        refuse(*session.held, kTryAgain);
        session.held.reset();
    }
}

void Server::onProbeExpired(Session& session) {
    log("live session of " + std::to_string(session.uin) + " did not answer");
    goOffline(session, true);  // and lets the newcomer in
}

}  // namespace telvo::server
