// Array classes made on demand over the Mini program: one record per element
// and rank, their names, types and attributes, cast classes, methods, the
// memory kind of their arrays, assignability, and Array.CreateArrayOfType.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "libtarvic/gc/Bdwgc.h"
#include "libtarvic/icalls/mscorlib/System/Array.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/ArrayClass.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

// The defaults ask for the plain vector, such as Int32[]. The flag tells Int32[*] from it at rank
// 1 and changes nothing at rank 2, as the first test checks.
TarvicClass* ArrayOf(TarvicClass* element, uint32_t rank = 1, bool bounded = false)
{
    return Class::GetBoundedArrayClass(element, rank, bounded);
}

// Gives text such as Set(Int32,Double), so one string comparison covers the name, the number of
// parameters and their order. The return type is not in it and is checked on the record instead.
std::string MethodSignature(const TarvicMethodInfo* method)
{
    std::string text = method->name;
    text += '(';
    for (uint8_t i = 0; i < method->parametersCount; ++i)
    {
        if (i != 0)
            text += ',';
        text += Class::FromType(method->parameters[i].parameterType)->name;
    }
    text += ')';
    return text;
}

// The methods of IList<T>, ICollection<T> and IEnumerable<T> together.
uint16_t InterfaceMethodCount()
{
    // One block of methods, as a vector gets it for one class. A Double vector gets two blocks,
    // for Double and for IFormattable, hence the factor 2 in the counts below. The sum is computed
    // as int and narrowed to 16 bits.
    return uint16_t(g_CoreClasses.genericIListClass->methodCount + g_CoreClasses.genericICollectionClass->methodCount +
                    g_CoreClasses.genericIEnumerableClass->methodCount);
}

// Records are compared by address: asking again for the same element and rank must give the same
// pointer, since the tests tell classes apart by pointer alone.
TEST(TarvicObjectsArrayClasses, OneRecordPerElementAndRank)
{
    TarvicClass* int32 = g_CoreClasses.int32Class;
    TarvicClass* vector = ArrayOf(int32);
    EXPECT_EQ(vector, ArrayOf(int32));
    EXPECT_EQ(vector, Class::GetArrayClass(int32, 1));
    EXPECT_STREQ("Int32[]", vector->name);
    EXPECT_STREQ("System", vector->namespaze);
    EXPECT_EQ(int32->image, vector->image);
    EXPECT_EQ(g_CoreClasses.arrayClass, vector->parent);
    EXPECT_EQ(1, vector->rank);
    EXPECT_EQ(0x2101u, vector->flags);
    EXPECT_EQ(4u, vector->elementSize);
    EXPECT_EQ(int32, vector->elementClass);
    // The instance size is System.Array's alone; the elements come on top of it when an array is
    // allocated, 4 bytes apiece here.
    EXPECT_EQ(g_CoreClasses.arrayClass->instanceSize, vector->instanceSize);
    EXPECT_EQ(-1, vector->nativeSize);
    EXPECT_EQ(-1, vector->threadStaticFieldsOffset);
    EXPECT_EQ(TarvicTypeEnum::SzArray, vector->byvalType->type);
    // A vector's type points straight at the element's type. Rank 2 and Int32[*] go through a
    // separate record holding the rank and the element type, so the kind decides whether data.type
    // or data.array is the one to read.
    EXPECT_EQ(int32->byvalType, vector->byvalType->data.type);
    EXPECT_EQ(0u, vector->byvalType->byref);
    EXPECT_EQ(TarvicTypeEnum::SzArray, vector->thisType->type);
    EXPECT_EQ(1u, vector->thisType->byref);
    EXPECT_EQ(vector, Class::FromType(vector->byvalType)) << "the class of its own type";

    TarvicClass* grid = ArrayOf(int32, 2);
    EXPECT_EQ(grid, ArrayOf(int32, 2));
    EXPECT_EQ(grid, ArrayOf(int32, 2, true)) << "the bounded flag is not part of a grid's key";
    EXPECT_STREQ("Int32[,]", grid->name);
    EXPECT_EQ(2, grid->rank);
    ASSERT_EQ(TarvicTypeEnum::Array, grid->byvalType->type);
    EXPECT_EQ(2, grid->byvalType->data.array->rank);
    EXPECT_EQ(int32->byvalType, grid->byvalType->data.array->etype);
    EXPECT_EQ(TarvicTypeEnum::Array, grid->thisType->type);
    // The by-value and by-reference types share one shape record; only the kind of reference, the
    // byref bit, sets them apart.
    EXPECT_EQ(grid->byvalType->data.array, grid->thisType->data.array);
    EXPECT_EQ(1u, grid->thisType->byref);
    EXPECT_EQ(grid, Class::FromType(grid->byvalType));

    TarvicClass* bounded = ArrayOf(int32, 1, true);
    EXPECT_NE(vector, bounded);
    EXPECT_EQ(bounded, ArrayOf(int32, 1, true));
    EXPECT_STREQ("Int32[*]", bounded->name);
    EXPECT_EQ(1, bounded->rank);
    ASSERT_EQ(TarvicTypeEnum::Array, bounded->byvalType->type);
    EXPECT_EQ(1, bounded->byvalType->data.array->rank);
    EXPECT_EQ(bounded, Class::FromType(bounded->byvalType));

    TarvicClass* cube = ArrayOf(g_CoreClasses.stringClass, 3);
    EXPECT_STREQ("String[,,]", cube->name);
    EXPECT_EQ(8u, cube->elementSize);
    TarvicClass* points = ArrayOf(MiniClass("Point"));
    EXPECT_STREQ("Point[]", points->name);
    EXPECT_STREQ("Mini", points->namespaze);
    EXPECT_EQ(8u, points->elementSize);
    EXPECT_STREQ("Int32[][]", ArrayOf(vector)->name);
}

