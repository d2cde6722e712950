// telvo-ctl send-url.
#include "tools-cli/telvo-ctl/ctlcommands.h"

namespace telvo::ctl {

namespace {
constexpr uint8_t kSendUrl = 14;
constexpr size_t kMaxText = 450;
}  // namespace

int runSendUrl(const Invocation& invocation) {
    if (invocation.words.size() != 3)
        return usageError("send-url needs UIN2, URL and DESCRIPTION");
    auto uin = uinArgument(invocation.words[0]);
    if (!uin)
        return usageError("not a UIN: " + invocation.words[0]);
    const std::string& url = invocation.words[1];
    const std::string& description = invocation.words[2];
    if (url.empty() || url.size() + description.size() + 1 > kMaxText)
        return usageError("URL and description must fit in 450 bytes");
    return invocation.channel.request(kSendUrl, *uin, Fields().text(url).text(description)).exit;
}

}  // namespace telvo::ctl
