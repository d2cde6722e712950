// Logon results and the server's endings of a connection.
#include "core/protocol/dispatch.h"
#include "core/protocol/logon.h"
#include "telvo/protocol.h"

namespace telvo::protocol {

namespace {

constexpr uint16_t kGoAwayDelay = 5;
constexpr uint16_t kTryAgainDelay = 2;

}  // namespace

// The dispatch table lets this run only with at least 16 parameter bytes, which go on unparsed
// together with their length.
void onLogonReply(const Incoming& packet) {
    logonAccepted(packet.session, packet.parameters, packet.length);
}

void onGoAway(const Incoming& packet) {
    serverGoAway(packet.session, ICQ_EVENT_GO_AWAY, kGoAwayDelay);
}

void onTryAgain(const Incoming& packet) {
    serverGoAway(packet.session, ICQ_EVENT_TRY_AGAIN, kTryAgainDelay);
}

// Serves two commands, 60 and 100; both have a minimum length of 0, so the parameters may be
// empty.
void onRejected(const Incoming& packet) {
    passwordRejected(packet.session);
}

}  // namespace telvo::protocol
