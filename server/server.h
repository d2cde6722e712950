// The local version 5 login server: one thread, one UDP socket.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/protocol/codec/v5codec.h"
#include "server/accounts.h"
#include "server/messagestore.h"
#include "server/serveroptions.h"

namespace telvo::server {

class Server {
  public:
    Server(const ServerOptions& options, Accounts& accounts);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the socket; false with a reason.
    bool start(std::string& error);
    uint16_t port() const { return m_port; }
    // Serves until stop() (from any thread).
    void run();
    void stop();

    // For tests and logs.
    struct Received {
        uint32_t uin;
        uint16_t command;
        size_t length;      // parameter bytes
        uint8_t firstByte;  // the count byte of list packets
    };
    bool isOnline(uint32_t uin);
    std::vector<Received> received();
    int receivedCount(uint32_t uin, uint16_t command);
    int logonCount() const { return m_logons.load(); }
    // While paused, datagrams wait in the socket unread (a server slow to answer).
    void setPaused(bool paused) { m_paused.store(paused); }

  private:
    using Clock = std::chrono::steady_clock;
    struct Client {
        uint32_t uin = 0;
        uint32_t sessionId = 0;
        uint32_t address = 0;     // network order
        uint16_t port = 0;        // host order
        uint32_t tcpPort = 0;     // of its peer listener, 0 when it takes no peer connections
        uint32_t ownAddress = 0;  // what it calls its own address, network order
        uint8_t direct = 0;       // its direct-connection flag
        int32_t status = 0;
        bool online = false;
        std::vector<uint32_t> contacts;
        uint16_t sequence = 0;
        int packets = 0;
        Clock::time_point lastSeen;
    };

    void onDatagram(const uint8_t* data, size_t length, uint32_t address, uint16_t port);
    void handle(Client& client, const v5::ClientHeader& header, const uint8_t* parameters,
                size_t length);
    void onLogon(const v5::ClientHeader& header, const uint8_t* parameters, size_t length,
                 uint32_t address, uint16_t port);
    void onContactList(Client& client, const uint8_t* parameters, size_t length);
    void onMessage(Client& client, uint16_t command, const uint8_t* parameters, size_t length);
    void onInfoService(Client& client, const uint8_t* parameters, size_t length);
    void onSearch(Client& client, uint16_t command, const uint8_t* parameters, size_t length);
    void deliverStored(Client& client);
    void onAddedToList(Client& client, const uint8_t* parameters, size_t length);

    std::vector<uint8_t> packet(Client& client, uint16_t command,
                                const std::vector<uint8_t>& parameters);
    void send(Client& client, uint16_t command, const std::vector<uint8_t>& parameters = {});
    // Several replies at once travel as one combined packet.
    void sendBatch(Client& client,
                   const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& replies);
    void sendRaw(uint32_t address, uint16_t port, const std::vector<uint8_t>& bytes);
    void ack(const v5::ClientHeader& header, uint32_t address, uint16_t port);
    void goOffline(Client& client, bool notify);
    void forceOff(Client& client, uint16_t command);
    void notifyWatchers(uint32_t uin, uint16_t command, const std::vector<uint8_t>& parameters);
    std::vector<uint8_t> onlineNotice(uint32_t uin);
    bool isVisible(uint32_t uin);
    int32_t statusOf(uint32_t uin);
    void expireIdle();
    void log(const std::string& line);

    ServerOptions m_options;
    Accounts& m_accounts;
    int m_socket = -1;
    int m_wake[2] = {-1, -1};
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_paused{false};
    std::mutex m_mutex;  // clients, for isOnline from other threads
    std::map<uint32_t, Client> m_clients;
    MessageStore m_stored;
    std::atomic<int> m_logons{0};
    std::vector<Received> m_received;
    int m_tryAgainLeft = 0;
    uint16_t m_sequenceBase = 0;
};

}  // namespace telvo::server
