// Which of a contact's announced addresses a direct connection goes to.
#pragma once

#include <cstdint>
#include <functional>

namespace telvo::peer {

struct AnnouncedAddresses {
    uint32_t outside = 0;   // as the server saw it (network order)
    uint32_t internal = 0;  // what it calls its own address
};

struct OwnAddresses {
    uint32_t outside = 0;  // as the server sees us
    uint32_t host = 0;     // this machine's address towards the server
    // Whether an address lies on one of this machine's networks.
    std::function<bool(uint32_t)> onOwnNetwork;
};

// The internal address is only a claim: it is used when the contact is behind
// the same outside address as we are and the address is private, link-local or
// on our network; a loopback address only when the contact is here too.
// Otherwise the outside address (0 when there is none to use).
uint32_t choosePeerAddress(const AnnouncedAddresses& peer, const OwnAddresses& own);

bool isPrivateAddress(uint32_t address);
bool isLoopbackAddress(uint32_t address);
// True when a local interface's network holds the address.
bool onLocalNetwork(uint32_t address);

}  // namespace telvo::peer
