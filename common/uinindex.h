#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace telvo {

// Key (a UIN, never 0) to pointer, read without a lock: an open-addressed
// table a reader probes with plain loads while writers, one at a time, fill
// it so that every state a reader can see is whole. A table that grows is
// replaced; the old one stays readable until releaseRetired() is called
// twice, so a reader that started in it finishes in it.
class UinIndex {
  public:
    UinIndex();
    ~UinIndex();
    UinIndex(const UinIndex&) = delete;
    UinIndex& operator=(const UinIndex&) = delete;

    // The pointer last set for key, or null.
    void* find(uint32_t key) const;
    // Maps key to value (replacing what it mapped to); key 0 is refused.
    void set(uint32_t key, void* value);
    // set() for each pair in turn under one lock (a bulk load); key 0 is skipped.
    void setMany(const uint32_t* keys, void* const* values, size_t count);
    // Unmaps key, but only while it still maps to value.
    void erase(uint32_t key, const void* value);
    // Makes room for count more keys without growing on the way.
    void reserve(size_t count);
    size_t size() const { return m_live.load(std::memory_order_relaxed); }
    // Frees the tables replaced before the previous call.
    void releaseRetired();

  private:
    struct Slot {
        std::atomic<uint32_t> key{0};
        std::atomic<void*> value{nullptr};
    };
    struct Table {
        explicit Table(size_t capacity) : mask(capacity - 1), slots(new Slot[capacity]) {}
        size_t mask;
        std::unique_ptr<Slot[]> slots;
    };

    static size_t home(uint32_t key, size_t mask);
    Slot* slotFor(Table& table, uint32_t key);  // its slot, or the empty one it would take
    void growFor(size_t keys);                  // caller holds the mutex
    void setLocked(uint32_t key, void* value);

    std::atomic<Table*> m_table;
    std::unique_ptr<Table> m_current;
    std::vector<std::unique_ptr<Table>> m_retiring;
    std::vector<std::unique_ptr<Table>> m_retired;
    size_t m_used = 0;  // slots with a key, mapped or not
    std::atomic<size_t> m_live{0};
    std::mutex m_mutex;
};

}  // namespace telvo
