#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "serverfixture.h"

namespace telvo::test {
namespace {

// One count byte, then four bytes for each UIN. The count limits a list to 255 entries.
std::vector<uint8_t> list(std::initializer_list<uint32_t> uins) {
    std::vector<uint8_t> p;
    v5::Writer out(p);
    out.u8(static_cast<uint8_t>(uins.size()));
    for (uint32_t uin : uins) out.u32(uin);
    return p;
}

// Recipient, type 1 and the text, followed by 16 zero bytes, so the server also has to cope with
// data after the text.
std::vector<uint8_t> message(uint32_t to, const std::string& text) {
    std::vector<uint8_t> p;
    v5::Writer(p).u32(to).u16(1).string(text);
    p.resize(p.size() + 16, 0);
    return p;
}

class ServerTest : public ::testing::Test {
  protected:
    void startWith(server::ServerOptions options = {}) {
        m_server = std::make_unique<LocalServer>(options);
        m_server->accounts().addDemo();
        m_server->accounts().addSpec("2001:pw2001:Carol");
        ASSERT_TRUE(m_server->start());
    }
    std::unique_ptr<RawClient> client(uint32_t uin, uint32_t sessionId = 0x1234567) {
        return std::make_unique<RawClient>(m_server->port(), uin, sessionId);
    }
    // Alice (session 11) and Bob (22), both logged on.
    void logOnAliceAndBob() {
        m_alice = client(1001, 11);
        m_alice->logon("demo1");
        ASSERT_TRUE(m_alice->expect(90));
        m_bob = client(1002, 22);
        m_bob->logon("demo2");
        ASSERT_TRUE(m_bob->expect(90));
    }
    std::unique_ptr<LocalServer> m_server;
    std::unique_ptr<RawClient> m_alice, m_bob;
};

TEST_F(ServerTest, LogonReplyCarriesThePublicAddressAndBadPasswordsGet100) {
    startWith();
    auto wrong = client(1001);
    wrong.get()->logon("nope");
    // next() instead of expect(), so the very first reply that is not an acknowledgement has to be
    // the refusal.
    std::optional<Reply> rejected = wrong->next();
    ASSERT_TRUE(rejected);
    EXPECT_EQ(rejected->header.command, 100);

    auto alice = client(1001);
    alice->logon("demo1");
    std::optional<Reply> reply = alice->next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->header.command, 90);
    EXPECT_EQ(reply->header.sessionId, 0x1234567u);
    // The address takes bytes 12 to 15, hence at least 16 bytes.
    ASSERT_GE(reply->length(), 16u);
    uint32_t address = 0;
    // Copied as raw bytes, since it is in network order already and may not be aligned. That is
    // why it is compared with htonl() of the loopback address.
    std::memcpy(&address, reply->parameters() + 12, 4);
    EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
    // next() has put the acknowledgement of the logon aside while it looked for the reply.
    EXPECT_FALSE(alice->acks().empty());
    EXPECT_TRUE(m_server->get().isOnline(1001));
    // nobody logs on as the echo service
    auto echo = client(1000);
    echo->logon("");
    // Any reply will do: the command it carries is not checked.
    ASSERT_TRUE(echo->next());
}

TEST_F(ServerTest, PresenceNoticesReachEveryoneWhoListsTheUser) {
    startWith();
    auto alice = client(1001, 11);
    alice->logon("demo1");
    ASSERT_TRUE(alice->expect(90));
    // 1002 is still offline and 1000 is the echo service, so the first 110 must be about 1000.
    alice->send(1030, list({1002, 1000}));
    // the echo service is always online; the reply is one combined packet
    std::optional<Reply> echoOnline = alice->expect(110);
    ASSERT_TRUE(echoOnline);
    EXPECT_EQ(v5::get32(echoOnline->parameters()), 1000u);
    // Has to come after the 110: expect(540) would have thrown that notice away while skipping to
    // its own.
    ASSERT_TRUE(alice->expect(540));

    auto bob = client(1002, 22);
    bob->logon("demo2");
    ASSERT_TRUE(bob->expect(90));
    // Alice has sent nothing since her list, so the server must have kept it and matched Bob's
    // logon against it.
    std::optional<Reply> online = alice->expect(110);
    ASSERT_TRUE(online);
    EXPECT_EQ(v5::get32(online->parameters()), 1002u);
    ASSERT_GE(online->length(), 45u);

    std::vector<uint8_t> status;
    // Bits are set in both halves of the word, so a server passing on just the low 16 bits would
    // fail the check below.
    v5::Writer(status).u32(0x00020001);
    bob->send(1240, status);
    std::optional<Reply> changed = alice->expect(420);
    ASSERT_TRUE(changed);
    // The UIN takes the first four bytes and the new status the next four.
    EXPECT_EQ(v5::get32(changed->parameters() + 4), 0x00020001u);

    bob->send(1080, {20, 0});
    std::optional<Reply> offline = alice->expect(120);
    ASSERT_TRUE(offline);
    EXPECT_EQ(v5::get32(offline->parameters()), 1002u);
}

TEST_F(ServerTest, MessagesAreRelayedOrStoredAndEchoed) {
    startWith();
    auto alice = client(1001, 11);
    alice->logon("demo1");
    ASSERT_TRUE(alice->expect(90));
    // Bob is offline, so this one has to be stored. The next goes to the echo service and comes
    // straight back as a 260 from UIN 1000.
    alice->send(1110, message(1002, "later"));
    alice->send(270, message(1000, "ping"));
    std::optional<Reply> echoed = alice->expect(260);
    ASSERT_TRUE(echoed);
    EXPECT_EQ(v5::get32(echoed->parameters()), 1000u);
    // The text of a 260 starts at byte 8, after sender (4), type (2) and text length (2).
    EXPECT_STREQ(reinterpret_cast<const char*>(echoed->parameters() + 8), "ping");

    auto bob = client(1002, 22);
    bob->logon("demo2");
    ASSERT_TRUE(bob->expect(90));
    bob->send(1100);
    std::optional<Reply> stored = bob->expect(220);
    ASSERT_TRUE(stored);
    EXPECT_EQ(v5::get32(stored->parameters()), 1001u);
    // A stored message also carries a six-byte date, which moves the text from byte 8 to byte 14.
    EXPECT_STREQ(reinterpret_cast<const char*>(stored->parameters() + 14), "later");
    ASSERT_TRUE(bob->expect(230));

    // Bob is online now, so the same command that would store for an absent user reaches him as a
    // live 260.
    alice->send(270, message(1002, "now"));
    std::optional<Reply> live = bob->expect(260);
    ASSERT_TRUE(live);
    EXPECT_STREQ(reinterpret_cast<const char*>(live->parameters() + 8), "now");
}

// A client whose acknowledgement got lost sends the same packet again: the
// server acknowledges each copy, and stores and relays the first only.
TEST_F(ServerTest, RepeatsAreAcknowledgedAgainButHandledOnce) {
    startWith();
    ASSERT_NO_FATAL_FAILURE(logOnAliceAndBob());
    RawClient* alice = m_alice.get();
    RawClient* bob = m_bob.get();
    bob->send(1100);
    ASSERT_TRUE(bob->expect(230));

    v5::ClientHeader first{1001, 11, 270, 500, 40};
    v5::ClientHeader second{1001, 11, 270, 501, 41};
    alice->sendWith(first, message(1002, "one"));
    alice->sendWith(first, message(1002, "one"));
    alice->sendWith(second, message(1002, "two"));
    alice->sendWith(first, message(1002, "one"));  // late, after a newer one
    std::vector<std::string> texts;
    while (std::optional<Reply> live = bob->expect(260, 1000))
        texts.emplace_back(reinterpret_cast<const char*>(live->parameters() + 8));
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two"}));
    std::vector<uint16_t> acks = alice->acks();
    EXPECT_EQ(std::count(acks.begin(), acks.end(), 40), 3);
    EXPECT_EQ(std::count(acks.begin(), acks.end(), 41), 1);

    // stored for an absent receiver: once as well
    v5::ClientHeader stored{1001, 11, 1110, 502, 42};
    for (int i = 0; i < 3; ++i) alice->sendWith(stored, message(2001, "kept"));
    // the acknowledgements leave after the commit
    for (int round = 0; round < 100 && alice->acks(20).size() < acks.size() + 3; ++round) {
    }
    EXPECT_EQ(alice->acks(20).size(), acks.size() + 3);
    EXPECT_EQ(m_server->get().storedCount(2001), 1);
}

// A message stored in the same batch as the receiver's request for its stored
// messages is relayed after the commit: it must not also go out as stored.
TEST_F(ServerTest, AMessageArrivingWithTheStoredRequestReachesTheReceiverOnce) {
    startWith();
    ASSERT_NO_FATAL_FAILURE(logOnAliceAndBob());
    RawClient* alice = m_alice.get();
    RawClient* bob = m_bob.get();

    // both wait unread in the socket, so one batch reads them
    m_server->get().setPaused(true);
    alice->send(270, message(1002, "racing"));
    bob->send(1100);
    m_server->get().setPaused(false);

    int copies = 0;
    while (std::optional<Reply> reply = bob->next(1000)) {
        if (reply->header.command == 220 &&
            std::string(reinterpret_cast<const char*>(reply->parameters() + 14)) == "racing")
            ++copies;
        if (reply->header.command == 260 &&
            std::string(reinterpret_cast<const char*>(reply->parameters() + 8)) == "racing")
            ++copies;
    }
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(alice->acknowledged(alice->lastSequence(), std::chrono::seconds(3)));
}

TEST_F(ServerTest, MisbehaviourFlags) {
    server::ServerOptions options;
    options.noAck.insert(1100);
    options.maxList = 100;
    options.maxMessage = 450;
    options.busyWhileOnline = true;
    startWith(options);
    auto alice = client(1001, 11);
    alice->logon("demo1");
    ASSERT_TRUE(alice->expect(90));
    alice->send(1100);
    // Read at once, while the 1100 is still the last packet counted. The client's own
    // acknowledgements do not change this number.
    uint16_t completion = alice->lastSequence();
    std::vector<uint16_t> acks = alice->acks();
    EXPECT_EQ(std::count(acks.begin(), acks.end(), completion), 0);

    // a second logon while online is told to try again
    auto again = client(1001, 12);
    again->logon("demo1");
    std::optional<Reply> busy = again->next();
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->header.command, 250);

