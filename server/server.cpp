#include "server/server.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/protocol/codec/bytes.h"
#include "server/passwordhash.h"
#include "server/serverconstants.h"
#include "server/store.h"

namespace telvo::server {

namespace {

// Half the cores, from 1 to 8: 6 cores give 3, 32 give 8, and an unknown count, reported as 0,
// gives 1.
int checkThreads() {
    unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores / 2, 1u, 8u));
}

}  // namespace

Server::Server(const ServerOptions& options, Accounts& accounts, Database* database)
    : m_options(options),
      m_accounts(accounts),
      m_db(database),
      m_buckets(options.sourceRate),
      m_tryAgainLeft(options.tryAgain) {
    if (m_db == nullptr) {
        m_ownDatabase = std::make_unique<Database>();
        std::string error;
        m_ownDatabase->open(Database::kInMemory, error);
        m_db = m_ownDatabase.get();
    }
    m_db->checkpointInBackground();
    if (!m_log.open(options.verbose, options.logFile))
        m_logError = "cannot open the log file " + options.logFile + ": " + std::strerror(errno);
    for (const auto& [uin, count] : m_db->messageCounts()) m_storedCounts[uin] = count;
    m_db->clearOnline();
    // the accounts' own cost: a UIN without one is answered after the same work
    std::map<std::string, std::pair<int, std::string>> byCost;  // parameters: count, a hash
    for (const Account& account : m_accounts.all()) {
        if (account.echo || account.passwordHash.empty())
            continue;
        auto& [count, hash] =
            byCost[account.passwordHash.substr(0, account.passwordHash.find('$', 3))];
        ++count;
        hash = account.passwordHash;
    }
    std::string sample;
    int most = 0;
    for (const auto& [parameters, entry] : byCost)
        if (entry.first > most)
            most = entry.first, sample = entry.second;
    m_decoyHash = decoyHash(sample);
}

Server::~Server() {
    // The workers write to the pipe, so they have to end before its descriptors are closed.
    m_checks.stop();
    for (int fd : {m_socket, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

bool Server::start(std::string& error) {
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_socket < 0 || ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // a logon burst arrives faster than one wake-up drains it
    int size = kReceiveBufferBytes;
    // The forced size may pass the system's limit but needs a privilege; the plain option is the
    // fallback and is capped at that limit.
    if (::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    ::setsockopt(m_socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(m_options.port);
    if (::inet_pton(AF_INET, m_options.listen.c_str(), &local.sin_addr) != 1) {
        error = "not an IPv4 address: " + m_options.listen;
        return false;
    }
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        error = std::string("cannot bind: ") + std::strerror(errno);
        return false;
    }
    // With port 0 the system chooses one, so the port is read back from the bound socket.
    socklen_t length = sizeof local;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length);
    m_port = ntohs(local.sin_port);
    // Started last, so a start that fails on the address or the bind leaves no threads running.
    m_checks.start(checkThreads(), m_wake[1]);
    return true;
}

namespace {
constexpr int kPausedPollMs = 5;
}

void Server::run() {
    while (!m_stopping.load()) {
        if (m_paused.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPausedPollMs));
            continue;
        }
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        int ready = ::poll(fds, 2, pollTimeoutMs(Clock::now()));
        if (ready < 0 && errno != EINTR)
            break;
        // paused while the poll waited: the datagram stays unread
        if (m_paused.load())
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_paused.load())
            continue;
        m_db->begin();
        m_inBatch = true;
        if (m_storeFailuresRecorded != m_storeFailures) {
            recordStoreFailures(*m_db, m_storeFailures);
            m_storeFailuresRecorded = m_storeFailures;
        }
        if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
            char drained[256];
            while (::read(m_wake[0], drained, sizeof drained) > 0) {
            }
            for (LogonRequest& request : m_checks.takeDone()) onChecked(request);
        }
        if (ready > 0 && (fds[0].revents & POLLIN) != 0)
            drainSocket();
        runTimers(Clock::now());
        endBatch();
        // acknowledgements of messages leave only after the commit: what was
        // acknowledged is stored; when the commit fails the senders resend
        if (m_db->commit()) {
            m_outbox.insert(m_outbox.end(), std::make_move_iterator(m_storedAcks.begin()),
                            std::make_move_iterator(m_storedAcks.end()));
            afterCommit(true);
        } else {
            if (!m_storedAcks.empty())
                storeFailed(std::to_string(m_storedAcks.size()) + " messages not acknowledged (" +
                                m_db->lastError() + "); their senders resend",
                            static_cast<long>(m_storedAcks.size()));
            // the counter itself is written again with the next batch
            m_storeFailuresRecorded = -1;
            afterCommit(false);
        }
        m_storedAcks.clear();
        if (m_db->damaged() && !m_damageReported) {
            m_damageReported = true;
            m_log.notice("the database is damaged (" + m_db->lastError() +
                         "): no more logons are taken; stop the server and restore a backup");
        }
        m_inBatch = false;
        flushOutbox();
    }
}

