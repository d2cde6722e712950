#include "core/peer/peeraddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace telvo::peer {

namespace {

bool within(uint32_t address, uint32_t network, int bits) {
    uint32_t mask = bits == 0 ? 0 : ~uint32_t{0} << (32 - bits);
    return (ntohl(address) & mask) == network;
}

}  // namespace

bool isLoopbackAddress(uint32_t address) {
    return within(address, 0x7F000000u, 8);
}

bool isPrivateAddress(uint32_t address) {
    return within(address, 0x0A000000u, 8) || within(address, 0xAC100000u, 12) ||
           within(address, 0xC0A80000u, 16) || within(address, 0xA9FE0000u, 16);
}

bool onLocalNetwork(uint32_t address) {
    ifaddrs* list = nullptr;
    if (address == 0 || ::getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_netmask == nullptr ||
            entry->ifa_addr->sa_family != AF_INET)
            continue;
        uint32_t own = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
        uint32_t mask = reinterpret_cast<sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr;
        // a host route says nothing about neighbours
        found = mask != 0xFFFFFFFFu && (own & mask) == (address & mask);
    }
    ::freeifaddrs(list);
    return found;
}

uint32_t choosePeerAddress(const AnnouncedAddresses& peer, const OwnAddresses& own) {
    const uint32_t loopback = htonl(INADDR_LOOPBACK);
    bool outsideIsOurs =
        peer.outside != 0 && (peer.outside == own.outside || peer.outside == own.host ||
                              isLoopbackAddress(peer.outside));
    if (peer.outside != 0 && !outsideIsOurs)
        return peer.outside;
    // behind the same outside address (or the server did not say)
    if (peer.internal == 0 || (peer.internal == own.host && outsideIsOurs))
        return outsideIsOurs ? loopback : 0;
    if (isLoopbackAddress(peer.internal))
        return outsideIsOurs ? peer.internal : 0;
    if (isPrivateAddress(peer.internal) || (own.onOwnNetwork && own.onOwnNetwork(peer.internal)))
        return peer.internal;
    return peer.outside;
}

}  // namespace telvo::peer
