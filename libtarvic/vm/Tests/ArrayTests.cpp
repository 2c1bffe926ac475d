// Array allocation and element arithmetic on hand-made array class records
// (the array classes themselves are made elsewhere): vectors, arrays with
// bounds, the lengths that must raise rather than wrap, and the internal
// calls of System.Array and System.Buffer.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <vector>

#include "libtarvic/gc/Bdwgc.h"
#include "libtarvic/icalls/mscorlib/System/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

// An initialised array class: its element size, rank, and whether it is a
// vector class (SZARRAY) or a bounded one.
TarvicClass* ArrayClass(uint32_t elementSize, uint8_t rank, bool vector, bool references = false, TarvicClass* element = nullptr)
{
    // The records sit in deques because emplace_back at the end never moves existing elements, so
    // the class pointers handed out, and the type pointers stored inside them, stay valid for the
    // rest of the process. A vector would leave them dangling when it grows.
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
    // The parent is read from the core class table at the time of the call, so the table has to be
    // filled before the first array class is made here.
    klass.parent = g_CoreClasses.arrayClass;
    klass.elementClass = element;
    klass.castClass = element;
    // This flag is what separates the two storage kinds the Vectors test looks at: without it the
    // elements end up in a pointer-free block, with it in a block the collector scans.
    SetClassFlag(&klass, ClassFlag::HasReferences, references);
    SetClassFlag(&klass, ClassFlag::Initialized);
    return &klass;
}

// Gives the raised class's simple name, or the word "nothing" when the operation returns, so a
// missing exception shows up as a readable string mismatch instead of a null pointer.
template <typename Operation> const char* RaisedName(Operation operation)
{
    TarvicObject* exception = Raised(operation);
    return exception != nullptr ? exception->klass->name : "nothing";
}

// Views the object from its very first byte, header included. The offsets the tests add are
// therefore object offsets: elements begin at 32, not at 0.
uint8_t* Bytes(TarvicArray* array)
{
    return reinterpret_cast<uint8_t*>(array);
}

TEST(TarvicObjectsArrays, Vectors)
{
    TarvicClass* ints = ArrayClass(4, 1, true);
    TarvicArray* empty = Array::NewSpecific(ints, 0);
    EXPECT_EQ(0u, Array::GetLength(empty));
    // A vector carries no bounds records; its length lives in maxLength alone, even when that
    // length is zero.
    EXPECT_EQ(nullptr, empty->bounds);
    EXPECT_EQ(ints, empty->obj.klass);
    EXPECT_GE(GC_size(empty), sizeof(TarvicArray));
    EXPECT_EQ(0u, Array::GetByteLength(empty));

    TarvicArray* five = Array::NewSpecific(ints, 5);
    EXPECT_EQ(5u, Array::GetLength(five));
    EXPECT_EQ(20u, Array::GetByteLength(five));
    EXPECT_EQ(4u, Array::GetElementSize(ints));
    EXPECT_EQ(Bytes(five) + 32, Array::GetFirstElementAddress(five));
    // Index 3 times element size 4 is 12, so the element starts at byte 44 of the object.
    EXPECT_EQ(Bytes(five) + 32 + 12, Array::GetElementAddress(five, 4, 3));
    // Kind 0 is the collector's pointer-free kind, whose blocks are not searched for references.
    // An array of references stored this way could lose its elements to a collection.
    EXPECT_EQ(0, GC_get_kind_and_size(five, nullptr)) << "pointer-free elements";
    EXPECT_EQ(nullptr, five->bounds);
    EXPECT_EQ(nullptr, five->obj.monitor);
    EXPECT_EQ(5u, five->maxLength);
    // The collector does not clear pointer-free blocks when it hands them out, so zeroed elements
    // depend on the allocation path clearing them. The loop covers the 20 element bytes just after
    // the header.
    for (int b = 32; b < 32 + 20; ++b)
        ASSERT_EQ(0, Bytes(five)[b]) << b;

    TarvicArray* references = Array::NewSpecific(ArrayClass(8, 1, true, true), 3);
    EXPECT_EQ(1, GC_get_kind_and_size(references, nullptr)) << "scanned elements";
    EXPECT_EQ(3u, Array::GetLength(references));
}

