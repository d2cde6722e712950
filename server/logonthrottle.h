// Wrong passwords cost the guesser time, not the owner: every failure doubles
// the wait before the next wrong-password answer for that UIN and for that
// source address (up to a cap). While an address waits, its next logon waits
// unchecked; a right password from another address is answered at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <unordered_map>

namespace telvo::server {

class LogonThrottle {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds kFirstDelay{250};
    static constexpr std::chrono::milliseconds kUinCap{4000};
    static constexpr std::chrono::milliseconds kAddressCap{8000};
    // failures older than this are forgotten
    static constexpr std::chrono::minutes kForget{15};
    static constexpr size_t kMaxRecords = 65536;

    // When a logon from the address may be checked: now, later while it waits
    // for an answer or its penalty, never while the table is full of guessers.
    Clock::time_point checkAt(uint32_t address, Clock::time_point now) const;
    // A wrong password (or an unknown UIN): when its answer may leave.
    Clock::time_point failed(uint32_t uin, uint32_t address, Clock::time_point now);
    void succeeded(uint32_t address);
    // Drops what is forgotten; cheap enough to call once a second.
    void expire(Clock::time_point now);

  private:
    struct Record {
        int failures = 0;
        Clock::time_point next{};  // the earliest next answer
    };
    using Table = std::unordered_map<uint32_t, Record>;

    static Clock::duration delayAfter(int failures, Clock::duration cap);
    static Record* touch(Table& table, uint32_t key, Clock::time_point now);

    Table m_byUin;
    Table m_byAddress;
};

}  // namespace telvo::server
