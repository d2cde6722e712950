// Operations a control request started and later requests collect (search
// results, a file offer's progress), by id. Touched only on the session's
// timer thread; an operation nobody asks about for a while is dropped.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "telvo/types.h"

namespace telvo::control {

class Operation {
  public:
    virtual ~Operation() = default;
    // Each request about the operation keeps it this much longer.
    static constexpr std::chrono::seconds kIdleLifetime{60};
    std::chrono::steady_clock::time_point expires;
};

// The new operation's id (never 0).
uint32_t addOperation(ICQSession* session, std::unique_ptr<Operation> operation);
// Null when the id is unknown or expired; finding it keeps it alive.
Operation* findOperation(ICQSession* session, uint32_t id);
void endOperation(ICQSession* session, uint32_t id);
void expireOperations(ICQSession* session);

}  // namespace telvo::control
