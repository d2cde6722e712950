// telvo-ctl chat: sends a chat request over a peer connection (made first
// when there is none); the chat window opens when the contact accepts.
#include "tools-cli/telvo-ctl/ctlcommands.h"

namespace telvo::ctl {

namespace {
constexpr uint8_t kChatRequest = 19;
constexpr long kDefaultTimeout = 30;
constexpr size_t kMaxText = 450;
}  // namespace

int runChat(const Invocation& invocation) {
    auto timeout = numberOption(invocation, "--timeout", kDefaultTimeout, 1, 3600);
    if (!timeout)
        return usageError("--timeout needs seconds from 1 to 3600");
    if (invocation.words.empty() || invocation.words.size() > 2)
        return usageError("chat needs UIN2 and may take a TEXT");
    auto uin = uinArgument(invocation.words[0]);
    if (!uin)
        return usageError("not a UIN: " + invocation.words[0]);
    std::string text = invocation.words.size() == 2 ? invocation.words[1] : "";
    if (text.size() > kMaxText)
        return usageError("the text is longer than 450 bytes");
    int connected = ensurePeerConnection(invocation.channel, *uin, std::chrono::seconds(*timeout));
    if (connected != kExitDone)
        return connected;
    return invocation.channel.request(kChatRequest, *uin, Fields().text(text)).exit;
}

}  // namespace telvo::ctl
