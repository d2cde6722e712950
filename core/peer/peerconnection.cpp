// Serving a peer connection: the receive loop, messages, acknowledgements and
// the outgoing connection.
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "core/peer/peerstate.h"
#include "telvo/message.h"
#include "telvo/wm.h"

namespace telvo::peer {

namespace {

constexpr size_t kMaxAwayText = 2006;  // keeps the acknowledgement within 2048
constexpr int32_t kOccupiedMode = 0x0010;

void postStatus(ICQSession* session, ICQUser* user, int connected) {
    post(session, user->messageWindow, UM_USERSTATUS, connected, user->mode.load());
}

// busy: the message was not kept, so it is answered as by a client that is
// occupied, whatever the own status.
void acknowledge(const std::shared_ptr<PeerConnection>& connection, ICQUser* user,
                 uint32_t sequence, bool busy) {
    ICQSession* session = connection->session;
    std::string text;
    if (!busy && (!user || !(user->flags & UF_NOAWAYSEND))) {
        char key[16];
        std::snprintf(key, sizeof key, "msg:%04x", session->mode.load() & 0x1FF);
        text = toRemote(session, readString(session, nullptr, key, ""), connection->uin);
        if (text.size() > kMaxAwayText)
            text.resize(kMaxAwayText);
    }
    TrailerHead head = trailerHead(session, *connection, 0, false);
    if (busy)
        head.statusCode = peerStatus(kOccupiedMode).code;
    Bytes trailer = messageTrailer(head, sequence);
    Bytes packet = encodeMessage(session->uin, PEER_CMD_ACK, MSG_TEXT, text, trailer);
    connection->link.sendFrame(Bytes(packet.begin() + 2, packet.end()));
}

// True when the message was kept (or there is nobody to keep it).
bool deliver(ICQSession* session, uint32_t uin, uint16_t type, const std::string& text,
             uint32_t sequence, uint16_t flags) {
    if (auto file = services(session).deliverMessage)
        return file(session, uin, type, text.size(), text.data(), sequence, flags);
    return true;
}

void messageReceived(const std::shared_ptr<PeerConnection>& connection, const PeerPacket& packet) {
    ICQSession* session = connection->session;
    uint32_t uin = connection->uin;
    ICQUser* user = findUser(session, uin);
    if (user) {
        user->idleMinutes = 0;
        if (user->mode == -1) {
            auto code = trailerU16(packet.trailer, 13);
            int32_t mode = code ? statusForCode(*code) : -1;
            if (mode >= 0) {
                user->mode = mode == 0 ? 0x0100 : mode;
                updateUser(user);
                postStatus(session, user, 1);
                redraw(session);
            }
        }
    }
    switch (packet.type) {
        case MSG_CHAT: {
            auto sequence = trailerU32(packet.trailer, 28);
            if (!user || !sequence)
                return;
            deliver(session, uin, MSG_CHAT, packet.text, *sequence,
                    trailerU16(packet.trailer, 15).value_or(0));
            return;
        }
        case MSG_FILE:
            if (user)
                fileRequestReceived(session, user, packet);
            return;
        default: {
            auto sequence = trailerU32(packet.trailer, 17);
            bool kept = deliver(session, uin, packet.type, packet.text, 0,
                                trailerU16(packet.trailer, 15).value_or(0));
            acknowledge(connection, user, sequence.value_or(0), !kept);
        }
    }
}

void showAway(ICQSession* session, uint32_t uin, const std::string& text, int mode, int code) {
    if (text.empty())
        return;
    if (auto show = services(session).awayMessage)
        show(session, uin, text.c_str(), mode, code);
}

void dumpPeer(ICQSession* session, const char* what, uint32_t uin, const Bytes& packet) {
    PeerState* peer = state(session);
    // The budget limits how much a talkative peer can write to the log. Packets refused earlier
    // are reported as a count, so the gap stays visible.
    MinuteBudget::Verdict verdict = peer->dumps.take(steadySeconds());
    if (verdict.refusedBefore > 0)
        writeLog(session, std::to_string(verdict.refusedBefore) + " more peer packets not logged");
    if (!verdict.allowed)
        return;
    std::string line = std::string(what) + " from " + std::to_string(uin) + ":";
    char hex[4];
    // At most 64 bytes are shown. Each takes a space and two digits, which with the NUL fills the
    // four characters of hex.
    for (size_t i = 0; i < packet.size() && i < 64; ++i) {
        std::snprintf(hex, sizeof hex, " %02x", packet[i]);
        line += hex;
    }
    writeLog(session, line);
}

// Where each kind of acknowledgement carries the sequence it answers.
std::optional<uint32_t> answeredSequence(const PeerPacket& packet) {
    // In each kind the sequence is the last four bytes of the trailer: 32 - 4 = 28 for chat, 36 -
    // 4 = 32 for files and 21 - 4 = 17 for messages.
    switch (packet.type) {
        case MSG_CHAT:
            return trailerU32(packet.trailer, 28);
        case MSG_FILE:
            return trailerU32(packet.trailer, 32);
        default:
            return trailerU32(packet.trailer, 17);
    }
}

void acknowledgementReceived(const std::shared_ptr<PeerConnection>& connection,
                             const PeerPacket& packet, const Bytes& raw) {
    ICQSession* session = connection->session;
    uint32_t uin = connection->uin;
    // an answer to nothing this connection sent opens no window and starts nothing
    auto answered = answeredSequence(packet);
    if (!answered || !connection->outstanding.take(*answered)) {
        dumpPeer(session, "Unexpected acknowledgement", uin, raw);
        return;
    }
    std::string text = toLocal(session, packet.text, uin);
    int code = trailerU8(packet.trailer, 13).value_or(0);
    switch (packet.type) {
        case MSG_CHAT: {
            uint32_t expected = connection->chatRequest.exchange(0);
            if (*answered != expected || expected == 0)
                return;
            if (code == 1) {
                showAway(session, uin, text, 0, code);
            } else if (auto port = trailerU16(packet.trailer, 24)) {
                chat::startConnecting(session, uin, *port);
            }
            return;
        }
        case MSG_FILE: {
            ICQUser* user = findUser(session, uin);
            fileAnswerReceived(session, user, packet);
            auto port = trailerU16(packet.trailer, 17);
            if (port && *port)
                showAway(session, uin, text, 0, code);
            return;
        }
        default: {
            ICQUser* user = findUser(session, uin);
            if (user && !(user->flags & UF_NOAWAYSHOW))
                showAway(session, uin, text, 0, code);
        }
    }
}

void outgoingConnection(ICQSession* session, uint32_t uin,
                        const std::shared_ptr<PeerConnection>& connection) {
    ICQUser* user = findUser(session, uin);
    uint32_t address = user ? ICQQueryUserIP(user) : 0;
    if (address != 0)
        state(session)->contactAddresses.add(address);
    if (user && user->port && address) {
        int fd = connectTo(address, static_cast<uint16_t>(user->port.load()));
        if (fd >= 0) {
            connection->link.adopt(fd);
            Handshake handshake;
            handshake.uin = session->uin;
            handshake.hostAddress = session->hostAddress;
            handshake.publicAddress = session->publicAddress;
            handshake.port = session->tcpPort;
            if (!state(session)->stopping && !connection->link.cancelled() &&
                connection->link.sendFrame(encodeHandshake(handshake)))
                servePeer(connection);
        }
    }
    finishPeer(connection);
}

}  // namespace

void servePeer(const std::shared_ptr<PeerConnection>& connection) {
    ICQSession* session = connection->session;
    uint32_t uin = connection->uin;
    connection->active = true;
    ICQUser* contact = connection->current ? findUser(session, uin) : nullptr;
    if (ICQUser* user = contact) {
        user->peerSocket = connection->link.fd();
        if (user->mode == -1) {
            user->flags.fetch_or(UF_PEERONLY);
            user->mode = 0x0100;
        }
        updateUser(user);
        userEvent(user, USREVT_PEER_CONNECTED);
        postStatus(session, user, 1);
        redraw(session);
    }
    Bytes packet;
    PeerState* peer = state(session);
    while (session->running && !peer->stopping) {
        if (connection->link.readFrame(packet, kMaxPeerPacket) != ReadResult::Ok)
            break;
        if (connection->limitTicket != 0)
            peer->established.heard(connection->limitTicket, ConnectionLimits::Clock::now());
        auto decoded = decodePacket(packet.data(), packet.size());
        if (!decoded) {
            // a message whose lengths do not fit ends the connection
            dumpPeer(session, "Invalid TCP command", uin, packet);
            break;
        }
        switch (decoded->command) {
            case PEER_CMD_CANCEL:
                break;
            case PEER_CMD_MESSAGE:
                messageReceived(connection, *decoded);
                break;
            case PEER_CMD_ACK:
                acknowledgementReceived(connection, *decoded, packet);
                break;
            default:
                dumpPeer(session, "Invalid TCP command", uin, packet);
        }
    }
    if (ICQUser* user = contact) {
        user->peerSocket = -1;
        if (user->flags.fetch_and(~UF_PEERONLY) & UF_PEERONLY)
            user->mode = -1;
        updateUser(user);
        userEvent(user, USREVT_PEER_CONNECTED);
        postStatus(session, user, 1);
        redraw(session);
    }
    connection->active = false;
}

void finishPeer(const std::shared_ptr<PeerConnection>& connection) {
    ICQSession* session = connection->session;
    bool mine = connection->uin != 0 && connection->current;
    if (ICQUser* user = mine ? findUser(session, connection->uin) : nullptr) {
        int32_t token = connection->thread.load();
        // only the contact's current connection clears its fields
        if (user->peerThread.compare_exchange_strong(token, -1))
            user->peerSocket = -1;
        updateUser(user);
        redraw(session);
        userEvent(user, USREVT_PEER_DISCONNECTED);
        post(session, user->messageWindow, UM_USERSTATUS, 0, user->mode.load());
    }
    connection->link.close();
    connection->thread = 0;
    removeConnection(session, connection);
}

int connectContact(ICQSession* session, uint32_t uin) {
    PeerState* peer = state(session);
    ICQUser* user = findUser(session, uin);
    if (!peer || !user)
        return -1;
    if (connectionFor(session, uin))
        return 0;
    if (!ICQCanConnect(session, user))
        return -2;
    if (user->port == 0 || (user->ip == 0 && user->realIp == 0))
        return -2;
    auto connection = std::make_shared<PeerConnection>();
    connection->session = session;
    connection->uin = uin;
    connection->outgoing = true;
    connection->started = std::chrono::steady_clock::now();
    connection->thread = nextToken();
    {
        std::lock_guard lock(peer->mutex);
        for (auto& other : peer->connections) {
            if (other->uin == uin)
                return 0;
        }
        peer->connections.push_back(connection);
    }
    user->peerThread = connection->thread.load();
    if (!peer->threads.start(
            [session, uin, connection] { outgoingConnection(session, uin, connection); })) {
        removeConnection(session, connection);
        user->peerThread = -1;
        return -2;
    }
    return 0;
}

bool isConnected(ICQSession* session, uint32_t uin) {
    auto connection = connectionFor(session, uin);
    // A connection is listed while it is still being set up; active is true only while servePeer
    // runs.
    return connection && connection->active;
}

}  // namespace telvo::peer
