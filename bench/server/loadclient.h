// Simulated clients: each a UDP socket speaking the client side of the
// protocol with the project's codec, driven by one worker thread per slice.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/protocol/codec/v5codec.h"

namespace telvo::bench {

using Clock = std::chrono::steady_clock;

enum class Phase { Logon, Messages, Drain, Stop };

struct LoadStats {
    int logons = 0;
    int retries = 0;       // logons answered 250/240 or unanswered, tried again
    int presenceDone = 0;  // clients that saw every contact online
    Clock::time_point lastLogon{};
    Clock::time_point lastPresence{};
    long sent = 0;        // messages the server acknowledged
    long delivered = 0;   // distinct messages received
    long duplicates = 0;  // received more than once
    long resends = 0;     // packets the clients sent again
    long repeats = 0;     // server packets received again
    std::vector<uint32_t> latencyUs;
};

class LoadWorker {
  public:
    struct Config {
        uint16_t serverPort = 0;
        uint32_t firstUin = 0;
        int totalClients = 0;
        int contacts = 0;
        double messagesPerSecond = 0;  // this worker's share
    };
    // Clients index .. index + count - 1 of the whole population.
    LoadWorker(const Config& config, int index, int count);
    ~LoadWorker();
    LoadWorker(const LoadWorker&) = delete;
    LoadWorker& operator=(const LoadWorker&) = delete;

    void start(const std::atomic<Phase>& phase);
    void join();
    // Read after join.
    const LoadStats& stats() const { return m_stats; }
    bool ready() const { return m_ready; }
    // While running: clients that see all their contacts.
    int presenceSoFar() const { return m_presence.load(std::memory_order_relaxed); }
    long sentSoFar() const { return m_sentSoFar.load(std::memory_order_relaxed); }
    long deliveredSoFar() const { return m_deliveredSoFar.load(std::memory_order_relaxed); }

  private:
    struct Pending {
        uint16_t sequence;
        uint16_t command;
        std::vector<uint8_t> wire;
        Clock::time_point next;
        int retries;
    };
    struct Client {
        int fd = -1;
        uint32_t uin = 0;
        uint32_t sessionId = 0;
        uint16_t sequence = 0;
        uint16_t messageSequence = 0;
        bool loggedOn = false;
        bool awaitingReply = false;
        Clock::time_point logonSent{};
        Clock::time_point retryAt{};
        std::vector<uint32_t> contacts;
        std::vector<bool> contactOnline;
        int online = 0;
        bool presenceDone = false;
        std::vector<Pending> pending;
        bool seenAny = false;
        uint32_t lastReceived = 0;
        uint32_t nextMessage = 0;
        uint32_t nextContact = 0;
    };

    void run(const std::atomic<Phase>& phase);
    void logon(Client& client);
    void send(Client& client, uint16_t command, const std::vector<uint8_t>& parameters,
              bool queued = true);
    void sendWire(const Client& client, const std::vector<uint8_t>& wire);
    void receive(Client& client);
    void onPacket(Client& client, const uint8_t* data, size_t length, bool top);
    void onAck(Client& client, uint16_t sequence);
    void onDelivered(const uint8_t* text, size_t length);
    void tick(Clock::time_point now, Phase phase, Clock::time_point phaseStart);
    // resends and new logon attempts
    void walk(Clock::time_point now);
    void sendMessages(Clock::time_point now, Phase phase, Clock::time_point phaseStart);

    Config m_config;
    std::vector<Client> m_clients;
    int m_epoll = -1;
    bool m_ready = false;
    std::thread m_thread;
    v5::LinearRandom m_random;
    LoadStats m_stats;
    std::unordered_set<uint64_t> m_seen;
    std::atomic<int> m_presence{0};
    std::atomic<long> m_sentSoFar{0};
    std::atomic<long> m_deliveredSoFar{0};
    long m_messagesStarted = 0;
    size_t m_nextSender = 0;
    Clock::time_point m_nextWalk{};
};

}  // namespace telvo::bench
