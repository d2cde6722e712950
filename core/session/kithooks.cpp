// The tools library's exports the session calls: the core links that library,
// so it fills these entries itself.
#include "core/session/sessionhooks.h"
#include "telvo/kit.h"

namespace {

void verifyEvent(ICQSession* session) {
    ICQVerifyEvent(session);
}
void removeAutoAway(ICQSession* session) {
    ICQRemoveAutoAway(session);
}

const bool kHooked = [] {
    telvo::SessionHooks& hooks = telvo::sessionHooks();
    hooks.verifyEvent = &verifyEvent;
    hooks.removeAutoAway = &removeAutoAway;
    return true;
}();

}  // namespace
