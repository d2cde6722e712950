#include "common/lockedlist.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "common/memorypool.h"

namespace telvo {

namespace {

struct OrderBlock;

struct Link {
    Link* prev;
    Link* next;
    LockedList* owner;  // null once unlinked, so a second removal is refused
    OrderBlock* block;  // its run in the order index, when the list keeps one
};

// Only steps the pointer back and reads nothing, so it can be applied to a stale element before
// contains has judged it.
Link* linkOf(void* data) {
    return static_cast<Link*>(data) - 1;
}
void* dataOf(Link* link) {
    return link ? link + 1 : nullptr;
}

// The list order cut into short runs, so a sorted insert finds its place by
// binary search and only ever shifts one run.
constexpr size_t kRunMax = 128;

// Held through a unique_ptr, so the address in Link::block stays valid while the vector of runs
// shifts.
struct OrderBlock {
    std::vector<Link*> links;
};

// runs and lasts have the same length and match index by index, and no run stays empty, since
// remove drops one that runs out. A change to a run's last element must therefore update lasts
// too.
struct OrderIndex {
    std::vector<std::unique_ptr<OrderBlock>> runs;
    // The last element of each run, side by side, so the search over runs
    // reads one array instead of every run's own.
    std::vector<Link*> lasts;

    size_t runOf(const OrderBlock* block) const {
        for (size_t i = 0; i < runs.size(); ++i)
            if (runs[i].get() == block)
                return i;
        return runs.size();
    }

    void append(Link* link) {
        if (runs.empty() || runs.back()->links.size() >= kRunMax) {
            runs.push_back(std::make_unique<OrderBlock>());
            lasts.push_back(nullptr);
        }
        runs.back()->links.push_back(link);
        lasts.back() = link;
        link->block = runs.back().get();
    }

    void insertBefore(Link* link, Link* before) {
        if (!before) {
            append(link);
            return;
        }
        OrderBlock* block = before->block;
        auto& links = block->links;
        // The new link goes in front of an existing one, so the run's last element stays the same
        // and lasts needs no update unless the run is split.
        links.insert(std::find(links.begin(), links.end(), before), link);
        link->block = block;
        if (links.size() <= kRunMax)
            return;
        // With 129 links the first 64 stay and the other 65 move to a new run right after it.
        auto second = std::make_unique<OrderBlock>();
        second->links.assign(links.begin() + static_cast<std::ptrdiff_t>(links.size() / 2),
                             links.end());
        links.resize(links.size() / 2);
        for (Link* moved : second->links) moved->block = second.get();
        size_t at = runOf(block);
        lasts[at] = links.back();
        // Reads second before the next statement moves it away and leaves the pointer null.
        lasts.insert(lasts.begin() + static_cast<std::ptrdiff_t>(at + 1), second->links.back());
        runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(at + 1), std::move(second));
    }

    void remove(Link* link) {
        OrderBlock* block = link->block;
        auto& links = block->links;
        bool wasLast = links.back() == link;
        links.erase(std::find(links.begin(), links.end(), link));
        link->block = nullptr;
        if (!links.empty() && !wasLast)
            return;
        size_t at = runOf(block);
        if (links.empty()) {
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(at));
            lasts.erase(lasts.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            lasts[at] = links.back();
        }
    }

    // The first element that compares greater than key, as a walk from the head
    // would find it in a sorted list; null when there is none.
    Link* firstGreater(const void* key, ListCompare compare) const {
        // Finds the first run whose last element is greater than key. With runs ending in 10, 20
        // and 30 and key 20, that is the third run. Its last element is known to be greater, so
        // the second search cannot run off the end.
        auto last = std::partition_point(lasts.begin(), lasts.end(),
                                         [&](Link* l) { return compare(dataOf(l), key) <= 0; });
        if (last == lasts.end())
            return nullptr;
        const auto& links = runs[static_cast<size_t>(last - lasts.begin())]->links;
        auto at = std::partition_point(links.begin(), links.end(),
                                       [&](Link* l) { return compare(dataOf(l), key) <= 0; });
        return *at;
    }
};

}  // namespace

