// telvo-ctl accept and reject: the oldest pending chat or file request of a contact.
#include "tools-cli/telvo-ctl/ctlcommands.h"

namespace telvo::ctl {

namespace {
constexpr uint8_t kAcceptRequest = 17;
constexpr uint8_t kRejectRequest = 18;
constexpr size_t kMaxReason = 450;
}  // namespace

// Only the contact's UIN is sent, so the choice of the request is left to the session. The
// channel's exit status is returned unchanged.
int runAccept(const Invocation& invocation) {
    if (invocation.words.size() != 1)
        return usageError("accept needs UIN2");
    auto uin = uinArgument(invocation.words[0]);
    if (!uin)
        return usageError("not a UIN: " + invocation.words[0]);
    return invocation.channel.request(kAcceptRequest, *uin).exit;
}

int runReject(const Invocation& invocation) {
    if (invocation.words.empty() || invocation.words.size() > 2)
        return usageError("reject needs UIN2 and may take a REASON");
    auto uin = uinArgument(invocation.words[0]);
    if (!uin)
        return usageError("not a UIN: " + invocation.words[0]);
    // Without a REASON an empty text is still sent, so the request has the same layout in both
    // cases.
    std::string reason = invocation.words.size() == 2 ? invocation.words[1] : "";
    // The size is in bytes and is checked before anything is sent, so a reason that is too long
    // leaves the request pending.
    if (reason.size() > kMaxReason)
        return usageError("the reason is longer than 450 bytes");
    return invocation.channel.request(kRejectRequest, *uin, Fields().text(reason)).exit;
}

}  // namespace telvo::ctl
