/*
 * Checks the allocators for short-lived memory: StackAllocator, the thread-local TLSAllocator over
 * it, ThreadsafeLinearAllocator, and the macro for scoped buffers. Most tests build their own
 * small allocator, so that its limits can be reached with few calls, and then compare pointers,
 * byte counters and logged messages. What does not fit goes to allocators of the memory manager,
 * which the whole process shares, so those counters are compared with a value read beforehand.
 * Many sizes are chosen to fall just on one side of a limit, and changing a header size or a
 * rounding rule moves them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/ScopedAllocation.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
// Returns the allocator behind TempOverflow, the label the stack allocators in these tests are
// given for requests that do not fit.
BaseAllocator& DefaultLabelAllocator()
{
    return *GetMemoryManager().GetAllocator(MemLabel::TempOverflow);
}

TEST(StackAllocator, FreesOutOfOrderAreReclaimedWithTheBlocksAbove)
{
    StackAllocator stack(4096, MemLabel::TempOverflow, "stack");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(100, 16);
    void* c = stack.Allocate(100, 16);
    EXPECT_EQ(stack.GetTop(), c);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 300u);
    // Three live blocks with 16 bytes of bookkeeping each. These bytes are counted apart from the
    // 300 that were asked for.
    EXPECT_EQ(stack.GetBookKeepingMemorySize(), 48u);
    EXPECT_EQ(stack.GetReservedMemorySize(), 4096u);

    // A block below the top is only marked as free. Its bytes leave the counter at once, but its
    // space cannot be reused while c lies above it.
    stack.Deallocate(b);
    EXPECT_EQ(stack.GetTop(), c);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 200u);
    // Freeing the top also drops the freed blocks directly below it, so the top passes over b and
    // stops at a, the first one still live.
    stack.Deallocate(c);
    EXPECT_EQ(stack.GetTop(), a);
    // B's space is back: the next block starts where B started.
    void* b2 = stack.Allocate(100, 16);
    EXPECT_EQ(b2, b);
    stack.Deallocate(b2);
    stack.Deallocate(a);
    EXPECT_EQ(stack.GetTop(), nullptr);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(stack.GetBookKeepingMemorySize(), 0u);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0u);
    // The peak keeps the highest total: 300 with a, b and c live. Later, a and b2 came to 200
    // only.
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), 300u);
}

TEST(StackAllocator, AlignmentAndContains)
{
    StackAllocator stack(4096, MemLabel::TempOverflow, "stack");
    char* a = static_cast<char*>(stack.Allocate(3, 16));
    char* b = static_cast<char*>(stack.Allocate(10, 256));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 256, 0u);
    // The size is the one requested; the padding that brings b to a multiple of 256 is not part of
    // it.
    EXPECT_EQ(stack.GetPtrSize(b), 10u);
    EXPECT_TRUE(stack.Contains(a));
    EXPECT_TRUE(stack.Contains(b + 5));
    int local = 0;
    EXPECT_FALSE(stack.Contains(&local));
    stack.Deallocate(b);
    stack.Deallocate(a);
    // With no live block left, even an address inside the buffer no longer counts as contained.
    EXPECT_FALSE(stack.Contains(a));
}

TEST(StackAllocator, OverflowGoesToTheOverflowLabelAndBack)
{
    // Room for one block of 200 bytes but not for two, so the second request has to leave the
    // buffer.
    StackAllocator stack(256, MemLabel::TempOverflow, "stack");
    BaseAllocator& overflow = DefaultLabelAllocator();
    void* inside = stack.Allocate(200, 16);
    EXPECT_TRUE(stack.InBuffer(inside));
    const size_t before = overflow.GetAllocatedMemorySize();
    void* outside = stack.Allocate(200, 16);
    ASSERT_NE(outside, nullptr);
    EXPECT_FALSE(stack.InBuffer(outside));
    EXPECT_TRUE(overflow.Contains(outside));
    EXPECT_TRUE(stack.Contains(outside));
    EXPECT_EQ(overflow.GetAllocatedMemorySize(), before + 200);
    // The stack counts only what lies in its own buffer; the outside block is in the overflow
    // allocator's figures.
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 200u);

    // A block that lives outside is resized by the overflow allocator, and Deallocate on the stack
    // sends it back there, so callers need not know where a block lies.
    char* grown = static_cast<char*>(stack.Reallocate(outside, 400, 16));
    EXPECT_TRUE(overflow.Contains(grown));
    stack.Deallocate(grown);
    EXPECT_FALSE(overflow.Contains(grown));
    EXPECT_EQ(overflow.GetAllocatedMemorySize(), before);
    stack.Deallocate(inside);
}

TEST(StackAllocator, ReallocateInPlaceOnlyAtTheTop)
{
    StackAllocator stack(4096, MemLabel::TempOverflow, "stack");
    char* low = static_cast<char*>(stack.Allocate(64, 16));
    memset(low, 7, 64);
    char* top = static_cast<char*>(stack.Allocate(64, 16));
    memset(top, 9, 64);

    // Nothing lies above the top block, so it can grow where it is. The total becomes 64 + 1000 =
    // 1064.
    EXPECT_EQ(stack.Reallocate(top, 1000, 16), top);
    EXPECT_EQ(stack.GetPtrSize(top), 1000u);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 1064u);
    // A lower block shrinks in place...
    EXPECT_EQ(stack.Reallocate(low, 32, 16), low);
    // ...but moves to grow, keeping its contents.
    char* moved = static_cast<char*>(stack.Reallocate(low, 128, 16));
    ASSERT_NE(moved, low);
    // low was cut to 32 bytes before it moved, so only these are sure to be carried over.
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(moved[i], 7);
    EXPECT_EQ(stack.GetTop(), moved);
    // The top cannot grow past the buffer: it moves to the overflow allocator.
    char* big = static_cast<char*>(stack.Reallocate(moved, 8000, 16));
    EXPECT_FALSE(stack.InBuffer(big));
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(big[i], 7);
    stack.Deallocate(big);
    // low was freed by its move while top still lay above it. Freeing top now reclaims both and
    // leaves the stack empty.
    stack.Deallocate(top);
    EXPECT_EQ(stack.GetTop(), nullptr);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
}

TEST(TLSAllocator, ServesOnlyThreadsWithAStackAllocator)
{
    BaseAllocator* temp = GetMemoryManager().GetAllocator(MemLabel::TempAlloc);
    ASSERT_NE(temp, nullptr);
    EXPECT_STREQ(temp->GetName(), "ALLOC_TEMP_THREAD");
    EXPECT_TRUE(temp->IsAssigned());
    // Taken before the thread starts. The reserved size is a sum over the threads' stack
    // allocators, so the thread below must raise it by its 64 KiB and its clean-up must bring it
    // back.
    const size_t reserved = temp->GetReservedMemorySize();
    EXPECT_GE(reserved, MemoryManager::kMainThreadTempAllocatorSize);

    std::thread(
        [&]
        {
            EXPECT_FALSE(temp->IsAssigned());
            // Without a stack allocator for the thread, a request gets null and a free gets false,
            // so a caller can turn to another allocator.
            EXPECT_EQ(temp->Allocate(16, 16), nullptr);
            EXPECT_FALSE(temp->TryDeallocate(nullptr));
            // An engine thread's start-up gives it one; its clean-up takes it away.
            GetMemoryManager().ThreadInitialize(64 * 1024);
            EXPECT_TRUE(temp->IsAssigned());
            EXPECT_EQ(temp->GetReservedMemorySize(), reserved + 64 * 1024);
            void* p = MallocWithLabel(100, 16, MemLabel::TempAlloc);
            EXPECT_TRUE(TLSAllocator<StackAllocator>::GetCurrentAllocator()->InBuffer(p));
            EXPECT_EQ(TLSAllocator<StackAllocator>::GetCurrentAllocator()->GetOverflowLabel(), MemLabel::TempOverflow);
            // Freed before the clean-up, which takes the thread's stack allocator away together
            // with its buffer.
            FreeWithLabel(p, MemLabel::TempAlloc);
            GetMemoryManager().ThreadCleanup();
            EXPECT_FALSE(temp->IsAssigned());
        })
        .join();
    EXPECT_EQ(temp->GetReservedMemorySize(), reserved);
    // The main thread's stack overflows into the job allocator's label, while the thread above
    // used TempOverflow.
    EXPECT_EQ(TLSAllocator<StackAllocator>::GetCurrentAllocator()->GetOverflowLabel(), MemLabel::TempJobAlloc);
}

TEST(TLSAllocator, ASecondInstanceIsAnError)
{
    // The memory manager already holds the first instance, so each one made here is one too many.
    LogRecorder log;
    {
        TLSAllocator<StackAllocator> second("second");
        EXPECT_EQ(log.CountContaining("Only one instance of the TLS allocator is allowed because of TLS implementation", kLogTypeError), 1);
        // It still works, through the one thread-local slot.
        EXPECT_TRUE(second.IsAssigned());
    }
    TLSAllocator<StackAllocator> third("third");
    // The count is a running one: one message from second and one from third. The end of second
    // makes no room for third, since the manager's instance still exists.
    EXPECT_EQ(log.Count("Only one instance"), 2);
}

// Fixes the block size at 262144 bytes, from which the tests below work out which requests fit.
class JobAllocatorTest : public ::testing::Test
{
protected:
    static constexpr uint32_t kBlockSize = 0x40000;
};

TEST_F(JobAllocatorTest, RequestsOfABlockOrMoreOverflow)
{
    ThreadsafeLinearAllocator jobs(kBlockSize, 4, "jobs");
    // need = size + alignment + 15: equal to the block size overflows.
    void* overflow = jobs.Allocate(kBlockSize - 31, 16);
    ASSERT_NE(overflow, nullptr);
    EXPECT_EQ(jobs.GetLiveOverflowCount(), 1);
    // 262112 + 31 = 262143, one below the block size, so it goes into the block made by the
    // constructor. The request before, one byte larger, came to 262144 and was sent to the
    // overflow label.
    void* fits = jobs.Allocate(kBlockSize - 32, 16);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(jobs.GetLiveOverflowCount(), 1);
    EXPECT_EQ(jobs.GetBlocksCreated(), 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(fits) % 16, 0u);
    EXPECT_EQ(jobs.GetPtrSize(fits), kBlockSize - 32);
    EXPECT_TRUE(jobs.Contains(fits));
    memset(fits, 1, kBlockSize - 32);
    memset(overflow, 2, kBlockSize - 31);
    jobs.Deallocate(overflow);
    EXPECT_EQ(jobs.GetLiveOverflowCount(), 0);
    jobs.Deallocate(fits);
    // A block without live allocations counts as 0, although its used mark is not reset yet. The
    // block itself stays reserved.
    EXPECT_EQ(jobs.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(jobs.GetReservedMemorySize(), kBlockSize);
}

TEST_F(JobAllocatorTest, BusyBlocksOverflowAndAFreedBlockBecomesCurrent)
{
    ThreadsafeLinearAllocator jobs(kBlockSize, 3, "jobs");
    // Each pair fills a block: 131072 + 31 and 130972 + 31 add up to 262106 of 262144 bytes. The
    // 38 left cannot take the next request, so the next pair opens a new block.
    const size_t half = kBlockSize / 2;
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i)
    {
        blocks.push_back(jobs.Allocate(half, 16));
        blocks.push_back(jobs.Allocate(half - 100, 16));
    }
    EXPECT_EQ(jobs.GetBlocksCreated(), 3);
    EXPECT_EQ(jobs.GetLiveOverflowCount(), 0);
    // Needs 231 bytes. All three blocks are full and busy and no fourth is allowed, so the current
    // block becomes -1 and the request overflows.
    void* extra = jobs.Allocate(200, 16);
    EXPECT_EQ(jobs.GetLiveOverflowCount(), 1);
    EXPECT_EQ(jobs.GetCurrentBlockIndex(), -1);
    // Freeing every allocation of block 1 makes it current again.
    jobs.Deallocate(blocks[2]);
    jobs.Deallocate(blocks[3]);
    EXPECT_EQ(jobs.GetCurrentBlockIndex(), 1);
    // Making block 1 current again set its used mark back to 0, so this allocation starts where
    // the first of that block did.
    void* again = jobs.Allocate(200, 16);
    EXPECT_EQ(again, static_cast<char*>(blocks[2]) + 0); // same region start, same alignment
    jobs.Deallocate(again);
    jobs.Deallocate(extra);
    for (int i : {0, 1, 4, 5})
        jobs.Deallocate(blocks[i]);
    EXPECT_EQ(jobs.GetAllocatedMemorySize(), 0u);
}

TEST_F(JobAllocatorTest, FourFrameCheck)
{
    ThreadsafeLinearAllocator jobs(kBlockSize, 2, "jobs");
    const char* warning = "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak";
    LogRecorder log;
    void* freedInTime = jobs.Allocate(64, 16);
    void* old = jobs.Allocate(64, 16);
    // Both allocations were counted in frame slot 0. Three steps visit slots 1, 2 and 3; the
    // fourth comes back to 0, finds old still counted and warns.
    for (int frame = 0; frame < 3; ++frame)
        jobs.FrameMaintenance(false);
    jobs.Deallocate(freedInTime);
    EXPECT_EQ(log.Count(warning), 0);
    jobs.FrameMaintenance(false);
    EXPECT_EQ(log.CountContaining(warning, kLogTypeWarning), 1);
    // Once per frame in which it happens: the counter was cleared.
    for (int frame = 0; frame < 4; ++frame)
        jobs.FrameMaintenance(false);
    EXPECT_EQ(log.Count(warning), 1);

    const char* leak = "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance";
    jobs.FrameMaintenance(true);
    EXPECT_EQ(log.CountContaining(leak, kLogTypeWarning), 1);
    jobs.Deallocate(old);
    jobs.FrameMaintenance(true);
    EXPECT_EQ(log.Count(leak), 1);
}

TEST_F(JobAllocatorTest, InvalidPointersAreRefused)
{
    ThreadsafeLinearAllocator jobs(kBlockSize, 2, "jobs");
    const char* error = "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!";
    LogRecorder log;
    void* p = jobs.Allocate(64, 16);
    jobs.Deallocate(p);
    EXPECT_EQ(log.Count(error), 0);
    // The first free replaced the live marker in the header with the freed one, so the second is
    // recognised and refused.
    jobs.Deallocate(p);
    EXPECT_EQ(log.CountContaining(error, kLogTypeError), 1);
    // The pointer passed is two words into the array, so the header read in front of it stays
    // within the array and finds zeros, not a live marker.
    alignas(16) uint64_t foreign[8] = {};
    jobs.Deallocate(&foreign[2]);
    EXPECT_EQ(jobs.Reallocate(&foreign[2], 100, 16), nullptr);
    // The second free of p, the foreign free and the foreign reallocation each log the same
    // message.
    EXPECT_EQ(log.Count(error), 3);
}

TEST_F(JobAllocatorTest, ReallocateShrinksInPlaceAndGrowsByCopy)
{
    ThreadsafeLinearAllocator jobs(kBlockSize, 2, "jobs");
    char* p = static_cast<char*>(jobs.Allocate(100, 16));
    memset(p, 3, 100);
    EXPECT_EQ(jobs.Reallocate(p, 50, 16), p);
    // Shrinking in place left the recorded size at 100, so this copy carries 100 bytes, not 50,
    // and the loop below can check them all.
    char* q = static_cast<char*>(jobs.Reallocate(p, 1000, 64));
    ASSERT_NE(q, p);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 64, 0u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(q[i], 3);
    jobs.Deallocate(q);
    EXPECT_EQ(jobs.GetAllocatedMemorySize(), 0u);
}

// Scoped buffers: n + a - 1 below 2000 bytes on the stack, else TempAlloc.
size_t TempUsed()
{
    return GetMemoryManager().GetAllocator(MemLabel::TempAlloc)->GetAllocatedMemorySize();
}

// Takes one scoped buffer and reports whether it lay on the stack. The usage has to be read in
// here, because the buffer is given back when this function returns.
bool TakeScoped(size_t bytes, size_t alignment, size_t& usedInside)
{
    char marker = 0;
    char* buffer = nullptr;
    // Besides setting buffer, this declares bufferScopedAllocation, named after the variable,
    // whose destructor returns any TempAlloc memory.
    KORVA_ALLOC_TEMP_ALIGNED(buffer, char, bytes, alignment);
    usedInside = TempUsed();
    if (bytes == 0)
    {
        EXPECT_EQ(buffer, nullptr);
        return false;
    }
    EXPECT_NE(buffer, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % alignment, 0u);
    memset(buffer, 1, bytes);
    // The scoped object holds a pointer only when there is something to free, so null with a
    // non-empty buffer means stack memory.
    const bool onStack = bufferScopedAllocation.GetPointer() == nullptr;
    EXPECT_EQ(bufferScopedAllocation.GetLabel(), onStack ? MemoryLabel(MemLabel::Default) : MemoryLabel(MemLabel::TempAlloc));
    if (onStack)
    {
        // A buffer on the stack lies near a local of the same call. The bound leaves ample room
        // for the largest such buffer, 1999 bytes.
        const intptr_t distance = reinterpret_cast<intptr_t>(buffer) - reinterpret_cast<intptr_t>(&marker);
        EXPECT_LT(distance < 0 ? -distance : distance, 8192);
    }
    return onStack;
}

TEST(ScopedAllocation, SmallBuffersLiveOnTheStack)
{
    struct Case
    {
        size_t bytes, alignment;
        bool onStack;
    };
    // The pairs sit at the limit: 1996 + 4 - 1 = 1999 stays on the stack, while 1997 + 4 - 1 =
    // 2000 does not. 10 bytes at alignment 64 come to 73.
    const Case cases[] = {{1999, 1, true},  {2000, 1, false}, {1996, 4, true}, {1997, 4, false},
                          {2000, 4, false}, {10, 64, true},   {0, 1, false}};
    for (const Case& c : cases)
    {
        const size_t before = TempUsed();
        size_t inside = 0;
        EXPECT_EQ(TakeScoped(c.bytes, c.alignment, inside), c.onStack) << c.bytes << "/" << c.alignment;
        // For TempAlloc, usage grows by exactly the bytes asked for, without the alignment slack;
        // stack and empty buffers leave it unchanged.
        EXPECT_EQ(inside - before, c.onStack || c.bytes == 0 ? 0u : c.bytes) << c.bytes;
        EXPECT_EQ(TempUsed(), before);
    }
}
} // namespace
