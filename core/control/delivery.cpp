// What became of a message sent through the server (telvo-ctl send --wait).
#include "core/control/controlrequests.h"
#include "core/control/requestblock.h"
#include "core/session/sessionhooks.h"

namespace telvo::control {

int messageDelivery(ICQSession* session, std::vector<uint8_t>& block) {
    if (sessionHooks().messageDelivery == nullptr)
        return -1;
    int state = sessionHooks().messageDelivery(session, subjectOf(block));
    AnswerWriter out(block);
    return out.u8(static_cast<uint8_t>(state)) ? 0 : -1;
}

}  // namespace telvo::control
