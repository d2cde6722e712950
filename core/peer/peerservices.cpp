#include "telvo/peer.h"

namespace telvo::peer {

const PeerServices& defaultServices() {
    static const PeerServices kServices;
    return kServices;
}

}  // namespace telvo::peer
