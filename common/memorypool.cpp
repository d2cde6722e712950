#include "common/memorypool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

namespace telvo {

namespace {

constexpr size_t kFirstSlots = 64;

// Carved blocks keep the alignment the general allocator gives.
constexpr size_t kCarveAlign = 16;
// About this much memory per large allocation: small enough that removing
// contacts gives memory back, large enough that its bookkeeping is nothing.
constexpr size_t kCarveBytes = 64 * 1024;
static_assert(MemoryPool::kMaxBlock <= kCarveBytes, "every block fits one carving");

// A carved block's span: never empty, so every block has an address of its own.
size_t carvedSpan(size_t size) {
    return (std::max<size_t>(size, 1) + kCarveAlign - 1) & ~(kCarveAlign - 1);
}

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
    for (const auto& carved : m_carved) std::free(carved->base);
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
        if (!m_inUse.erase(block)) {
            size_t at = 0;
            Carved* carved = carvedAt(block, &at);
            if (carved == nullptr || (carved->starts[at] & 1) == 0)
                return 0;
            releaseCarved(carved, at);
            return 1;
        }
        m_usedBytes -= header->size;
    }
    // zeroed so that a stale reader sees an empty record rather than old data
    std::memset(block, 0, header->size);
    std::free(header);
    return 1;
}

bool MemoryPool::owns(const void* block) const {
    std::lock_guard lock(m_mutex);
    if (m_inUse.contains(block))
        return true;
    size_t at = 0;
    const Carved* carved = carvedAt(block, &at);
    return carved != nullptr && (carved->starts[at] & 1) != 0;
}

size_t MemoryPool::usedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_usedBytes;
}

size_t MemoryPool::blocksInUse() const {
    std::lock_guard lock(m_mutex);
    return m_inUse.size() + m_carvedInUse;
}

MemoryPool::Carved* MemoryPool::carvedAt(const void* block, size_t* at) const {
    auto after = std::upper_bound(m_carvedBases.begin(), m_carvedBases.end(),
                                  static_cast<const char*>(block), std::less<const char*>());
    if (after == m_carvedBases.begin())
        return nullptr;
    Carved* carved = m_carved[static_cast<size_t>(after - m_carvedBases.begin()) - 1].get();
    // compared as addresses: a pointer from elsewhere may be anywhere
    auto address = reinterpret_cast<uintptr_t>(block);
    if (address >= reinterpret_cast<uintptr_t>(carved->end()))
        return nullptr;
    auto offset = static_cast<uint32_t>(address - reinterpret_cast<uintptr_t>(carved->base));
    auto blocks = carved->starts.end() - 1;
    auto found = std::lower_bound(carved->starts.begin(), blocks, offset,
                                  [](uint32_t start, uint32_t o) { return (start & ~1u) < o; });
    if (found == blocks || (*found & ~1u) != offset)
        return nullptr;
    *at = static_cast<size_t>(found - carved->starts.begin());
    return carved;
}

void MemoryPool::releaseCarved(Carved* carved, size_t at) {
    uint32_t start = carved->starts[at] & ~1u;
    size_t span = (carved->starts[at + 1] & ~1u) - start;
    std::memset(carved->base + start, 0, span);
    carved->starts[at] = start;
    m_usedBytes -= span;
    --m_carvedInUse;
    if (--carved->live > 0)
        return;
    std::free(carved->base);
    auto found = std::lower_bound(m_carvedBases.begin(), m_carvedBases.end(), carved->base,
                                  std::less<const char*>());
    size_t index = static_cast<size_t>(found - m_carvedBases.begin());
    m_carvedBases.erase(found);
    m_carved.erase(m_carved.begin() + static_cast<std::ptrdiff_t>(index));
}

bool MemoryPool::allocateMany(const size_t* sizes, size_t count, void** blocks) {
    std::fill(blocks, blocks + count, nullptr);
    std::vector<std::unique_ptr<Carved>> made;
    size_t bytes = 0;
    size_t blocksMade = 0;
    for (size_t first = 0; first < count;) {
        // the blocks that fit one carving, oversized ones left out
        size_t span = 0;
        size_t last = first;
        for (; last < count; ++last) {
            if (sizes[last] > kMaxBlock)
                continue;
            if (span + carvedSpan(sizes[last]) > kCarveBytes)
                break;
            span += carvedSpan(sizes[last]);
        }
        if (span > 0) {
            auto carved = std::unique_ptr<Carved>(new (std::nothrow) Carved{});
            char* base = carved ? static_cast<char*>(std::calloc(1, span)) : nullptr;
            if (base == nullptr) {
                for (const auto& c : made) std::free(c->base);
                std::fill(blocks, blocks + count, nullptr);
                return false;
            }
            carved->base = base;
            carved->starts.reserve(last - first + 1);
            uint32_t offset = 0;
            for (size_t i = first; i < last; ++i) {
                if (sizes[i] > kMaxBlock)
                    continue;
                carved->starts.push_back(offset | 1);
                blocks[i] = base + offset;
                offset += static_cast<uint32_t>(carvedSpan(sizes[i]));
            }
            carved->starts.push_back(offset);
            carved->live = carved->starts.size() - 1;
            blocksMade += carved->live;
            bytes += span;
            made.push_back(std::move(carved));
        }
        first = last;
    }
    std::lock_guard lock(m_mutex);
    for (auto& carved : made) {
        auto after = std::upper_bound(m_carvedBases.begin(), m_carvedBases.end(), carved->base,
                                      std::less<const char*>());
        auto index = after - m_carvedBases.begin();
        m_carvedBases.insert(after, carved->base);
        m_carved.insert(m_carved.begin() + index, std::move(carved));
    }
    m_usedBytes += bytes;
    m_carvedInUse += blocksMade;
    return true;
}

}  // namespace telvo
