#include "support/secondclient.h"

#include <chrono>
#include <ctime>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/protocol/codec/v5codec.h"  // the protocol's table, nothing else

namespace telvo::support {

namespace {

constexpr uint16_t kAck = 10;
constexpr uint16_t kCombined = 530;
constexpr uint16_t kLogon = 1000;
constexpr uint16_t kLogonCompletion = 1100;
constexpr uint16_t kStoredDone = 1090;
constexpr uint16_t kContactList = 1030;
constexpr uint32_t kMultiplier = 0x68656C6C;
constexpr size_t kClientHead = 24;
constexpr size_t kServerHead = 21;

uint8_t table(uint32_t index) {
    return v5::kTable[index & 0xFF];
}

void putLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The check code's 32 bits are sent shuffled in five groups.
uint32_t shuffle(uint32_t c) {
    return ((c & 0x1Fu) << 12) | ((c & 0x03E003E0u) << 1) | ((c & 0xF8000400u) >> 10) |
           ((c & 0xF800u) << 16) | ((c & 0x041F0000u) >> 15);
}

uint32_t unshuffle(uint32_t s) {
    uint32_t c = 0;
    c |= (s >> 12) & 0x1Fu;
    c |= (s >> 1) & 0x03E003E0u;
    c |= (s << 10) & 0xF8000400u;
    c |= (s >> 16) & 0xF800u;
    c |= (s << 15) & 0x041F0000u;
    return c;
}

// XORs each 32-bit word from offset 10 with the key and a table entry; the last
// word may run past the packet, so the buffer carries spare bytes.
void applyKey(std::vector<uint8_t>& buffer, size_t length, uint32_t key) {
    buffer.resize(length + 8, 0);
    for (size_t at = 10; at < length + 3; at += 4)
        putLe32(buffer.data() + at, readLe32(buffer.data() + at) ^ (key + table(at)));
    buffer.resize(length);
}

int loopbackSocket(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(port);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    return fd;
}

void sendDatagram(int fd, uint32_t address, uint16_t port, const std::vector<uint8_t>& bytes) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    target.sin_port = htons(port);
    ::sendto(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&target),
             sizeof target);
}

}  // namespace