TEST(TarvicObjectsArrays, LengthsThatRaise)
{
    // Negative lengths count as overflow, and positive lengths that are too large as out of
    // memory. The 2^27 row needs 2^31 + 32 bytes, which still fits an unsigned 32-bit size but not
    // a signed one. The last row comes to 2^34 + 24 bytes, which 32-bit arithmetic would cut down
    // to 24.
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
    // The lengths are passed unsigned, yet 2^32 - 1 has to be read as the signed -1: the expected
    // exception is the one for negative lengths, not the one for huge sizes.
    const uint32_t negative[] = {2, uint32_t(-1)};
    EXPECT_STREQ("OverflowException", RaisedName([&] { Array::NewFull(grid, negative, nullptr); }));
    // 2^16 x 2^16 elements of 4 bytes: 2^34 bytes, 0 in 32 bits.
    const uint32_t huge[] = {1u << 16, 1u << 16};
    EXPECT_STREQ("OutOfMemoryException", RaisedName([&] { Array::NewFull(grid, huge, nullptr); }));
    TarvicClass* cube = ArrayClass(1, 3, false);
    // The product is 2^90, which is 0 in 64-bit arithmetic too, so the overflow check must cover
    // the multiplication of the lengths themselves and not just the final byte count.
    const uint32_t wide[] = {1u << 30, 1u << 30, 1u << 30};
    EXPECT_STREQ("OutOfMemoryException", RaisedName([&] { Array::NewFull(cube, wide, nullptr); }));
}

TEST(TarvicObjectsArrays, BoundsFollowTheElements)
{
    TarvicClass* grid = ArrayClass(4, 2, false);
    const uint32_t lengths[] = {2, 3};
    TarvicArray* array = Array::NewFull(grid, lengths, nullptr);
    EXPECT_EQ(6u, Array::GetLength(array));
    // An assertion that ends the test, because the lines below read through this pointer.
    ASSERT_NE(nullptr, array->bounds);
    // 24 element bytes after the 32-byte header, then the two records.
    EXPECT_EQ(Bytes(array) + 56, reinterpret_cast<uint8_t*>(array->bounds));
    EXPECT_EQ(2, array->bounds[0].length);
    EXPECT_EQ(3, array->bounds[1].length);
    // No lower bounds were passed, and each dimension then starts at zero.
    EXPECT_EQ(0, array->bounds[0].lowerBound);
    EXPECT_EQ(0, array->bounds[1].lowerBound);
    EXPECT_EQ(24u, Array::GetByteLength(array));
    // Each bounds record takes 8 bytes, so two of them bring the block to at least 72. GC_size may
    // report more, since the collector rounds sizes up.
    EXPECT_GE(GC_size(array), size_t(56 + 16));

    // Element bytes padded to four before the records.
    TarvicClass* bytes = ArrayClass(1, 2, false);
    // One times three one-byte elements end at byte 35, and the records begin at the next multiple
    // of four, 36. The byte length checked last stays 3, because padding is not counted as element
    // data.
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
    // Rank one, but of the bounded kind. Whether bounds records exist then depends on the lower
    // bounds passed: an explicit zero gives none, while 5 gives a record.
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
    // Passing no lower bounds is not the same as passing a zero: here the record is kept, although
    // the array also starts at zero.
    EXPECT_NE(nullptr, Array::NewFull(bounded, four, nullptr)->bounds) << "lower bounds absent";

    // The lower bound of 5 is passed to a vector class on purpose; the class kind wins and the
    // bound is dropped.
    EXPECT_EQ(nullptr, Array::NewFull(ArrayClass(4, 1, true), four, five)->bounds) << "a vector class never has bounds";

    // With no dimensions the product of the lengths is the empty product, 1, so the array holds a
    // single element. Both pointers may be null because there is no dimension to read from them.
    TarvicArray* scalar = Array::NewFull(ArrayClass(8, 0, false), nullptr, nullptr);
    EXPECT_EQ(1u, Array::GetLength(scalar));
    EXPECT_EQ(nullptr, scalar->bounds);
}

