#include "server/logonthrottle.h"

#include <algorithm>

namespace telvo::server {

LogonThrottle::Clock::duration LogonThrottle::delayAfter(int failures, Clock::duration cap) {
    Clock::duration delay = kFirstDelay;
    for (int i = 1; i < failures && delay < cap; ++i) delay *= 2;
    return std::min(delay, cap);
}

LogonThrottle::Record* LogonThrottle::touch(Table& table, uint32_t key, Clock::time_point now) {
    auto found = table.find(key);
    if (found != table.end()) {
        if (now - found->second.next > kForget)
            found->second = Record{};
        return &found->second;
    }
    if (table.size() >= kMaxRecords)
        return nullptr;
    return &table[key];
}

LogonThrottle::Clock::time_point LogonThrottle::checkAt(uint32_t address,
                                                        Clock::time_point now) const {
    auto found = m_byAddress.find(address);
    if (found != m_byAddress.end())
        return std::max(now, found->second.next);
    return m_byAddress.size() < kMaxRecords ? now : Clock::time_point::max();
}

LogonThrottle::Clock::time_point LogonThrottle::failed(uint32_t uin, uint32_t address,
                                                       Clock::time_point now) {
    Record* byUin = touch(m_byUin, uin, now);
    Record* byAddress = touch(m_byAddress, address, now);
    Clock::time_point answer = now;
    for (Record* record : {byUin, byAddress})
        if (record != nullptr)
            answer = std::max(answer, record->next);
    if (byUin != nullptr)
        byUin->next = answer + delayAfter(++byUin->failures, kUinCap);
    if (byAddress != nullptr)
        byAddress->next = answer + delayAfter(++byAddress->failures, kAddressCap);
    return answer;
}

// The UIN's own wait stays: guessers elsewhere must not gain from the owner's logon.
void LogonThrottle::succeeded(uint32_t address) {
    m_byAddress.erase(address);
}

void LogonThrottle::expire(Clock::time_point now) {
    for (Table* table : {&m_byUin, &m_byAddress})
        std::erase_if(*table, [&](const auto& entry) { return now - entry.second.next > kForget; });
}

}  // namespace telvo::server
