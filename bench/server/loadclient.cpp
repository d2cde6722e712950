/*
 * Runs a slice of simulated clients on one worker thread. run() alternates between draining the
 * sockets epoll reports and a timed tick: incoming datagrams pass through receive() and
 * onPacket(), which acknowledge them and advance the client's state, while the tick resends
 * packets, retries logons and starts new messages. Queued packets stay in a client's pending list
 * until onAck() removes them, and that removal is what counts a message as sent. After start() the
 * client state is touched by the worker thread alone and needs no lock; other threads may read the
 * atomic counters meanwhile, but the full statistics only after join().
 */
#include "bench/server/loadclient.h"

#include <algorithm>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bench/server/serverprocess.h"
#include "core/protocol/codec/bytes.h"

namespace telvo::bench {

namespace {

constexpr uint16_t kAck = 10;
constexpr uint16_t kLogonReply = 90;
constexpr uint16_t kUserOnline = 110;
constexpr uint16_t kUserOffline = 120;
constexpr uint16_t kStoredMessage = 220;
constexpr uint16_t kNotConnected = 240;
constexpr uint16_t kTryAgain = 250;
constexpr uint16_t kMessage = 260;
constexpr uint16_t kCombined = 530;
constexpr uint16_t kContactList = 1030;
constexpr uint16_t kSendMessage = 1110;
constexpr uint16_t kStoredRequest = 1100;
constexpr auto kResendInterval = std::chrono::seconds(1);
constexpr int kResends = 60;
// the client waits for a logon reply until the third minute change
constexpr auto kLogonGiveUp = std::chrono::seconds(60);
constexpr auto kTryAgainDelay = std::chrono::seconds(2);
constexpr auto kNotConnectedDelay = std::chrono::seconds(5);
constexpr auto kTick = std::chrono::milliseconds(1);
// The walk visits every client, so it runs every 20 ms instead of on each 1 ms tick; a resend can
// leave about that much after it is due.
constexpr auto kWalkInterval = std::chrono::milliseconds(20);

int64_t nanosNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

}  // namespace

// m_ready is set only at the end, so a socket that cannot be opened leaves it false and runLoad()
// gives up. The seed comes from the slice's first index, which differs between workers.
LoadWorker::LoadWorker(const Config& config, int index, int count)
    : m_config(config), m_random(static_cast<uint32_t>(index * 7919 + 1)) {
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_clients.resize(static_cast<size_t>(count));
    // A client is never its own contact, which caps the number at totalClients - 1; a lone client
    // gets none and later writes to itself.
    int contacts = std::min(config.contacts, config.totalClients - 1);
    for (int i = 0; i < count; ++i) {
        Client& client = m_clients[static_cast<size_t>(i)];
        int whole = index + i;
        client.uin = config.firstUin + static_cast<uint32_t>(whole);
        // Contacts are the next clients on a ring over the whole population, not just this slice:
        // with 100 clients and 3 contacts, client 98 gets 99, 0 and 1.
        for (int k = 1; k <= contacts; ++k)
            client.contacts.push_back(config.firstUin +
                                      static_cast<uint32_t>((whole + k) % config.totalClients));
        client.contactOnline.assign(client.contacts.size(), false);
        client.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (client.fd < 0)
            return;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(client.fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        epoll_event event{};
        event.events = EPOLLIN;
        // run() uses this index to find the client again, so m_clients must keep its order while
        // the thread runs.
        event.data.u32 = static_cast<uint32_t>(i);
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, client.fd, &event);
    }
    m_ready = m_epoll >= 0;
}

LoadWorker::~LoadWorker() {
    // The thread must have ended before its descriptors are closed, and it ends only once the
    // phase is Stop.
    join();
    for (Client& client : m_clients)
        if (client.fd >= 0)
            ::close(client.fd);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

// The phase is held by reference and read on every loop, so it must outlive the thread.
void LoadWorker::start(const std::atomic<Phase>& phase) {
    m_thread = std::thread([this, &phase] { run(phase); });
}

void LoadWorker::join() {
    if (m_thread.joinable())
        m_thread.join();
}

// The send result is not checked: walk() repeats a lost queued packet, and a lost logon is retried
// after kLogonGiveUp.
void LoadWorker::sendWire(const Client& client, const std::vector<uint8_t>& wire) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(m_config.serverPort);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(client.fd, wire.data(), wire.size(), 0, reinterpret_cast<sockaddr*>(&target),
             sizeof target);
}

void LoadWorker::send(Client& client, uint16_t command, const std::vector<uint8_t>& parameters,
                      bool queued) {
    // Both numbers are fixed before encoding. A resend reuses the encoded bytes and so keeps its
    // sequence, by which onAck() finds it.
    ++client.sequence;
    ++client.messageSequence;
    v5::ClientHeader header{client.uin, client.sessionId, command, client.sequence,
                            client.messageSequence};
    std::vector<uint8_t> wire = v5::encode(header, parameters.data(), parameters.size(), m_random);
    sendWire(client, wire);
    if (queued)
        client.pending.push_back(
            {client.sequence, command, std::move(wire), Clock::now() + kResendInterval, kResends});
}

void LoadWorker::logon(Client& client) {
    // With a new session id, onPacket() drops late replies to an earlier attempt.
    client.sessionId = m_random.next();
    // The remainder is 0 to 65534 and send() adds one first, so the logon goes out with 1 to
    // 65535, never 0.
    client.sequence = static_cast<uint16_t>(m_random.next() % 65535);
    client.messageSequence = 0;
    // Packets still waiting were encoded with the old session id and are of no use in the new
    // session.
    client.pending.clear();
    client.loggedOn = false;
    client.awaitingReply = true;
    client.logonSent = Clock::now();
    std::vector<uint8_t> p;
    v5::Writer out(p);
    out.u32(0).u32(0).string(kLoadPassword).u32(0xD5).raw32(htonl(INADDR_LOOPBACK)).u8(0);
    out.u32(0).u32(3).u32(0).u32(0x00D50008).u32(0x50).u32(3).u32(0x01002900);
    // like the client: the logon goes out once per attempt
    send(client, v5::kLogon, p, false);
}

void LoadWorker::run(const std::atomic<Phase>& phase) {
    for (Client& client : m_clients) logon(client);
    epoll_event events[256];
    Phase seen = Phase::Logon;
    Clock::time_point phaseStart = Clock::now();
    Clock::time_point nextTick = Clock::now();
    while (true) {
        Phase now = phase.load();
        if (now == Phase::Stop)
            break;
        if (now != seen) {
            seen = now;
            // Each worker times a phase from the moment it notices the change, which is the zero
            // point for the message rate.
            phaseStart = Clock::now();
        }
        // The 1 ms timeout keeps the tick going when no packets arrive. An error gives a negative
        // count and skips the receive loop.
        int ready = ::epoll_wait(m_epoll, events, 256, 1);
        for (int i = 0; i < ready; ++i) receive(m_clients[events[i].data.u32]);
        Clock::time_point time = Clock::now();
        if (time >= nextTick) {
            nextTick = time + kTick;
            tick(time, seen, phaseStart);
        }
    }
}

void LoadWorker::tick(Clock::time_point now, Phase phase, Clock::time_point phaseStart) {
    if (now >= m_nextWalk) {
        m_nextWalk = now + kWalkInterval;
        walk(now);
    }
    sendMessages(now, phase, phaseStart);
}

void LoadWorker::walk(Clock::time_point now) {
    for (Client& client : m_clients) {
        if (!client.loggedOn) {
            // Two cases start a new logon: no reply within 60 seconds, or a refusal whose delay
            // has passed.
            bool lost = client.awaitingReply && now - client.logonSent > kLogonGiveUp;
            if (lost || (!client.awaitingReply && now >= client.retryAt)) {
                ++m_stats.retries;
                logon(client);
            }
            // Nothing is resent for a client that is logged off; logon() clears its list.
            continue;
        }
        for (Pending& pending : client.pending) {
            if (pending.next > now)
                continue;
            pending.next = now + kResendInterval;
            --pending.retries;
            ++m_stats.resends;
            sendWire(client, pending.wire);
        }
    }
}

void LoadWorker::sendMessages(Clock::time_point now, Phase phase, Clock::time_point phaseStart) {
    if (phase != Phase::Messages || m_clients.empty())
        return;
    double elapsed = std::chrono::duration<double>(now - phaseStart).count();
    // The number due follows from elapsed time, so a late tick catches up: at 5000 per second,
    // 0.25 s after the start 1250 are due, and with 1245 started this call sends 5.
    auto due = static_cast<long>(elapsed * m_config.messagesPerSecond);
    // The count of skipped clients restarts with each message sent, so the loop gives up only
    // after a full round finds nobody logged on.
    for (size_t skipped = 0; m_messagesStarted < due && skipped < m_clients.size();) {
        Client& sender = m_clients[m_nextSender];
        m_nextSender = (m_nextSender + 1) % m_clients.size();
        if (!sender.loggedOn) {
            ++skipped;
            continue;
        }
        skipped = 0;
        uint32_t to = sender.contacts.empty()
                          ? sender.uin
                          : sender.contacts[sender.nextContact++ % sender.contacts.size()];
        // The text carries send time, sender and number, from which onDelivered() gets the delay
        // and spots duplicates. Both ends read the same steady clock in one process, so the times
        // are comparable.
        std::string text = std::to_string(nanosNow()) + ":" + std::to_string(sender.uin) + ":" +
                           std::to_string(sender.nextMessage++);
        std::vector<uint8_t> p;
        v5::Writer(p).u32(to).u16(1).string(text);
        send(sender, kSendMessage, p);
        ++m_messagesStarted;
    }
}

// Reads until the non-blocking socket has nothing left, so one epoll event can cover many
// datagrams.
void LoadWorker::receive(Client& client) {
    uint8_t buffer[v5::kMaxDatagram];
    for (;;) {
        ssize_t got = ::recv(client.fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        onPacket(client, buffer, static_cast<size_t>(got), true);
    }
}

void LoadWorker::onAck(Client& client, uint16_t sequence) {
    auto found = std::find_if(client.pending.begin(), client.pending.end(),
                              [&](const Pending& p) { return p.sequence == sequence; });
    if (found == client.pending.end())
        return;
    // The command is copied and the entry erased before send() below, which appends to the same
    // vector and could invalidate the iterator. A second ack for the same sequence finds nothing
    // and is not counted.
    uint16_t command = found->command;
    client.pending.erase(found);
    if (command == kSendMessage) {
        ++m_stats.sent;
        m_sentSoFar.fetch_add(1, std::memory_order_relaxed);
    } else if (command == kStoredRequest) {
        // The contact list waits for the ack of the stored message request, which puts the two in
        // a fixed order.
        std::vector<uint8_t> list;
        v5::Writer out(list);
        out.u8(static_cast<uint8_t>(client.contacts.size()));
        for (uint32_t uin : client.contacts) out.u32(uin);
        send(client, kContactList, list);
    }
}

void LoadWorker::onDelivered(const uint8_t* text, size_t length) {
    int64_t sentAt = 0;
    unsigned long from = 0, number = 0;
    // The text may end at a zero byte before the given length, and strnlen never reads past that
    // length.
    std::string line(reinterpret_cast<const char*>(text),
                     strnlen(reinterpret_cast<const char*>(text), length));
    if (std::sscanf(line.c_str(), "%ld:%lu:%lu", &sentAt, &from, &number) != 3)
        return;
    // Sender and number together identify a message. One set per worker is enough, because a
    // message has one recipient and that client lives in one worker.
    if (!m_seen.insert((uint64_t{from} << 32) | number).second) {
        ++m_stats.duplicates;
        return;
    }
    ++m_stats.delivered;
    m_deliveredSoFar.fetch_add(1, std::memory_order_relaxed);
    m_stats.latencyUs.push_back(static_cast<uint32_t>((nanosNow() - sentAt) / 1000));
}

void LoadWorker::onPacket(Client& client, const uint8_t* data, size_t length, bool top) {
    v5::ServerHeader header;
    if (length < v5::kServerHeaderSize || !v5::parseServerHeader(data, length, header) ||
        header.sessionId != client.sessionId)
        return;
    const uint8_t* p = data + v5::kServerHeaderSize;
    size_t size = length - v5::kServerHeaderSize;
    if (header.command == kAck) {
        // An ack is handled before the code below, so it is never acknowledged itself.
        onAck(client, header.sequence1);
        return;
    }
    if (top) {
        // The ack echoes the server's two numbers and goes out even for a repeat, since the first
        // ack may have been lost.
        v5::ClientHeader ack{client.uin, client.sessionId, kAck, header.sequence1,
                             header.sequence2};
        uint8_t filler[4] = {};
        sendWire(client, v5::encode(ack, filler, sizeof filler, m_random));
        // Both numbers form one key, so 5 and 3 give 5 * 65536 + 3 = 327683. Only the last packet
        // is remembered, so a repeat is recognised when it directly follows the original.
        uint32_t both = uint32_t{header.sequence1} << 16 | header.sequence2;
        if (client.seenAny && both == client.lastReceived) {
            ++m_stats.repeats;
            return;
        }
        client.seenAny = true;
        client.lastReceived = both;
    }
    Clock::time_point now = Clock::now();
    switch (header.command) {
        case kCombined: {
            v5::Reader reader(p, size);
            uint8_t parts = 0;
            reader.u8(parts);
            for (uint8_t i = 0; i < parts; ++i) {
                uint16_t partSize = 0;
                const uint8_t* part = nullptr;
                if (!reader.u16(partSize) || !reader.bytes(partSize, part))
                    break;
                // Each part has its own server header and is checked like a whole packet, but only
                // the outer datagram is acknowledged and compared for repeats.
                onPacket(client, part, partSize, false);
            }
            break;
        }
        case kLogonReply:
            // A second reply to the same logon must not count or request stored messages again.
            if (!client.awaitingReply)
                break;
            client.awaitingReply = false;
            client.loggedOn = true;
            ++m_stats.logons;
            m_stats.lastLogon = now;
            send(client, kStoredRequest, {0, 0, 0, 0});
            // Without contacts no online notice would complete the presence, so the logon itself
            // does.
            if (client.contacts.empty() && !client.presenceDone) {
                client.presenceDone = true;
                ++m_stats.presenceDone;
                m_presence.fetch_add(1, std::memory_order_relaxed);
                m_stats.lastPresence = now;
            }
            break;
        case kUserOnline:
        case kUserOffline: {
            if (size < 4)
                break;
            uint32_t uin = v5::get32(p);
            for (size_t i = 0; i < client.contacts.size(); ++i) {
                if (client.contacts[i] != uin)
                    continue;
                bool online = header.command == kUserOnline;
                // Only a change of state moves the count, so a repeated notice for one contact is
                // not counted twice.
                if (client.contactOnline[i] != online) {
                    client.contactOnline[i] = online;
                    client.online += online ? 1 : -1;
                }
            }
            // This is reached once per client and stays set when a contact later goes offline.
            if (!client.presenceDone && client.online == static_cast<int>(client.contacts.size())) {
                client.presenceDone = true;
                ++m_stats.presenceDone;
                m_presence.fetch_add(1, std::memory_order_relaxed);
                m_stats.lastPresence = now;
            }
            break;
        }
        case kMessage:
            if (size > 8)
                onDelivered(p + 8, size - 8);
            break;
        case kStoredMessage:
            if (size > 14)
                onDelivered(p + 14, size - 14);
            break;
        case kTryAgain:
        case kNotConnected:
            // Clearing both flags hands the client to walk(), which logs it on again once retryAt
            // has passed.
            client.loggedOn = false;
            client.awaitingReply = false;
            client.retryAt =
                now + (header.command == kTryAgain ? kTryAgainDelay : kNotConnectedDelay);
            break;
        default:
            break;
    }
}

}  // namespace telvo::bench
