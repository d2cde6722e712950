// The server against a hostile LAN: password guessing, telling accounts
// apart, logon floods, messages to UINs without an account, and a store that
// fails under it. Each attacker is bounded in time and count.
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <random>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "serverfixture.h"
#include "support/tempfolder.h"
#include "support/wait.h"

namespace telvo::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// 127.a.b.c: a host of its own as the server sees it.
constexpr uint32_t host(uint32_t a, uint32_t b, uint32_t c) {
    return 127u << 24 | a << 16 | b << 8 | c;
}

std::vector<uint8_t> message(uint32_t to, const std::string& text) {
    std::vector<uint8_t> p;
    v5::Writer(p).u32(to).u16(1).string(text);
    return p;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Logs on as a client does: a new attempt each second until 90 or the limit;
// the milliseconds it took, -1 when it never got in.
double logOnLikeAClient(RawClient& client, const std::string& password,
                        milliseconds limit = milliseconds(5000)) {
    Clock::time_point start = Clock::now();
    for (uint32_t attempt = 1; Clock::now() - start < limit; ++attempt) {
        client.setSessionId(0x5000 + attempt);
        client.logon(password);
        Clock::time_point sent = Clock::now();
        while (Clock::now() - sent < milliseconds(1000)) {
            std::optional<Reply> reply = client.next(50);
            if (reply && reply->header.command == 90)
                return msSince(start);
            if (reply && reply->header.command != 90)
                break;  // 250 or 100: try again at once
        }
    }
    return -1;
}

class HostileLogon : public ::testing::Test {
  protected:
    void start(server::ServerOptions options = {}) {
        m_server = std::make_unique<LocalServer>(options);
        m_server->accounts().addDemo();
        m_server->accounts().addSpec("2001:pw3:Carol");
        ASSERT_TRUE(m_server->start());
    }
    // Accounts hashed at the cost stored accounts have.
    void addStored(uint32_t first, int count) {
        for (int i = 0; i < count; ++i) {
            server::Account account;
            account.uin = first + static_cast<uint32_t>(i);
            account.nick = "user";
            ASSERT_TRUE(m_server->accounts().add(account, "right"));
        }
    }
    std::unique_ptr<LocalServer> m_server;
};

TEST_F(HostileLogon, GuessesAreSlowedPerUinAndAddressWhileTheOwnerGetsIn) {
    m_server = std::make_unique<LocalServer>();
    addStored(5001, 1);
    addStored(5101, 9);
    ASSERT_TRUE(m_server->start());
    uint16_t port = m_server->port();
    // one UIN from two addresses, and nine UINs from one
    RawClient one(port, 5001, 1, true, host(0, 0, 1));
    RawClient other(port, 5001, 1, true, host(0, 0, 3));
    std::vector<std::unique_ptr<RawClient>> nine;
    for (uint32_t uin = 5101; uin < 5110; ++uin)
        nine.push_back(std::make_unique<RawClient>(port, uin, 1, true, host(0, 0, 4)));
    int answersForOne = 0, answersForNine = 0;
    double ownerMs = -2;
    constexpr auto kAttack = std::chrono::seconds(30);
    Clock::time_point start = Clock::now();
    uint32_t session = 100;
    while (Clock::now() - start < kAttack) {
        for (RawClient* client : {&one, &other}) {
            client->setSessionId(++session);
            client->logon("guess");
        }
        for (auto& client : nine) {
            client->setSessionId(++session);
            client->logon("guess");
        }
        for (RawClient* client : {&one, &other})
            while (std::optional<Reply> reply = client->next(3))
                answersForOne += reply->header.command == 100 ? 1 : 0;
        for (auto& client : nine)
            while (std::optional<Reply> reply = client->next(3))
                answersForNine += reply->header.command == 100 ? 1 : 0;
        if (ownerMs == -2 && Clock::now() - start > std::chrono::seconds(10)) {
            RawClient owner(port, 5001, 1, true, host(0, 0, 2));
            ownerMs = logOnLikeAClient(owner, "right");
        }
    }
    std::printf(
        "wrong-password answers in 30 s: one UIN from two addresses %d, nine UINs from "
        "one address %d; the owner got in after %.0f ms\n",
        answersForOne, answersForNine, ownerMs);
    EXPECT_GE(answersForOne, 1);
    EXPECT_LE(answersForOne, 12);
    EXPECT_GE(answersForNine, 1);
    EXPECT_LE(answersForNine, 12);
    EXPECT_GE(ownerMs, 0);
    EXPECT_LT(ownerMs, 5000);
}

TEST_F(HostileLogon, UinsWithoutAnAccountAreAnsweredAfterTheSameWorkAndTheSameWay) {
    m_server = std::make_unique<LocalServer>();
    addStored(5201, 10);
    addStored(5301, 1);
    ASSERT_TRUE(m_server->start());
    uint16_t port = m_server->port();
    // each attempt from a host of its own and for a UIN of its own: no throttle in between
    auto answer = [&](uint32_t uin, uint32_t from, double& ms) {
        RawClient client(port, uin, 7, true, from);
        Clock::time_point sent = Clock::now();
        client.logon("wrong");
        std::optional<Reply> reply = client.next(5000);
        ms = msSince(sent);
        return reply ? reply->header.command : uint16_t{0};
    };
    std::vector<double> known, unknown;
    for (uint32_t i = 0; i < 10; ++i) {
        double ms = 0;
        EXPECT_EQ(answer(5201 + i, host(1, 0, 10 + i), ms), 100);
        known.push_back(ms);
        EXPECT_EQ(answer(6201 + i, host(2, 0, 10 + i), ms), 100);
        unknown.push_back(ms);
    }
    std::printf("median reply to a wrong password: existing UIN %.2f ms, no account %.2f ms\n",
                median(known), median(unknown));
    EXPECT_GE(median(unknown), median(known) / 4);

    // a second logon while the first is being checked
    auto twice = [&](uint32_t uin, uint32_t from) {
        RawClient client(port, uin, 1, true, from);
        client.logon("wrong");
        client.setSessionId(2);
        client.logon("wrong");
        std::vector<uint16_t> kinds;
        for (int i = 0; i < 2; ++i)
            if (std::optional<Reply> reply = client.next(5000))
                kinds.push_back(reply->header.command);
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    };
    EXPECT_EQ(twice(5301, host(3, 0, 1)), twice(6301, host(3, 0, 2)));
}

// Logons and packets of made-up sessions from 512 ports of one host, as fast
// as this machine sends them, for a bounded time and count.
class Flood {
  public:
    Flood(uint16_t port, uint32_t from) {
        std::mt19937 random(11);
        v5::LinearRandom scramble(3);
        for (int i = 0; i < 1024; ++i) {
            std::vector<uint8_t> p;
            uint16_t command = i % 2 ? v5::kLogon : 1070;
            if (command == v5::kLogon) {
                v5::Writer out(p);
                out.u32(0).u32(0).string("guess").u32(0xD5).u32(0).u8(0).u32(0);
                out.u32(3).u32(0).u32(0x00D50008).u32(0x50).u32(3).u32(0x01002900);
            } else {
                p = {0, 0, 0, 0};
            }
            v5::ClientHeader header{static_cast<uint32_t>(random() % 100000 + 10000),
                                    static_cast<uint32_t>(random()), command, 1, 1};
            m_datagrams.push_back(v5::encode(header, p.data(), p.size(), scramble));
        }
        for (int i = 0; i < 512; ++i) {
            int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl(from);
            ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
            m_sockets.push_back(fd);
        }
        m_target.sin_family = AF_INET;
        m_target.sin_port = htons(port);
        m_target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_thread = std::thread([this] { run(); });
    }
    ~Flood() {
        stop();
        for (int fd : m_sockets) ::close(fd);
    }
    double perSecond() const { return m_rate.load(); }
    // Ends the flood; the seconds it ran.
    double stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_seconds;
    }
    // What the server sent back to the flooding host (a lower bound for a
    // server that answers more than the sockets hold).
    long answers() { return m_answers + answersSoFar(); }

  private:
    static constexpr long kMaxDatagrams = 3000000;
    static constexpr auto kMaxTime = std::chrono::seconds(20);
    void run() {
        Clock::time_point start = Clock::now();
        long sent = 0;
        long rounds = 0;
        while (!m_stop && sent < kMaxDatagrams && Clock::now() - start < kMaxTime) {
            for (size_t i = 0; i < m_sockets.size() && !m_stop; ++i, ++sent) {
                const std::vector<uint8_t>& bytes = m_datagrams[sent % m_datagrams.size()];
                ::sendto(m_sockets[i], bytes.data(), bytes.size(), 0,
                         reinterpret_cast<const sockaddr*>(&m_target), sizeof m_target);
            }
            m_seconds = msSince(start) / 1000;
            m_rate = sent / std::max(0.001, m_seconds);
            if (++rounds % 64 == 0)
                m_answers += answersSoFar();
        }
    }
    long answersSoFar() {
        long count = 0;
        uint8_t buffer[v5::kMaxDatagram];
        for (int fd : m_sockets)
            while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) >= 0) ++count;
        return count;
    }
    std::vector<std::vector<uint8_t>> m_datagrams;
    std::vector<int> m_sockets;
    sockaddr_in m_target{};
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_rate{0};
    double m_seconds = 0;
    long m_answers = 0;
    std::thread m_thread;
};

