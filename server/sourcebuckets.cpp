#include "server/sourcebuckets.h"

#include <algorithm>

namespace telvo::server {

namespace {
// a burst of two seconds' worth: a client's logon and its resends always fit
constexpr double kBurstSeconds = 2.0;
constexpr auto kSweepInterval = std::chrono::seconds(10);
}  // namespace

void SourceBuckets::setRate(int perSecond) {
    m_rate = perSecond;
    m_burst = perSecond * kBurstSeconds;
    m_shared.tokens = m_burst;
}

bool SourceBuckets::takeFrom(Bucket& bucket, Clock::time_point now) {
    double elapsed = std::chrono::duration<double>(now - bucket.last).count();
    bucket.last = now;
    bucket.tokens = std::min(m_burst, bucket.tokens + elapsed * m_rate);
    if (bucket.tokens < 1.0) {
        ++m_refused;
        return false;
    }
    bucket.tokens -= 1.0;
    return true;
}

bool SourceBuckets::take(uint32_t address, Clock::time_point now) {
    if (m_rate <= 0)
        return true;
    if (now >= m_nextSweep)
        forgetFull(now);
    auto found = m_buckets.find(address);
    if (found == m_buckets.end()) {
        if (m_buckets.size() >= kMaxAddresses)
            return takeFrom(m_shared, now);
        found = m_buckets.emplace(address, Bucket{m_burst, now}).first;
    }
    return takeFrom(found->second, now);
}

// A bucket that has filled up again says nothing a new one would not.
void SourceBuckets::forgetFull(Clock::time_point now) {
    m_nextSweep = now + kSweepInterval;
    std::erase_if(m_buckets, [&](const auto& entry) {
        double elapsed = std::chrono::duration<double>(now - entry.second.last).count();
        return entry.second.tokens + elapsed * m_rate >= m_burst;
    });
}

long SourceBuckets::takeRefused() {
    long refused = m_refused;
    m_refused = 0;
    return refused;
}

}  // namespace telvo::server
