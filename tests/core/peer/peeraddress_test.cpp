// Which announced address a direct connection goes to.
#include "core/peer/peeraddress.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace telvo::peer {
namespace {

uint32_t ip(const char* dotted) {
    uint32_t value = 0;
    ::inet_pton(AF_INET, dotted, &value);
    return value;
}

TEST(PeerAddress, InternalAddressOnlyWhenItCanBeNear) {
    struct Case {
        const char* outside;
        const char* internal;
        const char* expected;
        const char* why;
    };
    // we are 203.0.113.4 outside, 172.20.1.2 here, on 100.64.0.0/10 as well
    const Case cases[] = {
        {"198.51.100.9", "10.0.0.5", "198.51.100.9", "another outside address"},
        {"203.0.113.4", "192.168.1.20", "192.168.1.20", "same translation, private"},
        {"203.0.113.4", "169.254.3.4", "169.254.3.4", "same translation, link-local"},
        {"203.0.113.4", "100.64.9.9", "100.64.9.9", "same translation, our network"},
        {"203.0.113.4", "20.1.168.192", "203.0.113.4", "byte order reversed: public"},
        {"203.0.113.4", "1.0.0.127", "203.0.113.4", "loopback reversed: public"},
        {"203.0.113.4", "127.0.0.1", "127.0.0.1", "ours outside: here too"},
        {"203.0.113.4", "172.20.1.2", "127.0.0.1", "our own address: this machine"},
        {"203.0.113.4", "0.0.0.0", "127.0.0.1", "nothing announced, ours outside"},
        {"127.0.0.1", "127.0.0.1", "127.0.0.1", "a server on loopback"},
        {"0.0.0.0", "127.0.0.1", "0.0.0.0", "loopback without an outside address"},
        {"0.0.0.0", "10.1.2.3", "10.1.2.3", "only a private address"},
        {"0.0.0.0", "8.8.4.4", "0.0.0.0", "only a public claim"},
    };
    OwnAddresses own{ip("203.0.113.4"), ip("172.20.1.2"), [](uint32_t address) {
                         return (ntohl(address) & 0xFFC00000u) == 0x64400000u;
                     }};
    for (const Case& c : cases)
        EXPECT_EQ(choosePeerAddress({ip(c.outside), ip(c.internal)}, own), ip(c.expected)) << c.why;
}

}  // namespace
}  // namespace telvo::peer