// The cast class folds together integer types of one width: signed and unsigned share one, and the
// pointer-sized integers join the 64-bit ones. The class kept is not always the signed one, since
// SByte maps to Byte. String is its own cast class.
TEST(TarvicObjectsArrayClasses, CastClasses)
{
    const struct
    {
        TarvicClass* element;
        TarvicClass* cast;
    } cases[] = {
        {g_CoreClasses.int32Class, g_CoreClasses.int32Class},
        {g_CoreClasses.uint32Class, g_CoreClasses.int32Class},
        {g_CoreClasses.sbyteClass, g_CoreClasses.byteClass},
        {g_CoreClasses.uint16Class, g_CoreClasses.int16Class},
        {g_CoreClasses.uint64Class, g_CoreClasses.int64Class},
        {g_CoreClasses.intPtrClass, g_CoreClasses.int64Class},
        {g_CoreClasses.uintPtrClass, g_CoreClasses.int64Class},
        {g_CoreClasses.stringClass, g_CoreClasses.stringClass},
        // An enum array casts as its underlying integer (Mini.Color is a byte enum).
        {MiniClass("Color"), g_CoreClasses.byteClass},
    };
    for (const auto& c : cases)
    {
        TarvicClass* klass = ArrayOf(c.element);
        Class::Init(klass);
        EXPECT_EQ(c.cast, klass->castClass) << klass->name;
    }
}

TEST(TarvicObjectsArrayClasses, MethodsAndVirtualTable)
{
    // Asked for before the class is initialised: the iterator sets it up.
    TarvicClass* grid = ArrayOf(g_CoreClasses.doubleClass, 2);
    std::string methods;
    void* iterator = nullptr;
    // The iterator starts null and carries the position between calls; a null method ends the
    // walk.
    while (const TarvicMethodInfo* method = Class::GetMethods(grid, &iterator))
        methods += MethodSignature(method) + " ";
    // At rank 2 the first constructor takes one number per dimension and the second takes two per
    // dimension, four in all. Set takes the two indexes and then the value. A vector has a single
    // constructor, which leaves it four array methods where the grid has five.
    EXPECT_EQ(".ctor(Int32,Int32) .ctor(Int32,Int32,Int32,Int32) Set(Int32,Int32,Double) Address(Int32,Int32) Get(Int32,Int32) ", methods);

    TarvicClass* vector = ArrayOf(g_CoreClasses.doubleClass);
    Class::Init(vector);
    // The four array methods first, then one per collection-interface method
    // of IList<Double>, ICollection<Double> and IEnumerable<Double>, and of the
    // three of IFormattable, Double's interface.
    ASSERT_EQ(4 + 2 * InterfaceMethodCount(), vector->methodCount);
    // The checks below rely on this order: constructor, Set, Address and Get at indexes 0 to 3,
    // with the interface implementations after them.
    const TarvicMethodInfo* const* records = vector->methods;
    EXPECT_EQ(".ctor(Int32)", MethodSignature(records[0]));
    EXPECT_EQ(0x0006 | 0x0800 | 0x1000, records[0]->flags);
    EXPECT_EQ(0x1000, records[0]->iflags);
    EXPECT_EQ(g_CoreClasses.voidClass->byvalType, records[0]->returnType);
    EXPECT_EQ("Set(Int32,Double)", MethodSignature(records[1]));
    EXPECT_EQ(0x0006, records[1]->flags);
    EXPECT_EQ(0x1003, records[1]->iflags);
    EXPECT_EQ(g_CoreClasses.doubleClass->thisType, records[2]->returnType) << "Address gives a reference to the element";
    EXPECT_EQ(g_CoreClasses.doubleClass->byvalType, records[3]->returnType);
    // The four array methods belong to the vector but take no place in its virtual table: its slot
    // count, checked below, grows only by the interface methods. Their slot is 0xffff.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(vector, records[i]->klass);
        EXPECT_EQ(0xffff, records[i]->slot);
    }
    EXPECT_EQ(0, records[1]->parameters[0].position);
    EXPECT_EQ(1, records[1]->parameters[1].position);

    // System.Array's virtual table and interfaces, then the generic interfaces
    // of Double and of IFormattable (a value type lists neither
    // System.ValueType nor Object).
    TarvicClass* arrayClass = g_CoreClasses.arrayClass;
    ASSERT_EQ(arrayClass->vtableCount + 2 * InterfaceMethodCount(), vector->vtableCount);
    for (uint16_t slot = 0; slot < arrayClass->vtableCount; ++slot)
        EXPECT_EQ(VTableOf(arrayClass)[slot].method, VTableOf(vector)[slot].method) << slot;
    // Two classes with three interfaces each give 6 more offsets, while interfacesCount covers
    // just the three made for Double itself.
    EXPECT_EQ(arrayClass->interfaceOffsetsCount + 6, vector->interfaceOffsetsCount);
    EXPECT_EQ(3, vector->interfacesCount) << "declared: the element's own three";
    EXPECT_TRUE(HasClassFlag(vector, ClassFlag::Initialized));

    // Arrays with bounds or rank 2 have only System.Array's.
    Class::Init(grid);
    EXPECT_EQ(arrayClass->vtableCount, grid->vtableCount);
    EXPECT_EQ(arrayClass->interfaceOffsetsCount, grid->interfaceOffsetsCount);
    EXPECT_EQ(0, grid->interfacesCount);
    TarvicClass* bounded = ArrayOf(g_CoreClasses.doubleClass, 1, true);
    Class::Init(bounded);
    // A bounded array of rank 1 has the four array methods but no interface implementations, so
    // its count stops at 4 where the vector's goes on.
    EXPECT_EQ(4, bounded->methodCount);
    EXPECT_EQ(arrayClass->vtableCount, bounded->vtableCount);
    EXPECT_EQ(0, bounded->interfacesCount);
}