TEST_F(HostileLogon, ALogonFloodFromOneHostLeavesOthersLoggingOnAndTalking) {
    start();
    uint16_t port = m_server->port();
    RawClient alice(port, 1001, 1, true, host(0, 0, 3));
    RawClient bob(port, 1002, 2, true, host(0, 0, 4));
    ASSERT_GE(logOnLikeAClient(alice, "demo1"), 0);
    ASSERT_GE(logOnLikeAClient(bob, "demo2"), 0);
    Clock::time_point floodStart = Clock::now();
    Flood flood(port, host(0, 0, 1));
    ASSERT_TRUE(support::waitUntil([&] { return flood.perSecond() > 0; }));
    std::this_thread::sleep_for(milliseconds(500));  // the flood is under way

    // a newcomer on another host, and five messages between live sessions,
    // each resent once a second as the client does
    RawClient carol(port, 2001, 3, true, host(0, 0, 2));
    double logonMs = logOnLikeAClient(carol, "pw3");
    int delivered = 0;
    for (int i = 0; i < 5; ++i) {
        bool acknowledged = false;
        for (int attempt = 0; attempt < 3 && !acknowledged; ++attempt) {
            alice.send(270, message(1002, "m" + std::to_string(i)));
            acknowledged = alice.acknowledged(alice.lastSequence(), milliseconds(1000));
        }
        delivered += bob.expect(260, 2000) ? 1 : 0;
    }
    // long enough that the burst is a small part of what the host is answered
    while (msSince(floodStart) < 3000) std::this_thread::sleep_for(milliseconds(50));
    double rate = flood.perSecond();
    double seconds = flood.stop();
    long answers = flood.answers();
    std::printf(
        "flood of %.0f datagrams a second for %.1f s: %ld answers to the flooding host, "
        "a logon took %.0f ms, %d of 5 messages delivered\n",
        rate, seconds, answers, logonMs, delivered);
    EXPECT_GE(logonMs, 0);
    EXPECT_LT(logonMs, 3000);
    EXPECT_EQ(delivered, 5);
    // the work the host gets out of the server: its bucket's worth, not its flood's
    const server::ServerOptions defaults;
    EXPECT_LE(answers, static_cast<long>(defaults.sourceRate * (seconds + 3)));
}

