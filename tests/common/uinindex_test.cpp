#include "common/uinindex.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace telvo {
namespace {

TEST(UinIndexTest, SetReplaceAndEraseOnlyWhatStillMaps) {
    UinIndex index;
    int a = 0, b = 0;
    EXPECT_EQ(index.find(7), nullptr);
    index.set(7, &a);
    index.set(0, &a);  // not a key
    EXPECT_EQ(index.find(7), &a);
    EXPECT_EQ(index.find(0), nullptr);
    index.set(7, &b);  // a refresh: the new record takes the key over
    EXPECT_EQ(index.find(7), &b);
    index.erase(7, &a);  // the old one going changes nothing
    EXPECT_EQ(index.find(7), &b);
    index.erase(7, &b);
    EXPECT_EQ(index.find(7), nullptr);
    EXPECT_EQ(index.size(), 0u);
    index.set(7, &a);  // back in the slot it had
    EXPECT_EQ(index.find(7), &a);
    EXPECT_EQ(index.size(), 1u);
}

// Keys that collide in a small table, erased ones among them, stay findable
// through every growth and after erased ones were dropped by a rehash.
TEST(UinIndexTest, GrowingKeepsEveryMappedKey) {
    UinIndex index;
    std::vector<int> values(5000);
    for (uint32_t i = 0; i < values.size(); ++i) index.set(1000 + i * 16, &values[i]);
    for (uint32_t i = 0; i < values.size(); i += 3) index.erase(1000 + i * 16, &values[i]);
    for (uint32_t i = 0; i < 5000; ++i) index.set(900000 + i, &values[i]);
    index.releaseRetired();
    index.releaseRetired();
    for (uint32_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(index.find(1000 + i * 16), i % 3 == 0 ? nullptr : &values[i]) << i;
        EXPECT_EQ(index.find(900000 + i), &values[i]) << i;
    }
    EXPECT_EQ(index.size(), 5000u + 5000u - 1667u);
}

// A reader never sees a key mapped to anything but its own value while a
// writer adds, erases and grows the table (the thread build checks the rest).
TEST(UinIndexTest, ReadersSeeWholeEntriesWhileTheTableGrows) {
    UinIndex index;
    constexpr uint32_t kKeys = 20000;
    std::vector<uint32_t> values(kKeys);
    for (uint32_t i = 0; i < kKeys; ++i) values[i] = i;
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!done.load())
            for (uint32_t key = 1; key < kKeys; key += 97)
                if (void* found = index.find(key); found != nullptr && found != &values[key])
                    ++wrong;
    });
    for (uint32_t key = 1; key < kKeys; ++key) {
        index.set(key, &values[key]);
        if (key % 5 == 0)
            index.erase(key - 1, &values[key - 1]);
    }
    done.store(true);
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(index.find(kKeys - 1), &values[kKeys - 1]);
    EXPECT_EQ(index.find(4), nullptr);
}

}  // namespace
}  // namespace telvo
