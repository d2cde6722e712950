// telvo-ctl add and remove.
#include "tools-cli/telvo-ctl/ctlcommands.h"

namespace telvo::ctl {

namespace {
constexpr uint8_t kContactAdd = 12;
constexpr uint8_t kContactRemove = 13;
// Counted in bytes, so a nick with multi-byte characters holds fewer than 20 of them.
constexpr size_t kMaxNick = 20;
}  // namespace

int runAdd(const Invocation& invocation) {
    if (invocation.words.empty() || invocation.words.size() > 2)
        return usageError("add needs UIN2 and may take a NICK");
    auto uin = uinArgument(invocation.words[0]);
    if (!uin)
        return usageError("not a UIN: " + invocation.words[0]);
    // Without a NICK the field is still sent, as an empty text of one zero byte.
    std::string nick = invocation.words.size() == 2 ? invocation.words[1] : "";
    if (nick.size() > kMaxNick)
        return usageError("the nick is longer than 20 bytes");
    // request has already printed the reason for a failure, so only the exit status is passed on.
    return invocation.channel.request(kContactAdd, *uin, Fields().text(nick)).exit;
}

int runRemove(const Invocation& invocation) {
    if (invocation.words.size() != 1)
        return usageError("remove needs UIN2");
    auto uin = uinArgument(invocation.words[0]);
    if (!uin)
        return usageError("not a UIN: " + invocation.words[0]);
    // No fields: the block is the 7-byte head alone.
    return invocation.channel.request(kContactRemove, *uin).exit;
}

}  // namespace telvo::ctl