// ---- System.Array and System.Buffer ------------------------------------------

// A vector of the core class's values (or references), for the calls below.
TarvicArray* VectorOf(TarvicClass* element, int32_t length)
{
    // Initialisation comes before the two questions below, since the value size goes straight into
    // the new array class.
    Class::Init(element);
    const bool value = Class::IsValuetype(element);
    // Values are stored at their own size, references as 8-byte pointers. The reference flag is
    // the opposite of the value test, so the block is scanned when the elements are references.
    return Array::NewSpecific(ArrayClass(value ? uint32_t(Class::GetValueSize(element)) : 8, 1, true, !value, element), length);
}

// Nothing checks T against the element class. A T of another width would step through the elements
// at the wrong stride.
template <typename T> T* Items(TarvicArray* array)
{
    return reinterpret_cast<T*>(Array::GetFirstElementAddress(array));
}

// T is deduced from the argument, and the box reads the value through its address, so callers
// write casts such as uint8_t(200) to give the value the width the class expects.
template <typename T> TarvicObject* Boxed(TarvicClass* klass, T value)
{
    return Object::Box(klass, &value);
}

// Builds the int32 index array that GetValue and SetValue take, one entry for each dimension, in
// dimension order.
TarvicArray* IndexVector(std::initializer_list<int32_t> indices)
{
    TarvicArray* vector = VectorOf(g_CoreClasses.int32Class, int32_t(indices.size()));
    std::memcpy(Items<int32_t>(vector), indices.begin(), indices.size() * sizeof(int32_t));
    return vector;
}

using ArrayCalls = tarvic::icalls::mscorlib::System::Array;
using BufferCalls = tarvic::icalls::mscorlib::System::Buffer;

TEST(TarvicObjectsArrays, RankLengthsAndBounds)
{
    const uint32_t lengths[] = {2, 2};
    const int32_t lower[] = {1, 1};
    TarvicArray* grid = Array::NewFull(ArrayClass(4, 2, false, false, g_CoreClasses.int32Class), lengths, lower);
    EXPECT_EQ(2, ArrayCalls::GetRank(grid));
    EXPECT_EQ(2, ArrayCalls::GetLength(grid, 1));
    EXPECT_EQ(1, ArrayCalls::GetLowerBound(grid, 0));
    // One step outside each end of the valid dimensions 0 and 1.
    for (int32_t bad : {-1, 2})
    {
        EXPECT_STREQ("IndexOutOfRangeException", RaisedName([&] { ArrayCalls::GetLength(grid, bad); }));
        EXPECT_STREQ("IndexOutOfRangeException", RaisedName([&] { ArrayCalls::GetLowerBound(grid, bad); }));
    }
    // A vector has no bounds records, so its one dimension has to be answered from the array's own
    // length and a lower bound of zero.
    TarvicArray* vector = VectorOf(g_CoreClasses.int32Class, 7);
    EXPECT_EQ(7, ArrayCalls::GetLength(vector, 0));
    EXPECT_EQ(0, ArrayCalls::GetLowerBound(vector, 0));

    // Indices {2, 2} with lower bounds {1, 1} and lengths {2, 2}: position 3.
    Items<int32_t>(grid)[3] = 44;
    TarvicObject* value = ArrayCalls::GetValue(grid, IndexVector({2, 2}));
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(g_CoreClasses.int32Class, value->klass);
    EXPECT_EQ(44, *static_cast<int32_t*>(Object::Unbox(value)));
    EXPECT_STREQ("IndexOutOfRangeException", RaisedName([&] { ArrayCalls::GetValue(grid, IndexVector({0, 1})); }));
    EXPECT_STREQ("IndexOutOfRangeException", RaisedName([&] { ArrayCalls::GetValue(grid, IndexVector({1, 3})); }));
    // Too few indices is an argument error, kept apart from an index that is out of range; a null
    // index array has a third exception of its own.
    EXPECT_STREQ("ArgumentException", RaisedName([&] { ArrayCalls::GetValue(grid, IndexVector({1})); }));
    EXPECT_STREQ("ArgumentNullException", RaisedName([&] { ArrayCalls::GetValue(grid, nullptr); }));
    EXPECT_STREQ("IndexOutOfRangeException", RaisedName([&] { ArrayCalls::GetValue(vector, IndexVector({7})); }));

    // Position (1 - 1) * 2 + (2 - 1) = 1, so the last dimension varies fastest.
    ArrayCalls::SetValue(grid, Boxed(g_CoreClasses.int32Class, 9), IndexVector({1, 2}));
    EXPECT_EQ(9, Items<int32_t>(grid)[1]);
}

