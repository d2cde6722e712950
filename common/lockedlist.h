#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace telvo {

class MemoryPool;
struct LockedList;

// Comparison of an element's data with a key: negative, zero or positive.
using ListCompare = int (*)(const void* element, const void* key);
// For-each callback: non-zero stops the walk at this element.
using ListCallback = int (*)(void* element, void* argument);

// Doubly linked lists whose elements come from a session's pool. Every
// operation may be called from any thread. An element removed while another
// thread walks the list is unlinked at once but freed only when the last walker
// is done, so a walker never follows a freed link.

// 0 and *list set; -1 when *list is not null (nothing done); -2 when out of memory.
int createList(MemoryPool* pool, LockedList** list);
// Appends a copy of data (zero-filled when data is null); the element's data or null.
void* listAppend(LockedList* list, size_t size, const void* data);
// A bulk load in two steps. First count zero-filled elements of sizes[i]
// bytes, carved from a few large blocks of the pool and not yet in the list,
// so they can be filled before anyone sees them: elements[i] is the element's
// data, or null for a size the pool refuses; false, with none made, when out
// of memory. Elements never appended go with the pool.
bool listNewElements(LockedList* list, const size_t* sizes, size_t count, void** elements);
// Then they are appended in the order given, under one lock.
void listAppendElements(LockedList* list, void* const* elements, size_t count);
// Inserts a zero-filled element before the first element that compares greater
// than key; at the end after a smaller last element, before an equal one. The
// place is found by binary search (O(log n)), so the list must be in the order
// compare describes, as lists filled only by sorted inserts are.
void* listInsertSorted(LockedList* list, size_t size, const void* key, ListCompare compare);
// 0; -1 when list or element is null or the element is not in the list.
int listRemove(LockedList* list, void* element);
// The first element for which callback returned non-zero, or null. The
// callback may remove the element it is given.
void* listForEach(LockedList* list, ListCallback callback, void* argument);
void* listFirst(LockedList* list);
void* listNext(LockedList* list, void* element);
void* listPrevious(void* element);
size_t listCount(LockedList* list);
// 0; removes every element (a null list is allowed).
int listClear(LockedList* list);
// 0; clears the list, frees its header and sets *list to null.
int destroyList(LockedList** list);

// Marks a walk with listFirst/listNext so removals by other threads are deferred.
class ListWalk {
  public:
    explicit ListWalk(LockedList* list);
    ~ListWalk();
    // Every element in list order, read under one lock. They stay allocated
    // while the walk lasts, even when other threads remove them meanwhile.
    std::vector<void*> elements() const;
    ListWalk(const ListWalk&) = delete;
    ListWalk& operator=(const ListWalk&) = delete;

  private:
    LockedList* m_list;
};

}  // namespace telvo
