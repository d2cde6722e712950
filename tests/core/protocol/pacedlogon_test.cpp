// The contact list leaves a window of packets at a time and survives lost
// datagrams: a relay between client and server drops some of them once.
#include <algorithm>
#include <set>
#include <strings.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/lockedlist.h"
#include "core/protocol/codec/v5codec.h"
#include "protocolfixture.h"

namespace telvo::test {
namespace {

constexpr uint32_t kAlice = 1001;
constexpr uint16_t kContactList = 1030;

// Forwards datagrams between one client and the server on loopback. The first
// transmission of every contact-list packet whose position is in `lose` is
// dropped; what reaches the server is recorded.
class LossyRelay {
  public:
    LossyRelay(uint16_t serverPort, std::set<size_t> lose)
        : m_serverPort(serverPort), m_lose(std::move(lose)) {
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        EXPECT_EQ(::pipe(m_stop), 0);
        m_thread = std::thread([this] { run(); });
    }
    ~LossyRelay() {
        EXPECT_EQ(::write(m_stop[1], "x", 1), 1);
        m_thread.join();
        ::close(m_socket);
        ::close(m_stop[0]);
        ::close(m_stop[1]);
    }
    uint16_t port() const { return m_port; }

    // The UINs of the list packets in the order the client first sent them.
    std::vector<uint32_t> sentFirst() {
        std::lock_guard lock(m_mutex);
        return m_sentFirst;
    }
    // The UINs the server received.
    std::vector<uint32_t> delivered() {
        std::lock_guard lock(m_mutex);
        return m_delivered;
    }
    // Packets that were dropped and whose resend has not yet come through.
    size_t lostOutstanding() {
        std::lock_guard lock(m_mutex);
        return m_lostPending.size();
    }
    size_t dropped() {
        std::lock_guard lock(m_mutex);
        return m_dropped;
    }
    size_t maxInFlight() {
        std::lock_guard lock(m_mutex);
        return m_maxInFlight;
    }

  private:
    void run() {
        // Large enough for the longest UDP datagram, so nothing is cut off on the way.
        std::vector<uint8_t> buffer(65536);
        for (;;) {
            pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
                return;
            sockaddr_in from{};
            socklen_t size = sizeof from;
            ssize_t n = ::recvfrom(m_socket, buffer.data(), buffer.size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &size);
            if (n <= 0)
                continue;
            // Client and server share the loopback address, so only the port tells them apart.
            bool fromServer = ntohs(from.sin_port) == m_serverPort;
            if (fromServer) {
                noteServer(buffer.data(), static_cast<size_t>(n));
                sendTo(m_client, buffer.data(), static_cast<size_t>(n));
            } else {
                // The client's address is learned from its own datagrams. It speaks first, so the
                // address is known before any answer has to be passed back.
                m_client = from;
                if (passClient(buffer.data(), static_cast<size_t>(n)))
                    sendTo(serverAddress(), buffer.data(), static_cast<size_t>(n));
            }
        }
    }

