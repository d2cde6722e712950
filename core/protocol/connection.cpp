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

// The body runs only when nothing was asked of the connection after the call:
// an Online chosen at once after Offline wins, as the user chose it last.
int startThread(ICQSession* session, void (*body)(ICQSession*), bool asked) {
    ProtocolState* protocol = state(session);
    if (protocol == nullptr)
        return 0;
    uint64_t ticket = asked ? ++protocol->asks : 0;
    ++protocol->threadsAlive;
    int32_t token = ++g_tokens;
    try {
        std::thread([session, body, protocol, asked, ticket] {
            if (!asked || protocol->asks.load() == ticket) {
                // nothing to do when no peer state is attached; never under the lock
                peer::closeConnections(session);
                auto lock = lockConnection(session);
                if (!asked || protocol->asks.load() == ticket)
                    body(session);
            }
            --protocol->threadsAlive;
        }).detach();
    } catch (...) {
        --protocol->threadsAlive;
        return 0;
    }
    return token;
}

void goOfflineBody(ICQSession* session) {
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
    return startThread(session, rejectedBody, false);
}

}  // namespace telvo::protocol

extern "C" int ICQGoOffline(ICQSession* session) {
    if (session == nullptr)
        return 0;
    telvo::protocol::noteEnding(session, telvo::protocol::Ending::UserChose);
    return telvo::protocol::startThread(session, telvo::protocol::goOfflineBody, true);
}

extern "C" int ICQDisconnect(ICQSession* session) {
    if (session == nullptr)
        return 0;
    telvo::protocol::noteEnding(session, telvo::protocol::Ending::UserChose);
    return telvo::protocol::startThread(session, telvo::protocol::disconnectBody, true);
}

extern "C" int ICQPrepareForSleep(ICQSession* session) {
    if (session == nullptr)
        return 0;
    try {
        auto lock = telvo::protocol::lockConnection(session);
        if (session->mode.load() == -1 || session->udpSocket.load() <= 0)
            return 0;  // nothing to end; a planned logon stays planned
        if (ProtocolState* protocol = session->protocol)
            ++protocol->asks;
        telvo::protocol::noteEnding(session, telvo::protocol::Ending::Asleep);
        telvo::protocol::setMode(session, -1);
        // the server never holds a session across the sleep; the wake-up
        // (ICQRetryNow) or this countdown logs on again
        session->reconnectDelay.store(telvo::protocol::kReconnectDelay);
        return 1;
    } catch (...) {
        return 0;
    }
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
