// The core's real functions behind the peer services table. They are weak
// references: the peer code also runs (in its tests) without the rest of the
// core, and then an entry is simply empty.
#include <atomic>
#include <cstdlib>
#include <string>

#include "core/peer/peerstate.h"
#include "core/session/sessionhooks.h"
#include "platform/beep.h"
#include "platform/windowregistry.h"
#include "telvo/chat.h"
#include "telvo/codepage.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/events.h"
#include "telvo/history.h"
#include "telvo/kit.h"
#include "telvo/peer.h"
#include "telvo/transfer.h"

// An undefined weak function has a null address instead of failing the link. The if tests on
// function names below depend on that, and a call without such a test would jump to null.
#define TELVO_WEAK __attribute__((weak))

extern "C" {
ICQUser* ICQQueryUser(ICQSession*, uint32_t) TELVO_WEAK;
ICQUser* ICQAddUser(ICQSession*, uint32_t, const char*, const char*, const char*, const char*,
                    const char*, uint32_t) TELVO_WEAK;
int ICQRedrawUsers(ICQSession*) TELVO_WEAK;
void ICQWinBroadcast(ICQSession*, uint32_t, TelvoParam, TelvoParam) TELVO_WEAK;
void ICQWriteSysLog(ICQSession*, const char*, ...) TELVO_WEAK;
char* ICQQueryProfileString(ICQSession*, const char*, const char*, const char*, char*,
                            int) TELVO_WEAK;
char* ICQLoadString(ICQSession*, const char*, int, char*, const char*) TELVO_WEAK;
}

namespace telvo::contacts {
ICQUser* deliverMessage(ICQSession*, uint32_t, uint16_t, const DateTime*, size_t, const char*,
                        uint32_t, uint16_t, bool*) TELVO_WEAK;
void updatePendingState(ICQUser*) TELVO_WEAK;
}  // namespace telvo::contacts
namespace telvo::history {
void recordMessage(ICQSession*, ICQUser*, const DateTime*, uint16_t, const char*, int) TELVO_WEAK;
}
namespace telvo::notify {
void systemEvent(ICQSession*, int) TELVO_WEAK;
void userEvent(ICQSession*, int, ICQUser*) TELVO_WEAK;
void chatEvent(ICQChatSession*, int) TELVO_WEAK;
void fileEvent(ICQSession*, ICQTransfer*, int) TELVO_WEAK;
}  // namespace telvo::notify
namespace telvo::codepage {
Decoded decodeFrom(ICQSession*, uint32_t, std::string_view, Separators, bool) TELVO_WEAK;
std::string encodeIn(ICQSession*, uint32_t, std::string_view, int, Separators) TELVO_WEAK;
std::string unsendableFor(ICQSession*, uint32_t, std::string_view, int) TELVO_WEAK;
}  // namespace telvo::codepage
namespace telvo::platform {
bool postMessage(TelvoWindow, uint32_t, TelvoParam, TelvoParam) TELVO_WEAK;
bool postOwnedMessage(TelvoWindow, uint32_t, TelvoParam, void*, ReleaseBlock) TELVO_WEAK;
bool isWindow(TelvoWindow) TELVO_WEAK;
void beep(int, int) TELVO_WEAK;
}  // namespace telvo::platform
namespace telvo {
SessionHooks& sessionHooks() TELVO_WEAK;
}

