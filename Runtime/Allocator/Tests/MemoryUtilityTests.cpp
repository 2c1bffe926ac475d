/*
 * Exercises dynamic_array, BatchAllocator and PageAllocator through their public calls. Where
 * memory comes from is checked from outside: the tests ask the memory manager's allocator for a
 * label whether it contains a pointer, or how many allocations it holds. The tests that expect a
 * refusal, or expect none, read the messages caught by a LogRecorder. Labels are shared by the
 * whole process, so allocation counts are compared with a value taken at the start of the test.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Strings/Format.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
BaseAllocator* AllocatorOf(MemoryLabel label)
{
    return GetMemoryManager().GetAllocator(label);
}

TEST(DynamicArray, GrowsByDoublingUnderItsLabel)
{
    dynamic_array<int> array(MemLabel::Texture);
    // A push grows the array only when it is full: the fifth push (i = 4) finds 4 of 4 used and
    // goes to 8, the ninth finds 8 of 8 and goes to 16.
    const size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i)
    {
        array.push_back(i);
        EXPECT_EQ(array.capacity(), expected[i]);
    }
    EXPECT_TRUE(AllocatorOf(MemLabel::Texture)->Contains(array.data()));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(array[i], i);
    // reserve takes the number as given: 100 stays 100 and is not rounded to a doubling step such
    // as 128.
    array.reserve(100);
    EXPECT_EQ(array.capacity(), 100u);
    EXPECT_EQ(array.back(), 8);

    dynamic_array<int> copy(array);
    EXPECT_EQ(copy.size(), 9u);
    EXPECT_EQ(copy.get_memory_label(), MemLabel::Texture);
    EXPECT_NE(copy.data(), array.data());
    dynamic_array<int> moved(std::move(copy));
    EXPECT_EQ(moved.size(), 9u);
    // The moved-from array has given its buffer away, so the nine elements have a single owner and
    // are released once.
    EXPECT_EQ(copy.data(), nullptr);
    moved.resize(3);
    EXPECT_EQ(moved.size(), 3u);
    moved.clear();
    EXPECT_TRUE(moved.empty());
}

// Made of bytes only, so it has no padding and the defaulted comparison looks at every byte of an
// element.
template <size_t Bytes> struct Element
{
    uint8_t bytes[Bytes];
    bool operator==(const Element&) const = default;
};

template <size_t Bytes> void CheckResizeInitialized()
{
    // One resize: the state before it, the size asked for and the capacity expected after. From
    // capacity 4, size 5 doubles to 8 but gives 5 when exact; size 9 is beyond 8, so the capacity
    // becomes 9. From capacity 8, size 6 fits and nothing grows.
    struct Row
    {
        size_t fromSize, fromCapacity, toSize;
        bool exact;
        size_t capacity;
    };
    // Doubling unless exact or the new size is at least twice the capacity.
    const Row rows[] = {
        {4, 4, 5, false, 8}, {4, 4, 5, true, 5},  {4, 4, 8, false, 8}, {4, 4, 9, false, 9},
        {4, 8, 6, false, 8}, {4, 4, 2, false, 4}, {0, 0, 3, false, 3},
    };
    // Two different patterns, so that an old element overwritten by the fill, or a new one left
    // without it, shows up in the comparison.
    Element<Bytes> old{}, fill{};
    for (size_t i = 0; i < Bytes; ++i)
    {
        old.bytes[i] = 0x11;
        fill.bytes[i] = 0xCD;
    }
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << Bytes << "-byte elements, " << row.fromSize << " -> " << row.toSize);
        dynamic_array<Element<Bytes>> array(MemLabel::Default);
        // Reserving first pins the starting capacity; without it the pushes would choose it by
        // doubling. The assertion after the loop stops the test if the starting state is not the
        // row's.
        array.reserve(row.fromCapacity);
        for (size_t i = 0; i < row.fromSize; ++i)
            array.push_back(old);
        ASSERT_EQ(array.capacity(), row.fromCapacity);
        ASSERT_TRUE(array.resize_initialized(row.toSize, fill, row.exact));
        EXPECT_EQ(array.size(), row.toSize);
        EXPECT_EQ(array.capacity(), row.capacity);
        for (size_t i = 0; i < row.toSize; ++i)
            EXPECT_EQ(array[i], i < row.fromSize ? old : fill) << "element " << i;
        if (row.toSize < row.fromSize)
        {
            // Shrinking writes nothing: the old elements are still in place.
            EXPECT_EQ(array.data()[row.toSize], old);
        }
    }
}

TEST(DynamicArray, ResizeInitializedFillsOnlyNewElements)
{
    CheckResizeInitialized<4>();
    CheckResizeInitialized<12>();
    CheckResizeInitialized<16>();
}

TEST(DynamicArray, ForeignMemoryIsCopiedOnGrowthAndNeverFreed)
{
    // Declared before the arrays, so that it also records what their destructors log when the
    // inner scopes end.
    LogRecorder log;
    int foreign[4] = {10, 20, 30, 40};
    {
        dynamic_array<int> array(foreign, 4, MemLabel::Default);
        EXPECT_FALSE(array.owns_data());
        EXPECT_EQ(array.data(), foreign);
        EXPECT_EQ(array.capacity(), 4u);
        // This writes through to the caller's array, which is why foreign[0] is 11 at the end. The
        // push that follows needs a fifth place, so the elements move to an owned buffer of 8 and
        // the caller's array is left alone from then on.
        array[0] = 11;
        array.push_back(50);
        EXPECT_TRUE(array.owns_data());
        EXPECT_NE(array.data(), foreign);
        EXPECT_EQ(array.capacity(), 8u);
        const int expected[] = {11, 20, 30, 40, 50};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(array[i], expected[i]);
        EXPECT_TRUE(AllocatorOf(MemLabel::Default)->Contains(array.data()));
    }
    {
        // Never grows, so its destructor runs while it still points at the foreign array.
        dynamic_array<int> wrapper(foreign, 4, MemLabel::Default);
    }
    EXPECT_EQ(foreign[0], 11);
    EXPECT_EQ(foreign[3], 40);
    // Freeing the stack array would have been refused and logged.
    EXPECT_EQ(log.Size(), 0u);
}

TEST(DynamicArray, MovesElementsThatAreNotTriviallyCopyable)
{
    dynamic_array<std::string> strings(MemLabel::String);
    for (int i = 0; i < 20; ++i)
        strings.emplace_back(std::string(40, static_cast<char>('a' + i)));
    strings.push_back(strings[0]);
    ASSERT_EQ(strings.size(), 21u);
    EXPECT_EQ(strings[19], std::string(40, 't'));
    EXPECT_EQ(strings[20], std::string(40, 'a'));
}

// Shrinking ends elements, trivial or not; a size taken unfilled keeps the bytes
// there are and refuses what cannot be had.
TEST(DynamicArray, ShrinksClearsAndSizesWithoutFilling)
{
    dynamic_array<std::string> strings(MemLabel::String);
    for (int i = 0; i < 5; ++i)
        strings.emplace_back(std::string(40, static_cast<char>('a' + i)));
    strings.resize(2);
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[1], std::string(40, 'b'));
    strings.clear();
    EXPECT_TRUE(strings.empty());

    dynamic_array<uint8_t> bytes(MemLabel::Default);
    bytes.resize(3);
    bytes[2] = 7;
    // Growth carries over the three existing bytes. Only bytes[2] was given a known value here, so
    // it is the one compared; the new bytes have no defined content.
    ASSERT_TRUE(bytes.resize_uninitialized(100000));
    EXPECT_EQ(bytes.size(), 100000u);
    EXPECT_EQ(bytes[2], 7);
    // Shrinking changes the size and keeps the storage, so the capacity stays at 100000 or more.
    bytes.resize(10);
    EXPECT_EQ(bytes.size(), 10u);
    EXPECT_GE(bytes.capacity(), 100000u);
    bytes.clear();
    EXPECT_TRUE(bytes.empty());
    // A size that cannot be had is reported by the return value, and the array stays as it was.
    EXPECT_FALSE(bytes.resize_uninitialized(SIZE_MAX));
    EXPECT_TRUE(bytes.empty());
}

TEST(BatchAllocator, LaysArraysOutInOneBlock)
{
    float* floats = nullptr;
    double* doubles = nullptr;
    char* chars = nullptr;
    uint8_t* wide = nullptr;
    BatchAllocator batch;
    // The result is the index of the request, counted from 0. A later request can name it as its
    // parent, as the next test does.
    EXPECT_EQ(batch.Allocate(floats, 3), 0);
    batch.Allocate(chars, 7);
    batch.Allocate(doubles, 5);
    // doubles starts at 24 because 19 is rounded up to a multiple of 8. It ends at 64, which
    // already suits this alignment, so no gap is needed. The total ends with the last array and is
    // not padded to 64.
    batch.Allocate(wide, 10, 64);
    EXPECT_EQ(batch.GetMaxAlignment(), 64u);
    // floats 0..12, chars 12..19, doubles 24..64, wide 64..74
    EXPECT_EQ(batch.GetTotalSize(), 74u);
    char* block = static_cast<char*>(batch.Commit(MemLabel::Texture));
    ASSERT_NE(block, nullptr);
    // Offsets are aligned relative to the start only, so the block itself needs the strictest
    // alignment of all the requests.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<char*>(floats), block);
    EXPECT_EQ(chars, block + 12);
    EXPECT_EQ(reinterpret_cast<char*>(doubles), block + 24);
    EXPECT_EQ(reinterpret_cast<char*>(wide), block + 64);
    EXPECT_TRUE(AllocatorOf(MemLabel::Texture)->Contains(block));
    // The four arrays share one allocation: freeing the block ends them all, and none may be freed
    // alone.
    FreeWithLabel(block, MemLabel::Texture);
}

TEST(BatchAllocator, ChildArraysAreWrittenIntoTheirParent)
{
    struct Node
    {
        int count;
        int* values;
    };
    Node* nodes = nullptr;
    BatchAllocator batch;
    const int parent = batch.Allocate(nodes, 2);
    // The first argument is not an address but the offset of the pointer field inside Node, and
    // parent tells which request holds the nodes. Commit writes the child address into that field.
    // The children follow both nodes, at 2 * sizeof(Node).
    batch.Allocate(reinterpret_cast<void*>(offsetof(Node, values)), parent, 4, sizeof(int), alignof(int));
    char* block = static_cast<char*>(batch.Commit(MemLabel::Default));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<char*>(nodes), block);
    EXPECT_EQ(reinterpret_cast<char*>(nodes[0].values), block + 2 * sizeof(Node));
    FreeWithLabel(block, MemLabel::Default);
}

TEST(PageAllocator, RefusesTheBlockAfterTheLimitAndReleasesAll)
{
    BaseAllocator* gfx = AllocatorOf(MemLabel::Texture);
    const uint32_t before = gfx->GetNumberOfAllocations();
    PageAllocator pages(MemLabel::Texture, "RenderNodeQueue");
    for (int i = 0; i < PageAllocator::kMaxBlocks; ++i)
    {
        void* block = pages.Allocate(16);
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 128, 0u);
    }
    // Each page block is one allocation of the label, so the label's count rises by exactly the
    // number of blocks.
    EXPECT_EQ(gfx->GetNumberOfAllocations(), before + PageAllocator::kMaxBlocks);
    LogRecorder log;
    EXPECT_EQ(pages.Allocate(16), nullptr);
    const std::string message =
        std::string("RenderNodeQueue Page Allocator out of memory. Maximum allowed memory: ") + FormatBytes(268435456).c_str();
    EXPECT_EQ(log.CountContaining(message, kLogTypeError), 1);
    EXPECT_EQ(pages.GetBlockCount(), PageAllocator::kMaxBlocks);
    pages.ReleaseAll();
    EXPECT_EQ(gfx->GetNumberOfAllocations(), before);
    EXPECT_EQ(pages.GetBlockCount(), 0);

    // ReleaseAll leaves the allocator usable: the chunk takes a new first block from it.
    PageAllocatorChunk chunk(pages);
    EXPECT_NE(chunk.m_Block, nullptr);
    EXPECT_EQ(chunk.m_Capacity, 32768u);
    EXPECT_EQ(chunk.m_Used, 0u);
    // Reset takes another block, here of 1000 bytes, and does not give the first one back, hence
    // the count of 2.
    chunk.Reset(1000);
    EXPECT_EQ(chunk.m_Capacity, 1000u);
    EXPECT_EQ(pages.GetBlockCount(), 2);
    // The destructor releases the rest.
}
} // namespace
