// telvo-ctl away-text: the away message of the current status.
#include "tools-cli/telvo-ctl/ctlcommands.h"
#include "tools-cli/telvo-ctl/ctljson.h"

namespace telvo::ctl {

namespace {
constexpr uint8_t kAwayText = 22;
constexpr size_t kMaxAwayText = 511;
}  // namespace

int runAwayText(const Invocation& invocation) {
    if (invocation.words.size() > 1)
        return usageError("away-text takes one TEXT at most");
    // Keeps an empty TEXT apart from none at all: both send an empty text, but the flag is 1 for
    // the first and 0 for the second.
    bool set = invocation.words.size() == 1;
    std::string text = set ? invocation.words[0] : "";
    if (text.size() > kMaxAwayText)
        return usageError("the away text is longer than 511 bytes");
    // The subject is 0 because the request names no contact.
    Reply reply = invocation.channel.request(kAwayText, 0, Fields().u8(set ? 1 : 0).text(text));
    if (reply.exit != kExitDone)
        return reply.exit;
    uint16_t mode = 0;
    std::string stored;
    // The reads must follow the order of the answer's fields, the mode before the text.
    if (!reply.answer.u16(mode) || !reply.answer.text(stored))
        return usageError("the session's answer is cut short");
    emit(invocation, stored, JsonObject().add("mode", mode).add("text", stored).str());
    return kExitDone;
}

}  // namespace telvo::ctl
