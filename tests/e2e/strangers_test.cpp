// Strangers on the network against the real program: rejected handshakes,
// completed ones that stay open, and trickled ones that hold the slots. The
// figures are bounds with room to spare, each with the count it comes from.
#include <atomic>

#include "tests/e2e/hostilepeers.h"

namespace telvo::e2e {
namespace {

using namespace hostile;

// One try of Bob's: a message on a new connection, acknowledged.
bool bobGetsThrough(int port, uint32_t sequence) {
    int fd = tryAsBob(port, sequence, "are you there?");
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

// Whole minutes begun since start: the event and log budgets are per minute.
int64_t minutesBegun(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() -
                                                            start)
               .count() +
           1;
}

// Opens the connections, sends each its handshake (UIN from uin(i)) and keeps them.
std::vector<int> handshakes(int count, int port, const std::function<uint32_t(int)>& from,
                            const std::function<uint32_t(int)>& uin) {
    std::vector<int> sockets = connectMany(count, port, from);
    for (size_t i = 0; i < sockets.size(); ++i) sendAll(sockets[i], handshake(uin(int(i))));
    return sockets;
}

size_t lines(const std::string& path) {
    std::string text = readFile(path);
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

class Strangers : public HostilePeers {
  protected:
    // Every rejection event runs this script, which leaves a line.
    void countEvents() {
        const std::string script = m_folder.file("rejected.sh");
        std::ofstream(script) << "#!/bin/sh\necho rejected >> " << eventsFile() << "\n";
        ::chmod(script.c_str(), 0700);
        set("Rexx:S0022", script);
    }
    std::string eventsFile() const { return m_folder.file("events.txt"); }
};

TEST_F(Strangers, RejectedHandshakesCostAFewLinesAndEvents) {
    startServer();
    countEvents();
    startClient();
    const auto logBefore = std::filesystem::file_size(systemLog());
    const auto started = std::chrono::steady_clock::now();
    // 2,000 handshakes claiming UINs nobody knows, from 8 addresses
    for (int batch = 0; batch < 20; ++batch) {
        std::vector<int> sockets = handshakes(
            100, m_tcpPort, [](int i) { return loopback(20 + i % 8); },
            [batch](int i) { return 900000u + uint32_t(batch * 100 + i); });
        EXPECT_EQ(waitAllClosed(sockets, kDeadlineWait), 0u) << "batch " << batch;
        closeAll(sockets);
    }
    const auto grown = std::filesystem::file_size(systemLog()) - logBefore;
    // a loaded machine may stretch the flood over more than one minute's budget
    const int64_t minutes = minutesBegun(started);
    EXPECT_LT(grown, 8u * 1024u * static_cast<uint64_t>(minutes))
        << readFile(systemLog()).substr(0, 4000);
    // once per address a minute: eight, never more than ten a minute
    support::waitUntil([&] { return lines(eventsFile()) >= 8; }, kStepWait);
    std::this_thread::sleep_for(milliseconds(500));
    EXPECT_GE(lines(eventsFile()), 1u);
    EXPECT_LE(lines(eventsFile()), 8u * static_cast<size_t>(minutesBegun(started)));
    std::fprintf(stderr, "[ figure ] 2000 rejected handshakes: log +%zu bytes, %zu events\n",
                 static_cast<size_t>(grown), lines(eventsFile()));
    EXPECT_TRUE(bobGetsThrough(m_tcpPort, 1));
}

TEST_F(Strangers, CompletedHandshakesOfStrangersAreBoundedAndSilentOnesClosed) {
    startServer();
    set("ACCEPTALL", "1");
    startClient(1024);
    const long threadsBefore = threads(m_client);
    const long residentBefore = residentKb(m_client);
    // 1,200 handshakes, each claiming another UIN, kept open and silent; a few
    // at a time, each read before the next come, so all of them complete
    std::vector<int> open;
    for (int batch = 0; batch < 48; ++batch) {
        std::vector<int> some = handshakes(
            25, m_tcpPort, [batch](int i) { return loopback(30 + (batch + i) % 30); },
            [batch](int i) { return 800000u + uint32_t(batch * 25 + i); });
        open.insert(open.end(), some.begin(), some.end());
        std::this_thread::sleep_for(milliseconds(40));
    }
    ASSERT_EQ(open.size(), 1200u);
    long mostThreads = 0, mostDescriptors = 0;
    for (int sample = 0; sample < 20; ++sample) {
        mostThreads = std::max(mostThreads, threads(m_client));
        mostDescriptors = std::max(mostDescriptors, descriptors(m_client));
        std::this_thread::sleep_for(milliseconds(25));
    }
    EXPECT_LT(mostThreads, threadsBefore + 100);
    EXPECT_LT(mostDescriptors, 600);
    // a real contact gets through them every time
    int through = 0;
    for (uint32_t i = 0; i < 10; ++i) through += bobGetsThrough(m_tcpPort, 10 + i);
    EXPECT_EQ(through, 10);
    // the silent ones are closed by their deadline
    EXPECT_EQ(waitAllClosed(open, kDeadlineWait), 0u);
    closeAll(open);
    std::fprintf(stderr,
                 "[ figure ] 1200 completed handshakes, limit 1024: threads %ld -> %ld, "
                 "descriptors at most %ld, RSS +%ld KB, contact %d/10\n",
                 threadsBefore, mostThreads, mostDescriptors, residentKb(m_client) - residentBefore,
                 through);
    EXPECT_EQ(waitExit(m_client, milliseconds(0)), -1000) << "the client ended";
}

TEST_F(Strangers, TrickledHandshakesFromFourAddressesLeaveRoomForAContact) {
    startServer();
    startClient();
    // 4 addresses x 8 connections, each sending a byte of its handshake every
    // second, opened again as soon as it is closed
    std::atomic<bool> stop{false};
    std::thread attacker([&] {
        struct Trickle {
            int fd = -1;
            size_t sent = 0;
        };
        std::vector<Trickle> all(32);
        const Bytes bytes = handshake(700001);
        auto tick = std::chrono::steady_clock::now();
        while (!stop) {
            for (size_t i = 0; i < all.size(); ++i) {
                Trickle& t = all[i];
                char probe;
                if (t.fd >= 0 && ::recv(t.fd, &probe, 1, MSG_DONTWAIT) == 0) {
                    ::close(t.fd);
                    t.fd = -1;
                }
                if (t.fd < 0) {
                    t.fd = startConnect(loopback(2 + int(i % 4)), m_tcpPort);
                    t.sent = 0;
                }
            }
            if (std::chrono::steady_clock::now() >= tick) {
                tick += seconds(1);
                for (Trickle& t : all)
                    if (t.fd >= 0 && t.sent + 1 < bytes.size() &&
                        ::send(t.fd, &bytes[t.sent], 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
                        ++t.sent;
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
        for (Trickle& t : all)
            if (t.fd >= 0)
                ::close(t.fd);
    });
    std::this_thread::sleep_for(seconds(2));  // the slots are under siege
    int through = 0;
    const int tries = 20;
    for (uint32_t i = 0; i < tries; ++i) {
        through += bobGetsThrough(m_tcpPort, 100 + i);
        std::this_thread::sleep_for(milliseconds(300));
    }
    stop = true;
    attacker.join();
    std::fprintf(stderr, "[ figure ] 4-address trickle: contact %d/%d\n", through, tries);
    EXPECT_EQ(through, tries);
}

TEST_F(Strangers, FewDescriptorsNeitherReachTheToolkitNorFloodTheLog) {
    startServer();
    // few descriptors: the listener leaves a quarter of them to the program
    startClient(128);
    auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < 2; ++round) {
        std::vector<int> wave =
            connectMany(150, m_tcpPort, [](int i) { return loopback(60 + i % 50); });
        EXPECT_EQ(waitAllClosed(wave, kDeadlineWait), 0u);
        closeAll(wave);
    }
    auto minutes =
        std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - started)
            .count();
    std::string log = readFile(systemLog());
    size_t exhausted = 0;
    for (size_t at = log.find("Can't accept a connection"); at != std::string::npos;
         at = log.find("Can't accept a connection", at + 1))
        ++exhausted;
    std::fprintf(stderr, "[ figure ] descriptor exhaustion, 300 connections: %zu lines\n",
                 exhausted);
    // one a minute
    EXPECT_LE(exhausted, static_cast<size_t>(minutes) + 1);
    // once the flood's descriptors are given back, a contact is served again
    support::waitUntil([&] { return descriptors(m_client) < 48; }, kDeadlineWait);
    int bob = talkAsBob(m_tcpPort, 1);
    EXPECT_GE(bob, 0) << "the listener ended; descriptors " << descriptors(m_client) << "\n"
                      << readFile(systemLog()).substr(0, 3000) << "\n"
                      << readFile(m_folder.file("client.err")).substr(0, 3000);
    if (bob >= 0)
        ::close(bob);
}

}  // namespace
}  // namespace telvo::e2e
