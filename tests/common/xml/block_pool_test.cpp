/*
 * Checks a block pool from one thread and then from four: a freed block comes back, zeroed, for a
 * later request of a similar size, and destroying the pool clears the caller's pointer.
 */
#include "common/xml/block_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace hx_xml;

TEST(BlockPool, ClassesReuseFreedBlocks)
{
    BlockPool* pool = nullptr;
    ASSERT_EQ(BlockPool_Create(&pool, false), HX_OK);
    struct Case {
        size_t size;
        size_t sameClassAs;  // a size whose freed block the request takes again
    } cases[] = {{1, 32}, {100, 128}, {129, 512}, {2048, 1025}};
    for (const auto& c : cases) {
        void* first = BlockPool_Alloc(pool, c.sameClassAs);
        ASSERT_NE(first, nullptr);
        // Dirties the block first, since memory that was zero from the start would pass the check
        // below without the pool clearing anything.
        std::memset(first, 0xAB, c.sameClassAs);
        BlockPool_Free(pool, first);
        void* again = BlockPool_Alloc(pool, c.size);
        EXPECT_EQ(again, first) << c.size;
        EXPECT_EQ(static_cast<unsigned char*>(again)[0], 0) << "blocks come back zeroed";
        BlockPool_Free(pool, again);
    }
    void* big = BlockPool_Alloc(pool, 5000);  // straight from the heap
    ASSERT_NE(big, nullptr);
    void* kept = BlockPool_Alloc(pool, 64);  // never freed: the pool's destruction releases it
    ASSERT_NE(kept, nullptr);
    BlockPool_Free(pool, big);
    BlockPool_Destroy(&pool);
    EXPECT_EQ(pool, nullptr);
}

TEST(BlockPool, GuardedPoolSharedByThreads)
{
    BlockPool* pool = nullptr;
    ASSERT_EQ(BlockPool_Create(&pool, true), HX_OK);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([pool, t] {
            for (int i = 0; i < 2000; ++i) {
                // Sizes stay between 0 and 2999; i = 0 with t = 0 asks for 0 bytes, and that
                // request must give a block too.
                void* p = BlockPool_Alloc(pool, static_cast<size_t>((i * 37 + t) % 3000));
                ASSERT_NE(p, nullptr);
                BlockPool_Free(pool, p);
            }
        });
    // The threads hold the raw pool pointer, so they must end before the pool is destroyed.
    for (auto& th : threads)
        th.join();
    BlockPool_Destroy(&pool);
}
