#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/KorvaDefaultAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

namespace
{
constexpr int kThreads = 4;

struct Block
{
    uint8_t* p;
    size_t size;
    uint8_t seed;
};

void Fill(const Block& b)
{
    for (size_t i = 0; i < b.size; ++i)
        b.p[i] = static_cast<uint8_t>(b.seed + i);
}

bool Holds(const Block& b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (b.p[i] != static_cast<uint8_t>(b.seed + i))
            return false;
    return true;
}

template <class Body> void RunThreads(Body body)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(body, t);
    for (std::thread& t : threads)
        t.join();
}

// Threads allocate from small shared blocks and free each other's allocations, so
// blocks fill, switch, overflow and are reset while others allocate.
TEST(AllocatorConcurrency, ThreadsafeLinearAllocatorSharedAcrossThreads)
{
    ThreadsafeLinearAllocator jobs(16 * 1024, 4, "jobs");
    std::mutex exchangeMutex;
    std::vector<Block> exchange;
    std::atomic<int> corrupt{0};

    RunThreads(
        [&](int thread)
        {
            std::mt19937 random(100 + thread);
            for (int step = 0; step < 3000; ++step)
            {
                const size_t size = 1 + random() % (random() % 16 == 0 ? 9000 : 600);
                Block b{static_cast<uint8_t*>(jobs.Allocate(size, 16)), size, static_cast<uint8_t>(random())};
                if (b.p == nullptr)
                {
                    ++corrupt;
                    continue;
                }
                Fill(b);
                Block victim{nullptr, 0, 0};
                {
                    std::lock_guard<std::mutex> lock(exchangeMutex);
                    exchange.push_back(b);
                    if (exchange.size() > 24)
                    {
                        const size_t i = random() % exchange.size();
                        victim = exchange[i];
                        exchange[i] = exchange.back();
                        exchange.pop_back();
                    }
                }
                if (victim.p != nullptr)
                {
                    if (!Holds(victim, victim.size))
                        ++corrupt;
                    jobs.Deallocate(victim.p);
                }
            }
        });

    for (const Block& b : exchange)
    {
        EXPECT_TRUE(Holds(b, b.size));
        jobs.Deallocate(b.p);
    }
    EXPECT_EQ(corrupt.load(), 0);
    EXPECT_EQ(jobs.GetLiveOverflowCount(), 0);
    EXPECT_EQ(jobs.GetAllocatedMemorySize(), 0u);
    EXPECT_LE(jobs.GetBlocksCreated(), 4);
}

TEST(AllocatorConcurrency, LockedTlsfAllocatorSharedAcrossThreads)
{
    // Small pools so that pools come and go and large blocks appear.
    DynamicHeapAllocator<LowLevelAllocator> heap(64 * 1024, 0, true, "heap");
    std::atomic<int> corrupt{0};
    RunThreads(
        [&](int thread)
        {
            std::mt19937 random(200 + thread);
            std::vector<Block> live;
            for (int step = 0; step < 4000; ++step)
            {
                const int op = static_cast<int>(random() % 10);
                const size_t size = 1 + random() % (random() % 32 == 0 ? 40000 : 800);
                if (op < 5 || live.empty())
                {
                    Block b{static_cast<uint8_t*>(heap.Allocate(size, 16)), size, static_cast<uint8_t>(random())};
                    if (b.p == nullptr)
                    {
                        ++corrupt;
                        continue;
                    }
                    Fill(b);
                    live.push_back(b);
                }
                else if (op < 8)
                {
                    const size_t i = random() % live.size();
                    if (!Holds(live[i], live[i].size) || !heap.Contains(live[i].p))
                        ++corrupt;
                    heap.Deallocate(live[i].p);
                    live[i] = live.back();
                    live.pop_back();
                }
                else
                {
                    Block& b = live[random() % live.size()];
                    uint8_t* q = static_cast<uint8_t*>(heap.Reallocate(b.p, size, 16));
                    if (q == nullptr)
                    {
                        ++corrupt;
                        continue;
                    }
                    Block moved{q, size, b.seed};
                    if (!Holds(moved, b.size < size ? b.size : size))
                        ++corrupt;
                    b = moved;
                    Fill(b);
                }
                if (step % 1000 == 0 && !heap.CheckIntegrity())
                    ++corrupt;
            }
            for (const Block& b : live)
            {
                if (!Holds(b, b.size))
                    ++corrupt;
                heap.Deallocate(b.p);
            }
        });
    EXPECT_EQ(corrupt.load(), 0);
    EXPECT_TRUE(heap.CheckIntegrity());
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetLargeBlockCount(), 0);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
}

