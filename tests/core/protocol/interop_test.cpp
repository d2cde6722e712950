// A second, independent speaker of the protocol against telvo-server and
// against a Telvo session: what another client sends must be understood, and
// what another server sends must be acted on.
#include <arpa/inet.h>

#include "common/lockedlist.h"
#include "protocolfixture.h"
#include "support/secondclient.h"
#include "telvo/message.h"
#include "telvo/peer.h"
#include "telvo/user.h"

namespace telvo::test {
namespace {

using support::Params;
using support::ScriptedClient;
using support::ScriptedServer;

constexpr uint32_t kAlice = 1001;
constexpr uint32_t kBob = 1002;
constexpr uint32_t kCarol = 2002;

uint32_t address(const char* dotted) {
    uint32_t value = 0;
    ::inet_pton(AF_INET, dotted, &value);
    return value;
}

size_t queued(ICQUser* user) {
    LockedList* queue = user != nullptr ? userQueue(user) : nullptr;
    return queue != nullptr ? listCount(queue) : 0;
}

class Interop : public ProtocolTest {
  protected:
    // Alice's session against the scripted server, logged on and through the chain.
    Client& aliceOnScriptedServer(ScriptedServer& server,
                                  std::vector<uint32_t> contacts = {kCarol}) {
        Client& alice = open(kAlice, "demo1", contacts, server.port());
        logOnThroughChain(alice, server);
        return alice;
    }
    void logOnThroughChain(Client& client, ScriptedServer& server) {
        int completions = server.count(1100);
        int logons = client.events(ICQ_EVENT_LOGON_COMPLETE);
        EXPECT_TRUE(logOn(client));
        // 1100 is never acknowledged: its first resend moves the chain on
        EXPECT_TRUE(waitUntil([&] {
            return server.count(1100) == completions + 1 &&
                   protocol::pendingCount(client.session) == 1;
        }));
        second(client);
        EXPECT_TRUE(waitUntil([&] { return client.events(ICQ_EVENT_LOGON_COMPLETE) == logons + 1; },
                              client.window.get()));
    }
};

TEST_F(Interop, TelvoServerTakesCheckCodesOverTheWholeTable) {
    startServer();
    ScriptedClient other(m_serverPort, kAlice, 0x51, 3);
    other.logon("demo1", 0, address("127.0.0.1"));
    ASSERT_TRUE(other.expect(90));
    // 255 is a table index a sender may draw; the others around it for contrast
    for (uint32_t r2 : {0u, 17u, 254u, 255u}) {
        uint16_t sequence = other.send(1070, {}, r2);
        EXPECT_TRUE(other.acknowledged(sequence)) << "r2 " << r2;
    }
    // and a run drawn as that client draws (one in 256 is 255), none of it dropped
    for (int i = 0; i < 1000; ++i) {
        uint16_t sequence = other.send(1070, {});
        ASSERT_TRUE(other.acknowledged(sequence)) << i;
    }
}

TEST_F(Interop, TelvoServerPassesThePeerFieldsOfATelvoSessionOn) {
    startServer();
    Client& bob = open(kBob, "demo2");
    ASSERT_TRUE(logOn(bob));
    ASSERT_TRUE(waitUntil([&] { return bob.events(ICQ_EVENT_LOGON_COMPLETE) == 1; }));
    ScriptedClient alice(m_serverPort, kAlice, 0x52);
    alice.logon("demo1", 0, address("127.0.0.1"));
    ASSERT_TRUE(alice.expect(90));
    alice.send(1030, Params().u8(1).u32(kBob).bytes());
    // announced once its lists are in, or half a second after its logon
    std::optional<support::ServerPacket> online = alice.expect(110, 10000);
    ASSERT_TRUE(online);
    const std::vector<uint8_t>& p = online->parameters;
    ASSERT_EQ(p.size(), 45u);
    EXPECT_EQ(support::readLe32(p.data()), kBob);
    EXPECT_EQ(support::readLe32(p.data() + 8), bob.session->tcpPort.load());
    // the peer version the session announced, and the rest of its fields
    EXPECT_EQ(support::readLe32(p.data() + 21), 3u);
    EXPECT_EQ(support::readLe32(p.data() + 29), 0x00D50008u);
    EXPECT_EQ(support::readLe32(p.data() + 41), 0x01002900u);
}

TEST_F(Interop, TelvoServerFindsByEmailAsAnotherClientAsks) {
    startServer();
    ScriptedClient other(m_serverPort, kAlice, 0x53);
    other.logon("demo1", 0, address("127.0.0.1"));
    ASSERT_TRUE(other.expect(90));
    struct Case {
        const char* name;
        std::vector<uint8_t> parameters;
    };
    // empty fields as the length-1 string, or as nothing at all (length 0)
    const Case cases[] = {
        {"zeros", Params().text("").text("").text("").text("bob@example.org").bytes()},
        {"length 0", Params().u16(0).u16(0).u16(0).text("Bob@Example.org ").bytes()},
    };
    for (const Case& c : cases) {
        other.send(1060, c.parameters);
        std::optional<support::ServerPacket> found = other.expect(140);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(support::readLe32(found->parameters.data()), kBob) << c.name;
        EXPECT_TRUE(other.expect(160)) << c.name;
    }
}

TEST_F(Interop, SessionSendsTheEmailSearchAsServersParseIt) {
    ScriptedServer server;
    Client& alice = aliceOnScriptedServer(server);
    ASSERT_EQ(ICQSearchUser(alice.session, 0, nullptr, nullptr, nullptr, " bob@example.org\n"), 1);
    ASSERT_TRUE(waitUntil([&] { return server.count(1060) == 1; }));
    std::vector<uint8_t> expected =
        Params().text("").text("").text("").text("bob@example.org").bytes();
    for (const support::ClientPacket& packet : server.received()) {
        if (packet.command == 1060) {
            EXPECT_EQ(packet.parameters, expected);
        }
    }
}

TEST_F(Interop, StoredMessagesEndedWithoutParametersAreTakenOnce) {
    ScriptedServer server;
    server.addStored({kCarol, 1, "sent while you were away"});
    Client& alice = aliceOnScriptedServer(server);
    ASSERT_TRUE(waitUntil([&] { return server.count(1090) == 1; }));
    EXPECT_EQ(server.storedLeft(), 0u);
    EXPECT_EQ(queued(contact(alice, kCarol)), 1u);
}

TEST_F(Interop, LogonCompletionThatIsNeverAcknowledgedStopsOnceTheChainWentOn) {
    ScriptedServer server;
    Client& alice = aliceOnScriptedServer(server);
    // each second comes once the rest of the chain was answered, as real seconds would
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(waitUntil([&] { return protocol::pendingCount(alice.session) == 0; }));
        second(alice);
    }
    EXPECT_TRUE(alice.loggedOn());
    EXPECT_EQ(server.count(1100), 2);
    EXPECT_EQ(alice.session->resendCount.load(), 1u);
}

TEST_F(Interop, ShortPresenceNoticeIsActedOn) {
    ScriptedServer server;
    Client& alice = aliceOnScriptedServer(server);
    // a notice that stops after the status word
    server.push(110, Params()
                         .u32(kCarol)
                         .address(address("127.0.0.1"))
                         .u32(0)
                         .address(0)
                         .u8(0)
                         .u32(0x0001)
                         .bytes());
    EXPECT_TRUE(waitUntil([&] { return contact(alice, kCarol)->mode.load() == 0x0001; }));
}

TEST_F(Interop, AnnouncedInternalAddressIsUsedOnlyWhenItCanBeNear) {
    ScriptedServer server;
    struct Case {
        uint32_t uin;
        const char* outside;
        const char* internal;
        bool reversed;
        const char* expected;
    };
    // the scripted server sees the session at 127.0.0.1, as it sees the contacts
    const Case cases[] = {
        {3001, "127.0.0.1", "127.0.0.1", true, "127.0.0.1"},  // wrote 1.0.0.127
        {3002, "127.0.0.1", "192.168.7.20", false, "192.168.7.20"},
        {3003, "127.0.0.1", "192.168.7.20", true, "127.0.0.1"},  // 20.7.168.192
        {3004, "198.51.100.9", "10.0.0.5", false, "198.51.100.9"},
    };
    std::vector<uint32_t> contacts;
    for (const Case& c : cases) {
        server.addOnline({c.uin, address(c.outside), address(c.internal), c.reversed, 4100, 0});
        contacts.push_back(c.uin);
    }
    Client& alice = aliceOnScriptedServer(server, contacts);
    for (const Case& c : cases) {
        ICQUser* user = contact(alice, c.uin);
        ASSERT_TRUE(waitUntil([&] { return user->mode.load() == 0; })) << c.uin;
        EXPECT_EQ(ICQQueryUserIP(user), address(c.expected)) << c.uin;
    }
}

TEST_F(Interop, RefusalKeepsTheContactMarkedAcrossARestart) {
    ScriptedServer server;
    Client& alice = aliceOnScriptedServer(server);
    ICQUser* carol = contact(alice, kCarol);
    server.push(260, Params().u32(kCarol).u16(MSG_AUTH_REFUSED).u16(3).raw({'n', 'o', 0}).bytes());
    ASSERT_TRUE(waitUntil([&] { return (carol->flags.load() & UF_REFUSED) != 0; }));
    EXPECT_EQ(carol->flags.load() & (UF_CONFIRMED | UF_WAITAUTH), 0u);
    ICQStop(alice.session);
    m_clients.clear();

    Client& again = open(kAlice, "demo1", {}, server.port());
    ICQUser* kept = contact(again, kCarol);
    ASSERT_NE(kept, nullptr) << readFile((m_folder / "1001.DAT").string()) << "|"
                             << readFile((m_folder / "sys1001.log").string());
    EXPECT_EQ(kept->flags.load() & (UF_REFUSED | UF_CONFIRMED | UF_WAITAUTH), UF_REFUSED);
    // kept off the server's list until the user adds or removes it
    int lists = server.count(1030);
    logOnThroughChain(again, server);
    EXPECT_EQ(server.count(1030), lists);
    // a later grant makes it a contact like any other
    server.push(260, Params().u32(kCarol).u16(MSG_AUTH_GRANTED).u16(1).u8(0).bytes());
    EXPECT_TRUE(waitUntil([&] {
        return (contact(again, kCarol)->flags.load() & (UF_REFUSED | UF_CONFIRMED)) == UF_CONFIRMED;
    }));
}

}  // namespace
}  // namespace telvo::test