    sockaddr_in serverAddress() const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(m_serverPort);
        return to;
    }
    void sendTo(const sockaddr_in& to, const uint8_t* data, size_t length) {
        ::sendto(m_socket, data, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

    // Acknowledgements of list packets end their flight.
    void noteServer(const uint8_t* data, size_t length) {
        v5::ServerHeader header;
        // Command 10 is the acknowledgement. It may belong to a packet that is not part of the
        // list, in which case the erase below finds nothing.
        if (!v5::parseServerHeader(data, length, header) || header.command != 10)
            return;
        std::lock_guard lock(m_mutex);
        m_inFlight.erase(header.sequence2);
    }

    // Returns whether the datagram goes on to the server. What cannot be decoded or is not a list
    // packet passes untouched and unrecorded.
    bool passClient(const uint8_t* data, size_t length) {
        std::vector<uint8_t> plain;
        bool checkOk = false;
        v5::ClientHeader header;
        if (!v5::decode(data, length, plain, &checkOk) ||
            !v5::parseClientHeader(plain.data(), plain.size(), header) ||
            header.command != kContactList)
            return true;
        std::lock_guard lock(m_mutex);
        // A dropped packet counts as in flight too, since the client is waiting for its answer.
        // The set keeps a resend from being counted twice.
        m_inFlight.insert(header.sequence2);
        m_maxInFlight = std::max(m_maxInFlight, m_inFlight.size());
        const uint8_t* parameters = plain.data() + v5::kClientHeaderSize;
        std::vector<uint32_t> uins(parameters[0]);
        // One count byte comes first, then four bytes per UIN, so the UIN at index 2 starts at
        // offset 9.
        for (size_t i = 0; i < uins.size(); ++i) uins[i] = v5::get32(parameters + 1 + 4 * i);
        // A resend keeps its sequence number, so the insert succeeds only for a first
        // transmission, and only that one can be dropped.
        if (m_seen.insert(header.sequence2).second) {
            m_sentFirst.insert(m_sentFirst.end(), uins.begin(), uins.end());
            // The packet is already in the set, so its position is the size less one: 0 for the
            // first.
            if (m_lose.count(m_seen.size() - 1)) {
                m_lostPending.insert(header.sequence2);
                ++m_dropped;
                return false;
            }
        }
        m_lostPending.erase(header.sequence2);
        // Appended on every pass to the server, so a packet forwarded twice would show up as
        // duplicate UINs.
        m_delivered.insert(m_delivered.end(), uins.begin(), uins.end());
        return true;
    }

    uint16_t m_serverPort;
    std::set<size_t> m_lose;
    int m_socket = -1;
    int m_stop[2] = {-1, -1};
    uint16_t m_port = 0;
    sockaddr_in m_client{};
    std::thread m_thread;
    // Guards the sets, lists and counters below, which the relay thread writes and the test reads.
    // m_client needs no lock, as the relay thread alone uses it.
    std::mutex m_mutex;
    std::set<uint16_t> m_seen, m_lostPending, m_inFlight;
    std::vector<uint32_t> m_sentFirst, m_delivered;
    size_t m_dropped = 0;
    size_t m_maxInFlight = 0;
};

using PacedLogon = ProtocolTest;

TEST_F(PacedLogon, EveryUinReachesTheServerOnceInOrderDespiteLostPackets) {
    startServer();
    std::vector<uint32_t> contacts;
    for (uint32_t uin = 50000; uin < 52450; ++uin) contacts.push_back(uin);  // 25 packets
    LossyRelay relay(m_serverPort, {0, 3, 9, 10, 24});
    Client& alice = open(kAlice, "demo1", contacts, relay.port());
    ASSERT_TRUE(logOn(alice));
    // The clock stands still: a resend happens only when the test ticks, and it
    // ticks only once everything but the lost packets is acknowledged.
    ASSERT_TRUE(waitUntil([&] {
        if (alice.events(ICQ_EVENT_LOGON_COMPLETE) == 1)
            return true;
        size_t lost = relay.lostOutstanding();
        if (lost == 0 || protocol::pendingCount(alice.session) != lost)
            return false;
        // the first tick after acknowledgements only notes that the list moved
        // and resends nothing; the next one resends what is lost
        uint32_t before = alice.session->resendCount.load();
        second(alice);
        if (alice.session->resendCount.load() != before)
            waitUntil([&] { return relay.lostOutstanding() < lost; });
        return false;
    }));
    EXPECT_EQ(relay.dropped(), 5u);
    EXPECT_LE(relay.maxInFlight(), protocol::kListWindow);

    // in list order: by nick, the nicks being "c" and the UIN
    std::sort(contacts.begin(), contacts.end(), [](uint32_t a, uint32_t b) {
        return strcasecmp(("c" + std::to_string(a)).c_str(), ("c" + std::to_string(b)).c_str()) < 0;
    });
    EXPECT_EQ(relay.sentFirst(), contacts);
    std::vector<uint32_t> delivered = relay.delivered();
    std::sort(delivered.begin(), delivered.end());
    std::sort(contacts.begin(), contacts.end());
    EXPECT_EQ(delivered, contacts);  // each exactly once
}

TEST_F(PacedLogon, LongListKeepsTheWindowWithoutLoss) {
    startServer();
    std::vector<uint32_t> contacts;
    for (uint32_t uin = 60000; uin < 63000; ++uin) contacts.push_back(uin);
    // Nothing is dropped here, so the 30 packets test the window alone. The clock is never ticked,
    // and the logon must complete on acknowledgements without a resend.
    LossyRelay relay(m_serverPort, {});
    Client& alice = open(kAlice, "demo1", contacts, relay.port());
    ASSERT_TRUE(logOn(alice));
    ASSERT_TRUE(waitUntil([&] { return alice.events(ICQ_EVENT_LOGON_COMPLETE) == 1; }));
    EXPECT_EQ(relay.delivered().size(), contacts.size());
    EXPECT_LE(relay.maxInFlight(), protocol::kListWindow);
}

}  // namespace
}  // namespace telvo::test
