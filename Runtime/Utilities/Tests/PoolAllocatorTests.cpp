/*
 * Checks size rounding, block order, refusals and the life of registered pools through the public
 * calls. The bubble count serves as witness in many places: it shows whether a request was met
 * from the free list, took new memory or was refused before taking it. Log text tells the two
 * kinds of refusal apart.
 */
#include "Runtime/Utilities/PoolAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "Runtime/Utilities/Tests/CaptureLog.h"

TEST(PoolAllocator, SizesAreRaisedToTheMinimumBlockAndWholePages)
{
    // The first case raises block size 3 to 8 and bubble size 5000 to 8192, which gives 1024
    // blocks. In the third, 1365 blocks of 24 bytes fill 32760 of 32768 bytes.
    struct Case
    {
        uint32_t block, bubble, expectedBlock, expectedBubble, expectedPerBubble;
    } const cases[] = {
        {3, 5000, 8, 8192, 1024},
        {8, 4096, 8, 4096, 512},
        {24, 0x8000, 24, 0x8000, 1365},
        {12, 1, 12, 4096, 341},
    };
    for (const Case& c : cases)
    {
        PoolAllocator pool(c.block, c.bubble, MemLabel::PoolAlloc, 16);
        EXPECT_EQ(pool.GetBlockSize(), c.expectedBlock) << c.block;
        EXPECT_EQ(pool.GetBubbleSize(), c.expectedBubble) << c.bubble;
        EXPECT_EQ(pool.GetBlocksPerBubble(), c.expectedPerBubble) << c.block;
    }
}

TEST(PoolAllocator, HandsOutEveryBlockOfABubbleInAddressOrderThenTakesAnother)
{
    // 12-byte blocks: the free-list links sit at unaligned addresses.
    PoolAllocator pool(12, 4096, MemLabel::PoolAlloc, 16);
    // 4096 / 12 makes 341 blocks, all expected from the first bubble.
    std::vector<char*> blocks;
    for (uint32_t i = 0; i < pool.GetBlocksPerBubble(); ++i)
        blocks.push_back(static_cast<char*>(pool.Allocate(12)));
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    for (size_t i = 1; i < blocks.size(); ++i)
        ASSERT_EQ(blocks[i], blocks[0] + i * 12);
    // Blocks are whole and independent.
    for (char* block : blocks)
        std::memset(block, 0xAB, 12);

    // With all 341 blocks out the list is empty, so this request takes a second bubble. The fill
    // before it overwrote the old links, which a block in use no longer needs.
    char* next = static_cast<char*>(pool.Allocate());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
    EXPECT_EQ(std::set<char*>(blocks.begin(), blocks.end()).count(next), 0u);
}

TEST(PoolAllocator, FreedBlocksAreReusedLastInFirstOut)
{
    PoolAllocator pool(32, 4096, MemLabel::PoolAlloc, 16);
    void* a = pool.Allocate(32);
    void* b = pool.Allocate(32);
    pool.Deallocate(a);
    pool.Deallocate(b);
    // Null must leave the list as it is, with b at the head and a behind it.
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
}

TEST(PoolAllocator, RequestAboveBlockSizeIsLoggedAndRefused)
{
    PoolAllocator pool(3, 4096, MemLabel::PoolAlloc, 16);
    // Starts as a non-null value, so that the null seen below must come from Allocate.
    void* block = reinterpret_cast<void*>(1);
    // Block size 3 was raised to 8, so 9 is the smallest request that is refused. The size test
    // comes before the free list is looked at, so no bubble is taken.
    std::string log = CaptureLog([&] { block = pool.Allocate(9); });
    EXPECT_EQ(block, nullptr);
    EXPECT_NE(log.find("requested larger amount than block size! requested: 9, blocksize: 8"), std::string::npos) << log;
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
}

TEST(PoolAllocator, BubbleSmallerThanABlockYieldsNothingAndTakesNoMemory)
{
    PoolAllocator pool(5000, 4096, MemLabel::PoolAlloc, 16);
    // 4096 / 5000 gives no blocks, so AddBubble gives up before allocating, on the repeated
    // requests as well.
    for (int i = 0; i < 3; ++i)
    {
        std::string log = CaptureLog([&] { EXPECT_EQ(pool.Allocate(), nullptr); });
        EXPECT_NE(log.find("out of memory!"), std::string::npos) << log;
    }
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
}

TEST(PoolAllocator, FreeAllBubblesStartsOver)
{
    PoolAllocator pool(64, 4096, MemLabel::PoolAlloc, 64);
    for (int i = 0; i < 200; ++i)
        ASSERT_NE(pool.Allocate(), nullptr);
    // A bubble holds 64 blocks of 64 bytes; three give 192, so 200 blocks need a fourth.
    EXPECT_EQ(pool.GetBubbleCount(), 4u);
    pool.FreeAllBubbles();
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    void* block = pool.Allocate();
    ASSERT_NE(block, nullptr);
    // The first block sits at the start of its bubble and so has the bubble's alignment of 64.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
}

TEST(PoolAllocator, RegisteredPoolsLiveUntilTheRegistryCleansUp)
{
    // Created with the same label that the pool list uses when it deletes its pools.
    PoolAllocator* pool = KORVA_NEW(PoolAllocator, MemLabel::PoolAlloc, 16, 4096, MemLabel::PoolAlloc, 16);
    // Registered before the start-up pass: the list is made on demand and the
    // pool is still destroyed at clean-up (a leak for LeakSanitizer otherwise).
    RegisterPoolAllocator(pool);
    ASSERT_NE(pool->Allocate(), nullptr);
    // CreatePoolList runs again here and keeps the existing list, so the pool registered earlier
    // is not lost.
    InitCleanupRegistry::InitializeAll();
    InitCleanupRegistry::CleanupAll();
}
