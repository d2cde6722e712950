// send-url: the URL window's send, directly when a peer connection is open,
// else through the server.
#include <string>

#include "core/control/controlrequests.h"
#include "core/control/requestblock.h"
#include "core/session/sessionhooks.h"
#include "telvo/message.h"
#include "telvo/peer.h"
#include "telvo/protocol.h"

namespace telvo::control {

namespace {
constexpr size_t kMaxText = 450;
}

// Fields: URL, description.
int sendUrl(ICQSession* session, std::vector<uint8_t>& block) {
    std::string url, description;
    BlockReader reader(block);
    reader.text(url, kMaxText);
    reader.text(description, kMaxText);
    uint32_t uin = subjectOf(block);
    if (!reader.ok() || url.empty() || uin == 0)
        return -1;
    // the URL goes as the second text, which keeps its separator as the window sends it
    int open = 0;
    auto peerOpen = sessionHooks().contactPeerOpen;
    if (peerOpen != nullptr && peerOpen(session, uin, &open) == 0 && open != 0)
        return ICQMsgDirect(session, 0, uin, MSG_URL, description.c_str(), url.c_str(), 0) != 0
                   ? 0
                   : -1;
    return ICQMsgServer(session, 0, uin, MSG_URL, description.c_str(), url.c_str()) != 0 ? 0 : -1;
}

}  // namespace telvo::control
