/*
 * Keeps running operations in one process-wide table, by session and then by id, and owns them
 * until they are ended or expire. Adding or finding an operation restarts its idle time, and
 * expireOperations sweeps out those whose time has run out. One mutex guards the table and the id
 * counter.
 */
#include "core/control/operations.h"

#include <map>
#include <mutex>
#include <vector>

namespace telvo::control {

namespace {

using Clock = std::chrono::steady_clock;

// Per process by nature: sessions of one process share the id counter.
struct Registry {
    std::mutex mutex;
    uint32_t nextId = 1;
    std::map<ICQSession*, std::map<uint32_t, std::unique_ptr<Operation>>> bySession;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

uint32_t addOperation(ICQSession* session, std::unique_ptr<Operation> operation) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    uint32_t id = r.nextId++;
    // After id 4294967295 the counter wraps to 0, which is skipped because 0 is never a valid id.
    if (r.nextId == 0)
        r.nextId = 1;
    operation->expires = Clock::now() + Operation::kIdleLifetime;
    r.bySession[session][id] = std::move(operation);
    return id;
}

Operation* findOperation(ICQSession* session, uint32_t id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto owner = r.bySession.find(session);
    if (owner == r.bySession.end())
        return nullptr;
    auto found = owner->second.find(id);
    if (found == owner->second.end())
        return nullptr;
    found->second->expires = Clock::now() + Operation::kIdleLifetime;
    // The table keeps ownership: the pointer is good only until endOperation or expireOperations
    // drops this id, so callers must not store it.
    return found->second.get();
}

void endOperation(ICQSession* session, uint32_t id) {
    std::unique_ptr<Operation> ended;
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        auto owner = r.bySession.find(session);
        if (owner == r.bySession.end())
            return;
        auto found = owner->second.find(id);
        if (found == owner->second.end())
            return;
        ended = std::move(found->second);
        owner->second.erase(found);
    }
    // destroyed outside the lock: a collector unregisters its window
}

void expireOperations(ICQSession* session) {
    // Declared before the lock is taken, so the operations collected here are destroyed after it
    // is released, as in endOperation.
    std::vector<std::unique_ptr<Operation>> expired;
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        auto owner = r.bySession.find(session);
        if (owner == r.bySession.end())
            return;
        auto now = Clock::now();
        for (auto it = owner->second.begin(); it != owner->second.end();) {
            if (it->second->expires < now) {
                expired.push_back(std::move(it->second));
                // erase returns the next element, so the loop advances by itself only when nothing
                // was removed.
                it = owner->second.erase(it);
            } else {
                ++it;
            }
        }
    }
}

}  // namespace telvo::control
