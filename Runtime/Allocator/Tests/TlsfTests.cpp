/*
 * Runs the tlsf functions on small private pools and looks at the result in two ways: tlsf_check,
 * which returns 0 for a consistent pool, and a walk that counts blocks and free bytes. Several
 * tests free all they took and expect a single free block, which shows that neighbours were
 * merged. The exact sizes expected here follow from the control structure and block header layout,
 * so they change with it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Allocator/Tlsf.h"

namespace
{
// Owns the memory of one pool. The members must stay in this order: they are initialised as
// declared, and control is built inside memory. The control structure lives in that memory, so
// freeing it ends the pool as well. aligned_alloc wants a size that is a multiple of 16, which the
// powers of two used here are.
struct Pool
{
    explicit Pool(size_t bytes) : bytes(bytes), memory(static_cast<char*>(aligned_alloc(16, bytes))), control(tlsf_create(memory, bytes)) {}
    ~Pool() { free(memory); }
    size_t bytes;
    char* memory;
    tlsf_t control;
};

struct WalkStats
{
    int blocks = 0;
    int usedBlocks = 0;
    size_t freeBytes = 0;
};

// Called by tlsf_walk_pool once per block; user is the WalkStats that Walk passed in. Only the
// sizes of free blocks are added up.
void Count(void*, size_t size, int used, void* user)
{
    WalkStats* s = static_cast<WalkStats*>(user);
    ++s->blocks;
    if (used)
        ++s->usedBlocks;
    else
        s->freeBytes += size;
}

WalkStats Walk(tlsf_t control)
{
    WalkStats s;
    tlsf_walk_pool(control, Count, &s);
    return s;
}

TEST(Tlsf, CreateNeedsRoomForTheControlAndOneBlock)
{
    EXPECT_EQ(tlsf_size(), 6536u);
    // 40 bytes more than the control structure, which leaves one block with 24 usable bytes, as
    // the walk below confirms.
    EXPECT_EQ(tlsf_min_create_size(), 6576u);
    alignas(16) static char memory[8192];
    testing::internal::CaptureStdout();
    EXPECT_EQ(tlsf_create(memory, 6575), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "tlsf_create: Pool size must be at least 6576 bytes.\n");
    tlsf_t control = tlsf_create(memory, 6576);
    ASSERT_NE(control, nullptr);
    const WalkStats s = Walk(control);
    EXPECT_EQ(s.blocks, 1);
    EXPECT_EQ(s.freeBytes, 24u);
    // Takes the only block whole, so even one more byte cannot be served.
    void* p = tlsf_memalign(control, 8, 24);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(tlsf_memalign(control, 8, 1), nullptr);
    EXPECT_EQ(tlsf_check(control), 0);
}

TEST(Tlsf, BlockSizesFollowTheSizeClasses)
{
    Pool pool(1 << 20);
    struct Case
    {
        size_t request, alignment, blockSize;
    };
    // Sizes are rounded up to a multiple of 8 and are at least 24: 1 gives 24, 25 gives 32, 255
    // gives 256. A stricter alignment does not make the block itself larger.
    const Case cases[] = {{1, 8, 24}, {24, 8, 24}, {25, 8, 32}, {255, 8, 256}, {1000, 8, 1000}, {1000, 64, 1000}, {100000, 4096, 100000}};
    for (const Case& c : cases)
    {
        void* p = tlsf_memalign(pool.control, c.alignment, c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
        EXPECT_EQ(tlsf_block_size(p), c.blockSize) << c.request;
        EXPECT_EQ(tlsf_check(pool.control), 0);
        tlsf_free(pool.control, p);
    }
    // Everything merged back into one free block.
    EXPECT_EQ(Walk(pool.control).blocks, 1);
    // 4 GiB, and then 2 MiB from a pool of 1 MiB: both must be refused with null and leave the
    // pool usable.
    EXPECT_EQ(tlsf_memalign(pool.control, 8, size_t(1) << 32), nullptr);
    EXPECT_EQ(tlsf_memalign(pool.control, 8, 2 << 20), nullptr);
}

TEST(Tlsf, ReallocateInPlaceWhenTheNextBlockIsFree)
{
    Pool pool(1 << 16);
    char* a = static_cast<char*>(tlsf_memalign(pool.control, 8, 100));
    memset(a, 0x5A, 100);
    // The rest of the pool behind a is one free block, so a can extend into it without moving.
    char* grown = static_cast<char*>(tlsf_realloc(pool.control, a, 8, 2000));
    EXPECT_EQ(grown, a);
    char* b = static_cast<char*>(tlsf_memalign(pool.control, 8, 100));
    // b was placed behind a's 2000 bytes, so cutting a to 50 leaves less than 2000 bytes free
    // between them, too little for the 5000 asked for next.
    char* shrunk = static_cast<char*>(tlsf_realloc(pool.control, a, 8, 50));
    EXPECT_EQ(shrunk, a);
    // The next block is used now: growing has to move.
    char* moved = static_cast<char*>(tlsf_realloc(pool.control, a, 8, 5000));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(moved[i], 0x5A);
    // A misaligned block moves too.
    char* realigned = static_cast<char*>(tlsf_realloc(pool.control, b, 1024, 100));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(realigned) % 1024, 0u);
    // Size 0 frees the block and returns null, so moved must not be freed again at the end.
    EXPECT_EQ(tlsf_realloc(pool.control, moved, 8, 0), nullptr);
    // Too large for the pool: null, and the block stays.
    EXPECT_EQ(tlsf_realloc(pool.control, realigned, 8, 1 << 20), nullptr);
    EXPECT_EQ(tlsf_check(pool.control), 0);
    tlsf_free(pool.control, realigned);
    EXPECT_EQ(Walk(pool.control).blocks, 1);
}

// Random allocations, frees and reallocations against a record of what each live
// block must hold; the pool is checked as it goes and must end as one free block.
TEST(Tlsf, RandomOperationsKeepThePoolConsistent)
{
    Pool pool(1 << 20);
    const size_t initialFree = Walk(pool.control).freeBytes;
    struct Live
    {
        uint8_t* p;
        size_t size;
        uint8_t seed;
    };
    std::vector<Live> live;
    // The fixed seed repeats the same sequence, so a step number printed by a failure can be
    // reached again with the same build.
    std::mt19937 random(1234);
    const size_t alignments[] = {8, 16, 32, 64, 256};
    // Each byte depends on both the seed and its index, modulo 256, so stray writes from a
    // neighbour and data copied to a shifted place are both likely to be noticed.
    auto fill = [](const Live& l)
    {
        for (size_t i = 0; i < l.size; ++i)
            l.p[i] = static_cast<uint8_t>(l.seed + i);
    };
    auto holds = [](const Live& l, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (l.p[i] != static_cast<uint8_t>(l.seed + i))
                return false;
        return true;
    };

    for (int step = 0; step < 20000; ++step)
    {
        const int op = static_cast<int>(random() % 10);
        // About one request in eight may be up to 20000 bytes, the others up to 300, which mixes
        // small and large blocks.
        const size_t size = 1 + random() % (random() % 8 == 0 ? 20000 : 300);
        const size_t alignment = alignments[random() % 5];
        // Half of the steps allocate, three in ten free and two in ten reallocate. With nothing
        // live, the step allocates whatever was drawn.
        if (op < 5 || live.empty())
        {
            Live l{static_cast<uint8_t*>(tlsf_memalign(pool.control, alignment, size)), size, static_cast<uint8_t>(random())};
            if (l.p == nullptr)
                continue;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(l.p) % alignment, 0u);
            ASSERT_GE(tlsf_block_size(l.p), size);
            fill(l);
            live.push_back(l);
        }
        else if (op < 8)
        {
            const size_t i = random() % live.size();
            ASSERT_TRUE(holds(live[i], live[i].size)) << step;
            tlsf_free(pool.control, live[i].p);
            // The last record fills the gap, as the order of the records does not matter.
            live[i] = live.back();
            live.pop_back();
        }
        else
        {
            Live& l = live[random() % live.size()];
            uint8_t* q = static_cast<uint8_t*>(tlsf_realloc(pool.control, l.p, alignment, size));
            // size is at least 1, so null here means a refusal and not a free: the old block must
            // still be there with its contents.
            if (q == nullptr)
            {
                ASSERT_TRUE(holds(l, l.size)) << step;
                continue;
            }
            ASSERT_EQ(reinterpret_cast<uintptr_t>(q) % alignment, 0u);
            Live moved{q, size, l.seed};
            // Only the smaller of the two sizes is carried over. The block is then filled to its
            // new size, so that later checks cover all of it.
            ASSERT_TRUE(holds(moved, l.size < size ? l.size : size)) << step;
            l = moved;
            fill(l);
        }
        if (step % 500 == 0)
        {
            ASSERT_EQ(tlsf_check(pool.control), 0) << step;
        }
    }
    for (const Live& l : live)
    {
        ASSERT_TRUE(holds(l, l.size));
        tlsf_free(pool.control, l.p);
    }
    EXPECT_EQ(tlsf_check(pool.control), 0);
    const WalkStats end = Walk(pool.control);
    EXPECT_EQ(end.blocks, 1);
    EXPECT_EQ(end.freeBytes, initialFree);
}

TEST(Tlsf, CheckCountsInconsistencies)
{
    Pool pool(1 << 16);
    char* a = static_cast<char*>(tlsf_memalign(pool.control, 8, 64));
    char* b = static_cast<char*>(tlsf_memalign(pool.control, 8, 64));
    tlsf_free(pool.control, a);
    EXPECT_EQ(tlsf_check(pool.control), 0);
    uint64_t sizeWord;
    // The word just before the user pointer holds the size. Sizes are multiples of 8, so its
    // lowest bit is free to serve as a flag; clearing it makes the freed block disagree with the
    // rest of the pool.
    memcpy(&sizeWord, a - 8, 8);
    const uint64_t corrupt = sizeWord & ~uint64_t(1);
    memcpy(a - 8, &corrupt, 8);
    EXPECT_GT(tlsf_check(pool.control), 0);
    // Put back before b is freed, because that free merges with a and relies on its header.
    memcpy(a - 8, &sizeWord, 8);
    EXPECT_EQ(tlsf_check(pool.control), 0);
    tlsf_free(pool.control, b);
}

TEST(Tlsf, DefaultWalkerPrintsEachBlock)
{
    Pool pool(1 << 16);
    void* a = tlsf_memalign(pool.control, 8, 64);
    testing::internal::CaptureStdout();
    tlsf_walk_pool(pool.control, nullptr, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    char expected[64];
    // The walker prints sizes in hexadecimal, so 64 appears as 40, and ends with the block's own
    // address, 16 bytes before the user pointer.
    snprintf(expected, sizeof(expected), "\t%p used size: 40 (%p)\n", a, static_cast<char*>(a) - 16);
    // Position 0, because a is the first block of the pool.
    EXPECT_EQ(out.find(expected), 0u) << out;
    EXPECT_NE(out.find(" free size: "), std::string::npos);
    tlsf_free(pool.control, a);
}
} // namespace