void Server::setPaused(bool paused) {
    m_paused.store(paused);
    // a batch under way ends first; the next one sees the pause under the lock
    std::lock_guard<std::mutex> lock(m_mutex);
}

// Called from the signal handler, so it only sets the flag and writes one byte. The byte ends a
// poll that is already waiting; if the pipe is full, the poll wakes anyway.
void Server::stop() {
    m_stopping.store(true);
    char one = 1;
    ssize_t written = ::write(m_wake[1], &one, 1);
    (void)written;
}

void Server::drainSocket() {
    uint8_t buffers[kReceiveBatch][v5::kMaxDatagram];
    mmsghdr messages[kReceiveBatch];
    iovec vectors[kReceiveBatch];
    sockaddr_in senders[kReceiveBatch];
    for (int total = 0; total < kMaxDatagramsPerWake;) {
        for (int i = 0; i < kReceiveBatch; ++i) {
            vectors[i] = {buffers[i], sizeof buffers[i]};
            messages[i] = {};
            messages[i].msg_hdr.msg_iov = &vectors[i];
            messages[i].msg_hdr.msg_iovlen = 1;
            messages[i].msg_hdr.msg_name = &senders[i];
            messages[i].msg_hdr.msg_namelen = sizeof senders[i];
        }
        int got = ::recvmmsg(m_socket, messages, kReceiveBatch, MSG_DONTWAIT, nullptr);
        if (got <= 0)
            break;
        Clock::time_point now = Clock::now();
        // live sessions first; the rest within its address's rate, after them
        for (int i = 0; i < got; ++i) {
            uint32_t address = senders[i].sin_addr.s_addr;
            uint16_t port = ntohs(senders[i].sin_port);
            if (fromLiveSession(buffers[i], messages[i].msg_len, address, port))
                onDatagram(buffers[i], messages[i].msg_len, address, port);
            else if (m_buckets.take(address, now))
                m_deferred.push_back(
                    {address, port, {buffers[i], buffers[i] + messages[i].msg_len}});
        }
        total += got;
        if (got < kReceiveBatch)
            break;
    }
    for (const Datagram& datagram : m_deferred)
        onDatagram(datagram.bytes.data(), datagram.bytes.size(), datagram.address, datagram.port);
    m_deferred.clear();
}

bool Server::fromLiveSession(const uint8_t* data, size_t length, uint32_t address, uint16_t port) {
    // the UIN travels unscrambled: no decoding before the datagram is known
    if (length < v5::kClientHeaderSize)
        return false;
    auto found = m_sessions.find(v5::get32(data + 6));
    return found != m_sessions.end() && found->second.address == address &&
           found->second.port == port;
}

void Server::feed(const uint8_t* data, size_t length, uint32_t address, uint16_t port) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_db->begin();
    m_inBatch = true;
    onDatagram(data, length, address, port);
    m_checks.waitIdle();
    for (LogonRequest& request : m_checks.takeDone()) onChecked(request);
    runTimers(Clock::now());
    endBatch();
    afterCommit(m_db->commit());
    m_inBatch = false;
    m_outbox.clear();
    m_storedAcks.clear();
}

