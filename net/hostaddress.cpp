// The own address and name resolution.
#include <cstring>
#include <netdb.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <net/if.h>

#include "net/socketerrors.h"
#include "telvo/net.h"

namespace {

// In network byte order like all addresses in these functions, so they can be compared and stored
// without conversion.
const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// The address the system would send from towards the server (no packet leaves).
uint32_t routedAddress(uint32_t server) {
    // Without a server there is no route to ask for; 0 sends the caller on to the interface list.
    if (server == 0)
        return 0;
    int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return 0;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(4000);
    target.sin_addr.s_addr = server;
    uint32_t result = 0;
    // Connecting a datagram socket only fixes its peer, and with it the local address that
    // getsockname then reads.
    if (::connect(probe, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0)
            result = local.sin_addr.s_addr;
    }
    ::close(probe);
    return result;
}

uint32_t firstInterfaceAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return 0;
    uint32_t result = 0;
    // Stops at the first IPv4 address of an interface that is up and not loopback, so the system's
    // order decides between several.
    for (ifaddrs* entry = list; entry != nullptr && result == 0; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0 || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        result = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
    }
    ::freeifaddrs(list);
    return result;
}

}  // namespace

extern "C" {

// Tries the route, then the interfaces, then loopback, and so never returns 0. On a host without a
// network both searches give 0 and the result is 127.0.0.1.
uint32_t ICQGetHostIDFor(uint32_t serverAddress) {
    uint32_t address = routedAddress(serverAddress);
    if (address == 0 || address == 0xFFFFFFFFu)
        address = firstInterfaceAddress();
    if (address == 0 || address == 0xFFFFFFFFu)
        address = kLoopback;
    return address;
}

uint32_t ICQGetHostID(void) {
    return ICQGetHostIDFor(0);
}

uint32_t ICQGetHostByName(const char* name) {
    if (name == nullptr || *name == 0)
        return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type avoids getting the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* answer = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &answer) != 0 || answer == nullptr)
        return 0;
    // The first IPv4 entry wins. It is copied out before the list is freed, and 0 stands for a
    // name that was not resolved.
    uint32_t address = 0;
    for (addrinfo* entry = answer; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr != nullptr) {
            address = reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
            break;
        }
    }
    ::freeaddrinfo(answer);
    return address;
}

}  // extern "C"