    // A text of exactly maxMessage characters must already be refused, and the refusal ends the
    // session.
    alice->send(270, message(1000, std::string(450, 'x')));
    std::optional<Reply> forced = alice->expect(240);
    ASSERT_TRUE(forced);
    EXPECT_FALSE(m_server->get().isOnline(1001));

    auto bob = client(1002, 22);
    bob->logon("demo2");
    ASSERT_TRUE(bob->expect(90));
    // One count byte and 101 UINs of four bytes, 405 bytes in all: one entry more than maxList
    // allows. The UINs themselves stay zero, as only their number matters here.
    std::vector<uint8_t> longList(1 + 4 * 101, 0);
    longList[0] = 101;
    bob->send(1030, longList);
    ASSERT_TRUE(bob->expect(240));
    EXPECT_FALSE(m_server->get().isOnline(1002));
}

TEST_F(ServerTest, TryAgainAndGoAway) {
    server::ServerOptions options;
    // One logon is turned away with 250, and the next from the same client gets through.
    options.tryAgain = 1;
    options.goAwayAfter = 2;
    startWith(options);
    auto alice = client(1001, 11);
    alice->logon("demo1");
    std::optional<Reply> first = alice->next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->header.command, 250);
    alice->logon("demo1");
    ASSERT_TRUE(alice->expect(90));
    // With goAwayAfter at 2, the second of these packets brings the 40.
    alice->send(1070);
    alice->send(1070);
    ASSERT_TRUE(alice->expect(40));
}

