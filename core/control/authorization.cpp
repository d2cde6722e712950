// auth-request, auth-grant and auth-deny: the query window's answers, with the
// reason given on the command line instead of asked for.
#include <string>

#include "core/control/controlrequests.h"
#include "core/control/requestblock.h"
#include "core/protocol/commands.h"
#include "telvo/contacts.h"
#include "telvo/protocol.h"

namespace telvo::control {

namespace {

constexpr size_t kMaxReason = 255;

// The subject and the reason field of a request; 0 when either is unusable.
uint32_t subjectWithReason(ICQSession* session, std::vector<uint8_t>& block, std::string& reason) {
    BlockReader reader(block);
    reader.text(reason, kMaxReason);
    uint32_t uin = subjectOf(block);
    return reader.ok() && uin != session->uin ? uin : 0;
}

}  // namespace

// Field: the reason. The request adds the user as waiting when it is no contact.
int requestAuthorization(ICQSession* session, std::vector<uint8_t>& block) {
    std::string reason;
    uint32_t uin = subjectWithReason(session, block, reason);
    if (uin == 0)
        return -1;
    return protocol::requestAuthorization(session, 0, uin, {}, reason.c_str()) == 0 ? 0 : kNotReady;
}

int grantAuthorization(ICQSession* session, std::vector<uint8_t>& block) {
    uint32_t uin = subjectOf(block);
    if (uin == 0 || uin == session->uin)
        return -1;
    return ICQAuthorize(session, 0, uin) != 0 ? 0 : kNotReady;
}

// Field: the reason, may be empty.
int denyAuthorization(ICQSession* session, std::vector<uint8_t>& block) {
    std::string reason;
    uint32_t uin = subjectWithReason(session, block, reason);
    if (uin == 0)
        return -1;
    return protocol::refuseAuthorization(session, 0, uin, reason.c_str()) != 0 ? 0 : kNotReady;
}

}  // namespace telvo::control
