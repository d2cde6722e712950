#pragma once

#include <atomic>
#include <cstdint>

namespace telvo {

// A mutex of four bytes for records there are many of: uncontended it is one
// atomic exchange, contended the waiter sleeps in the kernel (atomic wait).
// States: 0 free, 1 held, 2 held with waiters.
class SmallMutex {
  public:
    void lock() {
        uint32_t state = 0;
        if (m_state.compare_exchange_strong(state, 1, std::memory_order_acquire))
            return;
        if (state != 2)
            state = m_state.exchange(2, std::memory_order_acquire);
        while (state != 0) {
            m_state.wait(2, std::memory_order_relaxed);
            state = m_state.exchange(2, std::memory_order_acquire);
        }
    }
    void unlock() {
        if (m_state.exchange(0, std::memory_order_release) == 2)
            m_state.notify_one();
    }

  private:
    std::atomic<uint32_t> m_state{0};
};

}  // namespace telvo
