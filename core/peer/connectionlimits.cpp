#include "core/peer/connectionlimits.h"

#include <algorithm>

#include <sys/resource.h>

#include "telvo/net.h"

namespace telvo::peer {

namespace {

// Descriptors kept for everything else: the server socket, listeners, files,
// the toolkit's own pipes and the threads' wake-ups.
constexpr uint64_t kReservedDescriptors = 192;
constexpr size_t kMostContactConnections = 256;
constexpr size_t kMostStrangerConnections = 32;

}  // namespace

uint64_t processDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1024;
    return limit.rlim_cur;
}

bool RejectionLimits::logLines(const std::string& reason, int64_t nowSeconds,
                               std::vector<std::string>& lines) {
    std::lock_guard lock(m_mutex);
    auto found = m_reasons.try_emplace(reason, kLinesPerMinute).first;
    MinuteBudget::Verdict verdict = found->second.take(nowSeconds);
    if (verdict.refusedBefore > 0)
        lines.push_back(std::to_string(verdict.refusedBefore) + " more rejected connections (" +
                        reason + ") not logged");
    return verdict.allowed;
}

std::vector<std::string> RejectionLimits::settle(int64_t nowSeconds) {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> lines;
    for (auto& [reason, budget] : m_reasons)
        if (uint32_t refused = budget.settle(nowSeconds))
            lines.push_back(std::to_string(refused) + " more rejected connections (" + reason +
                            ") not logged");
    return lines;
}

bool RejectionLimits::raiseEvent(uint32_t address, int64_t nowSeconds) {
    std::lock_guard lock(m_mutex);
    auto last = m_lastEvent.find(address);
    if (last != m_lastEvent.end() && nowSeconds - last->second < 60)
        return false;
    if (m_lastEvent.size() >= kMostAddresses)
        std::erase_if(m_lastEvent,
                      [&](const auto& entry) { return nowSeconds - entry.second >= 60; });
    if (m_lastEvent.size() >= kMostAddresses)
        return false;  // a minute of this many addresses has had its events
    if (!m_events.take(nowSeconds).allowed)
        return false;
    m_lastEvent[address] = nowSeconds;
    return true;
}

ConnectionLimits::ConnectionLimits(uint64_t descriptorLimit) {
    uint64_t limit = descriptorLimit != 0 ? descriptorLimit : processDescriptorLimit();
    // each connection costs a socket and its thread's wake-up descriptor
    uint64_t spare = limit > 2 * kReservedDescriptors ? limit - kReservedDescriptors : limit / 4;
    uint64_t connections = spare / 2;
    m_strangerPool =
        static_cast<size_t>(std::min<uint64_t>(kMostStrangerConnections, connections / 4));
    m_contactPool = static_cast<size_t>(
        std::min<uint64_t>(kMostContactConnections, connections - m_strangerPool));
    m_strangerPool = std::max<size_t>(m_strangerPool, 1);
    m_contactPool = std::max<size_t>(m_contactPool, 1);
}

uint64_t ConnectionLimits::admit(int fd, uint32_t address, bool contact, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    size_t same = 0, fromAddress = 0;
    for (const auto& [ticket, entry] : m_entries) {
        same += entry.contact == contact;
        fromAddress += !entry.contact && entry.address == address;
    }
    if (same >= (contact ? m_contactPool : m_strangerPool))
        return 0;
    if (!contact && fromAddress >= kMostStrangersPerAddress)
        return 0;
    uint64_t ticket = ++m_next;
    m_entries[ticket] = {fd, address, contact, false, now + kSilentDeadline, false};
    return ticket;
}

void ConnectionLimits::release(uint64_t ticket) {
    std::lock_guard lock(m_mutex);
    m_entries.erase(ticket);
}

void ConnectionLimits::heard(uint64_t ticket, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    auto found = m_entries.find(ticket);
    if (found == m_entries.end())
        return;
    found->second.heard = true;
    // a contact that spoke keeps its connection; a stranger only while it talks
    found->second.deadline = found->second.contact ? Clock::time_point::max() : now + kStrangerIdle;
}

bool ConnectionLimits::hasDeadlines() const {
    std::lock_guard lock(m_mutex);
    for (const auto& [ticket, entry] : m_entries)
        if (!entry.woken && entry.deadline != Clock::time_point::max())
            return true;
    return false;
}

void ConnectionLimits::expire(Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    for (auto& [ticket, entry] : m_entries) {
        if (!entry.woken && now >= entry.deadline) {
            entry.woken = true;
            ICQCancelSocket(entry.fd);
        }
    }
}

}  // namespace telvo::peer

namespace telvo::peer {

void KnownAddresses::add(uint32_t address) {
    if (address == 0)
        return;
    std::lock_guard lock(m_mutex);
    auto found = std::find(m_addresses.begin(), m_addresses.end(), address);
    if (found != m_addresses.end())
        m_addresses.erase(found);
    else if (m_addresses.size() >= kMost)
        m_addresses.erase(m_addresses.begin());
    m_addresses.push_back(address);
}

bool KnownAddresses::contains(uint32_t address) const {
    std::lock_guard lock(m_mutex);
    return std::find(m_addresses.begin(), m_addresses.end(), address) != m_addresses.end();
}

}  // namespace telvo::peer
