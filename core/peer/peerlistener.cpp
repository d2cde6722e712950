// The peer listener, incoming connections and the handshake checks.
#include <cerrno>
#include <chrono>
#include <thread>

#include <unistd.h>

#include "core/peer/peerstate.h"
#include "telvo/wm.h"

namespace telvo::peer {

namespace {

constexpr const char* kTag = "TCPTHD";

void incomingConnection(const std::shared_ptr<PeerConnection>& connection, const SlotPtr& slot) {
    ICQSession* session = connection->session;
    Bytes packet;
    ReadResult read = connection->link.readFrame(packet, kMaxPeerPacket);
    slot->done();
    auto handshake =
        read == ReadResult::Ok ? decodeHandshake(packet.data(), packet.size()) : std::nullopt;
    PeerState* peer = state(session);
    // the gate woke the read: the step that missed its deadline is named (a few lines a minute)
    if (read == ReadResult::Cancelled && !peer->stopping && session->running)
        reportRejection(session, "No handshake in time", 0, connection->address, connection->port,
                        "Connection");
    if (handshake) {
        // a place of its own pool first: strangers never take a contact's
        bool contact = findUser(session, handshake->uin) != nullptr;
        connection->limitTicket = peer->established.admit(
            connection->link.fd(), connection->address, contact, ConnectionLimits::Clock::now());
        if (connection->limitTicket == 0) {
            reportRejection(session,
                            contact ? "Too many connections from contacts"
                                    : "Too many connections from strangers",
                            handshake->uin, connection->address, connection->port, "Connection");
            handshake.reset();
        }
    }
    if (handshake) {
        ICQUser* user = checkHandshake(session, handshake->uin, *handshake, connection->address,
                                       connection->port, "Connection");
        if (user) {
            user->flags.fetch_or(UF_RECENT);
            user->idleMinutes = 0;
            post(session, mainWindow(session), UM_PEERUSER, static_cast<TelvoParam>(user->uin),
                 reinterpret_cast<TelvoParam>(user));
            redraw(session);
            connection->uin = user->uin.load();
            // a contact has one connection: the new one replaces the old
            std::shared_ptr<PeerConnection> previous;
            if (PeerState* peer = state(session)) {
                std::lock_guard lock(peer->mutex);
                for (auto& other : peer->connections) {
                    if (other != connection && other->uin == user->uin)
                        previous = other;
                }
            }
            // both connected at once: each side keeps the lower UIN's connection,
            // so the two never close each other's; the other one is still
            // read until its sender closes it, nothing it carried is lost
            bool crossing =
                // (ours may still be connecting: it counts as made)
                previous && previous->outgoing && !previous->link.cancelled() &&
                std::chrono::steady_clock::now() - previous->started < kHandshakeDeadline &&
                session->uin < user->uin.load();
            if (crossing) {
                connection->current = false;
                servePeer(connection);
            } else if (previous) {
                previous->link.cancel();
                if (!waitWithin(kReplacedConnectionDeadline,
                                [&] { return previous->thread.load() <= 0; }))
                    writeLog(session, "The replaced connection of " +
                                          std::to_string(user->uin.load()) +
                                          " did not end in time");
            }
            if (!crossing) {
                user->peerThread = connection->thread.load();
                servePeer(connection);
            }
        }
    }
    // before the socket closes: the limits must never wake a reused descriptor
    if (connection->limitTicket != 0)
        peer->established.release(connection->limitTicket);
    connection->limitTicket = 0;
    finishPeer(connection);
}

// Owns the client socket until link.adopt takes it over. The connection must be complete, session,
// address and token included, before it goes on the shared list where other threads can see it.
void serveAccepted(ICQSession* session, int client, uint32_t address, uint16_t remotePort,
                   const SlotPtr& slot) {
    std::shared_ptr<PeerConnection> connection;
    try {
        connection = std::make_shared<PeerConnection>();
    } catch (...) {
        // Nothing has adopted the socket or will use the slot at this point, so both have to be
        // released here before the error is posted.
        slot->done();
        closeSocket(client);
        postError(session, mainWindow(session), 7501, 122, kTag);
        return;
    }
    connection->session = session;
    connection->link.adopt(client);
    connection->address = address;
    connection->port = remotePort;
    // Tokens count up from 1, so the field is positive from here on, which is what a newer
    // connection of the same contact waits on.
    connection->thread = nextToken();
    {
        // Listed before the handshake is read, so closeConnections can also cancel a peer that
        // connected and has sent nothing yet.
        std::lock_guard lock(state(session)->mutex);
        state(session)->connections.push_back(connection);
    }
    incomingConnection(connection, slot);
}

// Body of the thread startListener starts. It publishes the socket, stays in acceptConnections
// until that returns, then takes everything back in reverse.
void listenerThread(ICQSession* session) {
    PeerState* peer = state(session);
    auto port = static_cast<uint16_t>(readInt(session, nullptr, "TCPPORT", 0));
    uint16_t bound = 0;
    ListenFailure failure;
    int fd = openListener(port, &bound, &failure);
    if (fd < 0) {
        postNetError(session, mainWindow(session), failure.message(),
                     failure.location(151, 160, 171), errno);
        // Clearing the flag also ends the polling loop in startListener early, so a failed open is
        // reported without waiting out the full second.
        peer->listenerRunning = false;
        session->tcpThread = -1;
        return;
    }
    peer->listenerFd = fd;
    session->tcpSocket = fd;
    session->tcpPort = bound;
    // When the accept loop swaps its socket for another, the callback updates both published
    // copies. Otherwise cancelListener would be handed the old descriptor.
    ListenerSocket listener{fd, bound, [session, peer](int replacement) {
                                peer->listenerFd = replacement;
                                session->tcpSocket = replacement;
                            }};
    acceptConnections(
        session, listener, 122, kTag,
        [session](int client, uint32_t address, uint16_t remotePort, const SlotPtr& slot) {
            serveAccepted(session, client, address, remotePort, slot);
        });
    closeConnections(session);
    // The published descriptors go back to -1 before the close, because the system may reuse the
    // number for an unrelated socket straight away.
    peer->listenerFd = -1;
    session->tcpSocket = -1;
    closeSocket(listener.fd);
    // Cleared only after the socket is closed, so a restart on the same port does not meet the old
    // listener still holding it.
    peer->listenerRunning = false;
    session->tcpThread = -1;
}

}  // namespace

ICQUser* checkHandshake(ICQSession* session, uint32_t uin, const Handshake& handshake,
                        uint32_t remoteAddress, uint16_t remotePort, const char* what) {
    ICQUser* user = findUser(session, uin);
    PeerState* peer = state(session);
    const char* reason = nullptr;
    bool known = user != nullptr;
    // a stranger's connection may add it, a hundred a minute: records outlive connections
    if (!user && readInt(session, nullptr, "ACCEPTALL", 0) != 0 &&
        peer->established.additions.take(steadySeconds()).allowed) {
        if (auto add = services(session).addUser)
            user = add(session, uin);
    }
    if (!user) {
        reason = "Unregistered user";
    } else {
        // addresses come from the connection itself, never from what the packet claims
        uint32_t unset = 0;
        user->ip.compare_exchange_strong(unset, remoteAddress);
        unset = 0;
        user->realIp.compare_exchange_strong(unset, remoteAddress);
        unset = 0;
        if (handshake.port)
            user->port.compare_exchange_strong(unset, handshake.port);
        if (remoteAddress != kLoopback && remoteAddress != session->hostAddress &&
            remoteAddress != user->ip && remoteAddress != user->realIp) {
            reason = "Unexpected user's IP address";
            user = nullptr;
        }
    }
    if (user) {
        if (known)
            peer->contactAddresses.add(remoteAddress);
        return user;
    }
    reportRejection(session, reason, uin, remoteAddress, remotePort, what);
    return nullptr;
}

void reportRejection(ICQSession* session, const char* reason, uint32_t uin, uint32_t remoteAddress,
                     uint16_t remotePort, const char* what) {
    PeerState* peer = state(session);
    int64_t now = steadySeconds();
    std::vector<std::string> summaries;
    bool logged = peer->rejections.logLines(reason, now, summaries);
    for (const std::string& line : summaries) writeLog(session, line);
    if (logged) {
        writeLog(session, reason);
        if (std::string(what) == "Connection") {
            writeLog(session, "Connection from " + std::to_string(uin) + " (" +
                                  dotted(remoteAddress) + ":" + std::to_string(remotePort) +
                                  ") rejected");
        } else {
            writeLog(session, std::string(what) + " from " + std::to_string(uin) + " (" +
                                  dotted(remoteAddress) + " rejected");
        }
    }
    if (peer->rejections.raiseEvent(remoteAddress, now))
        systemEvent(session, SYSEVT_PEER_REJECTED);
}

bool startListener(ICQSession* session) {
    if (!state(session))
        attachSession(session, defaultServices());
    PeerState* peer = state(session);
    if (!peer || peer->stopping)
        return false;
    std::lock_guard lock(peer->listenerStart);
    if (peer->listenerRunning)
        return true;
    peer->listenerRunning = true;
    session->tcpThread = nextToken();
    if (!peer->threads.start([session] { listenerThread(session); })) {
        peer->listenerRunning = false;
        session->tcpThread = -1;
        return false;
    }
    // callers use the port right away (logon packet, tests)
    waitWithin(kListenerStartDeadline,
               [peer] { return peer->listenerFd >= 0 || !peer->listenerRunning; });
    return peer->listenerFd >= 0;
}

void modeRequested(ICQSession* session, int32_t mode) {
    PeerState* peer = state(session);
    if (!peer)
        return;  // no listener was ever started
    if (mode == -1) {
        cancelTransfers(session);
        return;
    }
    // a listener that ended for good comes back with the next status change
    if ((session->flags.load() & SF_PEER) != 0 && !peer->listenerRunning && !peer->stopping)
        startListener(session);
}

// Copies the list under the lock and cancels outside it. Nothing is removed here: each entry
// leaves through removeConnection.
void closeConnections(ICQSession* session) {
    PeerState* peer = state(session);
    if (!peer)
        return;
    std::vector<std::shared_ptr<PeerConnection>> all;
    {
        std::lock_guard lock(peer->mutex);
        all.assign(peer->connections.begin(), peer->connections.end());
    }
    for (auto& connection : all) connection->link.cancel();
}

// Cancels every match, not just the first. Passing 0 would match the connections whose uin is
// still unset.
void closeConnection(ICQSession* session, uint32_t uin) {
    PeerState* peer = state(session);
    if (!peer)
        return;
    std::lock_guard lock(peer->mutex);
    for (auto& connection : peer->connections) {
        if (connection->uin == uin)
            connection->link.cancel();
    }
}

// Matches by pointer, so another connection of the same contact stays listed.
void removeConnection(ICQSession* session, const std::shared_ptr<PeerConnection>& connection) {
    PeerState* peer = state(session);
    if (!peer)
        return;
    std::lock_guard lock(peer->mutex);
    peer->connections.remove(connection);
}

}  // namespace telvo::peer
