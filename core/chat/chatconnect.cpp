// The connecting side of a chat: after the peer accepted our request.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/chat/chatrecord.h"
#include "core/peer/codec/chatpackets.h"

namespace telvo::chat {

using namespace telvo::peer;

namespace {

constexpr const char* kTag = "PTCP";

// Sends our handshake and greeting back to back, then waits for one answer and replies with our
// font. The result says whether runChat should follow, not whether the peer agreed: false means a
// failed send or read, or an answer that could not be decoded.
bool handshake(ChatRecord* chat) {
    ICQSession* session = chat->session;
    uint16_t chatPort = listenerPort(session);
    Handshake first;
    first.filePort = chatPort;
    first.uin = session->uin;
    first.hostAddress = session->hostAddress;
    first.publicAddress = session->publicAddress;
    first.port = chatPort;
    chat->foreground = static_cast<uint32_t>(readInt(session, nullptr, "Chat:1205", 0xFFFFFF));
    chat->background = static_cast<uint32_t>(readInt(session, nullptr, "Chat:1204", 0));
    ChatGreeting greeting;
    greeting.uin = session->uin;
    greeting.nick = ownNick(session, "J.Doe");
    greeting.chatPort = chatPort;
    greeting.foreground = chat->foreground;
    greeting.background = chat->background;
    if (!chat->link.sendFrame(encodeHandshake(first)) ||
        !chat->link.sendFrame(encodeChatGreeting(greeting)))
        return false;
    Bytes packet;
    if (chat->link.readFrame(packet, kMaxPeerPacket) != ReadResult::Ok)
        return false;
    auto answer = decodeChatAnswer(packet.data(), packet.size());
    if (!answer)
        return false;
    if (!chatAnswerGood(*answer)) {
        char line[96];
        std::snprintf(line, sizeof line, "Bad Chat Handshake (%08x) received from %d",
                      answer->first, static_cast<int>(answer->second));
        writeLog(session, line);
        // The refusal travels in chat->greeting, and the true result still leads into runChat.
        chat->greeting = CHAT_GREETING_BAD_HANDSHAKE;
        return true;
    }
    chat->peerForeground = answer->foreground;
    chat->peerBackground = answer->background;
    chat->peerFontSize = answer->font.size;
    chat->peerFontFace = answer->font.face;
    std::snprintf(chat->peerFont, sizeof chat->peerFont, "%s", answer->font.name.c_str());
    // The peer's size, face and font name are passed as fallbacks for our own settings, which is
    // why the answer has to be decoded first.
    chat->fontSize =
        static_cast<uint32_t>(readInt(session, nullptr, "chat:FSize", answer->font.size));
    chat->fontFace =
        static_cast<uint32_t>(readInt(session, nullptr, "chat:FFace", answer->font.face));
    std::string font = readString(session, nullptr, "chat:Font", chat->peerFont);
    std::snprintf(chat->ownFont, sizeof chat->ownFont, "%s", font.c_str());
    ChatFontPacket fontPacket;
    fontPacket.chatPort = chatPort;
    fontPacket.publicAddress = session->publicAddress;
    fontPacket.hostAddress = session->hostAddress;
    fontPacket.peerPort = static_cast<uint16_t>(session->tcpPort.load());
    fontPacket.font = {chat->fontSize, chat->fontFace, chat->ownFont};
    chat->greeting = CHAT_GREETING_ENTERS;
    return chat->link.sendFrame(encodeChatFont(fontPacket));
}

// Once the record exists, each path ends in endChat, whether the user is unknown, the connection
// fails, the handshake fails or the chat has run its course.
void connectThread(ICQSession* session, uint32_t uin, uint16_t port) {
    ChatRecord* chat = newChat(session);
    if (!chat) {
        postError(session, mainWindow(session), 7501, 379, kTag);
        return;
    }
    ICQUser* user = findUser(session, uin);
    chat->peerUin = uin;
    chat->user = user;
    if (user) {
        std::lock_guard lock(state(session)->mutex);
        // The record is turned into an ICQChatSession pointer before it becomes void*, because a
        // void* forgets its type. Whoever reads it must cast back to that same type, and the base
        // may lie at another address than the full record.
        user->pendingChat = static_cast<void*>(static_cast<ICQChatSession*>(chat));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // An unknown user or a zero address skips connectTo and shares the failure branch through fd
    // -1.
    uint32_t address = user ? ICQQueryUserIP(user) : 0;
    int fd = address ? connectTo(address, port) : -1;
    if (fd < 0) {
        postNetError(session, mainWindow(session), 16391, 412, errno);
    } else {
        chat->link.adopt(fd);
        chat->socket = fd;
        chat->peerAddress = address;
        if (handshake(chat))
            runChat(chat);
    }
    endChat(chat, 448, kTag, true);
}

}  // namespace

// The work captures its arguments by value since it outlives this call. True means only that the
// thread was started; connection errors are posted from there.
bool startConnecting(ICQSession* session, uint32_t uin, uint16_t port) {
    PeerState* peer = state(session);
    if (!peer || peer->stopping)
        return false;
    return peer->threads.start([session, uin, port] { connectThread(session, uin, port); });
}

}  // namespace telvo::chat