TEST(TarvicObjectsArrayClasses, ReferenceElementsAreScanned)
{
    // Reference elements keep their bit through the class's initialisation.
    TarvicArray* strings = Array::New(g_CoreClasses.stringClass, 3);
    EXPECT_TRUE(HasClassFlag(strings->obj.klass, ClassFlag::HasReferences));
    // The collector's kind is 1 for memory it scans for pointers and 0 for pointer-free memory.
    // Were a string array given kind 0, its strings could be reclaimed while the array still held
    // them. The null argument leaves out the size.
    EXPECT_EQ(1, GC_get_kind_and_size(strings, nullptr)) << "scanned";
    TarvicArray* ints = Array::New(g_CoreClasses.int32Class, 3);
    EXPECT_FALSE(HasClassFlag(ints->obj.klass, ClassFlag::HasReferences));
    EXPECT_EQ(0, GC_get_kind_and_size(ints, nullptr)) << "pointer-free";
    EXPECT_FALSE(HasClassFlag(ArrayOf(MiniClass("Point")), ClassFlag::HasReferences));
    // A struct with reference fields.
    TarvicClass* enumInfos = ArrayOf(g_CoreClasses.enumInfoClass);
    Class::Init(enumInfos);
    EXPECT_TRUE(HasClassFlag(enumInfos, ClassFlag::HasReferences));
    EXPECT_TRUE(HasClassFlag(ArrayOf(g_CoreClasses.objectClass, 2), ClassFlag::HasReferences));

    const uint32_t lengths[] = {2, 3};
    // NewFull takes the array class, while Array::New takes the element class. Null lower bounds
    // are accepted, and the length is the product 2 * 3 = 6.
    TarvicArray* grid = Array::NewFull(ArrayOf(g_CoreClasses.objectClass, 2), lengths, nullptr);
    EXPECT_EQ(6u, Array::GetLength(grid));
    EXPECT_EQ(1, GC_get_kind_and_size(grid, nullptr));
    // 2^28 16-byte elements: 2^32 + 32 bytes, which would be 32 in 32 bits.
    TarvicClass* block = MiniClass("Block16");
    TarvicObject* raised = Raised([&] { Array::New(block, 1 << 28); });
    ASSERT_NE(nullptr, raised);
    EXPECT_STREQ("OutOfMemoryException", raised->klass->name);
}