Params& Params::u8(uint8_t value) {
    m_bytes.push_back(value);
    return *this;
}
Params& Params::u16(uint16_t value) {
    return u8(static_cast<uint8_t>(value)).u8(static_cast<uint8_t>(value >> 8));
}
Params& Params::u32(uint32_t value) {
    return u16(static_cast<uint16_t>(value)).u16(static_cast<uint16_t>(value >> 16));
}
Params& Params::address(uint32_t networkOrder, bool reversed) {
    const auto* b = reinterpret_cast<const uint8_t*>(&networkOrder);
    for (int i = 0; i < 4; ++i) u8(b[reversed ? 3 - i : i]);
    return *this;
}
Params& Params::text(const std::string& value) {
    u16(static_cast<uint16_t>(value.size() + 1));
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    return u8(0);
}
Params& Params::raw(const std::vector<uint8_t>& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

uint32_t readLe32(const uint8_t* at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}
uint16_t readLe16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

std::vector<uint8_t> scrambleClientPacket(const ClientPacket& packet, uint32_t r1, uint32_t r2) {
    Params head;
    head.u16(5).u32(0).u32(packet.uin).u32(packet.sessionId).u16(packet.command);
    head.u16(packet.sequence1).u16(packet.sequence2).u32(0);
    std::vector<uint8_t> p = head.bytes();
    p.insert(p.end(), packet.parameters.begin(), packet.parameters.end());
    size_t length = p.size();
    uint32_t n1 = uint32_t{p[8]} << 24 | uint32_t{p[4]} << 16 | uint32_t{p[2]} << 8 | p[6];
    uint32_t n2 = (r1 << 24) | uint32_t{p[r1]} << 16 | (r2 & 0xFF) << 8 | table(r2);
    uint32_t code = n1 ^ (n2 ^ 0x00FF00FFu);
    putLe32(p.data() + 20, code);
    applyKey(p, length, static_cast<uint32_t>(length) * kMultiplier + code);
    putLe32(p.data() + 20, shuffle(code));
    return p;
}

std::optional<ClientPacket> unscrambleClientPacket(const uint8_t* wire, size_t length) {
    if (length < kClientHead || readLe16(wire) != 5)
        return std::nullopt;
    uint32_t code = unshuffle(readLe32(wire + 20));
    std::vector<uint8_t> p(wire, wire + length);
    applyKey(p, length, static_cast<uint32_t>(length) * kMultiplier + code);
    ClientPacket packet;
    packet.uin = readLe32(p.data() + 6);
    packet.sessionId = readLe32(p.data() + 10);
    packet.command = readLe16(p.data() + 14);
    packet.sequence1 = readLe16(p.data() + 16);
    packet.sequence2 = readLe16(p.data() + 18);
    packet.parameters.assign(p.begin() + kClientHead, p.end());
    return packet;
}

std::vector<uint8_t> serverPacketBytes(const ServerPacket& packet) {
    Params out;
    out.u16(5).u8(0).u32(packet.sessionId).u16(packet.command).u16(packet.sequence1);
    out.u16(packet.sequence2).u32(packet.uin).u32(0).raw(packet.parameters);
    return out.bytes();
}

std::optional<ServerPacket> parseServerPacket(const uint8_t* bytes, size_t length) {
    if (length < kServerHead)
        return std::nullopt;
    ServerPacket packet;
    packet.sessionId = readLe32(bytes + 3);
    packet.command = readLe16(bytes + 7);
    packet.sequence1 = readLe16(bytes + 9);
    packet.sequence2 = readLe16(bytes + 11);
    packet.uin = readLe32(bytes + 13);
    packet.parameters.assign(bytes + kServerHead, bytes + length);
    return packet;
}

// ---- client role ----

ScriptedClient::ScriptedClient(uint16_t serverPort, uint32_t uin, uint32_t sessionId, uint32_t seed)
    : m_socket(loopbackSocket(0)),
      m_serverPort(serverPort),
      m_uin(uin),
      m_sessionId(sessionId),
      m_random(seed) {}

ScriptedClient::~ScriptedClient() {
    ::close(m_socket);
}

uint16_t ScriptedClient::send(uint16_t command, const std::vector<uint8_t>& parameters,
                              std::optional<uint32_t> r2) {
    ++m_sequence;
    ClientPacket packet{m_uin, m_sessionId, command, m_sequence, m_sequence, parameters};
    if (packet.parameters.empty())
        packet.parameters = {0x11, 0x22, 0x33, 0x44};
    // a xorshift of its own: both draws cover every value they may take
    auto draw = [this] {
        m_random ^= m_random << 13;
        m_random ^= m_random >> 17;
        m_random ^= m_random << 5;
        return m_random;
    };
    uint32_t r1 = kClientHead + draw() % static_cast<uint32_t>(packet.parameters.size());
    uint32_t chosen = r2 ? *r2 : draw() % 256;
    sendDatagram(m_socket, htonl(INADDR_LOOPBACK), m_serverPort,
                 scrambleClientPacket(packet, r1, chosen));
    return m_sequence;
}

uint16_t ScriptedClient::logon(const std::string& password, uint32_t tcpPort, uint32_t ownAddress,
                               uint32_t status) {
    Params p;
    p.u32(static_cast<uint32_t>(std::time(nullptr))).u32(tcpPort).text(password).u32(0xD5);
    p.address(ownAddress).u8(tcpPort != 0 ? 4 : 0).u32(status);
    p.u32(3).u32(0).u32(0x00D50008).u32(0x50).u32(3).u32(0x01002900);
    return send(kLogon, p.bytes());
}

bool ScriptedClient::pump(int timeoutMs) {
    pollfd one{m_socket, POLLIN, 0};
    if (::poll(&one, 1, timeoutMs) <= 0)
        return false;
    uint8_t buffer[4096];
    ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
    auto packet = got > 0 ? parseServerPacket(buffer, static_cast<size_t>(got)) : std::nullopt;
    if (!packet)
        return true;
    if (packet->command == kAck) {
        m_acks.insert(packet->sequence2);
        return true;
    }
    ClientPacket ack{m_uin, m_sessionId, kAck, packet->sequence1, packet->sequence2, {1, 2, 3, 4}};
    sendDatagram(m_socket, htonl(INADDR_LOOPBACK), m_serverPort,
                 scrambleClientPacket(ack, kClientHead, 255));
    if (packet->command != kCombined) {
        m_inbox.push_back(*packet);
        return true;
    }
    const std::vector<uint8_t>& p = packet->parameters;
    size_t at = 1;
    for (size_t part = 0; !p.empty() && part < p[0] && at + 2 <= p.size(); ++part) {
        size_t size = readLe16(p.data() + at);
        at += 2;
        if (at + size > p.size())
            break;
        if (auto inner = parseServerPacket(p.data() + at, size))
            m_inbox.push_back(*inner);
        at += size;
    }
    return true;
}

std::optional<ServerPacket> ScriptedClient::expect(uint16_t command, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (auto it = m_inbox.begin(); it != m_inbox.end(); ++it) {
            if (it->command == command) {
                ServerPacket found = *it;
                m_inbox.erase(m_inbox.begin(), it + 1);
                return found;
            }
        }
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        pump(20);
    }
}

