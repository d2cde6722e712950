// accept and reject: the answer buttons of a chat or file request window, for
// the contact's oldest pending request.
#include <string>

#include "common/lockedlist.h"
#include "core/control/controlrequests.h"
#include "core/control/requestblock.h"
#include "core/session/sessionhooks.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/message.h"
#include "telvo/peer.h"
#include "telvo/user.h"

namespace telvo::control {

namespace {

constexpr size_t kMaxReason = 450;

int isRequest(void* element, void*) {
    uint16_t type = static_cast<ICQMessage*>(element)->type.load();
    return type == MSG_CHAT || type == MSG_FILE ? 1 : 0;
}

ICQMessage* oldestRequest(ICQUser* user) {
    return static_cast<ICQMessage*>(listForEach(userQueue(user), &isRequest, nullptr));
}

bool stillQueued(ICQUser* user, ICQMessage* message) {
    return user != nullptr && oldestRequest(user) == message;
}

// Answers on the interface thread, as the window does; the request leaves the
// queue when it is at its head, as when its window closes.
int answer(ICQSession* session, std::vector<uint8_t>& block, bool accept, std::string reason) {
    uint32_t uin = subjectOf(block);
    ICQUser* user = ICQQueryUser(session, uin);
    if (user == nullptr)
        return kNotContact;
    ICQMessage* message = oldestRequest(user);
    if (message == nullptr)
        return kNothingPending;
    int open = 0;
    auto peerOpen = sessionHooks().contactPeerOpen;
    if (peerOpen == nullptr || peerOpen(session, uin, &open) != 0 || open == 0)
        return kNotReady;
    runOnInterface([session, uin, message, accept, reason] {
        ICQUser* live = ICQQueryUser(session, uin);
        if (!stillQueued(live, message))
            return;
        // an answer that could not go out keeps the request pending: the
        // contact was told nothing, so it may be answered again
        int answered = accept ? ICQAcceptRequest(live, message)
                              : ICQRejectRequest(live, message, reason.c_str());
        if (answered == 0) {
            ICQWriteSysLogRaw(session, ("The answer to the request of " + std::to_string(uin) +
                                        " could not be sent; it stays pending")
                                           .c_str());
            return;
        }
        if (message->window.load() == 0)
            ICQDeleteMessage(session, live, 0, message, 0);
    });
    return 0;
}

}  // namespace

int acceptRequest(ICQSession* session, std::vector<uint8_t>& block) {
    return answer(session, block, true, {});
}

// Field: the reason, may be empty.
int rejectRequest(ICQSession* session, std::vector<uint8_t>& block) {
    std::string reason;
    if (!BlockReader(block).text(reason, kMaxReason))
        return -1;
    return answer(session, block, false, reason);
}

}  // namespace telvo::control