TEST(TarvicObjectsArrays, SetValueImplConversions)
{
    TarvicArray* ints = VectorOf(g_CoreClasses.int32Class, 2);
    TarvicArray* bytes = VectorOf(g_CoreClasses.byteClass, 2);
    TarvicArray* doubles = VectorOf(g_CoreClasses.doubleClass, 2);
    TarvicArray* floats = VectorOf(g_CoreClasses.singleClass, 2);
    TarvicArray* strings = VectorOf(g_CoreClasses.stringClass, 2);

    // The value 200 shows that the byte is zero-extended; sign extension would store -56. The
    // int16 -5 below shows the reverse, as zero extension would store 65531.
    ArrayCalls::SetValueImpl(ints, Boxed(g_CoreClasses.byteClass, uint8_t(200)), 1);
    EXPECT_EQ(200, Items<int32_t>(ints)[1]);
    ArrayCalls::SetValueImpl(ints, Boxed(g_CoreClasses.int16Class, int16_t(-5)), 0);
    EXPECT_EQ(-5, Items<int32_t>(ints)[0]);
    ArrayCalls::SetValueImpl(doubles, Boxed(g_CoreClasses.int32Class, -7), 0);
    EXPECT_EQ(-7.0, Items<double>(doubles)[0]);
    // Read as signed, the source would arrive as -1. 65535 is exact in a float, so plain equality
    // is enough.
    ArrayCalls::SetValueImpl(floats, Boxed(g_CoreClasses.uint16Class, uint16_t(65535)), 1);
    EXPECT_EQ(65535.0f, Items<float>(floats)[1]);
    ArrayCalls::SetValueImpl(doubles, Boxed(g_CoreClasses.singleClass, 1.5f), 1);
    EXPECT_EQ(1.5, Items<double>(doubles)[1]);

    // Four refusals between numeric types: a narrower target, a change of signedness at the same
    // width, double to float, and a floating value into an integer. They raise ArgumentException,
    // unlike the casts that follow.
    EXPECT_STREQ("ArgumentException", RaisedName([&] { ArrayCalls::SetValueImpl(bytes, Boxed(g_CoreClasses.int32Class, 1), 0); }));
    EXPECT_STREQ("ArgumentException", RaisedName([&] { ArrayCalls::SetValueImpl(ints, Boxed(g_CoreClasses.uint32Class, 1u), 0); }));
    EXPECT_STREQ("ArgumentException", RaisedName([&] { ArrayCalls::SetValueImpl(floats, Boxed(g_CoreClasses.doubleClass, 1.0), 0); }));
    EXPECT_STREQ("ArgumentException", RaisedName([&] { ArrayCalls::SetValueImpl(ints, Boxed(g_CoreClasses.doubleClass, 1.0), 0); }));
    // Sources outside the widening table are refused as casts.
    EXPECT_STREQ("InvalidCastException", RaisedName([&] { ArrayCalls::SetValueImpl(ints, Boxed(g_CoreClasses.booleanClass, true), 0); }));
    EXPECT_STREQ("InvalidCastException",
                 RaisedName([&] { ArrayCalls::SetValueImpl(ints, Boxed(g_CoreClasses.intPtrClass, intptr_t(1)), 0); }));
    EXPECT_EQ(-5, Items<int32_t>(ints)[0]) << "a refused value leaves the element";

    // The exception object itself is kept, because the text of the message is compared and not
    // just the class. The type names in it come without their namespace.
    TarvicObject* exception =
        Raised([&] { ArrayCalls::SetValueImpl(ints, reinterpret_cast<TarvicObject*>(tarvic::vm::String::New("x")), 0); });
    ASSERT_NE(nullptr, exception);
    EXPECT_STREQ("InvalidCastException", exception->klass->name);
    EXPECT_EQ("Unable to cast object of type 'String' to type 'Int32'.", ExceptionMessage(exception));

    auto* text = reinterpret_cast<TarvicObject*>(tarvic::vm::String::New("y"));
    ArrayCalls::SetValueImpl(strings, text, 1);
    // The pointer itself is stored: a reference element is neither unboxed nor cloned.
    EXPECT_EQ(text, Items<TarvicObject*>(strings)[1]);
    EXPECT_STREQ("InvalidCastException", RaisedName([&] { ArrayCalls::SetValueImpl(strings, Boxed(g_CoreClasses.int32Class, 1), 0); }));
    // Null into a value-type vector is accepted and clears the element, which held 200 until now.
    ArrayCalls::SetValueImpl(ints, nullptr, 1);
    EXPECT_EQ(0, Items<int32_t>(ints)[1]);
}

