#include "common/lockedlist.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "common/memorypool.h"

using namespace telvo;

namespace {

// The sign of the difference gives the order, so keys must lie close enough for the subtraction
// not to overflow; the tests use 0 to 210.
int compareInt(const void* element, const void* key) {
    return *static_cast<const int*>(element) - *static_cast<const int*>(key);
}

// Sorted insert leaves the element zero-filled; the caller writes the key after.
int* insertInt(LockedList* list, int value, int tag = 0) {
    auto* element = static_cast<int*>(listInsertSorted(list, 2 * sizeof(int), &value, compareInt));
    // Must be written before the next sorted insert, since compareInt reads the key from the
    // element's first int.
    element[0] = value;
    element[1] = tag;
    return element;
}

std::vector<int> tags(LockedList* list) {
    std::vector<int> out;
    for (void* e = listFirst(list); e; e = listNext(list, e))
        out.push_back(static_cast<int*>(e)[1]);
    return out;
}

class LockedListTest : public ::testing::Test {
  protected:
    MemoryPool pool;
    // createList refuses a pointer that already holds a list, so this must start as null.
    LockedList* list = nullptr;
    void SetUp() override { ASSERT_EQ(createList(&pool, &list), 0); }
    // Runs before the members are destroyed, so the list goes while its pool still exists.
    void TearDown() override { destroyList(&list); }
};

}  // namespace

TEST_F(LockedListTest, CreateTwiceKeepsTheFirstList) {
    LockedList* before = list;
    EXPECT_EQ(createList(&pool, &list), -1);
    EXPECT_EQ(list, before);
}

TEST_F(LockedListTest, SortedInsertPlacesEqualKeysAsDefined) {
    insertInt(list, 5, 1);
    insertInt(list, 5, 2);  // equal to the only element: goes before it
    EXPECT_EQ(tags(list), (std::vector<int>{2, 1}));

    listClear(list);
    insertInt(list, 1, 1);
    insertInt(list, 3, 2);
    insertInt(list, 9, 3);
    insertInt(list, 3, 4);   // equal to a middle element: after it
    insertInt(list, 9, 5);   // equal to the last: before it
    insertInt(list, 10, 6);  // larger than all: at the end
    insertInt(list, 0, 7);
    // Keys now run 0, 1, 3, 3, 9, 9, 10: tag 4 stands behind the older 3, tag 5 in front of the
    // older 9.
    EXPECT_EQ(tags(list), (std::vector<int>{7, 1, 2, 4, 5, 3, 6}));
}

// The binary search must place every element where a walk from the head would,
// across many runs of the order index and with many equal keys.
TEST_F(LockedListTest, SortedInsertMatchesAWalkFromTheHead) {
    std::vector<std::pair<int, int>> expected;  // value, tag
    for (int tag = 0; tag < 3000; ++tag) {
        // 211 is prime, so 211 tags in a row give each value once; over 3000 tags a value comes up
        // 14 or 15 times.
        int value = (tag * 7919) % 211;
        auto at = expected.begin();
        while (at != expected.end() && at->first <= value) {
            if (at + 1 == expected.end()) {
                // The last element is the special case: a larger value goes behind it, an equal
                // one in front. With 3, 9 in the list, a new 9 lands between them.
                at = at->first < value ? expected.end() : at;
                break;
            }
            ++at;
        }
        expected.insert(at, {value, tag});
        insertInt(list, value, tag);
        if (tag % 3 == 0) {  // removals empty and split runs too
            int* victim = static_cast<int*>(listFirst(list));
            for (int step = 0; step < tag % 17 && listNext(list, victim); ++step)
                victim = static_cast<int*>(listNext(list, victim));
            // Tags are unique, so the pair names one entry. It is read before listRemove, which
            // may free the victim.
            auto gone = std::find(expected.begin(), expected.end(),
                                  std::pair<int, int>{victim[0], victim[1]});
            expected.erase(gone);
            ASSERT_EQ(listRemove(list, victim), 0);
        }
    }
    std::vector<int> want;
    for (const auto& entry : expected) want.push_back(entry.second);
    EXPECT_EQ(tags(list), want);
}

TEST_F(LockedListTest, ForEachToleratesRemovalOfTheCurrentElement) {
    for (int i = 0; i < 5; ++i) insertInt(list, i, i);
    struct Context {
        LockedList* list;
        int visited;
    } context{list, 0};
    void* found = listForEach(
        list,
        [](void* e, void* arg) {
            auto* c = static_cast<Context*>(arg);
            ++c->visited;
            // Removes 0, 2 and 4 while the walk stands on them; it must still reach the next
            // element, hence five visits.
            if (static_cast<int*>(e)[0] % 2 == 0)
                listRemove(c->list, e);
            return 0;
        },
        &context);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(context.visited, 5);
    EXPECT_EQ(tags(list), (std::vector<int>{1, 3}));
}

