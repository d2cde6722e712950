// Going offline on threads of their own, and reconnecting.
#include <thread>

#include "core/protocol/connectionstate.h"
#include "core/protocol/logon.h"
#include "core/protocol/protocolstate.h"
#include "telvo/peer.h"
#include "telvo/protocol.h"

namespace telvo::protocol {

namespace {

constexpr uint16_t kReconnectDelay = 3;
// Shared by all sessions and raised before use, so the first token is 1 and 0 can mean failure.
std::atomic<int32_t> g_tokens{0};

int startThread(ICQSession* session, void (*body)(ICQSession*)) {
    ProtocolState* protocol = state(session);
    if (protocol == nullptr)
        return 0;
    // Counted before the thread exists, so threadsAlive covers it from the start; a failed start
    // takes the count back. The thread is detached and uses session and protocol until its last
    // step, so both must outlive it.
    ++protocol->threadsAlive;
    int32_t token = ++g_tokens;
    try {
        std::thread([session, body, protocol] {
            body(session);
            --protocol->threadsAlive;
        }).detach();
    } catch (...) {
        --protocol->threadsAlive;
        return 0;
    }
    return token;
}

void goOfflineBody(ICQSession* session) {
    peer::closeConnections(session);  // nothing to do when no peer state is attached
    setMode(session, -1);
}

// The rejection is announced last, once the session is offline and the reconnect delay is cleared.
void rejectedBody(ICQSession* session) {
    goOfflineBody(session);
    session->reconnectDelay.store(0);
    announceRejection(session);
}

// Goes further than going offline: the saved mode and the wanted mode become -1 as well.
void disconnectBody(ICQSession* session) {
    goOfflineBody(session);
    saveLong(session, "MODE", -1);
    session->reconnectDelay.store(0);
    session->wantedMode.store(-1);
}

}  // namespace

int leaveRejected(ICQSession* session) {
    return startThread(session, rejectedBody);
}

}  // namespace telvo::protocol

extern "C" int ICQGoOffline(ICQSession* session) {
    if (session == nullptr)
        return 0;
    // Noted before the thread starts, so the reason is in place when the connection closes.
    telvo::protocol::noteEnding(session, telvo::protocol::Ending::UserChose);
    return telvo::protocol::startThread(session, telvo::protocol::goOfflineBody);
}

extern "C" int ICQDisconnect(ICQSession* session) {
    if (session == nullptr)
        return 0;
    telvo::protocol::noteEnding(session, telvo::protocol::Ending::UserChose);
    return telvo::protocol::startThread(session, telvo::protocol::disconnectBody);
}

// The delay is set after the mode change, and not at all if that throws. The session is returned
// either way, so the result does not tell success.
extern "C" ICQSession* ICQRecconect(ICQSession* session) {
    if (session == nullptr)
        return nullptr;
    try {
        ICQSetMode(session, -1);
        session->reconnectDelay.store(telvo::protocol::kReconnectDelay);
    } catch (...) {
    }
    return session;
}
