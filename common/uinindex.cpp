#include "common/uinindex.h"

namespace telvo {

namespace {

constexpr size_t kFirstCapacity = 16;

// Slots in use (mapped or not) at most 2 in 3: a lookup mostly reads one
// cache line, which at 100,000 contacts matters more than the table's size.
bool tooFull(size_t used, size_t capacity) {
    return used * 3 > capacity * 2;
}

}  // namespace

UinIndex::UinIndex() : m_current(std::make_unique<Table>(kFirstCapacity)) {
    m_table.store(m_current.get(), std::memory_order_release);
}

UinIndex::~UinIndex() = default;

size_t UinIndex::home(uint32_t key, size_t mask) {
    return (static_cast<size_t>(key) * 0x9E3779B97F4A7C15ull >> 32) & mask;
}

void* UinIndex::find(uint32_t key) const {
    if (key == 0)
        return nullptr;
    const Table* table = m_table.load(std::memory_order_acquire);
    for (size_t at = home(key, table->mask);; at = (at + 1) & table->mask) {
        const Slot& slot = table->slots[at];
        uint32_t seen = slot.key.load(std::memory_order_acquire);
        if (seen == key)
            return slot.value.load(std::memory_order_acquire);
        if (seen == 0)
            return nullptr;
    }
}

UinIndex::Slot* UinIndex::slotFor(Table& table, uint32_t key) {
    for (size_t at = home(key, table.mask);; at = (at + 1) & table.mask) {
        Slot& slot = table.slots[at];
        uint32_t seen = slot.key.load(std::memory_order_relaxed);
        if (seen == key || seen == 0)
            return &slot;
    }
}

void UinIndex::growFor(size_t keys) {
    size_t capacity = m_current->mask + 1;
    if (!tooFull(keys, capacity))
        return;
    // only mapped keys move: unmapped ones are left behind with the old table
    size_t live = m_live.load(std::memory_order_relaxed);
    size_t wanted = keys - m_used + live;
    while (tooFull(wanted, capacity) || capacity < kFirstCapacity) capacity *= 2;
    auto grown = std::make_unique<Table>(capacity);
    for (size_t i = 0; i <= m_current->mask; ++i) {
        Slot& old = m_current->slots[i];
        void* value = old.value.load(std::memory_order_relaxed);
        uint32_t key = old.key.load(std::memory_order_relaxed);
        if (key == 0 || value == nullptr)
            continue;
        Slot* slot = slotFor(*grown, key);
        slot->value.store(value, std::memory_order_relaxed);
        slot->key.store(key, std::memory_order_relaxed);
    }
    m_used = live;
    m_table.store(grown.get(), std::memory_order_release);
    m_retiring.push_back(std::move(m_current));
    m_current = std::move(grown);
}

void UinIndex::set(uint32_t key, void* value) {
    std::lock_guard lock(m_mutex);
    setLocked(key, value);
}

void UinIndex::setMany(const uint32_t* keys, void* const* values, size_t count) {
    std::lock_guard lock(m_mutex);
    growFor(m_used + count);
    // the keys' slots are scattered: each is asked for a few keys ahead
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count)
            __builtin_prefetch(&m_current->slots[home(keys[i + kAhead], m_current->mask)], 1);
        setLocked(keys[i], values[i]);
    }
}

void UinIndex::setLocked(uint32_t key, void* value) {
    if (key == 0 || value == nullptr)
        return;
    growFor(m_used + 1);
    Slot* slot = slotFor(*m_current, key);
    void* before = slot->value.load(std::memory_order_relaxed);
    // the value first: a reader that sees the key sees its value
    slot->value.store(value, std::memory_order_release);
    if (slot->key.load(std::memory_order_relaxed) == 0) {
        slot->key.store(key, std::memory_order_release);
        ++m_used;
    }
    if (before == nullptr)
        m_live.fetch_add(1, std::memory_order_relaxed);
}

void UinIndex::erase(uint32_t key, const void* value) {
    if (key == 0)
        return;
    std::lock_guard lock(m_mutex);
    Slot* slot = slotFor(*m_current, key);
    if (slot->key.load(std::memory_order_relaxed) != key ||
        slot->value.load(std::memory_order_relaxed) != value)
        return;
    // the key stays as a marker, so probes for keys behind it go on
    slot->value.store(nullptr, std::memory_order_release);
    m_live.fetch_sub(1, std::memory_order_relaxed);
}

void UinIndex::reserve(size_t count) {
    std::lock_guard lock(m_mutex);
    growFor(m_used + count);
}

void UinIndex::releaseRetired() {
    std::lock_guard lock(m_mutex);
    m_retired = std::move(m_retiring);
    m_retiring.clear();
}

}  // namespace telvo