TEST_F(HostileLogon, AMessageToAUinWithoutAnAccountIsAcknowledgedAndExplained) {
    start();
    RawClient alice(m_server->port(), 1001, 1);
    ASSERT_GE(logOnLikeAClient(alice, "demo1"), 0);
    alice.send(270, message(5999, "anyone there?"));
    uint16_t sequence = alice.lastSequence();
    std::optional<Reply> notice = alice.expect(260);
    ASSERT_TRUE(notice);
    EXPECT_TRUE(alice.acknowledged(sequence, milliseconds(1000)));
    EXPECT_EQ(v5::get32(notice->parameters()), 5999u);
    std::string text(reinterpret_cast<const char*>(notice->parameters()) + 8, notice->length() - 8);
    EXPECT_NE(text.find("no user with UIN 5999"), std::string::npos) << text;
}

TEST_F(HostileLogon, AFailedStoreIsLoggedNeverAcknowledgedAndCounted) {
    support::TempFolder folder("telvo-store-failure");
    server::ServerOptions options;
    options.database = folder.file("lan.db");
    options.logFile = folder.file("server.log");
    m_server = std::make_unique<LocalServer>(options);
    ASSERT_TRUE(m_server->openStore());
    m_server->accounts().addDemo();
    server::markRunning(m_server->database());
    m_server->database().capSize();  // as a full disk would
    ASSERT_TRUE(m_server->start());
    RawClient alice(m_server->port(), 1001, 1);
    ASSERT_GE(logOnLikeAClient(alice, "demo1"), 0);
    // Bob is offline: each message must be stored, until the file is full
    bool refused = false;
    for (int i = 0; i < 60 && !refused; ++i) {
        alice.send(270, message(1002, std::string(400, 'a' + i % 26)));
        refused = !alice.acknowledged(alice.lastSequence(), milliseconds(1500));
    }
    EXPECT_TRUE(refused) << "every message was acknowledged on a full store";
    EXPECT_TRUE(support::waitUntil(
        [&] { return folder.read("server.log").find("cannot store") != std::string::npos; }));

    server::ServerOptions command;
    command.database = options.database;
    command.command = {"status"};
    std::string status;
    EXPECT_TRUE(support::waitUntil([&] {
        alice.send(1070);  // a batch writes the count
        std::FILE* out = std::tmpfile();
        server::runCommand(command, stdin, out, stderr);
        std::rewind(out);
        status.clear();
        for (int c; (c = std::fgetc(out)) != EOF;) status.push_back(static_cast<char>(c));
        std::fclose(out);
        return status.find("store failures since start: 0") == std::string::npos &&
               status.find("store failures since start: ") != std::string::npos;
    })) << status;
}

