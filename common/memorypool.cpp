/*
 * Hands out zero-filled blocks, each behind a small header that holds its size, and records their
 * addresses in a set guarded by one mutex. Releasing looks the address up in that set before the
 * header is read, and the destructor frees what the set still holds.
 */
#include "common/memorypool.h"

#include <cstdlib>
#include <cstring>

namespace telvo {

MemoryPool::~MemoryPool() {
    for (void* block : m_inUse) std::free(static_cast<Header*>(block) - 1);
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
    m_inUse.insert(block);
    m_usedBytes += size;
    return block;
}

int MemoryPool::release(void* block) {
    if (!block)
        return 0;
    Header* header = static_cast<Header*>(block) - 1;
    {
        std::lock_guard lock(m_mutex);
        // The erase both tests and claims the block: of two threads releasing the same one, only
        // the first goes on to free it.
        if (m_inUse.erase(block) == 0)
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
    return m_inUse.count(const_cast<void*>(block)) != 0;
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
    m_inUse.reserve(m_inUse.size() + count);
}

}  // namespace telvo
