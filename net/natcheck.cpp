// Whether the address the server sees is one of this host's own.
#include <cstring>
#include <string>

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "net/netservices.h"
#include "telvo/net.h"

namespace {

constexpr int kInterfacesMax = 255;
constexpr size_t kInterfaceNameMax = 16;

// An interface has one entry for each of its addresses, so a mismatch does not end the search.
bool interfaceHasAddress(ifaddrs* list, const std::string& name, uint32_t address) {
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            entry->ifa_name == nullptr)
            continue;
        if (name != entry->ifa_name)
            continue;
        if (reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr == address)
            return true;
    }
    return false;
}

}  // namespace

extern "C" {

// Returns 0 when the list is empty or a named interface has the address, and 1 when none has it or
// the interfaces cannot be read.
int ICQCheckNatList(const char* interfaces, uint32_t address) {
    if (interfaces == nullptr || *interfaces == 0)
        return 0;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return 1;
    int behind = 1;
    std::string names(interfaces);
    size_t start = 0;
    // For "eth0,wlan0" the first comma is at 4, so the next name starts at 5 and runs to the end.
    // The "<=" admits the empty name after a trailing comma, which is skipped. Spaces are not
    // trimmed and would spoil a match.
    while (start <= names.size()) {
        size_t comma = names.find(',', start);
        std::string name =
            names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // the system keeps interface names shorter than 16 bytes
        if (name.size() >= kInterfaceNameMax)
            name.resize(kInterfaceNameMax - 1);
        if (!name.empty() && interfaceHasAddress(list, name, address)) {
            behind = 0;
            break;
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    ::freeifaddrs(list);
    return behind;
}

int chkForNat(ICQSession* session, uint32_t address) {
    // No exception may cross into C callers, so a failure gives 1, as an unreadable interface list
    // does. Without an "Interfaces" setting the fallback is empty and the answer 0.
    try {
        std::string interfaces = telvo::net::loadString(session, "Interfaces", "", kInterfacesMax);
        return ICQCheckNatList(interfaces.c_str(), address);
    } catch (...) {
        return 1;
    }
}

}  // extern "C"
