#include "common/lockedlist.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "common/memorypool.h"

namespace telvo {

namespace {

struct Link {
    Link* prev;
    Link* next;
    size_t size;
};

Link* linkOf(void* data) {
    return static_cast<Link*>(data) - 1;
}
void* dataOf(Link* link) {
    return link ? link + 1 : nullptr;
}

}  // namespace

struct LockedList {
    MemoryPool* pool;
    std::mutex mutex;
    Link* first = nullptr;
    Link* last = nullptr;
    size_t count = 0;
    int walkers = 0;
    std::vector<Link*> deferred;  // unlinked while walked; freed by the last walker

    explicit LockedList(MemoryPool* p) : pool(p) {}
};

namespace {

Link* newLink(LockedList* list, size_t size) {
    auto* link = static_cast<Link*>(list->pool->allocate(sizeof(Link) + size));
    if (link)
        link->size = size;
    return link;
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
    ++list->count;
}

bool contains(LockedList* list, Link* link) {
    for (Link* l = list->first; l; l = l->next)
        if (l == link)
            return true;
    return false;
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
    --list->count;
    if (list->walkers > 0)
        list->deferred.push_back(link);
    else
        list->pool->release(link);
}

void endWalk(LockedList* list) {
    std::vector<Link*> release;
    {
        std::lock_guard lock(list->mutex);
        if (--list->walkers == 0)
            release.swap(list->deferred);
    }
    for (Link* link : release) list->pool->release(link);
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

void* listInsertSorted(LockedList* list, size_t size, const void* key, ListCompare compare) {
    if (!list || !compare)
        return nullptr;
    Link* link = newLink(list, size);
    if (!link)
        return nullptr;
    std::lock_guard lock(list->mutex);
    Link* at = list->first;
    while (at && compare(dataOf(at), key) <= 0) {
        if (!at->next) {
            // at the end: after a smaller last element, before an equal one
            at = compare(dataOf(at), key) < 0 ? nullptr : at;
            break;
        }
        at = at->next;
    }
    insertBefore(list, link, at);
    return dataOf(link);
}

int listRemove(LockedList* list, void* element) {
    if (!list || !element)
        return -1;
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
    if (!list)
        return 0;
    std::lock_guard lock(list->mutex);
    return list->count;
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

}  // namespace telvo