void Server::onDatagram(const uint8_t* data, size_t length, uint32_t address, uint16_t port) {
    std::vector<uint8_t> plain;
    bool checkOk = false;
    v5::ClientHeader header;
    if (!v5::decode(data, length, plain, &checkOk) || !checkOk ||
        !v5::parseClientHeader(plain.data(), plain.size(), header)) {
        log("drop " + std::to_string(length) + " bytes: not a version 5 client packet");
        return;
    }
    const uint8_t* parameters = plain.data() + v5::kClientHeaderSize;
    size_t count = plain.size() - v5::kClientHeaderSize;
    // the password never reaches the log: only command and size are shown
    log("recv " + std::to_string(header.uin) + " cmd " + std::to_string(header.command) + " len " +
        std::to_string(plain.size()));
    if (m_received.size() < kMaxRecorded)
        m_received.push_back(
            {header.uin, header.command, count, count > 0 ? parameters[0] : uint8_t{0}});
    if (header.command == v5::kLogon) {
        // a damaged database would answer "bad password" to everyone: silence
        // is the honest answer, the clients keep trying
        if (m_db->damaged()) {
            log("logon of " + std::to_string(header.uin) + " not taken: the database is damaged");
            return;
        }
        ack(header, address, port);
        onLogon(header, parameters, count, address, port);
        return;
    }
    Session* session = live(header.uin);
    if (session == nullptr || session->sessionId != header.sessionId ||
        session->address != address || session->port != port) {
        log("drop packet of " + std::to_string(header.uin) + ": not logged on");
        notConnected(header, address, port);
        return;
    }
    session->lastSeen = Clock::now();
    // alive, unless it is saying goodbye: then the newcomer comes in at once
    if (session->probing && header.command != kDisconnect)
        onProbeAnswered(*session);
    if (header.command == kAck) {
        onAck(*session, header);
        return;
    }
    if (!firstTime(*session, header)) {
        log("repeat of " + std::to_string(header.uin) + " cmd " + std::to_string(header.command) +
            ": acknowledged again");
        // not before the commit: the first copy may be in this very batch
        ack(header, address, port, true);
        return;
    }
    // a message is acknowledged once it is stored (onMessage)
    if (header.command != kSendMessage && header.command != kSendMessageAlt)
        ack(header, address, port);
    handle(*session, header, parameters, count);
}

// The pointer is good only while the entry stays in m_sessions; code that may end a session has to
// look it up again.
Session* Server::live(uint32_t uin) {
    auto found = m_sessions.find(uin);
    return found != m_sessions.end() ? &found->second : nullptr;
}

void Server::runTimers(Clock::time_point now) {
    while (!m_resends.empty() && m_resends.front().when <= now) {
        Due due = m_resends.front();
        m_resends.pop_front();
        resend(due);
    }
    while (!m_heldRefusals.empty() && m_heldRefusals.begin()->first <= now) {
        refuse(m_heldRefusals.begin()->second, kBadPassword);
        m_heldRefusals.erase(m_heldRefusals.begin());
    }
    resumeParkedLogons(now);
    while (!m_probes.empty() && m_probes.front().when <= now) {
        Due due = m_probes.front();
        m_probes.pop_front();
        Session* session = live(due.uin);
        if (session != nullptr && session->sessionId == due.sessionId && session->probing)
            onProbeExpired(*session);
    }
    while (!m_announcements.empty() && m_announcements.front().when <= now) {
        Due due = m_announcements.front();
        m_announcements.pop_front();
        Session* session = live(due.uin);
        if (session == nullptr || session->sessionId != due.sessionId || session->announced)
            continue;
        if (session->announceAfter > now) {
            m_announcements.push_back({session->announceAfter, due.uin, due.sessionId, 0});
            continue;
        }
        announce(*session);
    }
    if (now >= m_nextIdleWalk) {
        m_nextIdleWalk = now + kIdleWalk;
        auto limit = std::chrono::seconds(m_options.idleSeconds);
        for (auto& [uin, session] : m_sessions)
            if (now - session.lastSeen > limit)
                doom(session, "silent");
        m_throttle.expire(now);
        m_overRate += m_buckets.takeRefused();
        if (m_overRate > 0 && now >= m_nextFloodReport) {
            m_nextFloodReport = now + std::chrono::minutes(1);
            m_log.notice(std::to_string(m_overRate) +
                         " datagrams outside sessions dropped: their addresses sent more than " +
                         std::to_string(m_options.sourceRate) + " a second");
            m_overRate = 0;
        }
        std::time_t wall = std::time(nullptr);
        if (wall >= m_nextExpiry) {
            m_nextExpiry = wall + kExpiryIntervalSeconds;
            expireStored();
        }
    }
}

int Server::pollTimeoutMs(Clock::time_point now) const {
    Clock::time_point next = now + kTimerTick;
    for (const std::deque<Due>* queue : {&m_resends, &m_probes, &m_announcements})
        if (!queue->empty())
            next = std::min(next, queue->front().when);
    if (!m_heldRefusals.empty())
        next = std::min(next, m_heldRefusals.begin()->first);
    if (!m_parkedTimes.empty())
        next = std::min(next, m_parkedTimes.begin()->first);
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
    return static_cast<int>(std::max<int64_t>(wait, 0) + 1);
}