TEST_F(HostileLogon, DamageFoundWhileRunningIsLoggedAndLogonsAreNoLongerAnswered) {
    support::TempFolder folder("telvo-damage");
    server::ServerOptions options;
    options.database = folder.file("lan.db");
    options.logFile = folder.file("server.log");
    m_server = std::make_unique<LocalServer>(options);
    ASSERT_TRUE(m_server->openStore());
    m_server->accounts().addDemo();
    ASSERT_TRUE(m_server->start());
    RawClient alice(m_server->port(), 1001, 1);
    ASSERT_GE(logOnLikeAClient(alice, "demo1"), 0);
    alice.send(270, message(1002, "kept"));
    ASSERT_TRUE(alice.acknowledged(alice.lastSequence(), milliseconds(2000)));

    // another writer folds the log into the file and overwrites the messages'
    // page there; its commit makes the server read the page again
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(options.database.c_str(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 5000);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto number = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(other, sql, -1, &statement, nullptr);
        int value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
        sqlite3_finalize(statement);
        return value;
    };
    int page = number("SELECT rootpage FROM sqlite_schema WHERE name = 'messages'");
    int size = number("PRAGMA page_size");
    ASSERT_GT(page, 1);
    ASSERT_GT(size, 0);
    {
        int fd = ::open(options.database.c_str(), O_WRONLY);
        std::string junk(static_cast<size_t>(size), '\x5A');
        ASSERT_EQ(::pwrite(fd, junk.data(), junk.size(), off_t{page - 1} * size), size);
        ::close(fd);
    }
    sqlite3_exec(other, "INSERT OR REPLACE INTO meta(key, value) VALUES('touched', '1')", nullptr,
                 nullptr, nullptr);
    sqlite3_close(other);

    alice.send(270, message(1002, "after the damage"));
    EXPECT_FALSE(alice.acknowledged(alice.lastSequence(), milliseconds(1500)));
    EXPECT_TRUE(support::waitUntil([&] {
        return folder.read("server.log").find("the database is damaged") != std::string::npos;
    })) << folder.read("server.log");
    RawClient bob(m_server->port(), 1002, 2, true, host(0, 0, 9));
    bob.logon("demo2");
    EXPECT_FALSE(bob.next(1500)) << "a damaged store answers no logon";
}

}  // namespace
}  // namespace telvo::test
