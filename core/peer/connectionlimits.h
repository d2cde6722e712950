// What strangers on the network may cost once their handshake is in: log
// lines and events for rejected ones, connections, threads and descriptors
// for accepted ones, and contact records that "ACCEPTALL" adds.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/minutebudget.h"

namespace telvo::peer {

// The process's soft limit on open descriptors (1,024 when unlimited or unknown).
uint64_t processDescriptorLimit();

// Rejected handshakes: a few log lines a minute per reason, then one summary;
// the session event at most once a minute per address and 10 times in all.
class RejectionLimits {
  public:
    static constexpr uint32_t kLinesPerMinute = 3;
    static constexpr uint32_t kEventsPerMinute = 10;

    // Whether this rejection's lines are written; summaries of a minute that
    // ended are appended to lines first.
    bool logLines(const std::string& reason, int64_t nowSeconds, std::vector<std::string>& lines);
    // The summaries of every reason whose minute ended.
    std::vector<std::string> settle(int64_t nowSeconds);
    bool raiseEvent(uint32_t address, int64_t nowSeconds);

  private:
    static constexpr size_t kMostAddresses = 1024;
    std::mutex m_mutex;
    std::map<std::string, MinuteBudget> m_reasons;
    std::map<uint32_t, int64_t> m_lastEvent;
    MinuteBudget m_events{kEventsPerMinute};
};

// Peer connections that came in and passed their handshake. Contacts (UINs
// already in the list) and strangers have pools of their own, so strangers
// can never keep a contact out; both are sized from the descriptor limit so
// that the program always keeps descriptors for itself and its toolkit.
class ConnectionLimits {
  public:
    using Clock = std::chrono::steady_clock;
    // Nothing after the handshake by then: closed. A stranger quiet this long: closed.
    static constexpr std::chrono::seconds kSilentDeadline{30};
    static constexpr std::chrono::seconds kStrangerIdle{120};
    static constexpr size_t kMostStrangersPerAddress = 4;

    // Pools for a descriptor limit (0: read the process's).
    explicit ConnectionLimits(uint64_t descriptorLimit = 0);

    // A ticket for the connection, 0 when its pool is full.
    uint64_t admit(int fd, uint32_t address, bool contact, Clock::time_point now);
    void release(uint64_t ticket);
    // A packet arrived on the connection.
    void heard(uint64_t ticket, Clock::time_point now);
    // Wakes connections past their deadline; their threads then end them.
    void expire(Clock::time_point now);
    // Whether a connection has a deadline still to watch (the accept then ticks).
    bool hasDeadlines() const;

    size_t contactPool() const { return m_contactPool; }
    size_t strangerPool() const { return m_strangerPool; }

    // Contacts "ACCEPTALL" may add in a minute (the rest are refused).
    MinuteBudget additions{100};

  private:
    struct Entry {
        int fd = -1;
        uint32_t address = 0;
        bool contact = false;
        bool heard = false;
        Clock::time_point deadline;
        bool woken = false;
    };
    size_t m_contactPool;
    size_t m_strangerPool;
    mutable std::mutex m_mutex;
    std::map<uint64_t, Entry> m_entries;
    uint64_t m_next = 0;
};

}  // namespace telvo::peer

namespace telvo::peer {

// Addresses contacts were seen at (connected from, or connected to): their
// connections may use the handshake slots strangers cannot take.
class KnownAddresses {
  public:
    void add(uint32_t address);
    bool contains(uint32_t address) const;

  private:
    static constexpr size_t kMost = 512;
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_addresses;  // oldest first
};

}  // namespace telvo::peer
