// Array allocation and element arithmetic on hand-made array class records
// (the array classes themselves are made elsewhere): vectors, arrays with
// bounds, and the lengths that must raise rather than wrap.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>

#include "libtarvic/gc/Internal/Bdwgc.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

// An initialised array class: its element size, rank, and whether it is a
// vector class (SZARRAY) or a bounded one.
TarvicClass* ArrayClass(uint32_t elementSize, uint8_t rank, bool vector, bool references = false)
{
    static std::deque<TarvicType> s_Types;
    static std::deque<TarvicClass> s_Classes;
    TarvicType& type = s_Types.emplace_back();
    type.type = vector ? TarvicTypeEnum::SzArray : TarvicTypeEnum::Array;
    TarvicClass& klass = s_Classes.emplace_back();
    klass.name = "Element[]";
    klass.namespaze = "Test";
    klass.byvalType = &type;
    klass.thisType = &type;
    klass.elementSize = elementSize;
    klass.rank = rank;
    klass.instanceSize = sizeof(TarvicArray);
    klass.parent = g_CoreClasses.arrayClass;
    SetClassFlag(&klass, ClassFlag::HasReferences, references);
    SetClassFlag(&klass, ClassFlag::Initialized);
    return &klass;
}

template <typename Operation> const char* RaisedName(Operation operation)
{
    try
    {
        operation();
    }
    catch (const RaisedException& raised)
    {
        return raised.exception != nullptr ? raised.exception->klass->name : "null";
    }
    return "nothing";
}

uint8_t* Bytes(TarvicArray* array)
{
    return reinterpret_cast<uint8_t*>(array);
}

TEST(TarvicObjectsArrays, Vectors)
{
    TarvicClass* ints = ArrayClass(4, 1, true);
    TarvicArray* empty = Array::NewSpecific(ints, 0);
    EXPECT_EQ(0u, Array::GetLength(empty));
    EXPECT_EQ(nullptr, empty->bounds);
    EXPECT_EQ(ints, empty->obj.klass);
    EXPECT_GE(GC_size(empty), sizeof(TarvicArray));
    EXPECT_EQ(0u, Array::GetByteLength(empty));

    TarvicArray* five = Array::NewSpecific(ints, 5);
    EXPECT_EQ(5u, Array::GetLength(five));
    EXPECT_EQ(20u, Array::GetByteLength(five));
    EXPECT_EQ(4u, Array::GetElementSize(ints));
    EXPECT_EQ(Bytes(five) + 32, Array::GetFirstElementAddress(five));
    EXPECT_EQ(Bytes(five) + 32 + 12, Array::GetElementAddress(five, 4, 3));
    EXPECT_EQ(0, GC_get_kind_and_size(five, nullptr)) << "pointer-free elements";
    EXPECT_EQ(nullptr, five->bounds);
    EXPECT_EQ(nullptr, five->obj.monitor);
    EXPECT_EQ(5u, five->maxLength);
    for (int b = 32; b < 32 + 20; ++b)
        ASSERT_EQ(0, Bytes(five)[b]) << b;

    TarvicArray* references = Array::NewSpecific(ArrayClass(8, 1, true, true), 3);
    EXPECT_EQ(1, GC_get_kind_and_size(references, nullptr)) << "scanned elements";
    EXPECT_EQ(3u, Array::GetLength(references));
}