TEST_F(LockedListTest, ForEachReturnsTheElementThatStopsTheWalk) {
    for (int i = 0; i < 5; ++i) insertInt(list, i, i * 10);
    int wanted = 3;
    void* found = listForEach(
        list,
        [](void* e, void* arg) {
            return static_cast<int*>(e)[0] == *static_cast<int*>(arg) ? 1 : 0;
        },
        &wanted);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(static_cast<int*>(found)[1], 30);
    EXPECT_EQ(static_cast<int*>(listPrevious(found))[1], 20);
}

TEST_F(LockedListTest, NullArgumentsAndForeignElements) {
    EXPECT_EQ(listFirst(nullptr), nullptr);
    EXPECT_EQ(listRemove(nullptr, nullptr), -1);
    EXPECT_EQ(listRemove(list, nullptr), -1);
    EXPECT_EQ(listClear(nullptr), 0);
    LockedList* other = nullptr;
    // Same pool, different list: the block is valid in the pool, so ownership has to be judged by
    // list.
    createList(&pool, &other);
    void* foreign = listAppend(other, 4, nullptr);
    EXPECT_EQ(listRemove(list, foreign), -1);
    EXPECT_EQ(listCount(other), 1u);
    destroyList(&other);
    EXPECT_EQ(other, nullptr);
}

TEST_F(LockedListTest, AppendCopiesOrZeroFills) {
    int value = 42;
    auto* copy = static_cast<int*>(listAppend(list, sizeof value, &value));
    auto* zero = static_cast<int*>(listAppend(list, sizeof value, nullptr));
    EXPECT_EQ(*copy, 42);
    EXPECT_EQ(*zero, 0);
    EXPECT_EQ(listNext(list, copy), zero);
    EXPECT_EQ(listNext(list, zero), nullptr);
}

TEST_F(LockedListTest, ConcurrentAppendRemoveAndWalk) {
    std::atomic<bool> stop{false};
    std::thread walker([&] {
        while (!stop) {
            // Reopened each round so that removed elements can be freed between walks; inside it,
            // a removed element may still be read.
            ListWalk walk(list);
            for (void* e = listFirst(list); e; e = listNext(list, e)) (void)static_cast<int*>(e)[0];
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                void* e = listAppend(list, sizeof(int), &i);
                listRemove(list, e);
            }
        });
    for (auto& w : writers) w.join();
    stop = true;
    walker.join();
    EXPECT_EQ(listCount(list), 0u);
}

// A bulk load: elements made first are in no list until appended, then in the
// order given, after what was there; each can be removed on its own, a sorted
// insert finds its place among them, and the rest go with the list.
TEST_F(LockedListTest, ElementsMadeInBulkJoinInTheOrderGiven) {
    insertInt(list, 0, 100);
    std::vector<size_t> sizes(500, 2 * sizeof(int));
    sizes[3] = MemoryPool::kMaxBlock;  // too large with its link
    std::vector<void*> made(sizes.size());
    ASSERT_TRUE(listNewElements(list, sizes.data(), sizes.size(), made.data()));
    EXPECT_EQ(made[3], nullptr);
    EXPECT_EQ(listCount(list), 1u);
    // appended backwards, keys rising in list order
    std::vector<void*> order(made.rbegin(), made.rend());
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] != nullptr) {
            static_cast<int*>(order[i])[0] = 10 * static_cast<int>(i + 1);
            static_cast<int*>(order[i])[1] = static_cast<int>(i + 1);
        }
    listAppendElements(list, order.data(), order.size());
    ASSERT_EQ(listCount(list), 500u);
    std::vector<int> expected{100};
    for (int i = 1; i <= 500; ++i)
        if (order[static_cast<size_t>(i - 1)] != nullptr)
            expected.push_back(i);
    EXPECT_EQ(tags(list), expected);

    EXPECT_EQ(listRemove(list, order[10]), 0);
    EXPECT_EQ(listRemove(list, order[10]), -1);  // gone already
    insertInt(list, 115, 9999);                  // between keys 110 and 120
    auto after = tags(list);
    auto at = std::find(after.begin(), after.end(), 9999);
    ASSERT_NE(at, after.end());
    EXPECT_EQ(*(at - 1), 10);
    EXPECT_EQ(*(at + 1), 12);
}
