// kill -9 on either side: a receiver that dies mid-burst gets every message
// exactly once at its next logon, and a server that dies keeps every message
// it acknowledged.
#include <cctype>
#include <csignal>
#include <map>

#include "core/protocol/protocolfixture.h"
#include "support/tempfolder.h"
#include "support/wait.h"
#include "tests/e2e/processes.h"

namespace telvo::test {
namespace {

// The demo account the spawned program logs on as. The profile written in SetUp() and the -u
// argument name the same UIN.
constexpr uint32_t kAlice = 1001;
constexpr uint32_t kBob = 1002;
constexpr int kBurst = 100;

// Adding 1000 gives indices 0 to 999 a number of exactly four digits, so no text is the beginning
// of another. Index 42 becomes "burst message 1042", and the readers below subtract 1000 again.
std::string burstText(int index) {
    return "burst message " + std::to_string(1000 + index);
}

// How often each burst message shows in the program's per-contact text logs.
std::map<int, int> receivedTexts(const std::string& folder) {
    std::string all;
    std::error_code error;
    // the text logs only: the history files beside them hold the same texts
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".log")
            all += e2e::readFile(entry.path().string());
    std::map<int, int> counts;
    // "burst message 1NNN": a plain scan, <regex> trips GCC warnings under ASan
    static const std::string prefix = "burst message 1";
    for (size_t at = all.find(prefix); at != std::string::npos; at = all.find(prefix, at + 1)) {
        size_t digits = at + prefix.size();
        if (digits + 3 > all.size())
            break;
        bool number = true;
        for (size_t i = digits; i < digits + 3; ++i)
            number = number && std::isdigit(static_cast<unsigned char>(all[i])) != 0;
        if (number)
            ++counts[std::stoi(all.substr(digits, 3))];
    }
    return counts;
}

// Both a missing index and one seen twice fail. Indices from upTo on are not looked at.
bool allOnce(const std::map<int, int>& counts, int upTo) {
    for (int i = 0; i < upTo; ++i) {
        auto found = counts.find(i);
        if (found == counts.end() || found->second != 1)
            return false;
    }
    return true;
}

class ReceiverKilled : public ProtocolTest {
  protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        startServer();
        m_programFolder.usePrivateSessionFolders();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ASSERT_EQ(e2e::writeDemoProfile(m_programFolder.path(), m_serverPort), "");
        ASSERT_EQ(e2e::setProfileValue(m_programFolder.path(), "1001", "USELOG", "1"), "");
        // the user log alone counts what arrived; history would hold a second copy
        ASSERT_EQ(e2e::setProfileValue(m_programFolder.path(), "1001", "HISTORY", "0"), "");
    }
    void TearDown() override {
        killProgram();
        ProtocolTest::TearDown();
    }
    void startProgram() {
        m_program = e2e::spawnProcess(
            {e2e::binary("telvo"), "-p", m_programFolder.path() + "/", "-u", "1001"},
            {.input = {}, .output = {}, .errors = m_programFolder.file("client.err")});
        ASSERT_GT(m_program, 0);
    }
    void killProgram() {
        if (m_program <= 0)
            return;
        ::kill(m_program, SIGKILL);
        e2e::waitExit(m_program);
        m_program = -1;
    }
    std::string logs() const { return m_programFolder.file("Logs"); }

    support::TempFolder m_programFolder{"telvo-receiver"};
    pid_t m_program = -1;
};

TEST_F(ReceiverKilled, GetsEveryMessageExactlyOnceAtItsNextLogon) {
    Client& bob = open(kBob, "demo2", {kAlice});
    ASSERT_TRUE(logOn(bob));
    startProgram();
    ASSERT_TRUE(waitUntil([&] { return m_server->get().isOnline(kAlice); }, nullptr, 30000));

    auto send = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            ASSERT_EQ(ICQMsgServer(bob.session, 0, kAlice, 1, burstText(i).c_str(), nullptr), 1);
    };
    send(0, kBurst / 2);
    // All of the first half must be in the logs before the kill. Otherwise the number of messages
    // left for the server to store would not be known.
    ASSERT_TRUE(
        waitUntil([&] { return allOnce(receivedTexts(logs()), kBurst / 2); }, nullptr, 30000))
        << m_programFolder.read("client.err");
    // dead without a word: the server still lists it online
    killProgram();
    send(kBurst / 2, kBurst);
    // Nothing of Bob's may still be on its way when the stored count is read.
    ASSERT_TRUE(waitUntil([&] { return protocol::pendingCount(bob.session) == 0; }));
    EXPECT_TRUE(m_server->get().isOnline(kAlice));
    // 100 / 2 = 50: the second half alone. A higher count would mean that messages already logged
    // were still kept for delivery.
    EXPECT_EQ(m_server->get().storedCount(kAlice), kBurst / 2);

    startProgram();
    std::map<int, int> counts;
    // EXPECT rather than ASSERT, so that after a timeout the loop below still names each missing
    // or doubled message. The last reading stays in counts, which is declared outside the lambda.
    EXPECT_TRUE(waitUntil(
        [&] {
            counts = receivedTexts(logs());
            return m_server->get().storedCount(kAlice) == 0 && allOnce(counts, kBurst);
        },
        nullptr, 30000));
    for (int i = 0; i < kBurst; ++i) EXPECT_EQ(counts[i], 1) << burstText(i);
    // The loop above has added an entry for each missing index through operator[], so a size over
    // 100 here means an index outside the burst.
    EXPECT_EQ(counts.size(), static_cast<size_t>(kBurst));
}

