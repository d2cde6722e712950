#include "common/memorypool.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using telvo::MemoryPool;

TEST(MemoryPool, BlocksAreZeroFilledAndFreedOnce) {
    MemoryPool pool;
    auto* block = static_cast<unsigned char*>(pool.allocate(100));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(block[i], 0);
    std::memset(block, 0xAB, 100);
    EXPECT_EQ(pool.usedBytes(), 100u);
    EXPECT_EQ(pool.release(block), 1);
    EXPECT_EQ(pool.release(block), 0);  // stale pointer: nothing happens
    EXPECT_EQ(pool.release(nullptr), 0);
    EXPECT_EQ(pool.usedBytes(), 0u);
}

TEST(MemoryPool, RefusesForeignBlocksAndOversizedRequests) {
    MemoryPool pool;
    int onStack = 0;
    EXPECT_EQ(pool.release(&onStack), 0);
    EXPECT_EQ(pool.allocate(MemoryPool::kMaxBlock + 1), nullptr);
    // The limit itself is still granted; one byte more is refused.
    EXPECT_NE(pool.allocate(MemoryPool::kMaxBlock), nullptr);
}

TEST(MemoryPool, ReleasesEverythingAtEnd) {
    // checked by the sanitizer build: no leak when blocks stay in use
    MemoryPool pool;
    // The pointers are dropped, leaving the pool's destructor to free all 50 blocks.
    for (int i = 0; i < 50; ++i) pool.allocate(32);
    EXPECT_EQ(pool.blocksInUse(), 50u);
}

// Blocks carved from shared allocations keep the contract of single ones:
// zero-filled, freed once each without touching their neighbours, a pointer
// into a block or between carvings refused, and all of it gone with the pool
// (the sanitizer build checks that nothing is freed twice or leaked).
TEST(MemoryPool, CarvedBlocksAreFreedOneByOne) {
    MemoryPool pool;
    // enough for several carvings; one too large, one empty
    std::vector<size_t> sizes;
    for (size_t i = 0; i < 2000; ++i) sizes.push_back(40 + i % 300);
    sizes[6] = MemoryPool::kMaxBlock + 1;
    sizes[8] = 0;
    std::vector<void*> blocks(sizes.size());
    ASSERT_TRUE(pool.allocateMany(sizes.data(), sizes.size(), blocks.data()));
    EXPECT_EQ(blocks[6], nullptr);
    EXPECT_EQ(pool.blocksInUse(), sizes.size() - 1);
    for (size_t i = 0; i < sizes.size(); ++i) {
        auto* bytes = static_cast<unsigned char*>(blocks[i]);
        if (bytes == nullptr)
            continue;
        ASSERT_TRUE(std::all_of(bytes, bytes + sizes[i], [](unsigned char b) { return b == 0; }));
        std::memset(bytes, static_cast<int>(i & 0x7F) + 1, sizes[i]);
    }
    EXPECT_NE(blocks[8], blocks[9]);  // an empty block has an address of its own
    auto* inside = static_cast<char*>(blocks[10]) + 8;
    EXPECT_FALSE(pool.owns(inside));
    EXPECT_EQ(pool.release(inside), 0);

    // every other block: the rest keep their bytes
    for (size_t i = 0; i < blocks.size(); i += 2)
        EXPECT_EQ(pool.release(blocks[i]), blocks[i] ? 1 : 0);
    for (size_t i = 1; i < blocks.size(); i += 2) {
        auto* bytes = static_cast<unsigned char*>(blocks[i]);
        ASSERT_TRUE(pool.owns(bytes));
        unsigned char mark = static_cast<unsigned char>((i & 0x7F) + 1);
        ASSERT_TRUE(std::all_of(bytes, bytes + sizes[i], [&](unsigned char b) {
            return b == mark;
        })) << i;
    }
    EXPECT_EQ(pool.release(blocks[0]), 0);  // freed already
    EXPECT_FALSE(pool.owns(blocks[0]));
    // the odd ones free whole carvings now, one after another
    for (size_t i = 1; i < blocks.size(); i += 2) ASSERT_EQ(pool.release(blocks[i]), 1) << i;
    EXPECT_EQ(pool.blocksInUse(), 0u);
    EXPECT_EQ(pool.usedBytes(), 0u);
    EXPECT_EQ(pool.release(blocks[1]), 0);

    // a carving left in use goes with the pool
    ASSERT_TRUE(pool.allocateMany(sizes.data(), 100, blocks.data()));
    void* single = pool.allocate(16);
    EXPECT_TRUE(pool.owns(single));
    EXPECT_EQ(pool.blocksInUse(), 100u);
}