TEST_F(ServerTest, DetailsSearchAndAccountFile) {
    // The process id keeps test processes that run at the same time out of each other's folders.
    auto folder =
        std::filesystem::temp_directory_path() / ("telvo-server-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string file = (folder / "accounts").string();
    { std::ofstream(file) << "3001:pw:Dave:Dave:Stone:dave@example.org:0\n"; }
    server::ServerOptions options;
    options.accountsFile = file;
    // Built by hand instead of with startWith(), because the accounts are to come from the file
    // through openStore().
    m_server = std::make_unique<LocalServer>(options);
    ASSERT_TRUE(m_server->openStore());
    ASSERT_TRUE(m_server->start());
    auto dave = client(3001, 5);
    dave->logon("pw");
    ASSERT_TRUE(dave->expect(90));

    std::vector<uint8_t> search;
    // Three empty fields, then the address in other letter case than in the file, so the search
    // has to ignore case.
    v5::Writer(search).string("").string("").string("").string("DAVE@example.org");
    dave->send(1060, search);
    std::optional<Reply> found = dave->expect(140);
    ASSERT_TRUE(found);
    EXPECT_EQ(v5::get32(found->parameters()), 3001u);
    // 160 closes the results after the single 140.
    ASSERT_TRUE(dave->expect(160));

    std::vector<uint8_t> update;
    v5::Writer out(update);
    // Command 1610 covers several requests, told apart by the first number: 1000 changes the
    // details and 1200 below asks for them.
    out.u16(1000).string("Davy");
    // Ten strings follow the nick. The first is the first name and the other nine are sent empty.
    for (int i = 0; i < 10; ++i) out.string(i == 0 ? "David" : "");
    out.u32(0).u16(0xFFFF).u8(0).u8(1).u8(0).u8(0);
    dave->send(1610, update);
    ASSERT_TRUE(dave->expect(480));

    std::vector<uint8_t> details;
    v5::Writer(details).u16(1200).u32(3001);
    dave->send(1610, details);
    std::optional<Reply> main = dave->expect(990);
    ASSERT_TRUE(main);
    EXPECT_EQ(v5::get16(main->parameters()), 200);
    EXPECT_EQ(main->parameters()[2], 10);
    // Stops the server and closes its database before the file is rewritten and everything is
    // opened again.
    m_server.reset();

    // details survive a restart, in the database beside the file; the file
    // itself is imported once and never holds anything new
    { std::ofstream(file) << "3001:other:Dave\n"; }
    m_server = std::make_unique<LocalServer>(options);
    ASSERT_TRUE(m_server->openStore());
    // Looked up before start(), while no server thread is working with the accounts.
    ASSERT_TRUE(m_server->accounts().find(3001));
    EXPECT_EQ(m_server->accounts().find(3001)->nick, "Davy");
    EXPECT_EQ(m_server->accounts().find(3001)->firstName, "David");
    ASSERT_TRUE(m_server->start());
    auto again = client(3001, 6);
    // The rewritten file says "other", so a logon with "pw" shows that the database's password
    // still holds.
    again->logon("pw");
    ASSERT_TRUE(again->expect(90));
    m_server.reset();
    std::filesystem::remove_all(folder);
}

TEST_F(ServerTest, AddedToListNoticeReachesTheAddedUserWhenOnline) {
    startWith();
    auto alice = client(1001, 1);
    auto bob = client(1002, 2);
    alice->logon("demo1");
    ASSERT_TRUE(alice->expect(90));
    bob->logon("demo2");
    ASSERT_TRUE(bob->expect(90));
    std::vector<uint8_t> added;
    v5::Writer(added).u32(1002);
    alice->send(1340, added);
    std::optional<Reply> notice = bob->expect(300);
    ASSERT_TRUE(notice);
    ASSERT_GE(notice->length(), 6u);
    // Two bytes stand before the UIN of the user who did the adding, hence the minimum length of 2
    // + 4 = 6.
    EXPECT_EQ(v5::get32(notice->parameters() + 2), 1001u);
    // an offline or unknown UIN gets nothing, and the sender none either
    std::vector<uint8_t> unknown;
    v5::Writer(unknown).u32(7777);
    alice->send(1340, unknown);
    // The first 300 is the command and the second the time to wait in milliseconds.
    EXPECT_FALSE(alice->expect(300, 300));
}

TEST_F(ServerTest, StoredMessagesOutliveARestart) {
    auto folder = std::filesystem::temp_directory_path() /
                  ("telvo-server-stored-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string file = (folder / "accounts").string();
    { std::ofstream(file) << "3001:pw:Dave\n3002:pw2:Erin\n"; }
    // The old server goes first, so its thread has ended and its database is closed before the
    // next one opens the same file.
    auto serve = [&] {
        m_server.reset();
        server::ServerOptions options;
        options.accountsFile = file;
        m_server = std::make_unique<LocalServer>(options);
        ASSERT_TRUE(m_server->openStore());
        ASSERT_TRUE(m_server->start());
    };
    serve();
    // A line break and a byte outside ASCII must come back unchanged.
    const std::string text = std::string("line one\r\nline two\xFE") + "tail";
    {
        auto dave = client(3001, 5);
        dave->logon("pw");
        ASSERT_TRUE(dave->expect(90));
        dave->send(1110, message(3002, text));
        // An empty text is a message like any other and must be delivered as the second 220.
        dave->send(1110, message(3002, ""));
        // One acknowledgement for the logon and two for the messages. The restart comes only after
        // them, so both messages have to survive it.
        ASSERT_TRUE(dave->acks().size() >= 3);
    }
    serve();
    auto erin = client(3002, 6);
    erin->logon("pw2");
    ASSERT_TRUE(erin->expect(90));
    erin->send(1100);
    std::optional<Reply> first = erin->expect(220);
    ASSERT_TRUE(first);
    v5::Reader reader(first->parameters(), first->length());
    uint32_t from = 0;
    uint16_t year = 0, type = 0;
    std::string got;
    reader.u32(from);
    reader.u16(year);
    // The four bytes between year and type are not checked.
    reader.skip(4);
    reader.u16(type);
    reader.string(got);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(from, 3001u);
    EXPECT_GE(year, 2024);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(got, text);
    std::optional<Reply> second = erin->expect(220);
    ASSERT_TRUE(second);
    ASSERT_TRUE(erin->expect(230));
    // once received, they are gone for good
    erin->send(1090);
    // Called for its wait: it gives the server up to 200 ms to handle the 1090 before it is
    // stopped.
    erin->acks();
    serve();
    auto again = client(3002, 7);
    again->logon("pw2");
    ASSERT_TRUE(again->expect(90));
    again->send(1100);
    // next() and not expect(230), which would skip a 220 that was wrongly delivered again.
    std::optional<Reply> end = again->next();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->header.command, 230);
    m_server.reset();
    std::filesystem::remove_all(folder);
}

TEST(ServerOptionsTest, ParsesFlagsAndRefusesNonsense) {
    const char* argv[] = {"telvo-server", "--port",     "0",   "--no-ack",
                          "1100",         "--max-list", "100", "--busy-while-online",
                          "--account",    "5:pw:Eve"};
    server::ServerOptions options;
    std::string error;
    // The first argument is the number of entries in argv, program name included.
    ASSERT_TRUE(server::parseOptions(10, const_cast<char**>(argv), options, error)) << error;
    EXPECT_EQ(options.port, 0);
    EXPECT_EQ(options.noAck.count(1100), 1u);
    EXPECT_EQ(options.maxList, 100);
    EXPECT_TRUE(options.busyWhileOnline);
    ASSERT_EQ(options.accounts.size(), 1u);
    // A port has 16 bits, so 65535 is the highest.
    const char* bad[] = {"telvo-server", "--port", "70000"};
    EXPECT_FALSE(server::parseOptions(3, const_cast<char**>(bad), options, error));
    server::Accounts accounts;
    EXPECT_FALSE(accounts.addSpec("x:pw"));
    EXPECT_TRUE(accounts.addSpec("7:pw"));
    // Without a nick in the specification the UIN takes its place.
    EXPECT_EQ(accounts.find(7)->nick, "7");
}

}  // namespace
}  // namespace telvo::test
