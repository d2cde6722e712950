// The chat listener, the accepting side's handshake and the chat answers on
// the peer connection.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <unistd.h>

#include "core/chat/chatrecord.h"
#include "core/peer/codec/chatpackets.h"
#include "telvo/message.h"
#include "telvo/wm.h"

namespace telvo::chat {

using namespace telvo::peer;

namespace {

constexpr const char* kTag = "CHTMAIN";

// Serves one accepted connection: reads the handshake, matches it to a user, reads the greeting,
// sends our answer and then reads the peer's font. A failure before the answer is sent skips the
// remaining stages and goes straight to endChat, so runChat starts only for a peer that got our
// answer.
void acceptThread(ICQSession* session, int fd, uint32_t address, uint16_t remotePort,
                  const SlotPtr& slot) {
    ChatRecord* chat = newChat(session);
    if (!chat) {
        slot->done();
        // No record has adopted the socket yet, so it has to be closed here.
        closeSocket(fd);
        postError(session, mainWindow(session), 7501, 167, kTag);
        return;
    }
    chat->link.adopt(fd);
    chat->socket = fd;
    chat->peerAddress = address;
    prepareSocket(fd);
    bool handshaken = false;
    Bytes packet;
    ReadResult first = chat->link.readFrame(packet, kMaxChatFirstPacket);
    // Called right after the first frame, whatever the read gave, so that the slot is not kept for
    // the length of the chat.
    slot->done();
    auto handshake =
        first == ReadResult::Ok ? decodeHandshake(packet.data(), packet.size()) : std::nullopt;
    ICQUser* user =
        handshake ? checkHandshake(session, handshake->uin, *handshake, address, remotePort, "Chat")
                  : nullptr;
    if (user) {
        chat->peerUin = user->uin;
        chat->user = user;
        {
            // The lock covers just this store and is gone before the next read, which can wait on
            // the peer.
            std::lock_guard lock(state(session)->mutex);
            user->pendingChat = static_cast<ICQChatSession*>(chat);
        }
        auto greeting = chat->link.readFrame(packet, kMaxPeerPacket) == ReadResult::Ok
                            ? decodeChatGreeting(packet.data(), packet.size())
                            : std::nullopt;
        if (greeting) {
            chat->peerForeground = greeting->foreground;
            chat->peerBackground = greeting->background;
            // The greeting has already arrived, so the peer's colours can be the fallback for
            // ours. The connecting side speaks first and has to use fixed values.
            chat->foreground =
                static_cast<uint32_t>(readInt(session, nullptr, "Chat:1205", greeting->foreground));
            chat->background =
                static_cast<uint32_t>(readInt(session, nullptr, "Chat:1204", greeting->background));
            // The peer's font comes only after our answer, so these fallbacks are constants.
            chat->fontSize = static_cast<uint32_t>(readInt(session, nullptr, "chat:FSize", 12));
            chat->fontFace = static_cast<uint32_t>(readInt(session, nullptr, "chat:FFace", 0));
            std::string font = readString(session, nullptr, "chat:Font", "Courier");
            std::snprintf(chat->ownFont, sizeof chat->ownFont, "%s", font.c_str());
            ChatAnswer answer;
            answer.second = session->uin;
            answer.nick = ownNick(session, "unknown");
            answer.foreground = chat->foreground;
            answer.background = chat->background;
            answer.localPort = chat->link.localPort();
            answer.publicAddress = session->publicAddress;
            answer.hostAddress = session->hostAddress;
            answer.peerPort = static_cast<uint16_t>(session->tcpPort.load());
            answer.font = {chat->fontSize, chat->fontFace, chat->ownFont};
            if (chat->link.sendFrame(encodeChatAnswer(answer))) {
                // From here on the chat runs even if the font frame is lost or unreadable. In that
                // case the peer's font name is left empty, our own size and face stand in, and the
                // greeting records the difference.
                handshaken = true;
                auto font = chat->link.readFrame(packet, kMaxPeerPacket) == ReadResult::Ok
                                ? decodeChatFont(packet.data(), packet.size())
                                : std::nullopt;
                if (font) {
                    chat->peerFontSize = font->font.size;
                    chat->peerFontFace = font->font.face;
                    std::snprintf(chat->peerFont, sizeof chat->peerFont, "%s",
                                  font->font.name.c_str());
                    chat->greeting = CHAT_GREETING_ENTERS;
                } else {
                    chat->peerFont[0] = 0;
                    chat->peerFontSize = chat->fontSize.load();
                    chat->peerFontFace = chat->fontFace.load();
                    chat->greeting = CHAT_GREETING_NO_HANDSHAKE;
                }
            }
        }
    }
    if (handshaken)
        runChat(chat);
    endChat(chat, 237, kTag, false);
}

// Owns the listener from start to finish: opens the window side, announces its handle, accepts
// connections until acceptConnections returns, then takes it all down again. A failed listen goes
// through the same teardown, so the start broadcast is matched by one with a zero handle.
void listenerThread(ICQSession* session) {
    PeerState* peer = state(session);
    const ICQChatWindowInterface& windows = windowInterface();
    void* handle = nullptr;
    // Without a chatStart hook the handle stays null and listening goes ahead; with one, a null
    // handle counts as failure and ends the thread.
    if (windows.chatStart) {
        handle = windows.chatStart(session, mainWindow(session));
        if (!handle) {
            postError(session, mainWindow(session), 7501, 52, kTag);
            peer->chatRunning = false;
            session->chatThread = -1;
            return;
        }
    }
    session->chatState = handle;
    peer->chatHandle = handle;
    if (auto broadcast = services(session).broadcast)
        broadcast(session, UM_CHATSYSTEM, reinterpret_cast<TelvoParam>(handle),
                  reinterpret_cast<TelvoParam>(session));
    uint16_t port = 0;
    ListenFailure failure;
    int fd = openListener(0, &port, &failure);
    if (fd < 0) {
        postNetError(session, mainWindow(session), failure.message(), failure.location(60, 64, 68),
                     errno);
    } else {
        // The port is stored before the descriptor because ensureListener waits for chatFd, and
        // acceptChat then reads the port. The other way round it could send port 0.
        peer->chatPort = port;
        peer->chatFd = fd;
        session->chatSocket = fd;
        ListenerSocket listener{fd, port, [session, peer](int replacement) {
                                    peer->chatFd = replacement;
                                    session->chatSocket = replacement;
                                }};
        acceptConnections(
            session, listener, 96, kTag,
            [session](int client, uint32_t address, uint16_t remotePort, const SlotPtr& slot) {
                acceptThread(session, client, address, remotePort, slot);
            });
        // The accept loop may have swapped the socket, so the descriptor to close below is taken
        // back from listener.
        fd = listener.fd;
    }
    if (windows.chatStop && handle)
        windows.chatStop(session, handle);
    peer->chatHandle = nullptr;
    session->chatState = nullptr;
    if (auto broadcast = services(session).broadcast)
        broadcast(session, UM_CHATSYSTEM, 0, reinterpret_cast<TelvoParam>(session));
    // The shared fields are reset before the close, since the system may give the same descriptor
    // number to something else straight afterwards.
    peer->chatFd = -1;
    peer->chatPort = 0;
    session->chatSocket = -1;
    if (fd >= 0)
        closeSocket(fd);
    // Cleared only after the teardown, so ensureListener cannot start a second listener while this
    // one is still resetting the shared fields.
    peer->chatRunning = false;
    session->chatThread = -1;
}

bool sendAnswer(ICQSession* session, const std::shared_ptr<PeerConnection>& connection,
                const std::string& text, uint16_t statusCode, uint16_t port, uint32_t sequence) {
    TrailerHead head = trailerHead(session, *connection, 0, false);
    // Zero keeps the status that trailerHead filled in; refuseChat passes 1 to replace it.
    if (statusCode)
        head.statusCode = statusCode;
    Bytes packet = encodeMessage(session->uin, PEER_CMD_ACK, MSG_CHAT, text,
                                 chatTrailer(head, port, sequence));
    // The frame leaves out the first two bytes of the encoded message, so that message must be at
    // least two bytes long.
    return connection->link.sendFrame(Bytes(packet.begin() + 2, packet.end()));
}

}  // namespace

bool ensureListener(ICQSession* session) {
    PeerState* peer = state(session);
    if (!peer || peer->stopping)
        return false;
    {
        std::lock_guard lock(peer->listenerStart);
        if (!peer->chatRunning) {
            peer->chatRunning = true;
            session->chatThread = nextToken();
            if (!peer->threads.start([session] { listenerThread(session); })) {
                peer->chatRunning = false;
                session->chatThread = -1;
                return false;
            }
        }
    }
    if (!waitWithin(telvo::peer::kListenerStartDeadline,
                    [peer] { return peer->chatFd >= 0 || !peer->chatRunning; }) ||
        peer->chatFd < 0) {
        telvo::peer::writeLog(session, "The chat listener did not start in time");
        return false;
    }
    return true;
}

uint16_t listenerPort(ICQSession* session) {
    PeerState* peer = state(session);
    return peer ? peer->chatPort.load() : 0;
}

bool acceptChat(ICQSession* session, const std::shared_ptr<PeerConnection>& connection,
                uint32_t sequence) {
    // The listener must be up first because the answer carries its port.
    if (!ensureListener(session))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return sendAnswer(session, connection, "", 0, listenerPort(session), sequence);
}

bool refuseChat(ICQSession* session, const std::shared_ptr<PeerConnection>& connection,
                uint32_t sequence, const char* reason) {
    return sendAnswer(session, connection, toRemote(session, reason ? reason : "", connection->uin),
                      1, 0, sequence);
}

}  // namespace telvo::chat
