#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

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
    // Zero-filled blocks of sizes[i] bytes, carved in order from a few large
    // allocations: a bulk load, where an allocation and a lock per block cost
    // more than the work. Each is released (and owned) like any other block;
    // a large allocation goes back with the last of its blocks. blocks[i] is
    // null for a size above kMaxBlock; false, with nothing allocated, when out
    // of memory.
    bool allocateMany(const size_t* sizes, size_t count, void** blocks);

    size_t usedBytes() const;
    size_t blocksInUse() const;

  private:
    struct Header {
        size_t size;
    };
    // The blocks in use: open addressing over their addresses, eight bytes a
    // slot, since a session holds one block per contact and there may be many.
    class BlockSet {
      public:
        bool insert(void* block);  // false when out of memory
        bool erase(void* block);
        bool contains(const void* block) const;
        size_t size() const { return m_count; }
        template <typename Visit>
        void forEach(Visit&& visit) const {
            for (size_t i = 0; i < m_capacity; ++i)
                if (m_slots[i] != nullptr && m_slots[i] != removed())
                    visit(m_slots[i]);
        }

      private:
        static void* removed() { return reinterpret_cast<void*>(uintptr_t(1)); }
        size_t home(const void* block) const;
        bool rehash(size_t capacity);
        std::unique_ptr<void*[]> m_slots;
        size_t m_capacity = 0;
        size_t m_count = 0;
        size_t m_used = 0;  // slots in use or marked removed
    };
    // One large allocation cut into blocks. starts holds each block's offset,
    // its lowest bit set while the block is in use (offsets are multiples of
    // kCarveAlign), and the end offset last: 4 bytes a block.
    struct Carved {
        char* base;
        std::vector<uint32_t> starts;
        size_t live;
        const char* end() const { return base + starts.back(); }
    };
    // The carved block at block, or null; its index in *at.
    Carved* carvedAt(const void* block, size_t* at) const;
    void releaseCarved(Carved* carved, size_t at);

    mutable std::mutex m_mutex;
    BlockSet m_inUse;
    std::vector<std::unique_ptr<Carved>> m_carved;  // by base address
    std::vector<const char*> m_carvedBases;         // theirs, searched without a load each
    size_t m_usedBytes = 0;
    size_t m_carvedInUse = 0;
};

}  // namespace telvo
