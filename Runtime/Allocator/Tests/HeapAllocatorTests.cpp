/*
 * Exercises the runtime's heap allocators and the address tracker with GoogleTest, checking
 * returned pointers, block contents, statistics and, in places, the raw bytes in front of a block.
 * Most tests build a fresh allocator, make a few calls and compare its counters after each step,
 * often down to zero once the last block is gone. Fill and Holds work as a pair: one writes a
 * seeded pattern, the other checks that it survived a reallocation. CopyAllocatorBytes reads or
 * patches block headers, and Readable asks the kernel whether a page is mapped. One test changes a
 * static limit of the low-level allocator and has to put it back before other tests run.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "Platform/libSystem/SystemMemory.h"
#include "Runtime/Allocator/AddressTracker.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/HeapPoison.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/KorvaDefaultAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/Tlsf.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
// The layout tests read and write the allocators' own bytes, which the address
// sanitizer sees as poisoned; volatile, so that no memcpy replaces the loop.
KORVA_HEAP_UNCHECKED void CopyAllocatorBytes(void* to, const void* from, size_t size)
{
    volatile char* out = static_cast<volatile char*>(to);
    const volatile char* in = static_cast<const volatile char*>(from);
    for (size_t i = 0; i < size; ++i)
        out[i] = in[i];
}

using DefaultAllocator = KorvaDefaultAllocator<LowLevelAllocator>;
using HeapAllocator = DynamicHeapAllocator<LowLevelAllocator>;

// Byte i becomes seed + i * 7 modulo 256, so seed 3 gives 3, 10, 17 and so on. As 7 is odd, the
// values repeat only after 256 bytes, and a copy shifted by less than that shows up as a mismatch.
void Fill(void* p, size_t size, uint8_t seed)
{
    for (size_t i = 0; i < size; ++i)
        static_cast<uint8_t*>(p)[i] = static_cast<uint8_t>(seed + i * 7);
}

// Takes the seed that Fill was given. A size of zero holds trivially, which the reallocation test
// relies on in its first step, when there is no earlier block.
bool Holds(const void* p, size_t size, uint8_t seed)
{
    for (size_t i = 0; i < size; ++i)
        if (static_cast<const uint8_t*>(p)[i] != static_cast<uint8_t>(seed + i * 7))
            return false;
    return true;
}

// Whether the page at the address can be read, without touching it ourselves.
bool Readable(const void* p)
{
    int fds[2];
    // Without a pipe there is nothing to probe with, and the address is reported as unreadable.
    if (pipe(fds) != 0)
        return false;
    // The kernel does the reading: for an unmapped or protected address write fails with EFAULT,
    // where a direct load would kill the test process.
    const ssize_t n = write(fds[1], p, 1);
    // Saved before the close calls, which may overwrite errno.
    const int error = errno;
    close(fds[0]);
    close(fds[1]);
    return n == 1 || error != EFAULT;
}

// Checks the bytes in front of a user pointer. The 8 bytes before it hold the size shifted left by
// one, with the low bit set if the block is padded. A padded block also stores its pad length in
// the 4 bytes before that header, and the rest of the pad is filled with 0xAA.
TEST(DefaultAllocator, PaddedBlockLayout)
{
    struct Case
    {
        size_t size, alignment;
    };
    const Case cases[] = {{40, 16}, {1, 16}, {100, 64}, {4096, 32}, {7, 256}};
    DefaultAllocator allocator("test");
    for (const Case& c : cases)
    {
        char* user = static_cast<char*>(allocator.Allocate(c.size, c.alignment));
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(user) % c.alignment, 0u) << c.size << "/" << c.alignment;
        uint64_t header;
        CopyAllocatorBytes(&header, user - 8, 8);
        EXPECT_EQ(header >> 1, c.size);
        EXPECT_EQ(allocator.GetPtrSize(user), c.size);
        // The pad length is read only when the low bit announces it.
        if ((header & 1) != 0)
        {
            uint32_t pad;
            CopyAllocatorBytes(&pad, user - 12, 4);
            // The pad length occupies the last 4 bytes of the pad itself, so a pad is never
            // shorter than that. The check has to be fatal, because pad - 4 is unsigned and would
            // wrap to a huge loop bound below.
            ASSERT_GE(pad, 4u);
            ASSERT_LT(pad, c.alignment);
            // Steps back over the header and the pad to the start of the system block. For 40
            // bytes at alignment 16 with a pad of 8, the user pointer is system + 16: 4 filler
            // bytes, 4 bytes of pad length, 8 bytes of header.
            char* system = user - 8 - pad;
            for (uint32_t i = 0; i < pad - 4; ++i)
            {
                uint8_t filler = 0;
                CopyAllocatorBytes(&filler, system + i, 1);
                EXPECT_EQ(filler, 0xAA);
            }
            // A 16-aligned system block and a 16-aligned 40-byte request: an
            // 8-byte pad, header 81.
            if (c.size == 40 && c.alignment == 16 && reinterpret_cast<uintptr_t>(system) % 16 == 0)
            {
                EXPECT_EQ(pad, 8u);
                EXPECT_EQ(header, 81u);
            }
        }
        Fill(user, c.size, 3);
        allocator.Deallocate(user);
    }
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

// Ownership is an exact match on the start of a live block; neighbours, interior pointers, stack
// addresses and blocks from malloc are all refused.
TEST(DefaultAllocator, TracksOwnershipWithoutTouchingBlocks)
{
    DefaultAllocator allocator("test");
    char* a = static_cast<char*>(allocator.Allocate(64, 16));
    char* b = static_cast<char*>(allocator.Allocate(64, 16));
    int local = 0;
    void* foreign = malloc(64);
    EXPECT_TRUE(allocator.Contains(a));
    EXPECT_TRUE(allocator.Contains(b));
    EXPECT_FALSE(allocator.Contains(a + 64 + 16));
    // Aligned to 16 like a real block start, so alignment alone cannot rule it out; the next check
    // uses a misaligned address instead.
    EXPECT_FALSE(allocator.Contains(a + 16));
    EXPECT_FALSE(allocator.Contains(a + 1));
    EXPECT_FALSE(allocator.Contains(&local));
    EXPECT_FALSE(allocator.Contains(foreign));
    EXPECT_FALSE(allocator.Contains(nullptr));
    allocator.Deallocate(a);
    EXPECT_FALSE(allocator.Contains(a));
    EXPECT_TRUE(allocator.Contains(b));
    allocator.Deallocate(b);
    free(foreign);
}

TEST(DefaultAllocator, StatisticsAndTrackerTables)
{
    DefaultAllocator allocator("test");
    // One table of each level, which is what the first tracked block needs for its path.
    const size_t tables =
        AddressTracker::kLevel1Bytes + AddressTracker::kLevel2Bytes + AddressTracker::kLevel3Bytes + AddressTracker::kLeafBytes;
    void* a = allocator.Allocate(1000, 16);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 1000u);
    // The overhead of 23 bytes equals the 8-byte header plus the largest pad possible at alignment
    // 16, 8 + 15. It is charged in full, whatever pad the block really got.
    EXPECT_EQ(allocator.GetReservedMemorySize(), 1000u + 23);
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 23u + tables);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1u);
    void* b = allocator.Allocate(24, 16);
    // How many tables the second block adds depends on its address, so the reserved size has a
    // fixed expected value here and the book-keeping size does not.
    EXPECT_EQ(allocator.GetReservedMemorySize(), 1000u + 23 + 24 + 23);
    // 1000 + 24 bytes were live together. The peak keeps this value after both blocks are freed,
    // as the last check shows.
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 1024u);
    allocator.Deallocate(b);
    allocator.Deallocate(a);
    // The last block of every table path is gone: all tables are freed.
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 1024u);
}

TEST(DefaultAllocator, ReallocateKeepsContentsAcrossSizesAndAlignments)
{
    struct Step
    {
        size_t size, alignment;
    };
    // Grows, raises only the alignment, shrinks, grows again and shrinks to almost nothing, so
    // that size and alignment change both separately and together.
    const Step steps[] = {{10, 16}, {5000, 16}, {5000, 128}, {100, 32}, {70000, 64}, {3, 16}};
    DefaultAllocator allocator("test");
    // The first step reallocates a null pointer, which has to act as a plain allocation.
    void* p = nullptr;
    size_t live = 0;
    for (const Step& s : steps)
    {
        void* q = allocator.Reallocate(p, s.size, s.alignment);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % s.alignment, 0u);
        // Only the smaller of the old and new sizes can survive: 10 bytes when growing from 10 to
        // 5000, 100 when shrinking from 5000 to 100.
        EXPECT_TRUE(Holds(q, live < s.size ? live : s.size, 9)) << s.size;
        // The block may be resized in place. Only if it moved must the old address be forgotten.
        if (p != q && p != nullptr)
        {
            EXPECT_FALSE(allocator.Contains(p));
        }
        EXPECT_TRUE(allocator.Contains(q));
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), s.size);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 1u);
        // Fills the whole new size, so that the next step can check all of it and not just the
        // bytes carried over from the last one.
        Fill(q, s.size, 9);
        p = q;
        live = s.size;
    }
    allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
}

// The tracker never touches the addresses it tracks, so any address can stand in.
TEST(AddressTracker, WindowsBeyondTheFifthAreStillTracked)
{
    AddressTracker tracker;
    // The counter belongs to the caller; the tracker adjusts it by the bytes of tables it takes
    // into use or gives up.
    int64_t bookKeeping = 0;
    std::vector<uintptr_t> addresses;
    // Nine windows of 4 GiB with three addresses each, near the bottom and at the very top: the
    // upper 32 bits are the window, the lower 32 the offset within it.
    for (uintptr_t window = 0; window < 9; ++window)
        for (uintptr_t low : {0x10u, 0x1000u, 0xFFFFFFF0u})
            addresses.push_back((window << 32) | low);
    int extraWindows = 0;
    for (uintptr_t a : addresses)
    {
        bool opened = false;
        ASSERT_TRUE(tracker.Add(reinterpret_cast<void*>(a), bookKeeping, opened));
        extraWindows += opened ? 1 : 0;
    }
    // Window 0 and four more are fixed; windows 5 to 8 open extra ones.
    EXPECT_EQ(extraWindows, 4);
    for (uintptr_t a : addresses)
    {
        EXPECT_TRUE(tracker.Contains(reinterpret_cast<void*>(a)));
        // For the offset 0xFFFFFFF0, adding 16 carries into the next window at offset 0. That was
        // never added either, so the lookup must fail there too.
        EXPECT_FALSE(tracker.Contains(reinterpret_cast<void*>(a + 16)));
        EXPECT_FALSE(tracker.Contains(reinterpret_cast<void*>(a + 8)));
    }
    EXPECT_FALSE(tracker.Contains(reinterpret_cast<void*>(uintptr_t(20) << 32 | 0x10)));
    bool opened = false;
    // 0x1008 is not a multiple of 16. It is refused and not rounded down to 0x1000, which is
    // already tracked.
    EXPECT_FALSE(tracker.Add(reinterpret_cast<void*>(uintptr_t(0x1008)), bookKeeping, opened));
    for (uintptr_t a : addresses)
        EXPECT_TRUE(tracker.Remove(reinterpret_cast<void*>(a), bookKeeping));
    // Removing an address a second time reports failure and leaves the counter alone.
    EXPECT_FALSE(tracker.Remove(reinterpret_cast<void*>(addresses[0]), bookKeeping));
    // Only the side table of extra windows stays.
    EXPECT_EQ(bookKeeping, 8 * 16);
    // A freed window is reused by the next new upper word.
    ASSERT_TRUE(tracker.Add(reinterpret_cast<void*>(uintptr_t(30) << 32), bookKeeping, opened));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(tracker.Remove(reinterpret_cast<void*>(uintptr_t(30) << 32), bookKeeping));
}

// Released tables are reused for other spans: a lookup must not find an old
// address through a table that now serves a new one. 1 MiB apart, the two
// addresses share every index below their level-2 entry.
TEST(AddressTracker, ReleasedTablesDoNotAnswerForTheirOldSpan)
{
    AddressTracker tracker;
    int64_t bookKeeping = 0;
    bool opened = false;
    const uintptr_t old = uintptr_t(0x40000000);
    const uintptr_t reused = old + (uintptr_t(1) << 20);
    ASSERT_TRUE(tracker.Add(reinterpret_cast<void*>(old), bookKeeping, opened));
    // This lookup comes before the removal so that the tracker can remember the table of the old
    // span; a memory left stale would answer wrongly after the table is reused.
    EXPECT_TRUE(tracker.Contains(reinterpret_cast<void*>(old)));
    ASSERT_TRUE(tracker.Remove(reinterpret_cast<void*>(old), bookKeeping));
    EXPECT_EQ(bookKeeping, 0);
    ASSERT_TRUE(tracker.Add(reinterpret_cast<void*>(reused), bookKeeping, opened));
    EXPECT_FALSE(tracker.Contains(reinterpret_cast<void*>(old)));
    // Both addresses have the same index in the lower tables, so a removal that went through the
    // reused table would drop the new address.
    EXPECT_FALSE(tracker.Remove(reinterpret_cast<void*>(old), bookKeeping));
    EXPECT_TRUE(tracker.Contains(reinterpret_cast<void*>(reused)));
    // A span looked up while another filled its memo slot is still found.
    ASSERT_TRUE(tracker.Add(reinterpret_cast<void*>(old + 16), bookKeeping, opened));
    for (uintptr_t a : {reused, old + 16, reused, old + 16})
        EXPECT_TRUE(tracker.Contains(reinterpret_cast<void*>(a)));
    EXPECT_TRUE(tracker.Remove(reinterpret_cast<void*>(reused), bookKeeping));
    EXPECT_TRUE(tracker.Remove(reinterpret_cast<void*>(old + 16), bookKeeping));
    EXPECT_EQ(bookKeeping, 0);
}

// The path an owner takes under its lock never allocates: a missing table is
// reported and changes nothing, tables come back through the reserve, and
// released tables the reserve has no room for leave as excess.
TEST(AddressTracker, TablesComeFromTheReserveAndLeaveAsExcess)
{
    AddressTracker tracker;
    int64_t bookKeeping = 0;
    bool opened = false;
    AddressTracker::Needs needs;
    const uintptr_t base = uintptr_t(0x40000000);
    EXPECT_EQ(tracker.TryAdd(reinterpret_cast<void*>(base), bookKeeping, opened, needs), AddressTracker::AddResult::kNeedsTables);
    // Levels 1 and 2 are counted together, so an empty tracker lacks four tables for its first
    // address: two here, one of level 3 and one leaf.
    EXPECT_EQ(needs.level12, 2);
    EXPECT_EQ(needs.level3, 1);
    EXPECT_EQ(needs.leaves, 1);
    EXPECT_EQ(bookKeeping, 0);
    EXPECT_FALSE(tracker.Contains(reinterpret_cast<void*>(base)));

    // One block in each of more leaves than the reserve keeps (a leaf spans 8 KiB).
    constexpr int kLeaves = AddressTracker::kReserveLimit + 8;
    for (int i = 0; i < kLeaves; ++i)
    {
        const void* a = reinterpret_cast<void*>(base + uintptr_t(i) * 8192);
        AddressTracker::Spare spare;
        // The protocol an owner follows: try, build the missing tables outside the tracker, donate
        // them, try again. It loops because only another attempt tells whether anything is still
        // missing.
        while (tracker.TryAdd(a, bookKeeping, opened, needs) == AddressTracker::AddResult::kNeedsTables)
        {
            ASSERT_TRUE(AddressTracker::MakeSpare(needs, spare));
            tracker.Donate(spare, bookKeeping);
        }
        // Donating handed over every table, so nothing is left for the caller to free.
        EXPECT_TRUE(spare.IsEmpty());
        EXPECT_TRUE(tracker.Contains(a));
    }
    const int64_t tables = bookKeeping;

    AddressTracker::Spare excess;
    for (int i = 0; i < kLeaves; ++i)
        ASSERT_TRUE(tracker.Remove(reinterpret_cast<void*>(base + uintptr_t(i) * 8192), bookKeeping, excess));
    // Tables waiting in the reserve are not counted. The counter is zero here although the reserve
    // can still serve the additions further down.
    EXPECT_EQ(bookKeeping, 0);
    int excessLeaves = 0;
    // Excess leaves form a list linked through their own first word, so the walk needs no extra
    // storage.
    for (uint64_t* t = excess.leaves; t != nullptr; t = reinterpret_cast<uint64_t*>(t[0]))
        ++excessLeaves;
    // Each removal empties one leaf. The reserve keeps as many as its limit and the remaining 8
    // come out as excess.
    EXPECT_EQ(excessLeaves, kLeaves - AddressTracker::kReserveLimit);
    // The excess belongs to the caller, who has to free it.
    AddressTracker::FreeSpare(excess);

    // The same paths again: the reserve still holds enough of every table size
    // for up to its limit of leaves, so nothing is missing.
    for (int i = 0; i < AddressTracker::kReserveLimit; ++i)
        ASSERT_EQ(tracker.TryAdd(reinterpret_cast<void*>(base + uintptr_t(i) * 8192), bookKeeping, opened, needs),
                  AddressTracker::AddResult::kAdded);
    // Fewer leaves are in use than in the first round, so the counter cannot exceed its earlier
    // value.
    EXPECT_LE(bookKeeping, tables);
    for (int i = 0; i < AddressTracker::kReserveLimit; ++i)
        EXPECT_TRUE(tracker.Remove(reinterpret_cast<void*>(base + uintptr_t(i) * 8192), bookKeeping));
    EXPECT_EQ(bookKeeping, 0);
}

// Foreign pointers have to be refused by every entry point without being changed, because the test
// still frees the malloc block itself afterwards.
TEST(NewLabelAllocator, OwnsOnlyItsOwnBlocks)
{
    IphoneNewLabelAllocator allocator;
    EXPECT_STREQ(allocator.GetName(), "IOS new_delete");
    char* block = static_cast<char*>(allocator.Allocate(100, 16));
    char* aligned = static_cast<char*>(allocator.Allocate(100, 256));
    void* foreign = malloc(100);
    int local = 0;
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 256, 0u);
    EXPECT_TRUE(allocator.Contains(block));
    // The heap may round a block up, so the size is only bounded from below.
    EXPECT_GE(allocator.GetPtrSize(block), 100u);
    // Interior, foreign heap and stack pointers are never handed to the heap's size query.
    EXPECT_FALSE(allocator.Contains(block + 16));
    EXPECT_FALSE(allocator.Contains(foreign));
    EXPECT_FALSE(allocator.Contains(&local));
    EXPECT_EQ(allocator.GetPtrSize(foreign), 0u);
    EXPECT_FALSE(allocator.TryDeallocate(foreign));
    EXPECT_EQ(allocator.Reallocate(foreign, 10, 16), nullptr);
    EXPECT_EQ(allocator.Reallocate(foreign, 10, 8), nullptr);
    allocator.Deallocate(foreign); // not ours: left alone
    free(foreign);

    Fill(block, 100, 1);
    // Asks for a larger size and a stricter alignment in one call; the first 100 bytes must
    // survive the move and the old address must no longer be owned.
    char* grown = static_cast<char*>(allocator.Reallocate(block, 5000, 64));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % 64, 0u);
    EXPECT_TRUE(Holds(grown, 100, 1));
    EXPECT_FALSE(allocator.Contains(block));
    EXPECT_TRUE(allocator.TryDeallocate(grown));
    EXPECT_FALSE(allocator.Contains(grown));
    allocator.Deallocate(aligned);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

// A pooled block reports its rounded size, not the requested one. With a granularity of 32, 1040
// becomes 33 * 32 = 1056, while 1024 is already a multiple and stays; with 16, 513 becomes 33 * 16
// = 528.
TEST(DynamicHeapAllocator, RoundsPooledRequestsToTheSizeClass)
{
    HeapAllocator heap(0x100000, 0, true, "heap");
    struct Case
    {
        size_t size, alignment, blockSize;
    };
    // Granularity 32 between 1024 and 2047, 8 below 256 (at least 24), 16 from 512.
    const Case cases[] = {{1040, 16, 1056}, {1024, 16, 1024}, {1, 16, 24}, {100, 16, 112}, {513, 16, 528}, {2047, 16, 2048}};
    for (const Case& c : cases)
    {
        void* p = heap.Allocate(c.size, c.alignment);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(heap.GetPtrSize(p), c.blockSize) << c.size;
        // The statistics count the rounded size as well. Each block is freed before the next
        // request, so exactly one is counted.
        EXPECT_EQ(heap.GetAllocatedMemorySize(), c.blockSize);
        heap.Deallocate(p);
    }
}

TEST(DynamicHeapAllocator, PoolsAndLargeBlocks)
{
    // As the fallback allocator: 1 MiB pools, no split.
    HeapAllocator heap(0x100000, 0, true, "ALLOC_FALLBACK");

    // 300 KiB is above a quarter pool: never a new pool.
    void* big = heap.Allocate(300 * 1024, 16);
    // A quarter of the 1 MiB pool is 256 KiB, so this request bypasses the pools and becomes a
    // large block of its own.
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetLargeBlockCount(), 1);
    EXPECT_TRUE(heap.Contains(big));
    // Large blocks are not rounded to a size class, and the reserved size matches the request
    // exactly.
    EXPECT_EQ(heap.GetPtrSize(big), 300u * 1024);
    EXPECT_EQ(heap.GetReservedMemorySize(), 300u * 1024);

    // 100 KiB with no pool makes one 1 MiB pool...
    void* medium = heap.Allocate(100 * 1024, 16);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    EXPECT_EQ(heap.GetReservedMemorySize(), 300u * 1024 + 0x100000);
    // ...from whose front pool a 300 KiB request is now served.
    void* big2 = heap.Allocate(300 * 1024, 16);
    // 100 KiB and 300 KiB fit together in the 1 MiB pool. An existing pool with room is used even
    // for a size that would not have created one, so the large block count stays at one.
    EXPECT_EQ(heap.GetPoolCount(), 1);
    EXPECT_EQ(heap.GetLargeBlockCount(), 1);

    EXPECT_TRUE(heap.CheckIntegrity());
    heap.Deallocate(big2);
    heap.Deallocate(medium);
    // The pool disappears with its last block.
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetReservedMemorySize(), 300u * 1024);
    heap.Deallocate(big);
    EXPECT_EQ(heap.GetLargeBlockCount(), 0);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetBookKeepingMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
}

// Both requests would fit easily in one 64 KiB pool. The split size of 256 puts 64 and 1000 bytes
// on different lists, each with its own pool, and each pool goes away with its own last block.
TEST(DynamicHeapAllocator, SplitSizeChoosesThePoolList)
{
    HeapAllocator heap(0x10000, 256, false, "split");
    void* small = heap.Allocate(64, 16);
    void* other = heap.Allocate(1000, 16);
    // One pool per list.
    EXPECT_EQ(heap.GetPoolCount(), 2);
    heap.Deallocate(small);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    heap.Deallocate(other);
    EXPECT_EQ(heap.GetPoolCount(), 0);
}

// Follows one block from a pool to a large block and back, with the contents checked at each move
// and the pool and large block counts showing where it lives.
TEST(DynamicHeapAllocator, ReallocateMovesBetweenPoolAndLargeBlock)
{
    HeapAllocator heap(0x10000, 0, true, "heap");
    void* foreign = malloc(32);
    EXPECT_FALSE(heap.Contains(foreign));
    EXPECT_FALSE(heap.TryDeallocate(foreign));
    EXPECT_EQ(heap.Reallocate(foreign, 64, 16), nullptr);
    free(foreign);

    char* p = static_cast<char*>(heap.Allocate(100, 16));
    Fill(p, 100, 5);
    char* q = static_cast<char*>(heap.Reallocate(p, 200, 16)); // in the pool
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(Holds(q, 100, 5));
    Fill(q, 200, 6);
    // 70000 bytes exceed the 65536 of a pool. The old block was the pool's last, so moving it out
    // also releases the pool.
    char* r = static_cast<char*>(heap.Reallocate(q, 70000, 32)); // larger than a pool: a large block now
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(heap.GetLargeBlockCount(), 1);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_TRUE(Holds(r, 200, 6));
    char* s = static_cast<char*>(heap.Reallocate(r, 50, 16)); // back into a pool
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Holds(s, 50, 6));
    EXPECT_EQ(heap.GetLargeBlockCount(), 0);
    // Reallocating to size zero frees the block and returns null.
    EXPECT_EQ(heap.Reallocate(s, 0, 16), nullptr);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetPoolCount(), 0);
}

TEST(DynamicHeapAllocator, SizeOverflowIsAnError)
{
    HeapAllocator heap(0x10000, 0, true, "heap");
    // Has to exist before the failing call in order to record its message.
    LogRecorder log;
    // Adding only 16 bytes to this size would already wrap round to 7, so the request must fail
    // and not be served with a tiny block.
    EXPECT_EQ(heap.Allocate(SIZE_MAX - 8, 16), nullptr);
    EXPECT_EQ(log.CountContaining("Size overflow in allocator.", kLogTypeError), 1);
    // The mutex was released: the allocator still works.
    void* p = heap.Allocate(16, 16);
    EXPECT_NE(p, nullptr);
    heap.Deallocate(p);
}

TEST(DynamicHeapAllocator, LargeBlockProbesThenGivesUp)
{
    HeapAllocator heap(0x10000, 0, true, "heap");
    // Makes the 2 MiB request below fail without exhausting real memory. The limit is static and
    // outlives this heap.
    LowLevelAllocator::SetRequestLimitForTests(1 << 20);
    testing::internal::CaptureStdout();
    void* p = heap.Allocate(2 << 20, 16);
    const std::string out = testing::internal::GetCapturedStdout();
    // Lifted right after the request, ahead of the checks, so that later tests are not limited.
    LowLevelAllocator::SetRequestLimitForTests(0);
    EXPECT_EQ(p, nullptr);
    // The heap reports four failed probes before the final out-of-memory line, each with the
    // requested size of 2 << 20 = 2097152 bytes.
    for (int probe = 1; probe <= 4; ++probe)
    {
        const std::string line = "DynamicHeapAllocator allocation probe " + std::to_string(probe) +
                                 " failed - Could not get memory for large allocation 2097152.\n";
        EXPECT_NE(out.find(line), std::string::npos) << line;
    }
    EXPECT_NE(out.find("DynamicHeapAllocator out of memory - Could not get memory for large allocation 2097152!\n"), std::string::npos);
    // A failed request must leave no trace in the counters.
    EXPECT_EQ(heap.GetLargeBlockCount(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
}

TEST(DynamicHeapAllocator, CheckIntegrityReportsCorruption)
{
    HeapAllocator heap(0x10000, 0, true, "heap");
    char* a = static_cast<char*>(heap.Allocate(64, 16));
    // Keeps the pool alive: if the first block were the only one, freeing it would release the
    // pool and its size word could no longer be read.
    char* b = static_cast<char*>(heap.Allocate(64, 16));
    heap.Deallocate(a);
    EXPECT_TRUE(heap.CheckIntegrity());
    // Clear the free bit of the freed block's size word.
    uint64_t sizeWord;
    // The size word sits in the 8 bytes before the user pointer and uses its lowest bit as the
    // free flag.
    CopyAllocatorBytes(&sizeWord, a - 8, 8);
    const uint64_t corrupt = sizeWord & ~uint64_t(1);
    CopyAllocatorBytes(a - 8, &corrupt, 8);
    EXPECT_FALSE(heap.CheckIntegrity());
    // The word is restored before the second block is freed, since that works on the same pool and
    // needs its bookkeeping intact.
    CopyAllocatorBytes(a - 8, &sizeWord, 8);
    EXPECT_TRUE(heap.CheckIntegrity());
    heap.Deallocate(b);
}

// Runs the three modes in turn. In mode 2 the page after the block cannot be read; in modes 1 and
// 0 it can, and in mode 1 it reads as zero.
TEST(DebugAllocator, BlocksEndAtAGuardPage)
{
    const size_t page = SystemMemory::GetPageSize();
    for (int mode : {2, 1, 0})
    {
        DebugAllocator allocator("ALLOC_DEBUG", mode);
        char* block = static_cast<char*>(allocator.Allocate(100, 16));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        const uintptr_t end = reinterpret_cast<uintptr_t>(block) + 100;
        // Rounds the end of the block up to the next page boundary. The start is 16-aligned and
        // the size is 100, so the end lies 4 bytes past a multiple of 16 and the gap to the guard
        // is 12 bytes, within the 15 that alignment can cost.
        const uintptr_t guard = (end + page - 1) / page * page;
        EXPECT_LE(guard - end, 15u);
        EXPECT_EQ(Readable(reinterpret_cast<void*>(guard)), mode != 2) << mode;
        EXPECT_TRUE(allocator.Contains(block));
        EXPECT_EQ(allocator.GetPtrSize(block), 100u);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 100u);
        // Memory is reserved in whole pages, however small the block.
        EXPECT_EQ(allocator.GetReservedMemorySize() % page, 0u);
        Fill(block, 100, 2);
        if (mode == 1)
        {
            EXPECT_EQ(*reinterpret_cast<volatile char*>(guard), 0);
        }
        allocator.Deallocate(block);
        // Freed pages are unmapped, so a late access faults.
        EXPECT_FALSE(Readable(block));
        EXPECT_EQ(allocator.GetReservedMemorySize(), 0u);
    }
}

TEST(DebugAllocator, AddressesIncreaseAndReallocateCopies)
{
    DebugAllocator allocator("ALLOC_DEBUG");
    int local = 0;
    EXPECT_FALSE(allocator.Contains(nullptr));
    EXPECT_FALSE(allocator.Contains(&local));
    char* a = static_cast<char*>(allocator.Allocate(5000, 64));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
    Fill(a, 5000, 4);
    char* b = static_cast<char*>(allocator.Reallocate(a, 20, 16));
    ASSERT_NE(b, nullptr);
    // The copy needs both blocks mapped at once, and the new one is placed above the old.
    EXPECT_GT(b, a);
    // Shrinking from 5000 to 20 keeps only the first 20 bytes.
    EXPECT_TRUE(Holds(b, 20, 4));
    // The old block was released as part of the reallocation, leaving only the new one.
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1u);
    allocator.Deallocate(b);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

TEST(DebugAllocatorDeathTest, OverrunFaults)
{
    // This style starts the test binary afresh for the child process, which avoids forking in the
    // middle of a process that may have other threads.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The block runs in a child process, so the fault ends only that one. The write goes to the
    // start of the guard page and not to byte 100, because the 12 bytes in between lie on the
    // block's own page.
    EXPECT_DEATH(
        {
            DebugAllocator allocator("ALLOC_DEBUG", 2);
            char* block = static_cast<char*>(allocator.Allocate(100, 16));
            const size_t page = SystemMemory::GetPageSize();
            volatile char* guard = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(block) + 100 + page - 1) / page * page);
            *guard = 1;
        },
        "");
}
} // namespace
