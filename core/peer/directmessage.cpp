// The exports of the peer connection: direct messages and requests.
#include <cerrno>
#include <chrono>
#include <thread>

#include "core/peer/peeraddress.h"
#include "core/peer/peerstate.h"
#include "telvo/message.h"

using namespace telvo::peer;

namespace {

constexpr const char* kTag = "TCPTHD";
// "Some characters cannot be sent in this code page"
constexpr int kUnsendableText = 6235;

bool sendMessage(ICQSession* session, TelvoWindow window, uint32_t uin, uint16_t type,
                 const char* text, const char* text2, uint16_t flags, int codepage) {
    if (auto record = services(session).recordSent) {
        // the history keeps a URL's two fields as they travel
        std::string recorded = text ? text : "";
        if (text2)
            recorded += static_cast<char>(0xFE) + std::string(text2);
        record(session, uin, type, recorded.c_str());
    }
    auto connection = connectionFor(session, uin);
    if (!connection)
        return false;
    std::string body = toRemote(session, text ? text : "", uin, codepage);
    if (text2) {
        body.push_back(static_cast<char>(0xFE));
        body += toRemote(session, text2, uin, codepage);
    }
    // the frame must fit the peer's buffer
    if (body.size() + 1 + 39 > kMaxPeerPacket)
        return false;
    uint32_t sequence = connection->nextRequest();
    uint16_t messageFlags = (flags & 0xFF) ? (flags & 0xFF) : kDefaultMessageFlags;
    Bytes trailer = messageTrailer(trailerHead(session, *connection, messageFlags, true), sequence);
    Bytes packet = encodeMessage(session->uin, PEER_CMD_MESSAGE, type, body, trailer);
    if (!connection->link.sendFrame(Bytes(packet.begin() + 2, packet.end()))) {
        postNetError(session, window, 16385, 712, errno);
        return false;
    }
    return true;
}

int requestChat(ICQSession* session, TelvoWindow window, uint32_t uin, const char* text) {
    auto connection = connectionFor(session, uin);
    if (!connection)
        return 0;
    if (!telvo::chat::ensureListener(session))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::string body = toRemote(session, text ? text : "", uin);
    if (body.size() + 1 + 50 > kMaxPeerPacket)
        body.resize(kMaxPeerPacket - 51);
    uint32_t sequence = connection->nextRequest();
    connection->chatRequest = sequence;
    Bytes trailer =
        chatTrailer(trailerHead(session, *connection, kDefaultMessageFlags, true), 0, sequence);
    Bytes packet = encodeMessage(session->uin, PEER_CMD_MESSAGE, MSG_CHAT, body, trailer);
    if (!connection->link.sendFrame(Bytes(packet.begin() + 2, packet.end()))) {
        postNetError(session, window, 16385, 712, errno);
        return 0;
    }
    return 1;
}

}  // namespace

extern "C" {

int ICQMsgDirect(ICQSession* session, TelvoWindow window, uint32_t uin, uint16_t type,
                 const char* text, const char* text2, uint16_t flags) {
    return ICQMsgDirectIn(session, window, uin, type, text, text2, flags, -1);
}

int ICQMsgDirectIn(ICQSession* session, TelvoWindow window, uint32_t uin, uint16_t type,
                   const char* text, const char* text2, uint16_t flags, int codepage) {
    try {
        if (!state(session))
            return 0;
        if (type == MSG_CHAT)
            return ICQRequestChat(session, window, uin, text);
        // never spaces for what the code page lacks: the sender chooses another
        std::string whole =
            std::string(text ? text : "") + (text2 ? std::string("\n") + text2 : "");
        if (!unsendable(session, whole, uin, codepage).empty()) {
            postWarning(session, window, kUnsendableText, 772, kTag);
            return 0;
        }
        if (sendMessage(session, window, uin, type, text, text2, flags, codepage))
            return 1;
        postWarning(session, window, 3, 772, kTag);
        return 0;
    } catch (...) {
        return 0;
    }
}

int ICQRequestChat(ICQSession* session, TelvoWindow window, uint32_t uin, const char* text) {
    try {
        return state(session) ? requestChat(session, window, uin, text) : 0;
    } catch (...) {
        return 0;
    }
}

int ICQAcceptRequest(ICQUser* user, ICQMessage* message) {
    try {
        if (!user || !message || !state(user->session))
            return 0;
        ICQSession* session = user->session;
        uint16_t type = message->type;
        if (type != MSG_CHAT && type != MSG_FILE)
            return 0;
        // without the peer connection the request cannot be answered: the
        // caller keeps it (and its title) instead of dropping it as accepted
        auto connection = connectionFor(session, user->uin);
        if (!connection)
            return 0;
        // A chat answer needs only the sequence of the request; a file answer needs the whole
        // message and the contact.
        bool answered = type == MSG_CHAT
                            ? telvo::chat::acceptChat(session, connection, message->sequence)
                            : acceptFile(session, user, message, connection);
        return answered ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// A result of 1 means the refusal was handed on, not that the peer received it. Types other than
// chat and file have nothing to refuse and give 0.
int ICQRejectRequest(ICQUser* user, ICQMessage* message, const char* reason) {
    try {
        if (!user || !message || !state(user->session))
            return 0;
        ICQSession* session = user->session;
        auto connection = connectionFor(session, user->uin);
        if (!connection)
            return 0;
        switch (message->type) {
            case MSG_CHAT:
                telvo::chat::refuseChat(session, connection, message->sequence, reason);
                return 1;
            case MSG_FILE:
                refuseFile(session, connection, message->sequence, reason);
                return 1;
            default:
                return 0;
        }
    } catch (...) {
        return 0;
    }
}

int ICQCanConnect(ICQSession* session, ICQUser* user) {
    if (!session || !user)
        return 0;
    if (!(session->flags & SF_PEER) || user->mode == -1)
        return 0;
    // A contact behind address translation is reachable when it shares our public address.
    // Otherwise its public and own address must be equal, since a differing pair means the address
    // we know is not the contact's own.
    if ((user->mode & ICQ_FLAG_NAT) && user->ip != session->publicAddress)
        return user->ip == user->realIp ? 1 : 0;
    return 1;
}

uint32_t ICQQueryUserIP(ICQUser* user) {
    if (!user || !user->session)
        return 0;
    ICQSession* session = user->session;
    telvo::peer::OwnAddresses own{session->publicAddress, session->hostAddress,
                                  &telvo::peer::onLocalNetwork};
    return telvo::peer::choosePeerAddress({user->ip, user->realIp}, own);
}

}  // extern "C"
