// What a contact sends on a peer connection after its handshake, as a stream:
// frames of any length and content, messages, acknowledgements (one of them
// may answer a request of ours), cancels and junk. No fault, no hang, and the
// connection is gone afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <arpa/inet.h>

#include "common/lockedlist.h"
#include "core/peer/peerstate.h"
#include "fuzz/support/streamfuzz.h"
#include "telvo/contacts.h"

using namespace telvo::peer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    ICQSession* session = telvo::fuzz::peerSession();
    int fd = telvo::fuzz::socketWith(data, size);
    if (fd < 0)
        return 0;
    auto connection = std::make_shared<PeerConnection>();
    connection->session = session;
    connection->link.adopt(fd);
    connection->uin = telvo::fuzz::kContactUin;
    connection->address = htonl(INADDR_LOOPBACK);
    connection->thread = nextToken();
    connection->nextRequest();  // sequence 1 waits for its acknowledgement
    {
        std::lock_guard lock(state(session)->mutex);
        state(session)->connections.push_back(connection);
    }
    servePeer(connection);
    finishPeer(connection);
    if (connectionFor(session, telvo::fuzz::kContactUin))
        std::abort();
    if (ICQUser* user = ICQQueryUser(session, telvo::fuzz::kContactUin))
        telvo::listClear(user->messageQueue);
    return 0;
}