// Array to array goes by cast class for value elements: Int32 and UInt32 share one, Color and Byte
// share one, but Single does not match Int32 though both are 4 bytes wide. String fits Object and
// not the reverse, and a vector does not take a grid of the same element. Arrays also fit
// System.Array and Object.
TEST(TarvicObjectsArrayClasses, Assignability)
{
    TarvicClass* color = MiniClass("Color");
    const struct
    {
        TarvicClass* target;
        TarvicClass* source;
        bool assignable;
    } cases[] = {
        {ArrayOf(g_CoreClasses.int32Class), ArrayOf(g_CoreClasses.uint32Class), true},
        {ArrayOf(g_CoreClasses.int32Class), ArrayOf(g_CoreClasses.singleClass), false},
        {ArrayOf(g_CoreClasses.objectClass), ArrayOf(g_CoreClasses.stringClass), true},
        {ArrayOf(g_CoreClasses.stringClass), ArrayOf(g_CoreClasses.objectClass), false},
        {ArrayOf(color), ArrayOf(g_CoreClasses.byteClass), true},
        {ArrayOf(g_CoreClasses.byteClass), ArrayOf(color), true},
        {ArrayOf(g_CoreClasses.int32Class), ArrayOf(g_CoreClasses.int32Class, 2), false},
        {g_CoreClasses.arrayClass, ArrayOf(g_CoreClasses.int32Class, 2), true},
        {g_CoreClasses.objectClass, ArrayOf(g_CoreClasses.int32Class), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.assignable, Class::IsAssignableFrom(c.target, c.source)) << c.target->name << " from " << c.source->name;
}

// A System.Type object holding the type record, as reflection makes them.
TarvicObject* TypeObject(const TarvicType* type)
{
    TarvicObject* object = Object::New(g_CoreClasses.monoTypeClass);
    // Copies the pointer, not the record, to just behind the object header. The record must
    // therefore outlive the object.
    std::memcpy(reinterpret_cast<uint8_t*>(object) + sizeof(TarvicObject), &type, sizeof(type));
    return object;
}

TarvicArray* Int32s(std::initializer_list<int32_t> values)
{
    TarvicArray* array = Array::New(g_CoreClasses.int32Class, int32_t(values.size()));
    std::memcpy(Array::GetFirstElementAddress(array), values.begin(), values.size() * sizeof(int32_t));
    return array;
}

TEST(TarvicObjectsArrayClasses, CreateArrayOfType)
{
    using ArrayCalls = tarvic::icalls::mscorlib::System::Array;
    TarvicObject* int32Type = TypeObject(g_CoreClasses.int32Class->byvalType);

    // Lengths {2, 3} with lower bounds {1, -1} make a grid indexed 1..2 by -1..1, 6 elements in
    // all. The second dimension is the one checked, as its negative lower bound has to be kept as
    // it is.
    TarvicArray* grid = ArrayCalls::CreateArrayOfType(int32Type, Int32s({2, 3}), Int32s({1, -1}));
    EXPECT_EQ(ArrayOf(g_CoreClasses.int32Class, 2), grid->obj.klass);
    EXPECT_EQ(6u, Array::GetLength(grid));
    ASSERT_NE(nullptr, grid->bounds);
    EXPECT_EQ(3, grid->bounds[1].length);
    EXPECT_EQ(-1, grid->bounds[1].lowerBound);

    // One length and no lower bounds give the vector class, not Int32[*], and no bounds record.
    TarvicArray* vector = ArrayCalls::CreateArrayOfType(int32Type, Int32s({4}), nullptr);
    EXPECT_EQ(ArrayOf(g_CoreClasses.int32Class), vector->obj.klass);
    EXPECT_EQ(4u, Array::GetLength(vector));
    EXPECT_EQ(nullptr, vector->bounds);

    TarvicObject* raised = Raised([&] { ArrayCalls::CreateArrayOfType(int32Type, Int32s({2, -1}), nullptr); });
    ASSERT_NE(nullptr, raised);
    EXPECT_STREQ("OverflowException", raised->klass->name);
    raised = Raised([&] { ArrayCalls::CreateArrayOfType(int32Type, nullptr, nullptr); });
    ASSERT_NE(nullptr, raised);
    EXPECT_STREQ("ArgumentNullException", raised->klass->name);

    // A type without a class (a function pointer) has no array class.
    static TarvicType s_FunctionPointer{};
    s_FunctionPointer.type = TarvicTypeEnum::FnPtr;
    raised = Raised([&] { ArrayCalls::CreateArrayOfType(TypeObject(&s_FunctionPointer), Int32s({1}), nullptr); });
    ASSERT_NE(nullptr, raised);
    EXPECT_STREQ("InvalidOperationException", raised->klass->name);
    // Position 0 means the message starts with this text; the type's name that follows is left
    // unchecked.
    EXPECT_EQ(0u, ExceptionMessage(raised).find("Unable to create an array of type '"));
    EXPECT_NE(std::string::npos, ExceptionMessage(raised).find("[] _unused;\n\nin any MonoBehaviour class"));
}
} // namespace
