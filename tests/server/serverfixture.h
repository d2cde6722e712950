// A telvo-server on a thread, on a free loopback port, and a raw client for it.
#pragma once

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/protocol/codec/bytes.h"
#include "core/protocol/codec/v5codec.h"
#include "server/server.h"
#include "server/store.h"

namespace telvo::test {

class LocalServer {
  public:
    // port 0: any free one; a restart asks for the port it had.
    explicit LocalServer(server::ServerOptions options = {}, uint16_t port = 0)
        : m_options(std::move(options)) {
        // Replaces whatever address and port the given options name, so a test never listens
        // beyond loopback.
        m_options.listen = "127.0.0.1";
        m_options.port = port;
    }
    ~LocalServer() {
        // The thread must be joined before the members go: it runs inside the server, and
        // destroying a joinable std::thread ends the whole program.
        stop();
        m_server.reset();
    }

    server::Accounts& accounts() { return *m_accounts; }
    // After openStore(): the database the server writes.
    server::Database& database() { return *m_database; }
    server::ServerOptions& options() { return m_options; }

    // The database the options name (--db, beside --accounts, or in memory)
    // with its accounts; call before start() when the test wants a file.
    bool openStore() {
        std::string error;
        m_database = std::make_unique<server::Database>();
        // Replaces the earlier object, so accounts added before are lost and references taken from
        // accounts() no longer hold.
        m_accounts = std::make_unique<server::Accounts>();
        return server::openStore(m_options, *m_database, *m_accounts, error);
    }
    bool start() {
        m_server = std::make_unique<server::Server>(m_options, *m_accounts, m_database.get());
        std::string error;
        // Runs on the caller's thread, so a failure is returned directly and no thread is left to
        // join. Only the serving loop moves to the new thread.
        if (!m_server->start(error))
            return false;
        m_thread = std::thread([this] { m_server->run(); });
        return true;
    }
    // May be called before start() or twice: a missing server and a thread already joined are both
    // passed over.
    void stop() {
        if (m_server)
            m_server->stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    uint16_t port() const { return m_server->port(); }
    server::Server& get() { return *m_server; }

  private:
    // Declaration order matters: members are destroyed in reverse, so the server goes before the
    // accounts and the database it was given.
    server::ServerOptions m_options;
    std::unique_ptr<server::Database> m_database;
    std::unique_ptr<server::Accounts> m_accounts = std::make_unique<server::Accounts>();
    std::unique_ptr<server::Server> m_server;
    std::thread m_thread;
};

// Keeps the whole packet, header included. parameters() points into bytes and is valid only while
// the reply lives, and length() needs at least a full header, as the unsigned subtraction would
// wrap around otherwise.
struct Reply {
    v5::ServerHeader header;
    std::vector<uint8_t> bytes;
    const uint8_t* parameters() const { return bytes.data() + v5::kServerHeaderSize; }
    size_t length() const { return bytes.size() - v5::kServerHeaderSize; }
};

// Speaks the client side with the codec, without any session.
class RawClient {
  public:
    // A client acknowledges what it reads, as a real one does; a silent one never does.
    // from: the loopback address it sends from (127.x.y.z), another host to the server.
    RawClient(uint16_t serverPort, uint32_t uin, uint32_t sessionId = 0x1234567,
              bool acknowledges = true, uint32_t from = INADDR_LOOPBACK)
        : m_port(serverPort), m_uin(uin), m_sessionId(sessionId), m_acknowledges(acknowledges) {
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(from);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    ~RawClient() { ::close(m_socket); }

    void send(uint16_t command, const std::vector<uint8_t>& parameters = {0, 0, 0, 0}) {
        ++m_sequence;
        sendWith({m_uin, m_sessionId, command, m_sequence, m_sequence}, parameters);
    }
    void sendWith(const v5::ClientHeader& header, const std::vector<uint8_t>& parameters) {
        std::vector<uint8_t> wire =
            v5::encode(header, parameters.data(), parameters.size(), m_random);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(m_port);
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(m_socket, wire.data(), wire.size(), 0, reinterpret_cast<sockaddr*>(&target),
                 sizeof target);
    }
    void logon(const std::string& password, uint32_t status = 0) {
        std::vector<uint8_t> p;
        v5::Writer out(p);
        out.u32(0).u32(0).string(password).u32(0xD5).raw32(htonl(INADDR_LOOPBACK)).u8(0);
        out.u32(status).u32(3).u32(0).u32(0x00D50008).u32(0x50).u32(3).u32(0x01002900);
        send(v5::kLogon, p);
    }
    // The next packet that is not an acknowledgement (combined packets split).
    std::optional<Reply> next(int timeoutMs = 3000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            if (!m_queue.empty()) {
                Reply reply = m_queue.front();
                m_queue.erase(m_queue.begin());
                if (reply.header.command == v5::kAck) {
                    m_acks.push_back(reply.header.sequence2);
                    continue;
                }
                return reply;
            }
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            end - std::chrono::steady_clock::now())
                                            .count());
            if (left <= 0 || !receive(left))
                return std::nullopt;
        }
    }
    // The next reply with this command, skipping others.
    std::optional<Reply> expect(uint16_t command, int timeoutMs = 3000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            std::optional<Reply> reply = next(50);
            if (reply && reply->header.command == command)
                return reply;
        }
        return std::nullopt;
    }
    // Acknowledgements seen so far, after draining for a moment.
    std::vector<uint16_t> acks(int waitMs = 200) {
        next(waitMs);
        return m_acks;
    }
    uint16_t lastSequence() const { return m_sequence; }
    // Whether the server acknowledges the packet with this sequence within the time.
    bool acknowledged(uint16_t sequence, std::chrono::milliseconds within) {
        auto end = std::chrono::steady_clock::now() + within;
        do {
            std::vector<uint16_t> seen = acks(5);
            if (std::find(seen.begin(), seen.end(), sequence) != seen.end())
                return true;
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
    void setSessionId(uint32_t sessionId) { m_sessionId = sessionId; }

  private:
    // False means that nothing came in time or that poll failed. True means something was read,
    // even if nothing was queued, and next() then goes on with the time it has left.
    bool receive(int timeoutMs) {
        pollfd one{m_socket, POLLIN, 0};
        if (::poll(&one, 1, timeoutMs) <= 0)
            return false;
        uint8_t buffer[v5::kMaxDatagram];
        ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
        // Compared as signed values, so that the -1 of a failed recv counts as too short.
        if (got < static_cast<ssize_t>(v5::kServerHeaderSize))
            return true;
        Reply reply;
        v5::parseServerHeader(buffer, static_cast<size_t>(got), reply.header);
        reply.bytes.assign(buffer, buffer + got);
        // Acknowledgements are not acknowledged themselves, or the two sides would go on answering
        // each other.
        if (m_acknowledges && reply.header.command != v5::kAck) {
            sendWith({m_uin, m_sessionId, v5::kAck, reply.header.sequence1, reply.header.sequence2},
                     {0, 0, 0, 0});
            // a resend of the last packet is a repeat, as the client sees it
            uint32_t both = uint32_t{reply.header.sequence1} << 16 | reply.header.sequence2;
            // Checked after acknowledging, because a resend suggests that the first
            // acknowledgement did not count. Sequences 3 and 5 give 0x00030005, and only the
            // latest pair is remembered. Silent clients skip this check and see each repeat.
            if (m_seenAny && both == m_lastReceived)
                return true;
            m_seenAny = true;
            m_lastReceived = both;
        }
        if (reply.header.command == v5::kCombined) {
            // A count byte, then for each part its size and a packet with a header of its own. A
            // part cut short ends the loop, and those before it stay queued. The outer packet
            // alone was acknowledged.
            v5::Reader reader(reply.parameters(), reply.length());
            uint8_t parts = 0;
            reader.u8(parts);
            for (uint8_t i = 0; i < parts; ++i) {
                uint16_t size = 0;
                const uint8_t* start = nullptr;
                if (!reader.u16(size) || !reader.bytes(size, start))
                    break;
                Reply part;
                v5::parseServerHeader(start, size, part.header);
                part.bytes.assign(start, start + size);
                m_queue.push_back(part);
            }
        } else {
            m_queue.push_back(reply);
        }
        return true;
    }

    int m_socket = -1;
    uint16_t m_port;
    uint32_t m_uin;
    uint32_t m_sessionId;
    uint16_t m_sequence = 100;
    // A fixed seed, so the same packets are encoded the same way in each run.
    v5::LinearRandom m_random{99};
    std::vector<Reply> m_queue;
    std::vector<uint16_t> m_acks;
    bool m_acknowledges = true;
    // Needed because a first packet with both sequences 0 would otherwise match the initial
    // m_lastReceived and be dropped as a repeat.
    bool m_seenAny = false;
    uint32_t m_lastReceived = 0;
};

}  // namespace telvo::test
