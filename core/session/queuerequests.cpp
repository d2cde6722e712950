#include <algorithm>
#include <cstring>
#include <string>

#include "core/session/sessionhooks.h"
#include "core/session/sessionthreads.h"
#include "core/session/unreadrequest.h"
#include "platform/windowregistry.h"
#include "telvo/commandblock.h"
#include "telvo/core.h"
#include "telvo/protocol.h"
#include "telvo/wm.h"

namespace telvo::session {

namespace {

// Offsets in the shared block; parameters start at 3.
constexpr size_t kResult = 0;
constexpr size_t kType = 2;
constexpr size_t kUin = 3;
// The UIN fills bytes 3 to 6, so the next field starts at 7. The answer, message type and field
// selector share that offset because they belong to different request types.
constexpr size_t kAnswer = 7;
constexpr size_t kMessageType = 7;
constexpr size_t kMessageText = 9;
constexpr size_t kSessionConnecting = 3;
constexpr size_t kSessionMode = 4;
constexpr size_t kFieldSelector = 7;
constexpr size_t kFieldText = 8;

uint32_t get32(const std::vector<uint8_t>& block, size_t at) {
    return static_cast<uint32_t>(block[at]) | static_cast<uint32_t>(block[at + 1]) << 8 |
           static_cast<uint32_t>(block[at + 2]) << 16 | static_cast<uint32_t>(block[at + 3]) << 24;
}

void put32(std::vector<uint8_t>& block, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) block[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void put16(std::vector<uint8_t>& block, size_t at, int16_t value) {
    block[at] = static_cast<uint8_t>(value & 0xFF);
    block[at + 1] = static_cast<uint8_t>((static_cast<uint16_t>(value) >> 8) & 0xFF);
}

// Returns the -1 that its callers pass on as their own result, so a missing hook is logged and
// reported in one statement.
int missing(ICQSession* session, const char* what) {
    ICQWriteSysLog(session, "Queue request not available yet: %s", what);
    return -1;
}

// The reason goes back in place of the message.
int refuseText(std::vector<uint8_t>& block, const std::string& why) {
    block.resize(std::max(block.size(), ICQ_SEND_TEXT_AT + why.size() + 1));
    std::memcpy(block.data() + ICQ_SEND_TEXT_AT, why.c_str(), why.size() + 1);
    return ICQ_SEND_UNSENDABLE;
}

// What telvo-ctl send --wait asks about later; 0 for a direct message.
int answerToken(std::vector<uint8_t>& block, uint32_t token) {
    if (block.size() < ICQ_SEND_TOKEN_AT + 4)
        block.resize(ICQ_SEND_TOKEN_AT + 4);
    put32(block, ICQ_SEND_TOKEN_AT, token);
    return 0;
}

int sendMessage(ICQSession* session, std::vector<uint8_t>& block) {
    if (block.size() < kMessageText + 1)
        return -1;
    uint32_t uin = get32(block, kUin);
    uint16_t type = static_cast<uint16_t>(block[kMessageType] | block[kMessageType + 1] << 8);
    // the text is bounded by the block; a missing zero ends it at the block's end
    const char* begin = reinterpret_cast<const char*>(block.data() + kMessageText);
    std::string text(begin, strnlen(begin, block.size() - kMessageText));
    SessionHooks& hooks = sessionHooks();
    // a newer sender names the code page after the text's zero; -1 the contact's
    int codepage = -1;
    size_t nameAt = kMessageText + text.size() + 1;
    if (block.size() > nameAt && block[nameAt] != 0 && hooks.parseCodepage != nullptr) {
        const char* name = reinterpret_cast<const char*>(block.data() + nameAt);
        std::string wanted(name, strnlen(name, block.size() - nameAt));
        codepage = hooks.parseCodepage(wanted);
        if (codepage < 0)
            return refuseText(block, "unknown code page: " + wanted);
    }
    int open = 0;
    if (hooks.contactPeerOpen == nullptr)
        return missing(session, "contact connection");
    if (hooks.contactPeerOpen(session, uin, &open) != 0)
        return ICQ_SEND_UNKNOWN_CONTACT;
    // refused here with the reason, before any alert could open
    if (hooks.unsendable != nullptr) {
        std::string why = hooks.unsendable(session, uin, text, codepage);
        if (!why.empty())
            return refuseText(block, why);
    }
    if (hooks.messageRoom != nullptr) {
        int room = hooks.messageRoom(session, uin, text.c_str(), nullptr, open, codepage);
        if (room < 0) {
            if (block.size() < ICQ_SEND_EXCESS_AT + 4)
                block.resize(ICQ_SEND_EXCESS_AT + 4);
            put32(block, ICQ_SEND_EXCESS_AT, static_cast<uint32_t>(-room));
            return ICQ_SEND_TOO_LONG;
        }
    }
    if (open != 0) {
        if (hooks.msgDirect == nullptr)
            return missing(session, "direct message");
        if (hooks.msgDirect(session, uin, type, text.c_str(), codepage) == 0)
            return -1;
        return answerToken(block, 0);
    }
    if (hooks.msgServer == nullptr)
        return missing(session, "message through the server");
    // a stalled session still resends: the message waits with the rest
    if (hooks.connectionState != nullptr) {
        int state = hooks.connectionState(session, nullptr);
        if (state != ICQ_CONNECTION_ONLINE && state != ICQ_CONNECTION_STALLED)
            return ICQ_SEND_NOT_CONNECTED;
    }
    if (hooks.msgServer(session, uin, type, text.c_str(), codepage) == 0)
        return -1;
    return answerToken(block, hooks.lastQueuedMessage != nullptr ? hooks.lastQueuedMessage() : 0);
}

int queryStatus(ICQSession* session, std::vector<uint8_t>& block) {
    // Eleven bytes are needed: the header, the UIN and four bytes from offset 7 for the answer.
    if (block.size() < kAnswer + 4)
        return -1;
    if (sessionHooks().contactMode == nullptr)
        return missing(session, "contact status");
    int32_t mode = 0;
    if (sessionHooks().contactMode(session, get32(block, kUin), &mode) != 0)
        return -1;
    put32(block, kAnswer, static_cast<uint32_t>(mode));
    return 0;
}

int connect(ICQSession* session, std::vector<uint8_t>& block) {
    if (block.size() < kUin + 4)
        return -1;
    if (sessionHooks().connectContact == nullptr)
        return missing(session, "peer connection");
    // The hook's own value becomes the result, of which the low 16 bits reach the client.
    return sessionHooks().connectContact(session, get32(block, kUin));
}

int queryConnection(ICQSession* session, std::vector<uint8_t>& block) {
    if (block.size() < kAnswer + 4)
        return -1;
    if (sessionHooks().contactPeerOpen == nullptr)
        return missing(session, "contact connection");
    int open = 0;
    if (sessionHooks().contactPeerOpen(session, get32(block, kUin), &open) != 0)
        return -1;
    put32(block, kAnswer, open != 0 ? 1 : 0);
    return 0;
}

// Describes the session itself, so no UIN is read and the answer starts at offset 3, where other
// requests carry one. Eight bytes are the minimum; the later fields are added by block size.
int querySession(ICQSession* session, std::vector<uint8_t>& block) {
    if (block.size() < kSessionMode + 4)
        return -1;
    block[kSessionConnecting] = (session->flags.load() & SF_CONNECTING) != 0 ? 1 : 0;
    put32(block, kSessionMode, static_cast<uint32_t>(session->mode.load()));
    // an older, shorter block gets the fields that fit
    if (block.size() >= ICQ_SESSION_RETRY_AT + 4 && sessionHooks().connectionState != nullptr) {
        // Stays 0 in the answer unless the hook sets a retry time.
        int32_t retryIn = 0;
        block[ICQ_SESSION_STATE_AT] =
            static_cast<uint8_t>(sessionHooks().connectionState(session, &retryIn));
        put32(block, ICQ_SESSION_RETRY_AT, static_cast<uint32_t>(retryIn));
    }
    // older callers ask with a shorter block and get the fields that fit
    if (block.size() >= ICQ_SESSION_RESENDS_AT + 4)
        put32(block, ICQ_SESSION_RESENDS_AT, session->resendCount.load());
    return 0;
}

int queryUserField(ICQSession* session, std::vector<uint8_t>& block) {
    if (block.size() < kFieldText + 1)
        return -1;
    if (sessionHooks().queryUserField == nullptr)
        return missing(session, "user field");
    char* buffer = reinterpret_cast<char*>(block.data() + kFieldText);
    size_t size = block.size() - kFieldText;
    // Clears the whole text area first, so the client gets zeros, not its own request bytes,
    // wherever the hook writes nothing. The UIN and the selector lie before this area and survive.
    std::memset(buffer, 0, size);
    return sessionHooks().queryUserField(session, get32(block, kUin), block[kFieldSelector], buffer,
                                         size);
}

// A request that comes while the program is still starting waits a bounded
// time for the main window, so a "close" right after start is not lost.
TelvoWindow waitForMainWindow(ICQSession* session) {
    // 400 rounds of 10 ms give about four seconds of sleep at most, during which the calling
    // thread handles no other request. The wait ends early when running is no longer 1, so the
    // result can still be 0 and callers must test it.
    constexpr int kRounds = 400;
    constexpr int kRoundMs = 10;
    TelvoWindow main = session->mainWindow.load();
    for (int round = 0; main == 0 && round < kRounds && session->running.load() == 1; ++round) {
        sessionClock(session)->sleepMs(kRoundMs);
        main = session->mainWindow.load();
    }
    return main;
}

void showMain(ICQSession* session, bool logOn) {
    TelvoWindow main = waitForMainWindow(session);
    if (main != 0)
        platform::postMessage(main, UM_SHOWMAIN, 0, 0);
    // The logon does not depend on the window having appeared. It starts from mode -1 alone, so a
    // session already in another mode is just shown.
    if (logOn && session->mode.load() == -1) {
        if (sessionHooks().setMode != nullptr)
            sessionHooks().setMode(session, session->wantedMode.load());
        else
            ICQWriteSysLog(session, "Logon not available yet");
    }
}

}  // namespace

// Changes the block in place and may enlarge it, so the caller must send the block as it is
// afterwards. A block without a type byte is left untouched, with no result written.
void answerRequestBlock(ICQSession* session, std::vector<uint8_t>& block) {
    if (block.size() < kType + 1)
        return;
    // Remains the answer for a type that no handler accepts.
    int result = -1;
    switch (block[kType]) {
        case 1:
            result = sendMessage(session, block);
            break;
        case 2:
            result = queryStatus(session, block);
            break;
        case 3:
            result = connect(session, block);
            break;
        case 4:
            result = queryConnection(session, block);
            break;
        case 5:
            result = querySession(session, block);
            break;
        case 6:
            result = queryUserField(session, block);
            break;
        case 7:
            result = queryUnread(session, block);
            break;
        default:
            // Types outside 1 to 7 go to the control hook, which reports through its return value
            // whether it knew the type and through the pointer what the result is.
            if (sessionHooks().controlRequest == nullptr ||
                !sessionHooks().controlRequest(session, block, &result))
                ICQWriteSysLog(session, "Unknow queue command received");
            break;
    }
    // Written after the handler, over bytes 0 and 1, for unknown types too. The type byte at 2
    // stays as sent; a result of -1 becomes FF FF.
    put16(block, kResult, static_cast<int16_t>(result));
}

void handleQueueElement(ICQSession* session, QueueElement& element) {
    switch (element.request) {
        case kRequestShowLogon:
            showMain(session, true);
            break;
        case kRequestShow:
            showMain(session, false);
            break;
        case kRequestClose: {
            TelvoWindow main = waitForMainWindow(session);
            if (main != 0)
                platform::postMessage(main, TELVO_WM_CLOSE, 0, 0);
            break;
        }
        case kRequestMode: {
            int32_t status = static_cast<int32_t>(element.value & ICQ_STATUS_MASK);
            int32_t mode = status == ICQ_STATUS_MASK ? -1 : status;
            // offline asked from outside is the user's choice: it stays offline
            if (mode == -1 && sessionHooks().disconnect != nullptr)
                sessionHooks().disconnect(session);
            else if (sessionHooks().setMode != nullptr)
                sessionHooks().setMode(session, mode);
            else
                ICQWriteSysLog(session, "Status change not available yet (mode %d)", mode);
            break;
        }
        case kRequestReply: {
            // a block too short for its header gets -1 when the result fits
            if (element.block.size() < kType + 1) {
                std::vector<uint8_t> answer(2);
                put16(answer, kResult, -1);
                session->threads->queue->reply(element, answer);
                break;
            }
            answerRequestBlock(session, element.block);
            session->threads->queue->reply(element, element.block);
            break;
        }
        default:
            break;
    }
}

}  // namespace telvo::session