namespace telvo::peer {

namespace {

// Shared by all sessions. They are atomic because a peer thread may read them while the
// application sets them.
std::atomic<ICQAwayMsgHandler> g_awayHandler{nullptr};
std::atomic<ICQTransferWindowOpener> g_transferOpener{nullptr};

void awayMessage(ICQSession* session, uint32_t uin, const char* text, int mode, int code) {
    // Loaded once into a local, so a handler cleared between the test and the call cannot turn
    // into a null call.
    if (auto show = g_awayHandler.load())
        show(session, uin, text, mode, code);
}

TelvoWindow openTransferWindow(ICQSession* session, void* transfer) {
    auto open = g_transferOpener.load();
    return open ? open(session, static_cast<ICQTransfer*>(transfer)) : 0;
}

// Calls the weak function without testing it. That holds because makeDefaults enters this wrapper
// only when the symbol exists; the same goes for deliver, writeLog, postOwned, the event wrappers,
// redraw and the two text conversions.
ICQUser* addUser(ICQSession* session, uint32_t uin) {
    return ICQAddUser(session, uin, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
}

bool deliver(ICQSession* session, uint32_t uin, uint16_t type, size_t length, const char* text,
             uint32_t sequence, uint16_t flags) {
    bool kept = false;
    contacts::deliverMessage(session, uin, type, nullptr, length, text, sequence, flags, &kept);
    return kept;
}

void recordSent(ICQSession* session, uint32_t uin, uint16_t type, const char* text) {
    // Tested separately, since makeDefaults checks only recordMessage before entering this
    // wrapper. Without the lookup the record is made with a null user.
    history::recordMessage(session, ICQQueryUser ? ICQQueryUser(session, uin) : nullptr, nullptr,
                           type, text, HISTORY_SENT_DIRECT);
}

// A null application selects ICQLoadString, any other value the profile lookup. The fallback must
// not be null, because it is turned into a std::string when the chosen function is absent.
std::string readString(ICQSession* session, const char* application, const char* key,
                       const char* fallback) {
    // Zero-filled, so a call that writes nothing yields an empty string rather than stack
    // contents.
    char buffer[2048] = {};
    if (!application) {
        if (!ICQLoadString)
            return fallback;
        ICQLoadString(session, key, sizeof buffer, buffer, fallback);
    } else {
        if (!ICQQueryProfileString)
            return fallback;
        ICQQueryProfileString(session, application, key, fallback, buffer, sizeof buffer);
    }
    return buffer;
}

// Reads with an empty fallback to tell a missing value from a present one. Only empty text gives
// the caller's fallback: "12x" gives 12, and text without a leading number gives 0.
long readInt(ICQSession* session, const char* application, const char* key, long fallback) {
    std::string text = readString(session, application, key, "");
    if (text.empty())
        return fallback;
    return std::strtol(text.c_str(), nullptr, 10);
}

void writeLog(ICQSession* session, const char* line) {
    // The line goes in as an argument, not as the format, so a percent sign in a peer's text is
    // printed and not interpreted.
    ICQWriteSysLog(session, "%s", line);
}

bool postOwned(TelvoWindow window, uint32_t message, TelvoParam first, void* block) {
    // The block must come from malloc, as postText's copy does, because std::free is what releases
    // it.
    return platform::postOwnedMessage(window, message, first, block, std::free);
}

void userEvent(ICQUser* user, int event) {
    notify::userEvent(user->session, event, user);
}
void systemEvent(ICQSession* session, int event, TelvoParam) {
    notify::systemEvent(session, event);
}
void chatEvent(ICQSession*, void* chat, int event) {
    notify::chatEvent(static_cast<ICQChatSession*>(chat), event);
}
void fileEvent(ICQSession* session, void* transfer, int event) {
    notify::fileEvent(session, static_cast<ICQTransfer*>(transfer), event);
}

void redraw(ICQSession* session) {
    ICQRedrawUsers(session);
}

std::string toRemote(ICQSession* session, const std::string& text, uint32_t uin, int codepage) {
    return codepage::encodeIn(session, uin, text, codepage, codepage::Separators::KeepAll);
}
std::string unsendable(ICQSession* session, const std::string& text, uint32_t uin, int codepage) {
    return codepage::unsendableFor(session, uin, text, codepage);
}
std::string toLocal(ICQSession* session, const std::string& text, uint32_t uin) {
    return codepage::decodeFrom(session, uin, text, codepage::Separators::KeepAll).text;
}

PeerServices makeDefaults() {
    PeerServices table;
    if (ICQQueryUser)
        table.findUser = ICQQueryUser;
    if (ICQAddUser)
        table.addUser = addUser;
    if (contacts::deliverMessage)
        table.deliverMessage = deliver;
    if (history::recordMessage)
        table.recordSent = recordSent;
    table.readString = readString;
    table.readInt = readInt;
    if (ICQWriteSysLog)
        table.writeLog = writeLog;
    if (platform::postMessage)
        table.post = platform::postMessage;
    if (platform::postOwnedMessage)
        table.postOwned = postOwned;
    if (platform::isWindow)
        table.isWindow = platform::isWindow;
    if (ICQWinBroadcast)
        table.broadcast = ICQWinBroadcast;
    if (notify::userEvent)
        table.userEvent = userEvent;
    if (notify::systemEvent)
        table.systemEvent = systemEvent;
    if (notify::chatEvent)
        table.chatEvent = chatEvent;
    if (notify::fileEvent)
        table.fileEvent = fileEvent;
    // A mode learnt from the peer shows once the list icon follows it.
    if (contacts::updatePendingState)
        table.updateUser = contacts::updatePendingState;
    if (ICQRedrawUsers)
        table.redraw = redraw;
    if (codepage::encodeIn)
        table.toRemote = toRemote;
    if (codepage::unsendableFor)
        table.unsendable = unsendable;
    if (codepage::decodeFrom)
        table.toLocal = toLocal;
    table.awayMessage = awayMessage;
    table.openTransferWindow = openTransferWindow;
    if (platform::beep)
        table.beep = platform::beep;
    return table;
}

// The timer's second: transfers every second, chats every sixtieth.
void secondTick(ICQSession* session) {
    transfer::secondTick(session);
    if (PeerState* peer = state(session)) {
        // fetch_add returns the count before the increment, so the first tick sees 0 and the
        // sixtieth sees 59. The chats' minute therefore comes at ticks 60, 120 and so on.
        if (peer->seconds.fetch_add(1) % 60 == 59)
            chat::minuteTickAll(session);
    }
}

int msgDirect(ICQSession* session, uint32_t uin, uint16_t type, const char* text, int codepage) {
    return ICQMsgDirectIn(session, 0, uin, type, text, nullptr, 0, codepage);
}

// Asks everything to stop but does not wait for it; the waiting is done by detachSession, called
// from removeEverything.
void cancelEverything(ICQSession* session) {
    if (PeerState* peer = state(session)) {
        // Set first, so that startListener and modeRequested refuse to bring the listener back
        // while the rest is being closed.
        peer->stopping = true;
        cancelListener(peer->listenerFd);
        chat::stopAll(session);
        transfer::cancelAll(session);
        closeConnections(session);
    }
}

void removeEverything(ICQSession* session) {
    // Has to come before detachSession, which frees the state that holds the transfer list.
    transfer::removeAll(session);
    // a listener or connection thread may still be on its way out (its count
    // drops after the session's token): detaching waits for it, bounded, and
    // keeps the state only when one hangs
    detachSession(session);
}

// The session reaches the peer parts through its hooks table.
const bool kHooked = [] {
    // This initialiser runs during static initialisation, with no call from elsewhere. When the
    // session part is not linked in, it leaves without touching a table.
    if (!sessionHooks)
        return false;
    SessionHooks& hooks = sessionHooks();
    hooks.msgDirect = msgDirect;
    hooks.connectContact = connectContact;
    hooks.transfersSecond = secondTick;
    hooks.cancelTransfers = cancelEverything;
    hooks.removeTransfers = removeEverything;
    hooks.otherThreadsAlive = threadsAlive;
    return true;
}();

}  // namespace

}  // namespace telvo::peer

extern "C" void ICQSetAwayMsgHandler(ICQAwayMsgHandler handler) {
    // Applies to all sessions from the next away message on. A null handler turns the display off.
    telvo::peer::g_awayHandler = handler;
}

extern "C" void ICQSetTransferWindowOpener(ICQTransferWindowOpener opener) {
    telvo::peer::g_transferOpener = opener;
}

namespace telvo::peer {

const PeerServices& defaultServices() {
    // Built once, on first use, and thread-safe as a local static. The reference stays valid for
    // the rest of the run, and services() hands it out for sessions without a state.
    static const PeerServices kServices = makeDefaults();
    return kServices;
}

}  // namespace telvo::peer