TEST(TarvicObjectsArrays, CloneClearAndCopies)
{
    TarvicArray* ints = VectorOf(g_CoreClasses.int32Class, 4);
    for (int i = 0; i < 4; ++i)
        Items<int32_t>(ints)[i] = i + 1;
    TarvicArray* copy = ArrayCalls::Clone(ints);
    ASSERT_NE(ints, copy);
    EXPECT_EQ(4u, Array::GetLength(copy));
    EXPECT_EQ(0, std::memcmp(Items<int32_t>(ints), Items<int32_t>(copy), 16));
    // Clears from index 1 for a count of 2. The neighbours at 0 and 3 prove that both arguments
    // count elements and not bytes.
    ArrayCalls::ClearInternal(copy, 1, 2);
    EXPECT_EQ(1, Items<int32_t>(copy)[0]);
    EXPECT_EQ(0, Items<int32_t>(copy)[1]);
    EXPECT_EQ(0, Items<int32_t>(copy)[2]);
    EXPECT_EQ(4, Items<int32_t>(copy)[3]);

    // A clone of a bounded array has to carry its bounds records as well as its elements,
    // including a negative lower bound.
    const uint32_t lengths[] = {2, 3};
    const int32_t lower[] = {4, -2};
    TarvicArray* grid = Array::NewFull(ArrayClass(4, 2, false, false, g_CoreClasses.int32Class), lengths, lower);
    Items<int32_t>(grid)[5] = 17;
    TarvicArray* gridCopy = ArrayCalls::Clone(grid);
    ASSERT_NE(nullptr, gridCopy->bounds);
    EXPECT_EQ(-2, gridCopy->bounds[1].lowerBound);
    EXPECT_EQ(3, gridCopy->bounds[1].length);
    EXPECT_EQ(17, Items<int32_t>(gridCopy)[5]);

    // object[] of boxed ints into int[]; a string element refuses the copy.
    TarvicArray* objects = VectorOf(g_CoreClasses.objectClass, 3);
    // Slot 1 is left null on purpose. Unboxed into the target it becomes 0, and the 99 stored
    // there beforehand shows that the element was really written.
    Items<TarvicObject*>(objects)[0] = Boxed(g_CoreClasses.int32Class, 10);
    Items<TarvicObject*>(objects)[2] = Boxed(g_CoreClasses.int32Class, 30);
    TarvicArray* target = VectorOf(g_CoreClasses.int32Class, 3);
    Items<int32_t>(target)[1] = 99;
    EXPECT_TRUE(ArrayCalls::CopyInternal(objects, 0, target, 0, 3));
    EXPECT_EQ(10, Items<int32_t>(target)[0]);
    EXPECT_EQ(0, Items<int32_t>(target)[1]);
    EXPECT_EQ(30, Items<int32_t>(target)[2]);
    // The string stands at index 1, behind a value that could be copied. As target[0] keeps its 5,
    // a refusal must not leave the elements before the bad one behind.
    Items<TarvicObject*>(objects)[1] = reinterpret_cast<TarvicObject*>(tarvic::vm::String::New("s"));
    Items<int32_t>(target)[0] = 5;
    EXPECT_FALSE(ArrayCalls::CopyInternal(objects, 0, target, 0, 3));
    EXPECT_EQ(5, Items<int32_t>(target)[0]) << "nothing copied";
    // Starting at 2, three elements would end at 5 in an array of 4. The line after it shows that
    // this call does not widen int to double, although SetValueImpl does.
    EXPECT_FALSE(ArrayCalls::CopyInternal(ints, 2, target, 0, 3)) << "past the source";
    EXPECT_FALSE(ArrayCalls::CopyInternal(ints, 0, VectorOf(g_CoreClasses.doubleClass, 4), 0, 4)) << "different value types";

    // Overlapping copies within one array move as a whole.
    EXPECT_TRUE(ArrayCalls::CopyInternal(ints, 0, ints, 1, 3));
    // A forward copy, element by element, would read values it had just written and give 1, 1, 1,
    // 1.
    EXPECT_EQ((std::vector<int32_t>{1, 1, 2, 3}), std::vector<int32_t>(Items<int32_t>(ints), Items<int32_t>(ints) + 4));
}