void Server::endBatch() {
    // sessions go only here, never while a walk over sessions or watchers runs
    while (!m_doomed.empty()) {
        std::vector<std::pair<uint32_t, uint32_t>> doomed;
        // Swapped out first, so that goOffline may doom further sessions without changing the list
        // being walked; the outer loop then takes those. A session listed twice is not found, or
        // not matched, the second time.
        doomed.swap(m_doomed);
        for (const auto& [uin, sessionId] : doomed) {
            Session* session = live(uin);
            if (session != nullptr && session->sessionId == sessionId)
                goOffline(*session, true);
        }
    }
    std::vector<uint32_t> dirty;
    dirty.swap(m_dirty);
    for (uint32_t uin : dirty) {
        Session* session = live(uin);
        if (session == nullptr)
            continue;
        session->dirty = false;
        // A session with a packet in flight is left alone here, so a new one starts only when none
        // is outstanding.
        if (!session->inFlight)
            sendNext(*session);
    }
}

bool Server::firstTime(Session& session, const v5::ClientHeader& header) {
    uint32_t pair = uint32_t{header.sequence1} << 16 | header.sequence2;
    if (!session.handled.insert(pair).second)
        return false;
    session.handledOrder.push_back(pair);
    if (session.handledOrder.size() > kHandledWindow) {
        session.handled.erase(session.handledOrder.front());
        session.handledOrder.pop_front();
    }
    m_handledInBatch.push_back({session.uin, session.sessionId, pair});
    return true;
}

void Server::afterCommit(bool committed) {
    std::vector<Relay> relays;
    relays.swap(m_relays);
    std::vector<Handled> handled;
    handled.swap(m_handledInBatch);
    if (!committed) {
        // nothing of the batch was kept: the resends are handled afresh
        for (const Handled& one : handled) {
            Session* session = live(one.uin);
            if (session != nullptr && session->sessionId == one.sessionId)
                session->handled.erase(one.pair);
        }
        return;
    }
    for (Relay& relay : relays)
        if (Session* receiver = live(relay.to))
            enqueue(*receiver, relay.command, std::move(relay.parameters), relay.messageId);
    endBatch();
}

void Server::flushOutbox() {
    mmsghdr messages[kSendBatch];
    iovec vectors[kSendBatch];
    sockaddr_in targets[kSendBatch];
    for (size_t start = 0; start < m_outbox.size(); start += kSendBatch) {
        size_t count = std::min<size_t>(kSendBatch, m_outbox.size() - start);
        for (size_t i = 0; i < count; ++i) {
            Datagram& datagram = m_outbox[start + i];
            targets[i] = {};
            targets[i].sin_family = AF_INET;
            targets[i].sin_port = htons(datagram.port);
            targets[i].sin_addr.s_addr = datagram.address;
            // Points into m_outbox without copying, so the outbox must not change until these
            // sends are over.
            vectors[i] = {datagram.bytes.data(), datagram.bytes.size()};
            messages[i] = {};
            messages[i].msg_hdr.msg_name = &targets[i];
            messages[i].msg_hdr.msg_namelen = sizeof targets[i];
            messages[i].msg_hdr.msg_iov = &vectors[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        size_t sent = 0;
        while (sent < count) {
            int done = ::sendmmsg(m_socket, messages + sent, static_cast<unsigned>(count - sent),
                                  MSG_NOSIGNAL);
            if (done > 0) {
                // The kernel may take only part of a batch: after 10 of 32 the next call starts at
                // the eleventh.
                sent += static_cast<size_t>(done);
                continue;
            }
            if (done < 0 && (errno == EAGAIN || errno == ENOBUFS)) {
                // The send buffer is full: waits up to 10 ms for room, then tries the same
                // datagram again.
                pollfd one{m_socket, POLLOUT, 0};
                ::poll(&one, 1, 10);
                continue;
            }
            ++sent;  // an unreachable target: the resend schedule covers it
        }
    }
    m_outbox.clear();
}

void Server::log(const std::string& line) {
    m_log.line(line);
}

void Server::storeFailed(const std::string& what, long count) {
    m_storeFailures += count;
    m_log.notice("cannot store: " + what);
}

// For callers outside the loop. Code that already holds m_mutex has to use live, since the mutex
// cannot be locked twice by one thread.
bool Server::isOnline(uint32_t uin) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return live(uin) != nullptr;
}

std::vector<Server::Received> Server::received() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

int Server::receivedCount(uint32_t uin, uint16_t command) {
    std::lock_guard<std::mutex> lock(m_mutex);
    int count = 0;
    for (const Received& one : m_received)
        count += one.uin == uin && one.command == command ? 1 : 0;
    return count;
}

// Answers from the counts in memory, without a query; a uin without an entry has 0.
int Server::storedCount(uint32_t uin) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_storedCounts.find(uin);
    return found != m_storedCounts.end() ? found->second : 0;
}

}  // namespace telvo::server
