#include "common/memorypool.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace telvo {

namespace {

constexpr size_t kFirstSlots = 64;

// at most 4 in 5 slots in use or marked: probes stay short, the table small
bool tooFull(size_t used, size_t capacity) {
    return used * 5 > capacity * 4;
}

}  // namespace

size_t MemoryPool::BlockSet::home(const void* block) const {
    // blocks are 16-byte aligned: the low bits say nothing
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(block) >> 4) * 0x9E3779B97F4A7C15ull >>
                               20) &
           (m_capacity - 1);
}

bool MemoryPool::BlockSet::rehash(size_t capacity) {
    std::unique_ptr<void*[]> slots(new (std::nothrow) void*[capacity]());
    if (!slots)
        return false;
    std::unique_ptr<void*[]> old = std::move(m_slots);
    size_t oldCapacity = m_capacity;
    m_slots = std::move(slots);
    m_capacity = capacity;
    m_used = m_count;
    for (size_t i = 0; i < oldCapacity; ++i) {
        void* block = old[i];
        if (block == nullptr || block == removed())
            continue;
        size_t at = home(block);
        while (m_slots[at] != nullptr) at = (at + 1) & (m_capacity - 1);
        m_slots[at] = block;
    }
    return true;
}

void MemoryPool::BlockSet::reserve(size_t count) {
    size_t capacity = m_capacity ? m_capacity : kFirstSlots;
    while (tooFull(m_count + count, capacity)) capacity *= 2;
    if (capacity != m_capacity)
        rehash(capacity);
}

bool MemoryPool::BlockSet::insert(void* block) {
    if (m_capacity == 0 || tooFull(m_used + 1, m_capacity)) {
        size_t capacity = m_capacity ? m_capacity : kFirstSlots;
        // marked slots are dropped by the rehash: grow only when that is not enough
        while (tooFull(m_count + 1, capacity) || tooFull(m_count * 2, capacity)) capacity *= 2;
        if (!rehash(capacity))
            return false;
    }
    size_t at = home(block);
    while (m_slots[at] != nullptr && m_slots[at] != removed()) at = (at + 1) & (m_capacity - 1);
    if (m_slots[at] == nullptr)
        ++m_used;
    m_slots[at] = block;
    ++m_count;
    return true;
}

bool MemoryPool::BlockSet::contains(const void* block) const {
    if (m_capacity == 0 || block == nullptr || block == removed())
        return false;
    for (size_t at = home(block); m_slots[at] != nullptr; at = (at + 1) & (m_capacity - 1))
        if (m_slots[at] == block)
            return true;
    return false;
}

bool MemoryPool::BlockSet::erase(void* block) {
    if (m_capacity == 0 || block == nullptr || block == removed())
        return false;
    for (size_t at = home(block); m_slots[at] != nullptr; at = (at + 1) & (m_capacity - 1))
        if (m_slots[at] == block) {
            m_slots[at] = removed();
            --m_count;
            return true;
        }
    return false;
}

MemoryPool::~MemoryPool() {
    m_inUse.forEach([](void* block) { std::free(static_cast<Header*>(block) - 1); });
}

void* MemoryPool::allocate(size_t size) {
    if (size > kMaxBlock)
        return nullptr;
    auto* header = static_cast<Header*>(std::calloc(1, sizeof(Header) + size));
    if (!header)
        return nullptr;
    header->size = size;
    void* block = header + 1;
    std::lock_guard lock(m_mutex);
    if (!m_inUse.insert(block)) {
        std::free(header);
        return nullptr;
    }
    m_usedBytes += size;
    return block;
}

int MemoryPool::release(void* block) {
    if (!block)
        return 0;
    Header* header = static_cast<Header*>(block) - 1;
    {
        std::lock_guard lock(m_mutex);
        if (!m_inUse.erase(block))
            return 0;
        m_usedBytes -= header->size;
    }
    // zeroed so that a stale reader sees an empty record rather than old data
    std::memset(block, 0, header->size);
    std::free(header);
    return 1;
}

bool MemoryPool::owns(const void* block) const {
    std::lock_guard lock(m_mutex);
    return m_inUse.contains(block);
}

size_t MemoryPool::usedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_usedBytes;
}

size_t MemoryPool::blocksInUse() const {
    std::lock_guard lock(m_mutex);
    return m_inUse.size();
}

void MemoryPool::reserve(size_t count) {
    std::lock_guard lock(m_mutex);
    m_inUse.reserve(count);
}

}  // namespace telvo
