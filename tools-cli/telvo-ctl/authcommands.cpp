// telvo-ctl auth-request, auth-grant and auth-deny.
#include "tools-cli/telvo-ctl/ctlcommands.h"

namespace telvo::ctl {

namespace {
constexpr uint8_t kAuthRequest = 24;
constexpr uint8_t kAuthGrant = 25;
constexpr uint8_t kAuthDeny = 26;
constexpr size_t kMaxReason = 255;

int sendWithReason(const Invocation& invocation, uint8_t type, const char* usage,
                   bool reasonNeeded) {
    size_t words = invocation.words.size();
    if (words == 0 || words > 2 || (reasonNeeded && words != 2))
        return usageError(usage);
    auto uin = uinArgument(invocation.words[0]);
    if (!uin)
        return usageError("not a UIN: " + invocation.words[0]);
    std::string reason = words == 2 ? invocation.words[1] : "";
    if (reason.size() > kMaxReason)
        return usageError("the text is longer than 255 bytes");
    return invocation.channel.request(type, *uin, Fields().text(reason)).exit;
}
}  // namespace

int runAuthRequest(const Invocation& invocation) {
    return sendWithReason(invocation, kAuthRequest, "auth-request needs UIN2 and TEXT", true);
}

int runAuthDeny(const Invocation& invocation) {
    return sendWithReason(invocation, kAuthDeny, "auth-deny needs UIN2 and may take a TEXT", false);
}

int runAuthGrant(const Invocation& invocation) {
    if (invocation.words.size() != 1)
        return usageError("auth-grant needs UIN2");
    auto uin = uinArgument(invocation.words[0]);
    if (!uin)
        return usageError("not a UIN: " + invocation.words[0]);
    return invocation.channel.request(kAuthGrant, *uin).exit;
}

}  // namespace telvo::ctl
