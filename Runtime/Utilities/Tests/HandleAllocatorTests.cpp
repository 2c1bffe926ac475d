/*
 * Pins down the bits of a handle and the order in which indices come back, mostly by comparing
 * results with handles built by MakeHandle. The tests go from fresh indices through reuse,
 * generation wrap and FreeAll to refused frees and a full table. Each test builds its own
 * allocator, so its indices start at 1, and refusals are recognised by their text in the captured
 * log.
 */
#include "Runtime/Utilities/HandleAllocator.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "Runtime/Utilities/Tests/CaptureLog.h"

namespace
{
using Handle = HandleAllocator::Handle;

// The generation takes the top 8 bits: MakeHandle(2, 1) is 0x01000002.
constexpr Handle MakeHandle(uint32_t index, uint32_t generation)
{
    return index | generation << HandleAllocator::kIndexBits;
}
} // namespace

TEST(HandleAllocator, FreshIndicesStartAtOneWithGenerationOne)
{
    HandleAllocator handles(MemLabel::Utility);
    EXPECT_EQ(handles.Allocate(), MakeHandle(1, 1));
    EXPECT_EQ(handles.Allocate(), MakeHandle(2, 1));
    EXPECT_EQ(handles.AllocateIndex(), 3u);
    EXPECT_FALSE(handles.IsValid(0));
    EXPECT_FALSE(handles.IsValid(MakeHandle(0, 1)));
    // Index 4 equals the entry count here (the reserved entry plus three), so the bounds test
    // refuses it.
    EXPECT_FALSE(handles.IsValid(MakeHandle(4, 1)));
}

TEST(HandleAllocator, ReusedIndexGetsNextGenerationAndOldHandleTurnsInvalid)
{
    HandleAllocator handles(MemLabel::Utility);
    const Handle first = handles.Allocate();
    const Handle second = handles.Allocate();
    handles.Free(first);
    // The freed entry now holds 0x01000003, its old generation with a link to index 3, and so
    // differs from the handle 0x01000001.
    EXPECT_FALSE(handles.IsValid(first));
    EXPECT_TRUE(handles.IsValid(second));

    const Handle reused = handles.Allocate();
    EXPECT_EQ(reused, MakeHandle(1, 2));
    EXPECT_FALSE(handles.IsValid(first));
    EXPECT_TRUE(handles.IsValid(reused));

    // Freed last, handed out first.
    handles.FreeIndex(2);
    handles.Free(reused);
    EXPECT_EQ(handles.Allocate(), MakeHandle(1, 3));
    EXPECT_EQ(handles.Allocate(), MakeHandle(2, 2));
}

TEST(HandleAllocator, GenerationWrapsAfter256Reuses)
{
    HandleAllocator handles(MemLabel::Utility);
    const Handle original = handles.Allocate();
    Handle current = original;
    // The 255 rounds give generations 2 to 255 and then 0, none of them equal to the original's 1.
    for (int i = 0; i < 255; ++i)
    {
        handles.Free(current);
        current = handles.Allocate();
        ASSERT_NE(current, original);
    }
    EXPECT_EQ(HandleAllocator::GetGeneration(current), 0u);
    handles.Free(current);
    // The 256th reuse brings the first handle back: the documented limit.
    EXPECT_EQ(handles.Allocate(), original);
}

TEST(HandleAllocator, FreeAllReleasesEveryOutstandingHandleInAscendingOrder)
{
    HandleAllocator handles(MemLabel::Utility);
    Handle h[4];
    for (Handle& handle : h)
        handle = handles.Allocate();
    // Index 2 is already free, so FreeAll must skip it. Pushing 1, 3 and 4 in front of it leaves
    // the free list 4, 3, 1, 2, followed by the fresh index 5.
    handles.Free(h[1]);
    handles.FreeAll();
    for (Handle handle : h)
        EXPECT_FALSE(handles.IsValid(handle));
    // The highest index was freed last, so it comes back first.
    EXPECT_EQ(HandleAllocator::GetIndex(handles.Allocate()), 4u);
    EXPECT_EQ(HandleAllocator::GetIndex(handles.Allocate()), 3u);
    EXPECT_EQ(HandleAllocator::GetIndex(handles.Allocate()), 1u);
    EXPECT_EQ(handles.Allocate(), MakeHandle(2, 2));
    EXPECT_EQ(HandleAllocator::GetIndex(handles.Allocate()), 5u);
}

TEST(HandleAllocator, FreeingWhatIsNotOutstandingIsRefusedAndKeepsTheFreeList)
{
    HandleAllocator handles(MemLabel::Utility);
    const Handle a = handles.Allocate();
    const Handle b = handles.Allocate();
    handles.Free(a);

    // In turn: a handle already freed, handle 0, index 0 with a generation, a generation that
    // index 1 never had, and an index outside the table.
    const Handle bad[] = {a, 0, MakeHandle(0, 0xFF), MakeHandle(1, 7), MakeHandle(999, 1)};
    for (Handle handle : bad)
    {
        std::string log = CaptureLog([&] { handles.Free(handle); });
        EXPECT_NE(log.find("not allocated"), std::string::npos) << std::hex << handle;
    }
    // FreeIndex has no generation to compare, so these cover its own check: the reserved index, a
    // free one and one outside the table.
    CaptureLog(
        [&]
        {
            handles.FreeIndex(0);
            handles.FreeIndex(1);
            handles.FreeIndex(12345);
        });

    // A double free would hand index 1 out twice.
    std::set<uint32_t> indices{HandleAllocator::GetIndex(b)};
    // The sound list yields the freed index 1 and then the fresh indices 3 and 4.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(indices.insert(HandleAllocator::GetIndex(handles.Allocate())).second);
    EXPECT_TRUE(handles.IsValid(b));
}

TEST(HandleAllocator, StopsAtTheLastIndexThatFitsIn24Bits)
{
    HandleAllocator handles(MemLabel::Utility);
    Handle last = 0;
    // Takes indices 1 to 0xFFFFFE; with the reserved entry the table then holds exactly
    // kMaxEntries entries.
    for (uint32_t i = 1; i < HandleAllocator::kMaxEntries; ++i)
        last = handles.Allocate();
    EXPECT_EQ(last, MakeHandle(0xFFFFFE, 1));

    std::string log = CaptureLog([&] { EXPECT_EQ(handles.Allocate(), 0u); });
    EXPECT_NE(log.find("all 16777214 handles are in use"), std::string::npos) << log;
    EXPECT_TRUE(handles.IsValid(last));

    // A full table still serves freed indices, because the head is then 77 and not the entry
    // count.
    handles.Free(MakeHandle(77, 1));
    EXPECT_EQ(handles.Allocate(), MakeHandle(77, 2));
}
