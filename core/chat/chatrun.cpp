// A running chat: the window, the byte stream, lines in both directions and
// the end of the chat.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "core/chat/chatrecord.h"
#include "core/peer/codec/chatpackets.h"
#include "telvo/wm.h"

namespace telvo::chat {

using namespace telvo::peer;

namespace {

// Drives a chat from opening its window to freeing its record. runChat blocks on the link, reads
// one byte at a time and lets the parser sort it into text, controls and setting changes; a
// finished line goes to the window, which must take it before reading goes on. The read loop and a
// closing window move state on only from CHAT_RUNNING, so the first cause of the end is kept.
// Records are counted: an open window holds an owner of its own, and endChat and
// ICQChatWindowClosed each give one back. endChat closes the link, so it belongs after runChat.
constexpr const char* kLineTag = "CHAT";

std::mutex g_interfaceMutex;
// Empty until ICQSetChatWindowInterface fills it; openWindow then finds no openChatWin and the
// chat runs without a window.
ICQChatWindowInterface g_interface{};

void chatEvent(ChatRecord* chat, int event) {
    if (auto raise = services(chat->session).chatEvent)
        raise(chat->session, chat, event);
}

TelvoWindow chatWindow(ChatRecord* chat) {
    return chat->window.load();
}

// Polls every 10 ms, so 600 rounds are about 6 seconds. done is asked before running, so a
// condition already met counts even in a stopping session, and once more after the last sleep.
bool waitFor(ICQSession* session, const std::function<bool()>& done, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        if (done())
            return true;
        if (!session->running)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

void openWindow(ChatRecord* chat) {
    ICQSession* session = chat->session;
    // a text colour equal to its background would be invisible
    if (chat->foreground == chat->background)
        chat->foreground = chat->background ^ 0xFFFFFF;
    // Flipping all 24 colour bits gives a different value whatever the background: 0x000000
    // becomes 0xFFFFFF.
    if (chat->peerForeground == chat->peerBackground)
        chat->peerForeground = chat->peerBackground ^ 0xFFFFFF;
    const ICQChatWindowInterface& windows = windowInterface();
    if (!windows.openChatWin)
        return;
    // The window's owner is counted before the window exists, because a window that closes at once
    // already gives it back through ICQChatWindowClosed. If no window comes, the owner is returned
    // here.
    chat->owners.fetch_add(1);
    TelvoWindow window = windows.openChatWin(chat);
    if (!window) {
        chat->windowThread = 0;
        releaseChat(chat);
        return;
    }
    chat->window = window;
    // Only 0 is replaced by a token: a positive value is already in place, and -1 means the window
    // has closed and must not look alive again.
    if (chat->windowThread.load() == 0)
        chat->windowThread = nextToken();
    post(session, window, UM_CHATSYSTEM,
         reinterpret_cast<TelvoParam>(state(session)->chatHandle.load()),
         reinterpret_cast<TelvoParam>(session));
    post(session, window, UM_CONFIG, reinterpret_cast<TelvoParam>(session),
         static_cast<TelvoParam>(session->profile));
    post(session, window, UM_ACTIVATE, 0, 0);
}

bool handOver(ChatRecord* chat, const std::string& networkLine) {
    ICQSession* session = chat->session;
    std::snprintf(chat->line, sizeof chat->line, "%s", networkLine.c_str());
    std::string line = toLocal(session, networkLine, chat->peerUin);
    if (!waitFor(
            session, [chat] { return chatWindow(chat) != 0; }, 600)) {
        postWarning(session, mainWindow(session), 5, 345, kLineTag);
        return false;
    }
    chat->lineTaken = false;
    postText(session, chatWindow(chat), UM_CHATLINE, reinterpret_cast<TelvoParam>(chat), line);
    chatEvent(chat, CHTEVT_LINE_RECEIVED);
    if (!waitFor(
            session, [chat] { return chat->lineTaken.load(); }, 600)) {
        postWarning(session, mainWindow(session), 5, 365, kLineTag);
        return false;
    }
    return true;
}

// Stores a setting the peer changed. The CHTEVT_PARAMETER event goes out while the record still
// has the old value; UM_CHATCHANGE is posted after the store, so its handler finds the new one.
void applyChange(ChatRecord* chat, ChatStreamParser::Event event, const ChatStreamParser& parser,
                 uint8_t control) {
    using Event = ChatStreamParser::Event;
    chatEvent(chat, CHTEVT_PARAMETER);
    switch (event) {
        case Event::Foreground:
            chat->peerForeground = parser.value();
            break;
        case Event::Background:
            chat->peerBackground = parser.value();
            break;
        case Event::FontStyle:
            chat->peerFontFace = parser.value();
            break;
        case Event::FontSize:
            chat->peerFontSize = parser.value();
            break;
        case Event::FontName:
            std::snprintf(chat->peerFont, sizeof chat->peerFont, "%s", parser.fontName().c_str());
            break;
        default:
            break;
    }
    post(chat->session, chatWindow(chat), UM_CHATCHANGE, control,
         reinterpret_cast<TelvoParam>(chat));
}

// A chat that started without a window is not ended for lacking one; otherwise windowThread must
// stay above 0, and ICQChatWindowClosed sets it to -1.
bool windowAlive(ChatRecord* chat, bool hadWindow) {
    return !hadWindow || chat->windowThread.load() > 0;
}

}  // namespace

const ICQChatWindowInterface& windowInterface() {
    std::lock_guard lock(g_interfaceMutex);
    return g_interface;
}

ChatRecord* newChat(ICQSession* session) {
    auto* chat = new (std::nothrow) ChatRecord;
    if (!chat)
        return nullptr;
    chat->session = session;
    PeerState* peer = state(session);
    std::lock_guard lock(peer->mutex);
    peer->chats.push_back(chat);
    return chat;
}

// fetch_sub gives the count before the subtraction, so 1 marks the last owner. The record leaves
// the list under the mutex before it is deleted, so a walk over peer->chats under that mutex can't
// meet a freed record. The caller must not touch chat afterwards.
void releaseChat(ChatRecord* chat) {
    if (chat->owners.fetch_sub(1) != 1)
        return;
    PeerState* peer = state(chat->session);
    {
        std::lock_guard lock(peer->mutex);
        peer->chats.remove(chat);
    }
    delete chat;
}

std::string ownNick(ICQSession* session, const char* fallback) {
    std::string nick = readString(session, nullptr, "NICK", fallback);
    if (nick.size() > 20)
        nick.resize(20);
    return nick;
}

// Returns when the state leaves CHAT_RUNNING, the session stops, the window goes or a read fails.
// It neither closes the link nor gives up an owner; that is left to endChat.
void runChat(ChatRecord* chat) {
    ICQSession* session = chat->session;
    PeerState* peer = state(session);
    chat->lineLength = 0;
    chat->state = CHAT_RUNNING;
    chat->idle = 0;
    openWindow(chat);
    bool hadWindow = chatWindow(chat) != 0;
    chatEvent(chat, CHTEVT_START);
    ChatStreamParser parser;
    ChatLineCollector lines;
    uint8_t control = 0;
    while (chat->state == CHAT_RUNNING && session->running && !peer->stopping &&
           windowAlive(chat, hadWindow)) {
        uint8_t byte = 0;
        ReadResult read = chat->link.readExact(&byte, 1);
        if (read != ReadResult::Ok) {
            // The exchange succeeds only from CHAT_RUNNING, so a CHAT_WINDOW_ENDED set by the
            // closing window survives the failed read.
            uint8_t running = CHAT_RUNNING;
            if (read == ReadResult::Reset) {
                chat->state.compare_exchange_strong(running, CHAT_RESET);
            } else {
                if (read == ReadResult::Error) {
                    TelvoWindow window = chatWindow(chat);
                    postNetError(session, window ? window : mainWindow(session), 16392,
                                 window ? 204 : 206, errno);
                }
                chat->state.compare_exchange_strong(running, CHAT_ENDED);
            }
            break;
        }
        chat->idle = 0;
        post(session, chatWindow(chat), UM_CHATBYTE, byte, reinterpret_cast<TelvoParam>(chat));
        // While the parser is inside a sequence, control keeps the byte that began it, and
        // applyChange can tell the window which control the finished value belongs to.
        if (!parser.busy())
            control = byte;
        using Event = ChatStreamParser::Event;
        Event event = parser.feed(byte);
        bool handed = true;
        switch (event) {
            case Event::None:
                break;
            case Event::Character:
                // When add returns true, the collected line is handed over without waiting for a
                // line end.
                if (lines.add(byte))
                    handed = handOver(chat, lines.line());
                break;
            case Event::LineEnd:
                lines.endLine();
                handed = handOver(chat, lines.line());
                break;
            case Event::Backspace:
                lines.backspace();
                break;
            case Event::Beep:
                chatEvent(chat, CHTEVT_BEEP);
                break;
            case Event::Error:
                handed = false;
                break;
            default:
                applyChange(chat, event, parser, control);
                break;
        }
        chat->lineLength = static_cast<uint8_t>(lines.length());
        if (!handed) {
            uint8_t running = CHAT_RUNNING;
            chat->state.compare_exchange_strong(running, CHAT_ENDED);
        }
    }
    chatEvent(chat, CHTEVT_END);
}

// Closes the link, settles the final state and gives up the caller's owner. Unless closeDirectly
// is set or the session is stopping, a live window stays open and frees the record later.
// finalCode and tag serve only the fatal message about a window that didn't close.
void endChat(ChatRecord* chat, int finalCode, const char* tag, bool closeDirectly) {
    ICQSession* session = chat->session;
    chat->link.close();
    chat->socket = -1;
    uint8_t current = chat->state;
    if (current != CHAT_RESET && current != CHAT_WINDOW_ENDED)
        chat->state = CHAT_ENDED;
    {
        std::lock_guard lock(state(session)->mutex);
        if (ICQUser* user = findUser(session, chat->peerUin)) {
            // Cleared only if the user still points to this chat, so a newer pending chat is left
            // alone.
            void* mine = static_cast<ICQChatSession*>(chat);
            user->pendingChat.compare_exchange_strong(mine, nullptr);
        }
    }
    TelvoWindow window = chatWindow(chat);
    const bool stopping = !session->running || state(session)->stopping;
    if (window && chat->windowThread.load() > 0) {
        if (!closeDirectly) {
            post(session, window, UM_CHATEND, 0, reinterpret_cast<TelvoParam>(chat));
            // The window keeps its transcript with the entry off until the
            // user closes it; it lets go of the record then.
            if (!stopping) {
                releaseChat(chat);
                return;
            }
            // A stopping session can't leave the window to the user: it gets up to about 10
            // seconds to go by itself while session->running holds, and only then TELVO_WM_CLOSE.
            waitFor(
                session, [chat] { return chat->windowThread.load() <= 0; }, 1000);
        }
        if (chat->windowThread.load() > 0) {
            post(session, window, TELVO_WM_CLOSE, 0, 0);
            waitFor(
                session, [chat] { return chat->windowThread.load() <= 0; },
                closeDirectly ? 100 : 10);
        }
    }
    // the window side frees the record when it lets go last
    if (chat->windowThread.load() > 0)
        postFatal(session, mainWindow(session), 7506, finalCode, tag);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    releaseChat(chat);
}

// idle counts ticks in both states. During setup it measures the handshake against the limit; in a
// running chat it is shown to the window, and a received byte or a sent line sets it back to 0.
void minuteTick(ICQSession* session, ICQUser* user) {
    PeerState* peer = state(session);
    if (!peer || !user)
        return;
    std::lock_guard lock(peer->mutex);
    auto* chat = static_cast<ChatRecord*>(static_cast<ICQChatSession*>(user->pendingChat.load()));
    if (!chat)
        return;
    if (chat->state == CHAT_SETUP) {
        long limit = readInt(session, nullptr, "chat:InitTimeO", 2);
        // With the default limit of 2 and idle at 0, two ticks raise it to 1 and 2, and the third
        // cancels the link.
        if (++chat->idle > static_cast<uint32_t>(limit)) {
            postWarning(session, mainWindow(session), 12, 403, "TIMER");
            chat->link.cancel();
        }
    } else if (chat->state == CHAT_RUNNING) {
        post(session, chatWindow(chat), UM_CHATTICK, ++chat->idle, 0);
    }
}

void minuteTickAll(ICQSession* session) {
    PeerState* peer = state(session);
    if (!peer)
        return;
    // The numbers are copied so the mutex is free again before minuteTick, which locks it itself.
    std::vector<uint32_t> peers;
    {
        std::lock_guard lock(peer->mutex);
        for (ICQChatSession* chat : peer->chats) peers.push_back(chat->peerUin);
    }
    // one tick per user: the user's chat is the one being timed
    std::sort(peers.begin(), peers.end());
    peers.erase(std::unique(peers.begin(), peers.end()), peers.end());
    for (uint32_t uin : peers) minuteTick(session, findUser(session, uin));
}

// Only interrupts the listener and the links. No record is freed here; each goes with its last
// owner.
void stopAll(ICQSession* session) {
    PeerState* peer = state(session);
    if (!peer)
        return;
    cancelListener(peer->chatFd);
    std::lock_guard lock(peer->mutex);
    for (ICQChatSession* chat : peer->chats) static_cast<ChatRecord*>(chat)->link.cancel();
}

int threadsAlive(ICQSession* session) {
    return peer::threadsAlive(session);
}

}  // namespace telvo::chat

extern "C" {

void ICQSetChatWindowInterface(const ICQChatWindowInterface* chatInterface) {
    std::lock_guard lock(telvo::chat::g_interfaceMutex);
    telvo::chat::g_interface = chatInterface ? *chatInterface : ICQChatWindowInterface{};
}

int ICQSendChatLine(ICQChatSession* record, char* text) {
    try {
        auto* chat = static_cast<telvo::chat::ChatRecord*>(record);
        if (!chat || !text || chat->socket.load() <= 0 || !chat->link.open())
            return 0;
        ICQSession* session = chat->session;
        if (auto raise = telvo::peer::services(session).chatEvent)
            raise(session, chat, CHTEVT_LINE_SENT);
        chat->idle = 0;
        std::string remote = telvo::peer::toRemote(session, text, chat->peerUin);
        // in place when it fits; the translated copy goes out either way
        if (remote.size() <= std::strlen(text))
            std::memcpy(text, remote.c_str(), remote.size() + 1);
        if (!remote.empty() && !chat->link.sendRaw(remote.data(), remote.size()))
            return 0;
        const uint8_t end = CHAT_CTRL_CR;
        return chat->link.sendRaw(&end, 1) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Sends the bytes as they are, without translation, a closing CR or an event.
int ICQSendChatBytes(ICQChatSession* record, const void* data, int length) {
    try {
        auto* chat = static_cast<telvo::chat::ChatRecord*>(record);
        if (!chat || !data || length <= 0 || !chat->link.open())
            return 0;
        return chat->link.sendRaw(data, static_cast<size_t>(length)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Gives back the owner openWindow counted, so it belongs once to each opened window. The release
// comes last because it may delete the record.
void ICQChatWindowClosed(ICQChatSession* record) {
    auto* chat = static_cast<telvo::chat::ChatRecord*>(record);
    if (!chat)
        return;
    chat->window = 0;
    uint8_t running = CHAT_RUNNING;
    // Set before the cancel, so a read loop woken by it finds the cause already recorded and can't
    // put CHAT_ENDED in its place.
    chat->state.compare_exchange_strong(running, CHAT_WINDOW_ENDED);
    chat->link.cancel();
    chat->windowThread = -1;
    telvo::chat::releaseChat(chat);
}

}  // extern "C"
