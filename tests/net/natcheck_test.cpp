/*
 * Checks the NAT test, which answers 0 when a listed interface has the given address or the list
 * is empty, and 1 otherwise.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "telvo/net.h"

namespace {

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// One match is enough, as in "lan0,lo". Unknown or overlong names just do not match.
TEST(NatCheck, ListedInterfaceWithTheAddressMeansNoNat) {
    EXPECT_EQ(ICQCheckNatList("", kLoopback), 0);
    EXPECT_EQ(ICQCheckNatList(nullptr, kLoopback), 0);
    EXPECT_EQ(ICQCheckNatList("lo", kLoopback), 0);
    EXPECT_EQ(ICQCheckNatList("lan0,lo", kLoopback), 0);
    EXPECT_EQ(ICQCheckNatList("lan0,ppp0", kLoopback), 1);
    EXPECT_EQ(ICQCheckNatList("lo", htonl(0x0A000001)), 1);
    EXPECT_EQ(ICQCheckNatList("averyveryverylonginterfacename", kLoopback), 1);
}

TEST(NatCheck, WithoutAProfileTheListIsEmpty) {
    // no services lent: "Interfaces" reads as unset
    EXPECT_EQ(chkForNat(nullptr, htonl(0x0A000001)), 0);
}

}  // namespace