// The default allocator's mutex passes from a thread that has had it to itself
// for a run of sections (which may let that thread skip the lock word) to all
// threads at once, which free each other's blocks and must take that right
// away again while the first thread is still at work. Any overlap of two
// sections loses a statistics update or a tracker bit. A fresh allocator per
// round, so that every round starts with a short run.
TEST(AllocatorConcurrency, DefaultAllocatorPassedFromOneThreadToAll)
{
    constexpr int kRounds = 60;
    std::atomic<int> corrupt{0};
    std::barrier phase(kThreads);
    std::mutex exchangeMutex;
    std::vector<Block> exchange;
    KorvaDefaultAllocator<LowLevelAllocator>* heap = nullptr;

    auto check = [&](const Block& b)
    {
        if (!Holds(b, b.size) || !heap->Contains(b.p) || heap->GetPtrSize(b.p) != b.size)
            ++corrupt;
    };
    RunThreads(
        [&](int thread)
        {
            std::mt19937 random(400 + thread);
            auto allocate = [&]
            {
                const size_t size = 1 + random() % 2000;
                Block b{static_cast<uint8_t*>(heap->Allocate(size, 16)), size, static_cast<uint8_t>(random())};
                if (b.p == nullptr)
                    ++corrupt;
                else
                    Fill(b);
                return b;
            };
            for (int round = 0; round < kRounds; ++round)
            {
                if (thread == 0)
                {
                    heap = new KorvaDefaultAllocator<LowLevelAllocator>("default");
                    // Alone: a run of sections on one thread.
                    for (int step = 0; step < 400; ++step)
                    {
                        Block b = allocate();
                        check(b);
                        heap->Deallocate(b.p);
                    }
                }
                phase.arrive_and_wait();
                // Together: every thread frees blocks the others made.
                for (int step = 0; step < 300; ++step)
                {
                    Block b = allocate();
                    Block theirs{nullptr, 0, 0};
                    {
                        std::lock_guard<std::mutex> lock(exchangeMutex);
                        exchange.push_back(b);
                        const size_t i = random() % exchange.size();
                        theirs = exchange[i];
                        exchange[i] = exchange.back();
                        exchange.pop_back();
                    }
                    check(theirs);
                    heap->Deallocate(theirs.p);
                }
                phase.arrive_and_wait();
                if (thread == 0)
                {
                    for (const Block& b : exchange)
                    {
                        check(b);
                        heap->Deallocate(b.p);
                    }
                    exchange.clear();
                    if (heap->GetAllocatedMemorySize() != 0 || heap->GetNumberOfAllocations() != 0 || heap->GetReservedMemorySize() != 0)
                        ++corrupt;
                    delete heap;
                }
                phase.arrive_and_wait();
            }
        });
    EXPECT_EQ(corrupt.load(), 0);
}

