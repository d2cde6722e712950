// Which route-netlink messages mean "the network is back", from bytes laid out
// as the kernel sends them.
#include "platform/networkwatch.h"

#include <cstring>
#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <vector>

namespace telvo::platform {
namespace {

using Bytes = std::vector<uint8_t>;

// One message: header, then the body, padded to four bytes.
void append(Bytes& out, uint16_t type, const Bytes& body, uint32_t declared = 0) {
    nlmsghdr header{};
    // A nonzero declared length replaces the true one, which lets a test send a false header. The
    // true length covers header and body but not the padding: a 3-byte body gives 16 + 3 = 19,
    // while 20 bytes are written.
    header.nlmsg_len = declared != 0 ? declared : static_cast<uint32_t>(NLMSG_LENGTH(body.size()));
    header.nlmsg_type = type;
    // Kept as an offset because the resize may move the buffer.
    size_t at = out.size();
    out.resize(at + sizeof header);
    std::memcpy(out.data() + at, &header, sizeof header);
    out.insert(out.end(), body.begin(), body.end());
    while (out.size() % 4 != 0) out.push_back(0);
}

// Only the fixed part of an address message, without attributes; the scope is what the cases vary.
Bytes address(uint8_t scope) {
    ifaddrmsg body{};
    body.ifa_family = 2;
    body.ifa_prefixlen = 24;
    body.ifa_scope = scope;
    Bytes bytes(sizeof body);
    std::memcpy(bytes.data(), &body, sizeof body);
    return bytes;
}

// A destination length of 0 matches every address, which makes it a default route. The default
// arguments describe an ordinary route in the main table, so a case names only what differs.
Bytes route(uint8_t destinationLength, uint8_t table = RT_TABLE_MAIN, uint8_t type = RTN_UNICAST) {
    rtmsg body{};
    body.rtm_family = 2;
    body.rtm_dst_len = destinationLength;
    body.rtm_table = table;
    body.rtm_type = type;
    Bytes bytes(sizeof body);
    std::memcpy(bytes.data(), &body, sizeof body);
    return bytes;
}

TEST(NetworkWatch, AddressesAndDefaultRoutesAnnounceTheNetwork) {
    struct Case {
        const char* what;
        uint16_t type;
        Bytes body;
        bool announces;
    } cases[] = {
        {"a new global address", RTM_NEWADDR, address(RT_SCOPE_UNIVERSE), true},
        {"a new link-local address", RTM_NEWADDR, address(RT_SCOPE_LINK), true},
        {"a loopback address", RTM_NEWADDR, address(RT_SCOPE_HOST), false},
        {"an address removed", RTM_DELADDR, address(RT_SCOPE_UNIVERSE), false},
        {"a default route", RTM_NEWROUTE, route(0), true},
        {"a route to one network", RTM_NEWROUTE, route(24), false},
        {"a default route of the local table", RTM_NEWROUTE, route(0, RT_TABLE_LOCAL), false},
        {"an unreachable default", RTM_NEWROUTE, route(0, RT_TABLE_MAIN, RTN_UNREACHABLE), false},
        {"a default route removed", RTM_DELROUTE, route(0), false},
        {"an address message cut short", RTM_NEWADDR, Bytes(3, 0), false},
    };
    for (const Case& c : cases) {
        // Adds the case's description to a failure, since all cases share one expectation.
        SCOPED_TRACE(c.what);
        Bytes one;
        append(one, c.type, c.body);
        EXPECT_EQ(announcesNetwork(one.data(), one.size()), c.announces);
    }
}

TEST(NetworkWatch, EveryMessageOfADatagramCountsAndBadLengthsStopTheWalk) {
    Bytes several;
    // The first two messages announce nothing, so the walk has to step over both to reach the
    // default route in the third.
    append(several, RTM_DELADDR, address(RT_SCOPE_UNIVERSE));
    append(several, RTM_NEWROUTE, route(24));
    append(several, RTM_NEWROUTE, route(0));
    EXPECT_TRUE(announcesNetwork(several.data(), several.size()));

    // a length past the datagram, or shorter than a header, ends the walk there
    Bytes lying;
    append(lying, RTM_NEWROUTE, route(24));
    // This address would announce the network if it were read, but it claims 4096 bytes in a
    // datagram of 52, so the walk must stop before using it.
    append(lying, RTM_NEWADDR, address(RT_SCOPE_UNIVERSE), 4096);
    EXPECT_FALSE(announcesNetwork(lying.data(), lying.size()));
    Bytes tiny;
    // Eight bytes is less than the 16-byte header itself, so such a length cannot be used to find
    // the body or the next message.
    append(tiny, RTM_NEWADDR, address(RT_SCOPE_UNIVERSE), 8);
    EXPECT_FALSE(announcesNetwork(tiny.data(), tiny.size()));
    // The same buffer announced the network above; cut to 10 bytes it does not even hold one
    // header.
    EXPECT_FALSE(announcesNetwork(several.data(), 10));
    EXPECT_FALSE(announcesNetwork(nullptr, 0));
}

TEST(NetworkWatch, AWatchThatIsNotOpenNeverSaysSo) {
    NetworkWatch watch;
    // Asking before open is allowed and simply answers no.
    EXPECT_FALSE(watch.cameBack());
    if (!watch.open())
        GTEST_SKIP() << "no route netlink here";
    EXPECT_TRUE(watch.open());  // opening twice keeps the one socket
    // The result is ignored because it depends on what the machine's network does during the test.
    watch.cameBack();           // never blocks, whatever the machine's network does
}

}  // namespace
}  // namespace telvo::platform
