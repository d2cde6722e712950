// Bad input and the server's limits: garbage, a receiver that never
// acknowledges, logon storms, the quota, the expiry, the privacy lists and
// the other logon policy.
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

#include "serverfixture.h"
#include "support/tempfolder.h"
#include "support/wait.h"

namespace telvo::test {
namespace {

// 1001 and 1002 come with addDemo(), while 2001 is added by startWith().
constexpr uint32_t kAlice = 1001;
constexpr uint32_t kBob = 1002;
constexpr uint32_t kCarol = 2001;

// The count takes one byte, so a list holds at most 255 UINs. Two UINs give 1 + 2 * 4 = 9 bytes.
std::vector<uint8_t> list(std::initializer_list<uint32_t> uins) {
    std::vector<uint8_t> p;
    v5::Writer out(p);
    out.u8(static_cast<uint8_t>(uins.size()));
    for (uint32_t uin : uins) out.u32(uin);
    return p;
}

std::vector<uint8_t> message(uint32_t to, const std::string& text) {
    std::vector<uint8_t> p;
    v5::Writer(p).u32(to).u16(1).string(text);
    return p;
}

// The offset must not exceed the reply's length, as the subtraction is unsigned.
std::string textOf(const Reply& reply, size_t offset) {
    v5::Reader reader(reply.parameters() + offset, reply.length() - offset);
    std::string text;
    reader.string(text);
    return text;
}

class ServerLimits : public ::testing::Test {
  protected:
    // The order matters: openStore() replaces the Accounts object, so accounts added before it
    // would be lost.
    void startWith(server::ServerOptions options = {}) {
        m_server = std::make_unique<LocalServer>(options);
        if (!options.database.empty()) {
            ASSERT_TRUE(m_server->openStore());
        }
        m_server->accounts().addDemo();
        m_server->accounts().addSpec("2001:pw3:Carol");
        ASSERT_TRUE(m_server->start());
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The client is
    // returned even when the logon failed.
    std::unique_ptr<RawClient> logOn(uint32_t uin, const char* password, uint32_t sessionId) {
        auto client = std::make_unique<RawClient>(m_server->port(), uin, sessionId);
        client->logon(password);
        EXPECT_TRUE(client->expect(90));
        return client;
    }
    // A round trip through the echo service, UIN 1000. It shows that the server still handles
    // packets and that this client's session is still accepted.
    bool echoes(RawClient& client) {
        client.send(270, message(1000, "still there?"));
        return client.expect(260, 5000).has_value();
    }
    std::unique_ptr<LocalServer> m_server;
};

TEST_F(ServerLimits, GarbageAStuckReceiverAndALogonStormLeaveOthersServed) {
    server::ServerOptions options;
    options.quota = 5000;
    options.sourceRate = 0;  // the garbage, the storm and the users share 127.0.0.1
    startWith(options);
    auto alice = logOn(kAlice, "demo1", 1);

    // garbage of every length, some with a valid header but a wrong check code
    int garbage = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(m_server->port());
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::mt19937 random(5);
    for (int i = 0; i < 2000; ++i) {
        std::vector<uint8_t> bytes(random() % 600);
        for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
        if (bytes.size() >= 2 && i % 2 == 0)
            bytes[0] = 5, bytes[1] = 0;
        ::sendto(garbage, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target),
                 sizeof target);
    }
    ::close(garbage);
    EXPECT_TRUE(echoes(*alice));

    // Bob takes his logon reply, then never acknowledges again: what waits
    // for him piles up to the cap, his session ends, every message stays stored
    auto bob = logOn(kBob, "demo2", 2);
    constexpr int kMessages = 2100;
    for (int i = 0; i < kMessages; ++i) alice->send(270, message(kBob, "m" + std::to_string(i)));
    EXPECT_TRUE(support::waitUntil([&] { return !m_server->get().isOnline(kBob); }));
    EXPECT_TRUE(support::waitUntil([&] { return m_server->get().storedCount(kBob) == kMessages; }));