// Eight threads allocate at once (some blocks move, which untracks and tracks
// them again), then free each other's blocks. Used bytes only grow until
// everyone has allocated, so the peak must be exactly the sum of all blocks; a
// section lost, applied twice or overlapping another breaks the counts, the
// reserved bytes or the ownership answers at one end or the other.
TEST(AllocatorConcurrency, DefaultAllocatorStatisticsExactAcrossThreads)
{
    constexpr int kCallers = 8;
    constexpr int kBlocks = 400;
    constexpr int kRounds = 6;
    // The callers and the checking main thread.
    std::barrier phase(kCallers + 1);
    std::vector<std::vector<Block>> blocks(kCallers);
    std::atomic<int> corrupt{0};
    for (int round = 0; round < kRounds; ++round)
    {
        KorvaDefaultAllocator<LowLevelAllocator> heap("default");
        std::vector<std::thread> threads;
        for (int caller = 0; caller < kCallers; ++caller)
            threads.emplace_back(
                [&, caller]
                {
                    std::mt19937 random(500 + round * kCallers + caller);
                    std::vector<Block>& mine = blocks[caller];
                    for (int i = 0; i < kBlocks; ++i)
                    {
                        const size_t size = 1 + random() % 4096;
                        Block b{static_cast<uint8_t*>(heap.Allocate(size, 16)), size, static_cast<uint8_t>(random())};
                        if (b.p == nullptr)
                        {
                            ++corrupt;
                            continue;
                        }
                        Fill(b);
                        mine.push_back(b);
                        // Some blocks move, which untracks and tracks them again.
                        if (i % 8 == 0)
                        {
                            const size_t grown = size + 1 + random() % 4096;
                            uint8_t* q = static_cast<uint8_t*>(heap.Reallocate(b.p, grown, 16));
                            Block moved{q, grown, b.seed};
                            if (q == nullptr || !Holds(moved, size))
                                ++corrupt;
                            else
                            {
                                Fill(moved);
                                mine.back() = moved;
                            }
                        }
                    }
                    phase.arrive_and_wait();
                    phase.arrive_and_wait();
                    // Free the next thread's blocks.
                    for (const Block& b : blocks[(caller + 1) % kCallers])
                    {
                        if (!Holds(b, b.size) || !heap.Contains(b.p) || heap.GetPtrSize(b.p) != b.size)
                            ++corrupt;
                        if (!heap.TryDeallocate(b.p))
                            ++corrupt;
                    }
                });
        // Everyone has allocated: the statistics and the tracker hold every block.
        phase.arrive_and_wait();
        size_t used = 0;
        size_t count = 0;
        for (const std::vector<Block>& mine : blocks)
            for (const Block& b : mine)
            {
                used += b.size;
                ++count;
                if (!heap.Contains(b.p))
                    ++corrupt;
            }
        EXPECT_EQ(heap.GetNumberOfAllocations(), count);
        EXPECT_EQ(heap.GetAllocatedMemorySize(), used);
        EXPECT_EQ(heap.GetReservedMemorySize(), used + count * KorvaDefaultAllocator<LowLevelAllocator>::kBlockOverhead);
        phase.arrive_and_wait();
        for (std::thread& t : threads)
            t.join();

        EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
        EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
        EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
        // A move uncounts the old size before it counts the larger new one, and
        // every thread finished allocating before anyone freed: no moment held
        // more than the end of allocating, whatever the interleaving.
        EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), used);
        for (const std::vector<Block>& mine : blocks)
            for (const Block& b : mine)
                if (heap.Contains(b.p))
                    ++corrupt;
        for (std::vector<Block>& mine : blocks)
            mine.clear();
    }
    EXPECT_EQ(corrupt.load(), 0);
}

// Engine threads with their own stack allocators, allocating under labels of every
// kind while the others do the same.
TEST(AllocatorConcurrency, ThreadsUseTheManagerTogether)
{
    std::atomic<int> corrupt{0};
    const MemoryLabel labels[] = {MemLabel::TempAlloc, MemLabel::TempJobAlloc, MemLabel::Default, MemLabel::NewDelete, MemLabel::Texture};
    RunThreads(
        [&](int thread)
        {
            GetMemoryManager().ThreadInitialize(32 * 1024);
            std::mt19937 random(300 + thread);
            for (int step = 0; step < 2000; ++step)
            {
                const MemoryLabel label = labels[random() % 5];
                const size_t size = 1 + random() % 3000;
                Block b{static_cast<uint8_t*>(MallocWithLabel(size, 16, label)), size, static_cast<uint8_t>(thread)};
                Fill(b);
                Block grown{static_cast<uint8_t*>(ReallocWithLabel(b.p, size * 2, 16, label)), size, b.seed};
                if (!Holds(grown, size))
                    ++corrupt;
                FreeWithLabel(grown.p, label);
            }
            GetMemoryManager().ThreadCleanup();
        });
    EXPECT_EQ(corrupt.load(), 0);
}

TEST(AllocatorConcurrency, PageAllocatorCountsBlocksAtomically)
{
    PageAllocator pages(MemLabel::Default, "pages");
    RunThreads(
        [&](int)
        {
            for (int i = 0; i < 200; ++i)
                ASSERT_NE(pages.Allocate(64), nullptr);
        });
    EXPECT_EQ(pages.GetBlockCount(), kThreads * 200);
    pages.ReleaseAll();
    EXPECT_EQ(pages.GetBlockCount(), 0);
}
} // namespace