bool ScriptedClient::acknowledged(uint16_t sequence2, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_acks.count(sequence2) == 0) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        pump(20);
    }
    return true;
}

// ---- server role ----

ScriptedServer::ScriptedServer() : m_socket(loopbackSocket(0)) {
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&bound), &size);
    m_port = ntohs(bound.sin_port);
    m_thread = std::thread([this] { run(); });
}

ScriptedServer::~ScriptedServer() {
    m_stop = true;
    m_thread.join();
    ::close(m_socket);
}

void ScriptedServer::addOnline(const Contact& contact) {
    std::lock_guard lock(m_mutex);
    m_online.push_back(contact);
}

void ScriptedServer::addStored(const StoredMessage& message) {
    std::lock_guard lock(m_mutex);
    m_stored.push_back(message);
}

void ScriptedServer::push(uint16_t command, const std::vector<uint8_t>& parameters) {
    std::lock_guard lock(m_mutex);
    sendPacket(command, parameters);
}

std::vector<ClientPacket> ScriptedServer::received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

int ScriptedServer::count(uint16_t command) const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const ClientPacket& packet : m_received) n += packet.command == command ? 1 : 0;
    return n;
}

size_t ScriptedServer::storedLeft() const {
    std::lock_guard lock(m_mutex);
    return m_stored.size();
}

void ScriptedServer::run() {
    while (!m_stop) {
        pollfd one{m_socket, POLLIN, 0};
        if (::poll(&one, 1, 20) <= 0)
            continue;
        uint8_t buffer[4096];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        ssize_t got = ::recvfrom(m_socket, buffer, sizeof buffer, 0,
                                 reinterpret_cast<sockaddr*>(&from), &size);
        auto packet =
            got > 0 ? unscrambleClientPacket(buffer, static_cast<size_t>(got)) : std::nullopt;
        if (!packet || packet->command == kAck)
            continue;
        std::lock_guard lock(m_mutex);
        handle(*packet, from.sin_addr.s_addr, ntohs(from.sin_port));
    }
}

void ScriptedServer::sendPacket(uint16_t command, const std::vector<uint8_t>& parameters) {
    if (m_clientPort == 0)
        return;
    ++m_sequence;
    ServerPacket packet{m_sessionId, command, m_sequence, m_sequence, m_clientUin, parameters};
    sendDatagram(m_socket, m_clientAddress, m_clientPort, serverPacketBytes(packet));
}

void ScriptedServer::handle(const ClientPacket& packet, uint32_t address, uint16_t port) {
    bool repeat = false;
    for (const ClientPacket& seen : m_received)
        repeat = repeat || (seen.sequence1 == packet.sequence1 && seen.command == packet.command &&
                            seen.sessionId == packet.sessionId);
    m_received.push_back(packet);
    // this server never acknowledges the logon completion
    if (packet.command != kLogonCompletion) {
        ServerPacket ack{packet.sessionId, kAck,       packet.sequence1,
                         packet.sequence2, packet.uin, {0, 0, 0, 0}};
        sendDatagram(m_socket, address, port, serverPacketBytes(ack));
    }
    if (repeat)
        return;
    switch (packet.command) {
        case kLogon: {
            m_clientAddress = address;
            m_clientPort = port;
            m_clientUin = packet.uin;
            m_sessionId = packet.sessionId;
            // twelve bytes it does not explain, then the address it sees
            sendPacket(90, Params().u32(0).u32(0).u32(0).address(address).u32(0).bytes());
            m_loggedOn = true;
            break;
        }
        case kLogonCompletion: {
            for (const StoredMessage& stored : m_stored) {
                Params p;
                p.u32(stored.from).u16(2027).u8(1).u8(2).u8(12).u8(30).u16(stored.type);
                p.u16(static_cast<uint16_t>(stored.text.size() + 1));
                p.raw(std::vector<uint8_t>(stored.text.begin(), stored.text.end())).u8(0);
                sendPacket(220, p.bytes());
            }
            sendPacket(230, {});  // the end of stored messages, without parameters
            break;
        }
        case kStoredDone:
            m_stored.clear();
            break;
        case kContactList: {
            for (const Contact& contact : m_online) {
                Params p;
                p.u32(contact.uin).address(contact.outside).u32(contact.port);
                p.address(contact.internal, contact.internalReversed).u8(4).u32(contact.status);
                p.u32(3).u32(0).u32(0x00D50008).u32(0x50).u32(3).u32(0x01002900);
                sendPacket(110, p.bytes());
            }
            sendPacket(540, {});
            break;
        }
        default:
            break;
    }
}

}  // namespace telvo::support