struct LockedList {
    MemoryPool* pool;
    std::mutex mutex;
    Link* first = nullptr;
    Link* last = nullptr;
    // changed under the mutex, read without it
    std::atomic<size_t> count{0};
    int walkers = 0;
    std::vector<Link*> deferred;        // unlinked while walked; freed by the last walker
    std::unique_ptr<OrderIndex> order;  // made by the first sorted insert

    explicit LockedList(MemoryPool* p) : pool(p) {}
};

namespace {

Link* newLink(LockedList* list, size_t size) {
    return static_cast<Link*>(list->pool->allocate(sizeof(Link) + size));
}

void insertBefore(LockedList* list, Link* link, Link* before) {
    if (!before) {
        link->prev = list->last;
        link->next = nullptr;
        if (list->last)
            list->last->next = link;
        else
            list->first = link;
        list->last = link;
    } else {
        link->next = before;
        link->prev = before->prev;
        if (before->prev)
            before->prev->next = link;
        else
            list->first = link;
        before->prev = link;
    }
    link->owner = list;
    if (list->order)
        list->order->insertBefore(link, before);
    // A separate load and store lose no update because writers hold the mutex; the atomic serves
    // listCount, which reads without it.
    list->count.store(list->count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// The pool answers without reading the block, so a stale pointer is refused
// before anything reads its link.
bool contains(LockedList* list, Link* link) {
    // An unlinked element waiting in deferred is still owned by the pool, so the owner test is
    // what refuses it, along with elements of other lists on the same pool.
    return list->pool->owns(link) && link->owner == list;
}

// Caller holds the mutex. The element keeps its own links so that a walker
// standing on it can still step on.
void unlinkLocked(LockedList* list, Link* link) {
    if (link->prev)
        link->prev->next = link->next;
    else
        list->first = link->next;
    if (link->next)
        link->next->prev = link->prev;
    else
        list->last = link->prev;
    list->count.store(list->count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    link->owner = nullptr;
    if (list->order)
        list->order->remove(link);
    if (list->walkers > 0)
        list->deferred.push_back(link);
    else
        list->pool->release(link);
}

// The deferred links are taken over under the lock and released outside it, so a long queue does
// not hold up other list calls.
void endWalk(LockedList* list) {
    std::vector<Link*> release;
    {
        std::lock_guard lock(list->mutex);
        if (--list->walkers == 0)
            release.swap(list->deferred);
    }
    for (Link* link : release) list->pool->release(link);
}

// Takes the list's present order as it stands, without comparing, so elements appended earlier
// must already be sorted.
void buildOrder(LockedList* list) {
    list->order = std::make_unique<OrderIndex>();
    for (Link* at = list->first; at; at = at->next) list->order->append(at);
}

}  // namespace

int createList(MemoryPool* pool, LockedList** list) {
    if (!list || *list)
        return -1;
    if (!pool)
        return -2;
    auto* created = new (std::nothrow) LockedList(pool);
    if (!created)
        return -2;
    *list = created;
    return 0;
}

void* listAppend(LockedList* list, size_t size, const void* data) {
    if (!list)
        return nullptr;
    Link* link = newLink(list, size);
    if (!link)
        return nullptr;
    if (data)
        std::memcpy(dataOf(link), data, size);
    std::lock_guard lock(list->mutex);
    insertBefore(list, link, nullptr);
    return dataOf(link);
}

bool listNewElements(LockedList* list, const size_t* sizes, size_t count, void** elements) {
    if (!list)
        return false;
    std::vector<size_t> linked(count);
    for (size_t i = 0; i < count; ++i)
        linked[i] =
            sizes[i] > MemoryPool::kMaxBlock - sizeof(Link) ? SIZE_MAX : sizes[i] + sizeof(Link);
    if (!list->pool->allocateMany(linked.data(), count, elements))
        return false;
    for (size_t i = 0; i < count; ++i)
        if (elements[i] != nullptr)
            elements[i] = dataOf(static_cast<Link*>(elements[i]));
    return true;
}

void listAppendElements(LockedList* list, void* const* elements, size_t count) {
    if (!list)
        return;
    // Elements in an order of their own are scattered in memory: each link is
    // asked for a few steps before it is written.
    constexpr size_t kAhead = 8;
    std::lock_guard lock(list->mutex);
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count && elements[i + kAhead] != nullptr)
            __builtin_prefetch(linkOf(elements[i + kAhead]), 1);
        if (elements[i] != nullptr)
            insertBefore(list, linkOf(elements[i]), nullptr);
    }
}

void* listInsertSorted(LockedList* list, size_t size, const void* key, ListCompare compare) {
    if (!list || !compare)
        return nullptr;
    Link* link = newLink(list, size);
    if (!link)
        return nullptr;
    std::lock_guard lock(list->mutex);
    if (!list->order)
        buildOrder(list);
    // In 1, 3, 5 a key of 3 finds 5 and goes in front of it, after the equal 3. A key of 5 finds
    // nothing greater, and the check below puts it before the last element.
    Link* at = list->order->firstGreater(key, compare);
    // at the end: after a smaller last element, before an equal one
    if (!at && list->last && compare(dataOf(list->last), key) == 0)
        at = list->last;
    insertBefore(list, link, at);
    return dataOf(link);
}

int listRemove(LockedList* list, void* element) {
    if (!list || !element)
        return -1;
    // One lock covers both check and unlinking, so of two threads removing the same element one
    // gets 0 and the other -1.
    std::lock_guard lock(list->mutex);
    Link* link = linkOf(element);
    if (!contains(list, link))
        return -1;
    unlinkLocked(list, link);
    return 0;
}

void* listForEach(LockedList* list, ListCallback callback, void* argument) {
    if (!list || !callback)
        return nullptr;
    Link* at;
    {
        std::lock_guard lock(list->mutex);
        ++list->walkers;
        at = list->first;
    }
    void* found = nullptr;
    while (at) {
        Link* next;
        {
            // next is read before the callback, which may remove the element. The mutex is not
            // held during the callback, so it can call into the list, and removed elements stay
            // allocated because walkers is above zero.
            std::lock_guard lock(list->mutex);
            next = at->next;
        }
        if (callback(dataOf(at), argument)) {
            found = dataOf(at);
            break;
        }
        at = next;
    }
    endWalk(list);
    return found;
}

void* listFirst(LockedList* list) {
    if (!list)
        return nullptr;
    std::lock_guard lock(list->mutex);
    return dataOf(list->first);
}

// The element is not checked against the pool, so the caller must keep it allocated, as a ListWalk
// does. An unlinked element still has its next pointer.
void* listNext(LockedList* list, void* element) {
    if (!list || !element)
        return nullptr;
    std::lock_guard lock(list->mutex);
    return dataOf(linkOf(element)->next);
}

void* listPrevious(void* element) {
    return element ? dataOf(linkOf(element)->prev) : nullptr;
}

size_t listCount(LockedList* list) {
    return list ? list->count.load(std::memory_order_relaxed) : 0;
}

int listClear(LockedList* list) {
    if (!list)
        return 0;
    std::lock_guard lock(list->mutex);
    while (list->first) unlinkLocked(list, list->first);
    return 0;
}

int destroyList(LockedList** list) {
    if (!list || !*list)
        return 0;
    listClear(*list);
    {
        // The inner scope gives the mutex back before delete destroys it with the list.
        std::lock_guard lock((*list)->mutex);
        for (Link* link : (*list)->deferred) (*list)->pool->release(link);
    }
    delete *list;
    *list = nullptr;
    return 0;
}

ListWalk::ListWalk(LockedList* list) : m_list(list) {
    if (!m_list)
        return;
    std::lock_guard lock(m_list->mutex);
    ++m_list->walkers;
}

ListWalk::~ListWalk() {
    if (m_list)
        endWalk(m_list);
}

std::vector<void*> ListWalk::elements() const {
    std::vector<void*> out;
    if (!m_list)
        return out;
    std::lock_guard lock(m_list->mutex);
    out.reserve(m_list->count.load(std::memory_order_relaxed));
    for (Link* at = m_list->first; at; at = at->next) out.push_back(dataOf(at));
    return out;
}

}  // namespace telvo
