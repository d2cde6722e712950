// Fills the session's hooks and lends the network library its services.
#include "core/protocol/logon.h"
#include "core/protocol/protocolstate.h"
#include "core/protocol/receiver.h"
#include "core/protocol/transport.h"
#include "core/session/sessionhooks.h"
#include "telvo/core.h"
#include "telvo/kit.h"
#include "telvo/net.h"
#include "telvo/protocol.h"

namespace {

// Without a profile the fallback is copied, cut to the buffer size and terminated; a null fallback
// becomes an empty string. The result is 0 either way.
int loadNetString(ICQSession* session, const char* key, const char* fallback, char* buffer,
                  int size) {
    if (session->profile == 0) {
        snprintf(buffer, static_cast<size_t>(size), "%s", fallback != nullptr ? fallback : "");
        return 0;
    }
    ICQLoadString(session, key, size, buffer, fallback);
    return 0;
}

int32_t loadNetLong(ICQSession* session, const char* key, int32_t fallback) {
    return session->profile != 0 ? ICQLoadLong(session, key, fallback) : fallback;
}

void writeNetLog(ICQSession* session, const char* line) {
    // The line is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    ICQWriteSysLog(session, "%s", line);
}

int (*g_previousThreads)(ICQSession*) = nullptr;

// Adds the count of whichever function held the hook before this one, or 0 when there was none.
int threadsAlive(ICQSession* session) {
    int count = telvo::protocol::threadsAlive(session);
    return count + (g_previousThreads != nullptr ? g_previousThreads(session) : 0);
}

void sendStatusHook(ICQSession* session) {
    telvo::protocol::sendStatus(session, false);
}

void sendSecurityHook(ICQSession* session) {
    ICQSendSecurity(session);
}

int messageDeliveryHook(ICQSession* session, uint32_t token) {
    return static_cast<int>(telvo::protocol::deliveryOf(session, token));
}

int msgServerHook(ICQSession* session, uint32_t uin, uint16_t type, const char* text,
                  int codepage) {
    return ICQMsgServerIn(session, 0, uin, type, text, nullptr, codepage);
}

const bool kHooked = [] {
    telvo::SessionHooks& hooks = telvo::sessionHooks();
    hooks.udpReceiver = &telvo::protocol::udpReceiverMain;
    hooks.setMode = &ICQSetMode;
    hooks.disconnect = &ICQDisconnect;
    hooks.lastQueuedMessage = &telvo::protocol::lastQueuedMessage;
    hooks.messageDelivery = &messageDeliveryHook;
    hooks.protocolSecond = &telvo::protocol::protocolSecond;
    hooks.protocolMinute = &telvo::protocol::protocolMinute;
    hooks.sendStatus = &sendStatusHook;
    hooks.sendSecurity = &sendSecurityHook;
    hooks.msgServer = &msgServerHook;
    hooks.connectionState = &ICQConnectionState;
    hooks.messageRoom = &ICQMessageRoomIn;
    hooks.retryNow = &ICQRetryNow;
    hooks.getHostId = &ICQGetHostID;
    hooks.checkVersion = &ICQCheckVersion;
    hooks.cancelSocket = &ICQCancelSocket;
    hooks.closeSocket = &ICQCloseSocket;
    // other parts count their threads too: keep theirs in the chain
    g_previousThreads = hooks.otherThreadsAlive;
    hooks.otherThreadsAlive = &threadsAlive;
    hooks.releaseProtocol = &telvo::protocol::releaseState;
    ICQNetSetServices(&loadNetLong, &loadNetString, &writeNetLog);
    return true;
}();

}  // namespace

extern "C" uint32_t ICQLastQueuedMessage(void) {
    return telvo::protocol::lastQueuedMessage();
}

extern "C" int ICQMessageDelivery(ICQSession* session, uint32_t token) {
    return session != nullptr ? static_cast<int>(telvo::protocol::deliveryOf(session, token))
                              : ICQ_DELIVERY_UNKNOWN;
}