TEST(TarvicObjectsArrays, LengthsThatRaise)
{
    const struct
    {
        uint32_t elementSize;
        int32_t length;
        const char* raised;
    } cases[] = {
        {4, -1, "OverflowException"},
        {4, INT32_MIN, "OverflowException"},
        // 2^28 16-byte elements: 2^32 + 32 bytes, 32 in 32-bit arithmetic.
        {16, 1 << 28, "OutOfMemoryException"},
        {16, 1 << 27, "OutOfMemoryException"},
        {1, INT32_MAX, "OutOfMemoryException"},
        {8, INT32_MAX, "OutOfMemoryException"},
    };
    for (const auto& c : cases)
    {
        TarvicClass* klass = ArrayClass(c.elementSize, 1, true);
        EXPECT_STREQ(c.raised, RaisedName([&] { Array::NewSpecific(klass, c.length); })) << c.elementSize << " x " << c.length;
    }

    TarvicClass* grid = ArrayClass(4, 2, false);
    const uint32_t negative[] = {2, uint32_t(-1)};
    EXPECT_STREQ("OverflowException", RaisedName([&] { Array::NewFull(grid, negative, nullptr); }));
    // 2^16 x 2^16 elements of 4 bytes: 2^34 bytes, 0 in 32 bits.
    const uint32_t huge[] = {1u << 16, 1u << 16};
    EXPECT_STREQ("OutOfMemoryException", RaisedName([&] { Array::NewFull(grid, huge, nullptr); }));
    TarvicClass* cube = ArrayClass(1, 3, false);
    const uint32_t wide[] = {1u << 30, 1u << 30, 1u << 30};
    EXPECT_STREQ("OutOfMemoryException", RaisedName([&] { Array::NewFull(cube, wide, nullptr); }));
}

TEST(TarvicObjectsArrays, BoundsFollowTheElements)
{
    TarvicClass* grid = ArrayClass(4, 2, false);
    const uint32_t lengths[] = {2, 3};
    TarvicArray* array = Array::NewFull(grid, lengths, nullptr);
    EXPECT_EQ(6u, Array::GetLength(array));
    ASSERT_NE(nullptr, array->bounds);
    // 24 element bytes after the 32-byte header, then the two records.
    EXPECT_EQ(Bytes(array) + 56, reinterpret_cast<uint8_t*>(array->bounds));
    EXPECT_EQ(2, array->bounds[0].length);
    EXPECT_EQ(3, array->bounds[1].length);
    EXPECT_EQ(0, array->bounds[0].lowerBound);
    EXPECT_EQ(0, array->bounds[1].lowerBound);
    EXPECT_EQ(24u, Array::GetByteLength(array));
    EXPECT_GE(GC_size(array), size_t(56 + 16));

    // Element bytes padded to four before the records.
    TarvicClass* bytes = ArrayClass(1, 2, false);
    const uint32_t odd[] = {1, 3};
    const int32_t lower[] = {-1, 7};
    TarvicArray* padded = Array::NewFull(bytes, odd, lower);
    EXPECT_EQ(Bytes(padded) + 36, reinterpret_cast<uint8_t*>(padded->bounds));
    EXPECT_EQ(-1, padded->bounds[0].lowerBound);
    EXPECT_EQ(7, padded->bounds[1].lowerBound);
    EXPECT_EQ(3u, Array::GetByteLength(padded));
}

TEST(TarvicObjectsArrays, RankOneAndRankZero)
{
    TarvicClass* bounded = ArrayClass(4, 1, false);
    const uint32_t four[] = {4};
    const int32_t zero[] = {0};
    const int32_t five[] = {5};
    TarvicArray* vector = Array::NewFull(bounded, four, zero);
    EXPECT_EQ(nullptr, vector->bounds);
    EXPECT_EQ(4u, Array::GetLength(vector));

    TarvicArray* withBounds = Array::NewFull(bounded, four, five);
    ASSERT_NE(nullptr, withBounds->bounds);
    EXPECT_EQ(4, withBounds->bounds[0].length);
    EXPECT_EQ(5, withBounds->bounds[0].lowerBound);
    EXPECT_NE(nullptr, Array::NewFull(bounded, four, nullptr)->bounds) << "lower bounds absent";

    EXPECT_EQ(nullptr, Array::NewFull(ArrayClass(4, 1, true), four, five)->bounds) << "a vector class never has bounds";

    TarvicArray* scalar = Array::NewFull(ArrayClass(8, 0, false), nullptr, nullptr);
    EXPECT_EQ(1u, Array::GetLength(scalar));
    EXPECT_EQ(nullptr, scalar->bounds);
}
} // namespace