// telvo-server as a process on a database file.
class ServerProcess {
  public:
    // Servers given the same folder share server.db, while the name keeps their output files
    // apart. Without that, port() of a second server could read the port its predecessor printed.
    ServerProcess(const support::TempFolder& folder, const std::string& name)
        : m_out(folder.file(name + ".out")) {
        m_pid = e2e::spawnProcess(
            {e2e::binary("telvo-server"), "--port", "0", "--db", folder.file("server.db"),
             "--account", "3001:pw1", "--account", "3002:pw2"},
            {.input = {}, .output = m_out, .errors = m_out + ".err"});
    }
    ~ServerProcess() { kill(); }
    // Takes the number after the last colon of the output, but not before a newline follows it.
    // ":451" may be half of ":45123", so it counts as 0 and the wait goes on. The result is 0 if
    // no port appears in time.
    uint16_t port() {
        int port = 0;
        support::waitUntil([&] {
            std::string text = e2e::readFile(m_out);
            size_t colon = text.rfind(':');
            port = colon != std::string::npos && text.find('\n', colon) != std::string::npos
                       ? std::atoi(text.c_str() + colon + 1)
                       : 0;
            return port > 0;
        });
        return static_cast<uint16_t>(port);
    }
    void kill() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        e2e::waitExit(m_pid);
        m_pid = -1;
    }

  private:
    std::string m_out;
    pid_t m_pid = -1;
};

std::vector<uint8_t> messageTo(uint32_t to, const std::string& text) {
    std::vector<uint8_t> p;
    v5::Writer(p).u32(to).u16(1).string(text);
    return p;
}

TEST(ServerKilled, KeepsEveryMessageItAcknowledged) {
    support::TempFolder folder("telvo-server-kill");
    std::map<uint16_t, int> sequenceOf;  // packet sequence → burst index
    std::vector<int> acknowledged;
    {
        ServerProcess server(folder, "first");
        uint16_t port = server.port();
        ASSERT_NE(port, 0);
        RawClient sender(port, 3001, 41);
        sender.logon("pw1");
        ASSERT_TRUE(sender.expect(90, 10000));
        // kill -9 once a good part is acknowledged, while the rest is on its way
        bool killed = false;
        // Sends at least 400 messages, and up to 900 while the kill is still due. With the kill at
        // message 120 it runs on to 399, so packets also go to a server that is gone. With the
        // kill at 600 it stops there.
        for (int i = 0; i < 900 && (i < 400 || !killed); ++i) {
            sender.send(1110, messageTo(3002, burstText(i)));
            sequenceOf[sender.lastSequence()] = i;
            if (!killed && sender.acks(1).size() >= 50) {
                server.kill();
                killed = true;
            }
        }
        // Acknowledgements sent before the kill may still sit in the socket and count as promises
        // too. The lookup leaves out sequences that belong to no burst message, such as the
        // logon's.
        for (uint16_t sequence : sender.acks(500))
            if (sequenceOf.count(sequence) != 0)
                acknowledged.push_back(sequenceOf[sequence]);
    }
    ASSERT_GE(acknowledged.size(), 50u);

    // Same folder, so the same database file, but a port of its own.
    ServerProcess again(folder, "second");
    uint16_t port = again.port();
    ASSERT_NE(port, 0);
    RawClient receiver(port, 3002, 42);
    receiver.logon("pw2");
    ASSERT_TRUE(receiver.expect(90, 10000));
    receiver.send(1100);
    std::map<int, int> got;
    // Command 1100 is answered with one 220 for each stored message and a closing 230. A timeout
    // ends the loop as well.
    for (std::optional<Reply> reply = receiver.next(); reply && reply->header.command != 230;
         reply = receiver.next()) {
        if (reply->header.command != 220)
            continue;
        v5::Reader reader(reply->parameters(), reply->length());
        std::string text;
        // Sender (4 bytes), date (6) and type (2) stand before the text.
        reader.skip(12);
        reader.string(text);
        ++got[std::stoi(text.substr(text.size() - 4)) - 1000];
    }
    // An acknowledged message must arrive exactly once. One that was stored without its
    // acknowledgement getting through may arrive too, but the second loop allows no message twice.
    for (int index : acknowledged) EXPECT_EQ(got[index], 1) << burstText(index);
    for (const auto& [index, count] : got) EXPECT_EQ(count, 1) << burstText(index);
}

}  // namespace
}  // namespace telvo::test
