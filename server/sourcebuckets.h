// Datagrams that belong to no live session (logons, stale sessions, junk)
// cost work: each source address gets a token bucket for them, so a flood
// from one address cannot crowd out the logons of others. Addresses beyond
// the table share one bucket.
#pragma once

#include <chrono>
#include <cstdint>
#include <unordered_map>

namespace telvo::server {

class SourceBuckets {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr size_t kMaxAddresses = 16384;

    // perSecond 0: no limit.
    explicit SourceBuckets(int perSecond = 0) { setRate(perSecond); }
    void setRate(int perSecond);
    // false when the address has used up its share.
    bool take(uint32_t address, Clock::time_point now);
    // How many were refused since the last call.
    long takeRefused();

  private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point last{};
    };
    bool takeFrom(Bucket& bucket, Clock::time_point now);
    void forgetFull(Clock::time_point now);

    double m_rate = 0;
    double m_burst = 0;
    std::unordered_map<uint32_t, Bucket> m_buckets;
    Bucket m_shared;
    Clock::time_point m_nextSweep{};
    long m_refused = 0;
};

}  // namespace telvo::server
