/*
 * Checks that a memory pool hands out zeroed blocks, counts what is in use, and turns away
 * pointers and sizes it cannot serve.
 */
#include "common/memorypool.h"

#include <cstring>
#include <gtest/gtest.h>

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
