#pragma once

#include <cstddef>
#include <mutex>
#include <unordered_set>

namespace telvo {

// Per-session allocator. The general allocator is thread-safe, so the pool only
// keeps the contract callers rely on: zero-filled blocks, a free that refuses a
// block not in use (a stale or foreign pointer changes nothing), and every block
// released when the session ends.
class MemoryPool {
  public:
    static constexpr size_t kMaxBlock = 61412;

    MemoryPool() = default;
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A zero-filled block of size bytes, or null (size above kMaxBlock, no memory).
    void* allocate(size_t size);
    // 1 when the block was in use and is now free; 0 for null or a block not in use.
    int release(void* block);
    bool owns(const void* block) const;
    // Makes room to track count more blocks at once (a bulk load).
    void reserve(size_t count);

    size_t usedBytes() const;
    size_t blocksInUse() const;

  private:
    struct Header {
        size_t size;
    };
    mutable std::mutex m_mutex;
    std::unordered_set<void*> m_inUse;
    size_t m_usedBytes = 0;
};

}  // namespace telvo