TEST(TarvicObjectsArrays, BufferCalls)
{
    TarvicArray* ints = VectorOf(g_CoreClasses.int32Class, 4);
    for (int i = 0; i < 4; ++i)
        Items<int32_t>(ints)[i] = i + 1;
    EXPECT_EQ(16, BufferCalls::ByteLengthInternal(ints));
    // Offsets and counts are in bytes: 8 bytes from offset 0 to offset 4 move the values 1 and 2
    // one place up, and the last element stays 4.
    EXPECT_TRUE(BufferCalls::BlockCopyInternal(ints, 0, ints, 4, 8));
    EXPECT_EQ((std::vector<int32_t>{1, 1, 2, 4}), std::vector<int32_t>(Items<int32_t>(ints), Items<int32_t>(ints) + 4));
    EXPECT_FALSE(BufferCalls::BlockCopyInternal(ints, 12, ints, 0, 8));
    EXPECT_FALSE(BufferCalls::BlockCopyInternal(ints, 0, ints, 9, 8));
    // An offset equal to the byte length is accepted when the count is zero.
    EXPECT_TRUE(BufferCalls::BlockCopyInternal(ints, 16, ints, 0, 0));
    EXPECT_STREQ("ArgumentNullException", RaisedName([&] { BufferCalls::BlockCopyInternal(nullptr, 0, ints, 0, 1); }));
    EXPECT_STREQ("ArgumentNullException", RaisedName([&] { BufferCalls::BlockCopyInternal(ints, 0, nullptr, 0, 1); }));
}
} // namespace
