// The real program against hostile peers on loopback: floods of connections,
// acknowledgements nobody asked for, junk datagrams and strangers. The figures
// are resource bounds with room to spare, not speed goals.
#include <random>

#include "tests/e2e/hostilepeers.h"

namespace telvo::e2e {
namespace {

using namespace hostile;

TEST_F(HostilePeers, FloodsOfIdleConnectionsNeitherExhaustNorEndTheListener) {
    startServer();
    // few descriptors: the listener must live through running short of them
    startClient(256);
    const long idleThreads = threads(m_client);

    // 600 idle connections from one address: at most 8 wait, the rest go at once
    std::vector<int> idle = connectMany(600, m_tcpPort, [](int) { return loopback(2); });
    ASSERT_EQ(idle.size(), 600u);
    long most = 0;
    for (int sample = 0; sample < 20; ++sample) {
        most = std::max(most, threads(m_client));
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_LT(most, idleThreads + 64);
    // meanwhile a real peer gets through and its message is acknowledged
    int bob = talkAsBob(m_tcpPort, 7);
    EXPECT_GE(bob, 0);
    if (bob >= 0)
        ::close(bob);
    // the handshake deadline closes what waits
    EXPECT_EQ(waitAllClosed(idle, kDeadlineWait), 0u);  // the deadline is 30 s
    closeAll(idle);

    // 400 connections from 50 addresses with a limit of 256 descriptors
    std::vector<int> wide =
        connectMany(400, m_tcpPort, [](int i) { return loopback(10 + i % 50); });
    ASSERT_EQ(wide.size(), 400u);
    EXPECT_LT(threads(m_client), idleThreads + 64);
    EXPECT_EQ(waitAllClosed(wide, kDeadlineWait), 0u);
    closeAll(wide);
    bob = talkAsBob(m_tcpPort, 8);
    EXPECT_GE(bob, 0) << "the listener ended";
    if (bob >= 0)
        ::close(bob);
    EXPECT_EQ(waitExit(m_client, milliseconds(0)), -1000) << "the client ended";
}

TEST_F(HostilePeers, UnsolicitedAcknowledgementsAndJunkDatagramsCostLittle) {
    startServer();
    startClient();
    int bob = talkAsBob(m_tcpPort, 1);
    ASSERT_GE(bob, 0);
    const long residentBefore = residentKb(m_client);

    // 2,000 acknowledgements answering nothing, each with an away text
    const std::string away(1500, 'a');
    Bytes flood;
    for (uint32_t i = 0; i < 2000; ++i) {
        Bytes one = peerMessage(kBob, 2010, away, 1000 + i);
        flood.insert(flood.end(), one.begin(), one.end());
    }
    ASSERT_TRUE(sendAll(bob, flood));
    // the same connection answers a real message after it: all were read
    ASSERT_TRUE(sendAll(bob, peerMessage(kBob, 2030, "still there?", 2)));
    EXPECT_TRUE(awaitAck(bob, 2, kStepWait));
    EXPECT_LT(residentKb(m_client) - residentBefore, 10 * 1024);
    ::close(bob);

    // 100,000 datagrams with a wrong session number, with the system log on
    const auto logBefore = std::filesystem::file_size(systemLog());
    int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = loopback(1);
    target.sin_port = htons(static_cast<uint16_t>(m_udpPort));
    std::mt19937 random(5);
    uint8_t junk[40];
    for (int i = 0; i < 100000; ++i) {
        for (uint8_t& byte : junk) byte = static_cast<uint8_t>(random());
        junk[0] = 5;  // version 5
        junk[1] = 0;
        ::sendto(udp, junk, sizeof junk, 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
        if (i % 500 == 0)  // let the client keep up instead of losing them in the kernel
            support::waitUntil([&] { return udpQueue(m_udpPort) < 64 * 1024; }, seconds(5),
                               milliseconds(1));
    }
    ::close(udp);
    EXPECT_TRUE(support::waitUntil([&] { return udpQueue(m_udpPort) == 0; }, kDeadlineWait));
    EXPECT_LT(std::filesystem::file_size(systemLog()) - logBefore, 1024u * 1024u);
    EXPECT_TRUE(loggedOn());
}

TEST_F(HostilePeers, StrangersKeepDescriptorsBoundedAndSigtermStopsInOrder) {
    // 1,000 stored messages from unknown senders wait for Alice at the server
    const std::string accounts = m_folder.file("accounts");
    {
        std::ofstream messages(accounts + ".messages");
        for (uint32_t i = 0; i < 1000; ++i)
            messages << kAlice << ' ' << 700000 + i << " 1 2026 12 24 10 0 "
                     << "6869"  // "hi"
                     << '\n';
    }
    startServer({"--accounts", accounts, "--verbose"});
    set("HISTORY", "1");
    set("USELOG", "1");
    startClient();
    const std::filesystem::path logs = m_folder.file("Logs");
    auto historyFiles = [&] {
        size_t count = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(logs, error))
            count += entry.path().extension() == ".ICQ";
        return count;
    };
    // a hundred strangers get records in the first minute, the rest none
    EXPECT_TRUE(
        support::waitUntil([&] { return historyFiles() >= 100; }, kDeadlineWait, milliseconds(50)))
        << historyFiles();
    long most = 0;
    for (int sample = 0; sample < 40; ++sample) {
        most = std::max(most, descriptors(m_client));
        std::this_thread::sleep_for(milliseconds(25));
    }
    EXPECT_LT(most, 100);
    EXPECT_LE(historyFiles(), 100u);

    // SIGTERM takes the orderly way: every thread ends (none is waited out and
    // named), and the server hears the disconnect notice
    ASSERT_EQ(::kill(m_client, SIGTERM), 0);
    EXPECT_EQ(waitExit(m_client, kStepWait), 0) << readFile(m_folder.file("client.err"));
    m_client = -1;
    const std::string log = readFile(systemLog());
    EXPECT_NE(log.find("Stopped"), std::string::npos);
    EXPECT_EQ(log.find("Can't stop"), std::string::npos)
        << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    EXPECT_EQ(log.find("still running"), std::string::npos);
    EXPECT_TRUE(support::waitUntil(
        [&] { return m_server->log().find("recv 1001 cmd 1080") != std::string::npos; }, kStepWait))
        << m_server->log().substr(0, 2000);
}

}  // namespace
}  // namespace telvo::e2e
