// chat: the chat request window's send; the chat window opens when the
// contact accepts.
#include <string>

#include "core/control/controlrequests.h"
#include "core/control/requestblock.h"
#include "core/session/sessionhooks.h"
#include "telvo/peer.h"

namespace telvo::control {

namespace {
constexpr size_t kMaxText = 450;
}

// Field: the invitation text, may be empty.
int requestChat(ICQSession* session, std::vector<uint8_t>& block) {
    std::string text;
    uint32_t uin = subjectOf(block);
    if (!BlockReader(block).text(text, kMaxText) || uin == 0)
        return -1;
    int open = 0;
    auto peerOpen = sessionHooks().contactPeerOpen;
    if (peerOpen == nullptr || peerOpen(session, uin, &open) != 0)
        return kNotContact;
    if (open == 0)
        return kNotReady;
    runOnInterface([session, uin, text] { ICQRequestChat(session, 0, uin, text.c_str()); });
    return 0;
}

}  // namespace telvo::control
