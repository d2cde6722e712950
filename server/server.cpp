#include "server/server.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/protocol/codec/bytes.h"

namespace telvo::server {

namespace {

constexpr uint16_t kAck = 10;
constexpr uint16_t kLogonReply = 90;
constexpr uint16_t kBadPassword = 100;
constexpr uint16_t kUserOnline = 110;
constexpr uint16_t kUserOffline = 120;
constexpr uint16_t kTryAgain = 250;
constexpr uint16_t kNotConnected = 240;
constexpr uint16_t kStatusChanged = 420;
constexpr uint16_t kListProcessed = 540;
constexpr uint16_t kGoAway = 40;
constexpr size_t kMaxBatch = 1400;
constexpr int kPollMs = 200;
constexpr size_t kMaxRecorded = 100000;

}  // namespace

Server::Server(const ServerOptions& options, Accounts& accounts)
    : m_options(options), m_accounts(accounts), m_tryAgainLeft(options.tryAgain) {
    // offline messages live beside the account file, so a restart keeps them
    std::string path = accounts.path();
    if (!path.empty())
        m_stored.load(path + ".messages");
}

Server::~Server() {
    for (int fd : {m_socket, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

bool Server::start(std::string& error) {
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0 || ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::strerror(errno);
        return false;
    }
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
    socklen_t length = sizeof local;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length);
    m_port = ntohs(local.sin_port);
    return true;
}

void Server::run() {
    uint8_t buffer[v5::kMaxDatagram];
    while (!m_stopping.load()) {
        if (m_paused.load()) {
            pollfd wake{m_wake[0], POLLIN, 0};
            ::poll(&wake, 1, kPollMs);
            continue;
        }
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        int ready = ::poll(fds, 2, kPollMs);
        if (ready < 0 && errno != EINTR)
            break;
        // paused while the poll waited: the datagram stays unread
        if (m_paused.load())
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        expireIdle();
        if (ready <= 0 || (fds[0].revents & POLLIN) == 0)
            continue;
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        ssize_t got = ::recvfrom(m_socket, buffer, sizeof buffer, MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&sender), &length);
        if (got > 0)
            onDatagram(buffer, static_cast<size_t>(got), sender.sin_addr.s_addr,
                       ntohs(sender.sin_port));
    }
}

void Server::stop() {
    m_stopping.store(true);
    char one = 1;
    ssize_t written = ::write(m_wake[1], &one, 1);
    (void)written;
}

bool Server::isOnline(uint32_t uin) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_clients.find(uin);
    return found != m_clients.end() && found->second.online;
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

void Server::log(const std::string& line) {
    if (m_options.verbose) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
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
    if (header.command == kAck)
        return;
    if (header.command == v5::kLogon) {
        ack(header, address, port);
        onLogon(header, parameters, count, address, port);
        return;
    }
    auto found = m_clients.find(header.uin);
    if (found == m_clients.end() || !found->second.online ||
        found->second.sessionId != header.sessionId || found->second.address != address ||
        found->second.port != port) {
        log("drop packet of " + std::to_string(header.uin) + ": not logged on");
        return;
    }
    Client& client = found->second;
    client.lastSeen = Clock::now();
    ack(header, address, port);
    handle(client, header, parameters, count);
}

void Server::ack(const v5::ClientHeader& header, uint32_t address, uint16_t port) {
    if (m_options.dropAcks || m_options.noAck.count(header.command) != 0)
        return;
    v5::ServerHeader reply{v5::kVersion,     header.sessionId, kAck,
                           header.sequence1, header.sequence2, header.uin};
    sendRaw(address, port, v5::buildServerPacket(reply, nullptr, 0));
}

void Server::onLogon(const v5::ClientHeader& header, const uint8_t* parameters, size_t length,
                     uint32_t address, uint16_t port) {
    v5::Reader reader(parameters, length);
    uint32_t time = 0, tcpPort = 0, status = 0, ownAddress = 0;
    uint8_t direct = 0;
    std::string password;
    reader.u32(time);
    reader.u32(tcpPort);
    reader.string(password);
    reader.skip(4);
    reader.raw32(ownAddress);
    reader.u8(direct);
    reader.u32(status);

    Client fresh;
    fresh.uin = header.uin;
    fresh.sessionId = header.sessionId;
    fresh.address = address;
    fresh.port = port;
    fresh.tcpPort = tcpPort <= 0xFFFF ? tcpPort : 0;
    // behind address translation the client's own idea differs from what we see
    fresh.ownAddress = ownAddress != 0 ? ownAddress : address;
    fresh.direct = direct;
    fresh.lastSeen = Clock::now();
    // clients drop a packet whose sequence numbers equal the last one they saw,
    // across logons too: every attempt starts somewhere else
    m_sequenceBase = static_cast<uint16_t>(m_sequenceBase + 4099);
    fresh.sequence = m_sequenceBase;
    auto answer = [&](uint16_t command) { send(fresh, command); };
    std::optional<Account> account = m_accounts.find(header.uin);
    if (!reader.ok() || !account || account->echo || account->password != password) {
        log("reject logon of " + std::to_string(header.uin));
        answer(kBadPassword);
        return;
    }
    auto existing = m_clients.find(header.uin);
    bool online = existing != m_clients.end() && existing->second.online;
    if (online && existing->second.sessionId == header.sessionId)
        return;  // a resent logon of the session we know
    if (m_tryAgainLeft > 0 || (online && m_options.busyWhileOnline)) {
        if (m_tryAgainLeft > 0)
            --m_tryAgainLeft;
        log("try again for " + std::to_string(header.uin));
        answer(kTryAgain);
        return;
    }
    if (online)
        goOffline(existing->second, true);
    fresh.status = static_cast<int32_t>(status);
    fresh.online = true;
    Client& client = m_clients[header.uin] = fresh;
    ++m_logons;
    std::vector<uint8_t> reply(12, 0);
    v5::Writer(reply).raw32(address).u32(0);
    send(client, kLogonReply, reply);
    notifyWatchers(client.uin, kUserOnline, onlineNotice(client.uin));
}

void Server::handle(Client& client, const v5::ClientHeader& header, const uint8_t* parameters,
                    size_t length) {
    ++client.packets;
    if (m_options.goAwayAfter > 0 && client.packets >= m_options.goAwayAfter) {
        forceOff(client, kGoAway);
        return;
    }
    switch (header.command) {
        case 1030:
        case 1700:
        case 1710:
            if (length >= 1 && m_options.maxList > 0 && parameters[0] > m_options.maxList) {
                forceOff(client, kNotConnected);
                return;
            }
            if (header.command == 1030)
                onContactList(client, parameters, length);
            break;
        case 1080:
            goOffline(client, true);
            break;
        case 1100:
            deliverStored(client);
            break;
        case 1090:
            m_stored.clear(client.uin);
            break;
        case 1240:
            if (length >= 4) {
                client.status = static_cast<int32_t>(v5::get32(parameters));
                std::vector<uint8_t> notice;
                v5::Writer(notice).u32(client.uin).u32(static_cast<uint32_t>(client.status));
                notifyWatchers(client.uin, kStatusChanged, notice);
            }
            break;
        case 270:
        case 1110:
            onMessage(client, header.command, parameters, length);
            break;
        case 1050:
        case 1060:
        case 1120:
            onSearch(client, header.command, parameters, length);
            break;
        case 1610:
            onInfoService(client, parameters, length);
            break;
        case 1340:
            onAddedToList(client, parameters, length);
            break;
        default:
            break;  // keep-alive and the rest only need the acknowledgement
    }
}

void Server::onContactList(Client& client, const uint8_t* parameters, size_t length) {
    v5::Reader reader(parameters, length);
    uint8_t count = 0;
    reader.u8(count);
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> replies;
    for (uint8_t i = 0; i < count; ++i) {
        uint32_t uin = 0;
        if (!reader.u32(uin))
            break;
        client.contacts.push_back(uin);
        if (isVisible(uin))
            replies.push_back({kUserOnline, onlineNotice(uin)});
    }
    replies.push_back({kListProcessed, {}});
    sendBatch(client, replies);
}

std::vector<uint8_t> Server::onlineNotice(uint32_t uin) {
    std::vector<uint8_t> notice;
    v5::Writer out(notice);
    auto found = m_clients.find(uin);
    bool known = found != m_clients.end() && found->second.online;
    const Client* client = known ? &found->second : nullptr;
    // peers find each other by these: the address the datagrams come from and
    // the listener port of the logon packet
    out.u32(uin).raw32(client ? client->address : 0).u32(client ? client->tcpPort : 0);
    out.raw32(client ? client->ownAddress : 0).u8(client ? client->direct : 0);
    out.u32(static_cast<uint32_t>(statusOf(uin)));
    notice.resize(45, 0);
    return notice;
}

bool Server::isVisible(uint32_t uin) {
    std::optional<Account> account = m_accounts.find(uin);
    if (account && account->echo)
        return true;
    auto found = m_clients.find(uin);
    return found != m_clients.end() && found->second.online;
}

int32_t Server::statusOf(uint32_t uin) {
    auto found = m_clients.find(uin);
    return found != m_clients.end() && found->second.online ? found->second.status : 0;
}

void Server::notifyWatchers(uint32_t uin, uint16_t command,
                            const std::vector<uint8_t>& parameters) {
    for (auto& [other, client] : m_clients) {
        if (!client.online || other == uin)
            continue;
        for (uint32_t contact : client.contacts) {
            if (contact == uin) {
                send(client, command, parameters);
                break;
            }
        }
    }
}

void Server::goOffline(Client& client, bool notify) {
    if (!client.online)
        return;
    client.online = false;
    client.contacts.clear();
    log("offline " + std::to_string(client.uin));
    if (notify) {
        std::vector<uint8_t> notice;
        v5::Writer(notice).u32(client.uin);
        notifyWatchers(client.uin, kUserOffline, notice);
    }
}

void Server::forceOff(Client& client, uint16_t command) {
    send(client, command);
    goOffline(client, true);
}

void Server::expireIdle() {
    auto limit = std::chrono::seconds(m_options.idleSeconds);
    for (auto& [uin, client] : m_clients)
        if (client.online && Clock::now() - client.lastSeen > limit)
            goOffline(client, true);
}

std::vector<uint8_t> Server::packet(Client& client, uint16_t command,
                                    const std::vector<uint8_t>& parameters) {
    ++client.sequence;
    v5::ServerHeader header{v5::kVersion,    client.sessionId, command,
                            client.sequence, client.sequence,  client.uin};
    return v5::buildServerPacket(header, parameters.data(), parameters.size());
}

void Server::send(Client& client, uint16_t command, const std::vector<uint8_t>& parameters) {
    log("send " + std::to_string(client.uin) + " cmd " + std::to_string(command) + " len " +
        std::to_string(parameters.size() + v5::kServerHeaderSize));
    sendRaw(client.address, client.port, packet(client, command, parameters));
}

void Server::sendBatch(Client& client,
                       const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& replies) {
    if (replies.size() == 1) {
        send(client, replies[0].first, replies[0].second);
        return;
    }
    std::vector<std::vector<uint8_t>> parts;
    size_t size = 0;
    auto flush = [&] {
        if (parts.empty())
            return;
        ++client.sequence;
        v5::ServerHeader header{v5::kVersion,    client.sessionId, v5::kCombined,
                                client.sequence, client.sequence,  client.uin};
        log("send " + std::to_string(client.uin) + " combined " + std::to_string(parts.size()));
        sendRaw(client.address, client.port, v5::buildCombined(header, parts));
        parts.clear();
        size = 0;
    };
    for (const auto& [command, parameters] : replies) {
        std::vector<uint8_t> one = packet(client, command, parameters);
        if (size + one.size() + 2 > kMaxBatch || parts.size() == 255)
            flush();
        size += one.size() + 2;
        parts.push_back(std::move(one));
    }
    flush();
}

void Server::sendRaw(uint32_t address, uint16_t port, const std::vector<uint8_t>& bytes) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = address;
    ::sendto(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL,
             reinterpret_cast<sockaddr*>(&target), sizeof target);
}

}  // namespace telvo::server