    // a thousand logons in a row for one UIN from a client that reads nothing
    RawClient storm(m_server->port(), kCarol, 100, false);
    for (uint32_t attempt = 0; attempt < 1000; ++attempt) {
        std::vector<uint8_t> p;
        v5::Writer out(p);
        out.u32(0).u32(0).string(attempt % 2 ? "pw3" : "wrong").u32(0xD5).u32(0).u8(0).u32(0);
        out.u32(3).u32(0).u32(0x00D50008).u32(0x50).u32(3).u32(0x01002900);
        storm.sendWith({kCarol, 1000 + attempt, v5::kLogon, 1, 1}, p);
    }
    EXPECT_TRUE(echoes(*alice));
    EXPECT_TRUE(m_server->get().isOnline(kAlice));
}

TEST_F(ServerLimits, TheInvisibleListHidesAnOnlineUserFromThoseOnIt) {
    startWith();
    auto alice = logOn(kAlice, "demo1", 1);
    auto carol = logOn(kCarol, "pw3", 3);
    // Alice and Carol both list Bob, and both lists are confirmed with 540 before he logs on. The
    // one difference between the two is Bob's 1700 list, so Alice's notices prove that there was
    // something to hide from Carol.
    alice->send(1030, list({kBob}));
    ASSERT_TRUE(alice->expect(540));
    carol->send(1030, list({kBob}));
    ASSERT_TRUE(carol->expect(540));

    auto bob = logOn(kBob, "demo2", 2);
    bob->send(1030, list({kAlice, kCarol}));
    bob->send(1700, list({kCarol}));
    std::optional<Reply> online = alice->expect(110);
    ASSERT_TRUE(online);
    EXPECT_EQ(v5::get32(online->parameters()), kBob);
    // Absence can only be shown by waiting, here for 300 ms.
    EXPECT_FALSE(carol->expect(110, 300));
    // nor when Carol asks anew, nor on a status change
    carol->send(1030, list({kBob}));
    ASSERT_TRUE(carol->expect(540));
    std::vector<uint8_t> away;
    v5::Writer(away).u32(1);
    bob->send(1240, away);
    // Once Alice has her notice the server has handled the change, so a notice for Carol would be
    // due by now.
    ASSERT_TRUE(alice->expect(420));
    std::optional<Reply> anything = carol->next(300);
    EXPECT_FALSE(anything && (anything->header.command == 110 || anything->header.command == 420));
}

TEST_F(ServerLimits, QuotaDropsTheOldestAndOldMessagesExpire) {
    support::TempFolder folder("telvo-server-quota");
    server::ServerOptions options;
    options.database = folder.file("server.db");
    options.quota = 3;
    options.keepDays = 30;
    {
        // one message from long ago, left by an earlier run
        server::Database database;
        std::string error;
        ASSERT_TRUE(database.open(options.database, error)) << error;
        server::StoredMessage old;
        old.to = kBob;
        old.from = kAlice;
        old.type = 1;
        old.text = "ancient";
        // 31 days of 86400 seconds, one day past keepDays.
        old.sent = std::time(nullptr) - 31 * 86400;
        ASSERT_NE(database.addMessage(old), 0);
    }
    startWith(options);
    // The old message has to be gone first, or it would take part in the quota count below.
    ASSERT_TRUE(support::waitUntil([&] { return m_server->get().storedCount(kBob) == 0; }));
    auto alice = logOn(kAlice, "demo1", 1);
    for (int i = 1; i <= 5; ++i) alice->send(270, message(kBob, "n" + std::to_string(i)));
    // Six acknowledgements: one for the logon and one for each of the five messages.
    ASSERT_TRUE(support::waitUntil([&] { return alice->acks().size() >= 6; }));
    // Of five messages a quota of 3 leaves the newest three, so n1 and n2 are dropped.
    EXPECT_EQ(m_server->get().storedCount(kBob), 3);

    auto bob = logOn(kBob, "demo2", 2);
    bob->send(1100);
    std::vector<std::string> texts;
    for (std::optional<Reply> r = bob->next(); r && r->header.command != 230; r = bob->next())
        if (r->header.command == 220)
            texts.push_back(textOf(*r, 12));
    EXPECT_EQ(texts, (std::vector<std::string>{"n3", "n4", "n5"}));
    // Bob has only read and acknowledged, without sending 1090. That must be enough to empty the
    // store.
    EXPECT_TRUE(support::waitUntil([&] { return m_server->get().storedCount(kBob) == 0; }));
}

TEST_F(ServerLimits, AGoodbyeWhileANewcomerWaitsLetsItInAtOnce) {
    startWith();
    // Not acknowledging serves two ends here: the logon reply stays open at the server, and
    // RawClient passes on repeated packets. An acknowledging client would swallow the second 90 as
    // a repeat.
    RawClient first(m_server->port(), kAlice, 1, false);
    first.logon("demo1");
    ASSERT_TRUE(first.expect(90));
    RawClient newcomer(m_server->port(), kAlice, 2);
    newcomer.logon("demo1");
    // the question to the live session: its unacknowledged logon reply again
    ASSERT_TRUE(first.expect(90));
    std::vector<uint8_t> goodbye;
    v5::Writer(goodbye).string("B_USER_DISCONNECTED").u16(5);
    first.send(1080, goodbye);
    // The short limit is part of the check: the newcomer has to be let in soon after the goodbye.
    std::optional<Reply> answer = newcomer.next(2000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->header.command, 90);
}

TEST_F(ServerLimits, ReplaceLogonSendsTheLiveSessionAwayForGood) {
    server::ServerOptions options;
    options.replaceLogon = true;
    startWith(options);
    auto first = logOn(kAlice, "demo1", 1);
    // logOn() itself checks that the newcomer gets its 90 although the first session is still
    // live.
    auto second = logOn(kAlice, "demo1", 2);
    ASSERT_TRUE(first->expect(40));
    EXPECT_TRUE(echoes(*second));
    // the old session is not answered again, not even "not connected"
    first->send(1070);
    // next() sets acknowledgements aside, so this shows that no other kind of packet arrived.
    EXPECT_FALSE(first->next(300));
}

}  // namespace
}  // namespace telvo::test
