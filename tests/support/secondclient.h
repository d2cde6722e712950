// A second speaker of the version 5 protocol for interoperability tests,
// written apart from the client's own codec and making other choices where
// the protocol lets a speaker choose: check codes drawn over the whole table
// (0 to 255), an end of stored messages without parameters, a logon
// completion (1100) that is never acknowledged, addresses written in either
// byte order. Two roles on loopback: a client of telvo-server, and a server
// for a Telvo session.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace telvo::support {

// Little-endian parameter building, the protocol's strings counting their zero.
class Params {
  public:
    Params& u8(uint8_t value);
    Params& u16(uint16_t value);
    Params& u32(uint32_t value);
    // An address as it travels (network order), or its bytes reversed.
    Params& address(uint32_t networkOrder, bool reversed = false);
    Params& text(const std::string& value);  // length with the zero, text, zero
    Params& raw(const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

  private:
    std::vector<uint8_t> m_bytes;
};

uint32_t readLe32(const uint8_t* at);
uint16_t readLe16(const uint8_t* at);

struct ClientPacket {
    uint32_t uin = 0;
    uint32_t sessionId = 0;
    uint16_t command = 0;
    uint16_t sequence1 = 0;
    uint16_t sequence2 = 0;
    std::vector<uint8_t> parameters;
};

struct ServerPacket {
    uint32_t sessionId = 0;
    uint16_t command = 0;
    uint16_t sequence1 = 0;
    uint16_t sequence2 = 0;
    uint32_t uin = 0;
    std::vector<uint8_t> parameters;
};

// The client side of the wire: scrambled with the check code that names a
// parameter byte (r1, 24 <= r1 < length) and a table entry (r2, 0 to 255).
std::vector<uint8_t> scrambleClientPacket(const ClientPacket& packet, uint32_t r1, uint32_t r2);
// What a server reads back; nullopt for anything that is not a version 5 client packet.
std::optional<ClientPacket> unscrambleClientPacket(const uint8_t* wire, size_t length);
std::vector<uint8_t> serverPacketBytes(const ServerPacket& packet);
std::optional<ServerPacket> parseServerPacket(const uint8_t* bytes, size_t length);

// A client of a server on 127.0.0.1.
class ScriptedClient {
  public:
    ScriptedClient(uint16_t serverPort, uint32_t uin, uint32_t sessionId, uint32_t seed = 7);
    ~ScriptedClient();
    ScriptedClient(const ScriptedClient&) = delete;
    ScriptedClient& operator=(const ScriptedClient&) = delete;

    // Sends a command; r2 drawn from 0 to 255 unless given. Returns its second sequence number.
    uint16_t send(uint16_t command, const std::vector<uint8_t>& parameters,
                  std::optional<uint32_t> r2 = std::nullopt);
    // The logon as this client builds it: its listener port and own address
    // (network order), peer version 3 after the status.
    uint16_t logon(const std::string& password, uint32_t tcpPort, uint32_t ownAddress,
                   uint32_t status = 0);
    // The next server packet of this command (acknowledged as it comes, combined packets split).
    std::optional<ServerPacket> expect(uint16_t command, int timeoutMs = 5000);
    // Whether the server acknowledged the packet of this second sequence number.
    bool acknowledged(uint16_t sequence2, int timeoutMs = 3000);

  private:
    bool pump(int timeoutMs);

    int m_socket = -1;
    uint16_t m_serverPort;
    uint32_t m_uin;
    uint32_t m_sessionId;
    uint32_t m_random;
    uint16_t m_sequence = 0x2000;
    std::vector<ServerPacket> m_inbox;
    std::set<uint16_t> m_acks;
};

// A server on 127.0.0.1 for one Telvo session, on a thread of its own.
class ScriptedServer {
  public:
    struct Contact {
        uint32_t uin = 0;
        uint32_t outside = 0;   // network order
        uint32_t internal = 0;  // network order, as the contact wrote it
        bool internalReversed = false;
        uint32_t port = 0;
        uint32_t status = 0;
    };
    struct StoredMessage {
        uint32_t from = 0;
        uint16_t type = 1;
        std::string text;
    };

    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    uint16_t port() const { return m_port; }
    // What it does for the next logons (set before the session logs on).
    void addOnline(const Contact& contact);
    // Stored messages go out after 1100 and stay until the client sends 1090.
    void addStored(const StoredMessage& message);
    // A packet to the logged-on client now.
    void push(uint16_t command, const std::vector<uint8_t>& parameters);

    // What it received, in order (acknowledgements left out).
    std::vector<ClientPacket> received() const;
    int count(uint16_t command) const;
    size_t storedLeft() const;
    bool loggedOn() const { return m_loggedOn.load(); }

  private:
    void run();
    void handle(const ClientPacket& packet, uint32_t address, uint16_t port);
    void sendPacket(uint16_t command, const std::vector<uint8_t>& parameters);

    int m_socket = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_loggedOn{false};
    mutable std::mutex m_mutex;
    std::vector<ClientPacket> m_received;
    std::vector<Contact> m_online;
    std::vector<StoredMessage> m_stored;
    uint32_t m_clientAddress = 0;
    uint16_t m_clientPort = 0;
    uint32_t m_clientUin = 0;
    uint32_t m_sessionId = 0;
    uint16_t m_sequence = 0x0400;
    std::thread m_thread;
};

}  // namespace telvo::support
