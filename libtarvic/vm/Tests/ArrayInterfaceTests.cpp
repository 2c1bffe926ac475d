// The generic collection interfaces of vectors over the Mini program: which
// instances a vector implements and in what order, the implementation records
// in their slots, and calls through those slots into System.Array's
// "InternalArray__" bodies.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/Type.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

// Goes from a one-entry argument list to the generic class and then to its class record. The tests
// compare the results by address, so asking twice for the same pair must give one record, as when
// IList(row.element) is held against implementedInterfaces.
TarvicClass* InstanceOf(TarvicClass* definition, TarvicClass* argument)
{
    const TarvicType* type = argument->byvalType;
    return GenericClass::GetClass(Generics::GetGenericClass(definition, MetadataCache::GetGenericInst(&type, 1)));
}

TarvicClass* IList(TarvicClass* argument)
{
    return InstanceOf(g_CoreClasses.genericIListClass, argument);
}

TarvicClass* ICollection(TarvicClass* argument)
{
    return InstanceOf(g_CoreClasses.genericICollectionClass, argument);
}

TarvicClass* IEnumerable(TarvicClass* argument)
{
    return InstanceOf(g_CoreClasses.genericIEnumerableClass, argument);
}

// A missing class is reported, but EXPECT does not stop the function, so the null still goes back
// to the caller.
TarvicClass* CorlibClass(const char* ns, const char* name)
{
    TarvicClass* klass = Image::ClassFromName(Image::GetCorlib(), ns, name);
    EXPECT_NE(nullptr, klass) << name;
    return klass;
}

TarvicClass* IEnumerator(TarvicClass* argument)
{
    return InstanceOf(CorlibClass("System.Collections.Generic", "IEnumerator`1"), argument);
}

// The interface's method of that name, as converted code calls it.
const TarvicMethodInfo* InterfaceMethod(TarvicClass* interface, const char* name)
{
    // Init comes first, as the method list is read straight after. The first method with the name
    // wins, so overloads cannot be told apart here. With no match the test is marked failed but
    // runs on with null.
    Class::Init(interface);
    for (uint16_t i = 0; i < interface->methodCount; ++i)
        if (std::strcmp(interface->methods[i]->name, name) == 0)
            return interface->methods[i];
    ADD_FAILURE() << interface->name << " has no method " << name;
    return nullptr;
}

// The interfaces behind System.Array's own, by their IL names.
std::vector<std::string> OwnInterfaceOffsets(TarvicClass* arrayClass)
{
    Class::Init(arrayClass);
    std::vector<std::string> names;
    // System.Array's entries come first in the table, so starting at its own count leaves just
    // those the element type added, in table order.
    for (uint16_t i = g_CoreClasses.arrayClass->interfaceOffsetsCount; i < arrayClass->interfaceOffsetsCount; ++i)
        names.push_back(Type::GetName(arrayClass->interfaceOffsets[i].interfaceType->byvalType, TypeNameFormat::IlDisplay));
    return names;
}

std::vector<std::string> Instances(const std::vector<std::string>& arguments)
{
    std::vector<std::string> names;
    // The class varies slowest: two arguments give six names, the first class's IList, ICollection
    // and IEnumerable and then the second's. Comparing this list with OwnInterfaceOffsets
    // therefore checks order as well as content.
    for (const std::string& argument : arguments)
        for (const char* definition : {"IList", "ICollection", "IEnumerable"})
            names.push_back(std::string("System.Collections.Generic.") + definition + "<" + argument + ">");
    return names;
}

TarvicArray* Int32Array(int32_t length, int32_t first = 0)
{
    TarvicArray* array = Array::New(g_CoreClasses.int32Class, length);
    auto* elements = reinterpret_cast<int32_t*>(Array::GetFirstElementAddress(array));
    // Int32Array(3, 10) holds 10, 11, 12, so a test can tell from a value which index it came
    // from.
    for (int32_t i = 0; i < length; ++i)
        elements[i] = first + i;
    return array;
}

TarvicArray* StringArray(const std::vector<TarvicString*>& strings)
{
    TarvicArray* array = Array::New(g_CoreClasses.stringClass, int32_t(strings.size()));
    std::memcpy(Array::GetFirstElementAddress(array), strings.data(), strings.size() * sizeof(TarvicString*));
    return array;
}

// The implementation the array's class dispatches the interface method to,
// as its slot calls it: every pointer as void*.
template <typename Function> Function Dispatch(TarvicArray* array, const TarvicMethodInfo* interfaceMethod, const TarvicMethodInfo** record)
{
    // Looks the method up by the array's class, as an interface call does at run time. The record
    // goes back beside the code pointer because a call passes it as the last argument, and both
    // must come from the same slot. A slot without a method gives null for both.
    const TarvicVirtualInvokeData slot = Object::GetVirtualInvokeData(&array->obj, interfaceMethod);
    *record = slot.method;
    return slot.method != nullptr ? reinterpret_cast<Function>(slot.methodPtr) : nullptr;
}

const char* RaisedName(TarvicObject* exception)
{
    return exception != nullptr ? exception->klass->name : "nothing";
}

TEST(TarvicObjectsArrayInterfaces, InterfaceOrder)
{
    const struct
    {
        TarvicClass* element;
        std::vector<std::string> classes;
    } rows[] = {
        // String declares no interfaces of its own: the element, then Object.
        {g_CoreClasses.stringClass, {"System.String", "System.Object"}},
        // The element, its parent and the parent's interface, then Object.
        {MiniClass("Tile"), {"Mini.Tile", "Mini.Square", "Mini.IShape", "System.Object"}},
        // Value types and enums list only themselves and their interfaces.
        {g_CoreClasses.int32Class, {"System.Int32", "System.IFormattable"}},
        {MiniClass("Color"), {"Mini.Color"}},
        // An interface element has no parent to follow.
        {MiniClass("IShape"), {"Mini.IShape"}},
    };
    for (const auto& row : rows)
    {
        TarvicClass* vector = Class::GetArrayClass(row.element, 1);
        EXPECT_EQ(Instances(row.classes), OwnInterfaceOffsets(vector)) << row.element->name;

        // Each class's three interfaces take consecutive slot ranges after System.Array's vtable.
        int32_t slot = g_CoreClasses.arrayClass->vtableCount;
        // The running slot starts where System.Array's table ends and moves on by each interface's
        // method count, so a gap or an overlap shows at the first wrong entry. The last range must
        // end exactly at the table's size.
        for (uint16_t i = g_CoreClasses.arrayClass->interfaceOffsetsCount; i < vector->interfaceOffsetsCount; ++i)
        {
            EXPECT_EQ(slot, vector->interfaceOffsets[i].offset) << row.element->name << " offset " << i;
            slot += vector->interfaceOffsets[i].interfaceType->methodCount;
        }
        EXPECT_EQ(slot, vector->vtableCount) << row.element->name;

        // Its own three: of the element type.
        ASSERT_EQ(3, vector->interfacesCount);
        // The declared interfaces are these three even when the offset table holds more: a Tile
        // vector has twelve extra offsets, for four classes, and still declares three.
        // IList<Object> of a string vector is therefore found in the offsets alone.
        EXPECT_EQ(IList(row.element), vector->implementedInterfaces[0]);
        EXPECT_EQ(ICollection(row.element), vector->implementedInterfaces[1]);
        EXPECT_EQ(InstanceOf(g_CoreClasses.genericIEnumerableClass, row.element), vector->implementedInterfaces[2]);
    }

    // An array of arrays also implements the interfaces of Int32[]'s own
    // interfaces and of System.Array.
    const std::vector<std::string> nested = OwnInterfaceOffsets(Class::GetArrayClass(Class::GetArrayClass(g_CoreClasses.int32Class, 1), 1));
    ASSERT_FALSE(nested.empty());
    EXPECT_EQ("System.Collections.Generic.IList<System.Int32[]>", nested.front());
    // Indexes 0 to 2 belong to Int32[] itself, so index 3 opens the next class, the first
    // interface that Int32[] implements. Object comes last, and its IEnumerable closes the list.
    EXPECT_EQ("System.Collections.Generic.IList<System.Collections.Generic.IList<System.Int32>>", nested[3]);
    EXPECT_EQ("System.Collections.Generic.IEnumerable<System.Object>", nested.back());
}

// Interface casts are stricter than array casts. A uint[] is assignable to an int[], as the array
// class tests show, but an int[] is not an IList<uint>. A string[] is an IList<object> and an
// object[] is no IList<string>. A rank 2 array has none of these interfaces.
TEST(TarvicObjectsArrayInterfaces, CastsToItsInterfaces)
{
    TarvicClass* ints = Class::GetArrayClass(g_CoreClasses.int32Class, 1);
    TarvicClass* strings = Class::GetArrayClass(g_CoreClasses.stringClass, 1);
    EXPECT_TRUE(Class::IsAssignableFrom(IList(g_CoreClasses.int32Class), ints));
    EXPECT_TRUE(Class::IsAssignableFrom(ICollection(g_CoreClasses.int32Class), ints));
    EXPECT_FALSE(Class::IsAssignableFrom(IList(g_CoreClasses.uint32Class), ints));
    EXPECT_FALSE(Class::IsAssignableFrom(IList(g_CoreClasses.objectClass), ints)) << "value elements are not seen as objects";
    EXPECT_TRUE(Class::IsAssignableFrom(IList(g_CoreClasses.objectClass), strings));
    EXPECT_TRUE(Class::IsAssignableFrom(ICollection(g_CoreClasses.stringClass), strings));
    EXPECT_FALSE(Class::IsAssignableFrom(IList(g_CoreClasses.stringClass), Class::GetArrayClass(g_CoreClasses.objectClass, 1)));
    EXPECT_FALSE(Class::IsAssignableFrom(IList(g_CoreClasses.int32Class), Class::GetArrayClass(g_CoreClasses.int32Class, 2)));
}

TEST(TarvicObjectsArrayInterfaces, InterfaceSlotsOfInt32Vector)
{
    TarvicClass* ints = Class::GetArrayClass(g_CoreClasses.int32Class, 1);
    Class::Init(ints);
    const struct
    {
        TarvicClass* interface;
        const char* method;
        const char* fullName;
        const char* arrayMethod;
        const TarvicType* returnType;
        uint8_t parameters;
    } rows[] = {
        {IList(g_CoreClasses.int32Class), "get_Item", "System.Collections.Generic.IList`1.get_Item", "InternalArray__get_Item",
         g_CoreClasses.int32Class->byvalType, 1},
        {IEnumerable(g_CoreClasses.int32Class), "GetEnumerator", "System.Collections.Generic.IEnumerable`1.GetEnumerator",
         "InternalArray__IEnumerable_GetEnumerator", IEnumerator(g_CoreClasses.int32Class)->byvalType, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.fullName);
        const TarvicMethodInfo* interfaceMethod = InterfaceMethod(row.interface, row.method);
        ASSERT_NE(nullptr, interfaceMethod);
        // Stays -1 when the class has no such interface, which the assertion catches before the
        // value is used as an index.
        int32_t first = -1;
        for (uint16_t i = 0; i < ints->interfaceOffsetsCount; ++i)
            if (ints->interfaceOffsets[i].interfaceType == row.interface)
                first = ints->interfaceOffsets[i].offset;
        ASSERT_GE(first, 0);
        // The place in the table is the interface's first slot in this class plus the method's own
        // slot within the interface. An interface starting at 20 would have its method 2 at 22.
        const TarvicVirtualInvokeData& entry = VTableOf(ints)[first + interfaceMethod->slot];
        const TarvicMethodInfo* method = entry.method;
        ASSERT_NE(nullptr, method);
        // The record bears the interface's name, with the open definition IList`1, though its body
        // comes from System.Array. Its class is the vector, not the interface.
        EXPECT_STREQ(row.fullName, method->name);
        EXPECT_EQ(ints, method->klass);
        EXPECT_EQ(0, method->flags);
        EXPECT_EQ(0, method->iflags);
        EXPECT_TRUE(method->isInflated);

        // System.Array's generic method, instantiated for Int32.
        ASSERT_NE(nullptr, method->genericMethod);
        // The body is a generic method of System.Array, and the element type is its method
        // argument. System.Array is not generic itself, so the class part of the context is null
        // and the method part has exactly one type.
        EXPECT_STREQ(row.arrayMethod, method->genericMethod->methodDefinition->name);
        EXPECT_EQ(g_CoreClasses.arrayClass, method->genericMethod->methodDefinition->klass);
        EXPECT_EQ(nullptr, method->genericMethod->context.classInst);
        ASSERT_NE(nullptr, method->genericMethod->context.methodInst);
        ASSERT_EQ(1u, method->genericMethod->context.methodInst->typeArgc);
        EXPECT_TRUE(TypeEquals(g_CoreClasses.int32Class->byvalType, method->genericMethod->context.methodInst->typeArgv[0]));
        // The instance is the generic method made for Int32. The vector's record has the same
        // code, invoker and context data, so it runs the same body under the interface method's
        // name.
        const TarvicMethodInfo* instance = Generics::MethodFromGenericMethod(method->genericMethod);
        ASSERT_NE(nullptr, instance->methodPointer) << "converted for Int32";
        EXPECT_EQ(instance->methodPointer, method->methodPointer);
        // The slot holds the entry taking the array as void*.
        EXPECT_EQ(MetadataCache::GetObjectEntry(instance), entry.methodPtr);
        // Two addresses lead to the body: methodPointer is the instance's own, and the slot's
        // methodPtr is the entry. They must not be swapped, since calls through a slot use the
        // entry's signature.
        EXPECT_NE(instance->methodPointer, entry.methodPtr);
        EXPECT_EQ(instance->invoker, method->invoker);
        EXPECT_EQ(instance->rgctxData, method->rgctxData);
        EXPECT_TRUE(TypeEquals(row.returnType, method->returnType));
        EXPECT_EQ(row.parameters, method->parametersCount);

        // The record is one of the class's methods.
        bool listed = false;
        for (uint16_t i = 0; i < ints->methodCount; ++i)
            listed |= ints->methods[i] == method;
        EXPECT_TRUE(listed);
    }
    const TarvicMethodInfo* method = nullptr;
    ASSERT_NE(nullptr, Dispatch<void (*)()>(Int32Array(1), InterfaceMethod(IList(g_CoreClasses.int32Class), "get_Item"), &method));

    // Reference elements share the code converted for System.Object.
    TarvicClass* strings = Class::GetArrayClass(g_CoreClasses.stringClass, 1);
    TarvicArray* words = StringArray({String::New("a")});
    const TarvicMethodInfo* shared = nullptr;
    auto getWord = Dispatch<TarvicObject* (*)(TarvicArray*, int32_t, const TarvicMethodInfo*)>(
        words, InterfaceMethod(IList(g_CoreClasses.stringClass), "get_Item"), &shared);
    ASSERT_NE(nullptr, getWord);
    EXPECT_EQ(strings, shared->klass);
    const TarvicMethodInfo* objects = nullptr;
    Dispatch<TarvicObject* (*)(TarvicArray*, int32_t, const TarvicMethodInfo*)>(
        words, InterfaceMethod(IList(g_CoreClasses.objectClass), "get_Item"), &objects);
    ASSERT_NE(nullptr, objects);
    // String and Object elements run the same converted body, while Int32 has one of its own. The
    // code pointer alone thus does not say which argument was asked for; the record passed as the
    // last argument can.
    EXPECT_EQ(shared->methodPointer, objects->methodPointer);
    EXPECT_NE(method->methodPointer, shared->methodPointer);
}

// Each signature ends in the method record and takes the array as void*, in line with the entries
// in the slots. Calling a slot through a type that differs from its entry is undefined, so these
// aliases must follow the interface methods.
TEST(TarvicObjectsArrayInterfaces, CallsThroughTheSlots)
{
    using GetItem = int32_t (*)(void*, int32_t, const TarvicMethodInfo*);
    using SetItem = void (*)(void*, int32_t, int32_t, const TarvicMethodInfo*);
    using Count = int32_t (*)(void*, const TarvicMethodInfo*);
    using CopyTo = void (*)(void*, void*, int32_t, const TarvicMethodInfo*);
    using Contains = bool (*)(void*, int32_t, const TarvicMethodInfo*);

    TarvicArray* ints = Int32Array(10);
    TarvicClass* list = IList(g_CoreClasses.int32Class);
    TarvicClass* collection = ICollection(g_CoreClasses.int32Class);
    const TarvicMethodInfo *getRecord = nullptr, *setRecord = nullptr, *countRecord = nullptr, *copyRecord = nullptr,
                           *containsRecord = nullptr;
    auto getItem = Dispatch<GetItem>(ints, InterfaceMethod(list, "get_Item"), &getRecord);
    auto setItem = Dispatch<SetItem>(ints, InterfaceMethod(list, "set_Item"), &setRecord);
    auto count = Dispatch<Count>(ints, InterfaceMethod(collection, "get_Count"), &countRecord);
    auto copyTo = Dispatch<CopyTo>(ints, InterfaceMethod(collection, "CopyTo"), &copyRecord);
    auto contains = Dispatch<Contains>(ints, InterfaceMethod(collection, "Contains"), &containsRecord);
    ASSERT_TRUE(getItem != nullptr && setItem != nullptr && count != nullptr && copyTo != nullptr && contains != nullptr);

    // Summed through IList<int>, as converted code does.
    int32_t sum = 0;
    for (int32_t i = 0; i < count(ints, countRecord); ++i)
        sum += getItem(ints, i, getRecord);
    // The elements are 0 to 9, and their sum 45 shows that the loop ran over all ten of them.
    EXPECT_EQ(45, sum);
    setItem(ints, 9, 90, setRecord);
    EXPECT_EQ(90, getItem(ints, 9, getRecord));
    EXPECT_TRUE(contains(ints, 90, containsRecord));
    EXPECT_FALSE(contains(ints, 9, containsRecord));

    TarvicArray* copy = Int32Array(12, 100);
    copyTo(ints, copy, 2, copyRecord);
    const auto* copied = reinterpret_cast<const int32_t*>(Array::GetFirstElementAddress(copy));
    // The target held 100 to 111. Ten values placed from index 2 fill 2 to 11 exactly, which
    // leaves the first two alone, puts ints[0] = 0 at index 2 and the changed 90 at index 11.
    EXPECT_EQ(100, copied[0]);
    EXPECT_EQ(101, copied[1]);
    EXPECT_EQ(0, copied[2]);
    EXPECT_EQ(90, copied[11]);

    // The same through the invoker.
    int32_t index = 4;
    // The invoker takes the value argument by address and returns the Int32 boxed, unlike the slot
    // call, which passes and returns plain values. A raised exception would come back through the
    // last argument.
    void* arguments[] = {&index};
    TarvicObject* exception = nullptr;
    TarvicObject* boxed = Runtime::Invoke(getRecord, ints, arguments, &exception);
    ASSERT_EQ(nullptr, exception);
    ASSERT_NE(nullptr, boxed);
    EXPECT_EQ(4, *static_cast<int32_t*>(Object::Unbox(boxed)));

    // Failures raise what the collection interfaces promise; nothing is written.
    using Add = void (*)(void*, int32_t, const TarvicMethodInfo*);
    using Clear = void (*)(void*, const TarvicMethodInfo*);
    using IsReadOnly = bool (*)(void*, const TarvicMethodInfo*);
    const TarvicMethodInfo *addRecord = nullptr, *clearRecord = nullptr, *readOnlyRecord = nullptr;
    auto add = Dispatch<Add>(ints, InterfaceMethod(collection, "Add"), &addRecord);
    auto clear = Dispatch<Clear>(ints, InterfaceMethod(collection, "Clear"), &clearRecord);
    auto readOnly = Dispatch<IsReadOnly>(ints, InterfaceMethod(collection, "get_IsReadOnly"), &readOnlyRecord);
    ASSERT_TRUE(add != nullptr && clear != nullptr && readOnly != nullptr);
    // True although set_Item worked above: elements can be replaced, while Add and Clear, which
    // would change the size, raise NotSupportedException below.
    EXPECT_TRUE(readOnly(ints, readOnlyRecord));
    // One element too short on purpose: ten values from index 2 need twelve places and there are
    // eleven.
    TarvicArray* small = Int32Array(11, 7);
    const struct
    {
        const char* what;
        std::function<void()> call;
        const char* exception;
    } failures[] = {
        {"get_Item(10)", [&] { getItem(ints, 10, getRecord); }, "ArgumentOutOfRangeException"},
        {"get_Item(-1)", [&] { getItem(ints, -1, getRecord); }, "ArgumentOutOfRangeException"},
        {"set_Item(10)", [&] { setItem(ints, 10, 1, setRecord); }, "ArgumentOutOfRangeException"},
        {"CopyTo(null)", [&] { copyTo(ints, nullptr, 0, copyRecord); }, "ArgumentNullException"},
        {"CopyTo(-1)", [&] { copyTo(ints, copy, -1, copyRecord); }, "ArgumentOutOfRangeException"},
        {"CopyTo(short)", [&] { copyTo(ints, small, 2, copyRecord); }, "ArgumentException"},
        {"Add", [&] { add(ints, 1, addRecord); }, "NotSupportedException"},
        {"Clear", [&] { clear(ints, clearRecord); }, "NotSupportedException"},
    };
    for (const auto& failure : failures)
        EXPECT_STREQ(failure.exception, RaisedName(Raised(failure.call))) << failure.what;
    EXPECT_EQ(7, reinterpret_cast<const int32_t*>(Array::GetFirstElementAddress(small))[0]) << "a refused copy writes nothing";
}

TEST(TarvicObjectsArrayInterfaces, ReferenceElementsThroughSharedCode)
{
    using GetItem = void* (*)(void*, int32_t, const TarvicMethodInfo*);
    using SetItem = void (*)(void*, int32_t, void*, const TarvicMethodInfo*);
    using IndexOf = int32_t (*)(void*, void*, const TarvicMethodInfo*);
    using CopyTo = void (*)(void*, void*, int32_t, const TarvicMethodInfo*);

    TarvicString* a = String::New("a");
    TarvicString* b = String::New("b");
    TarvicString* c = String::New("c");
    TarvicArray* words = StringArray({a, b, c});
    TarvicClass* objects = IList(g_CoreClasses.objectClass);
    const TarvicMethodInfo *getRecord = nullptr, *setRecord = nullptr, *indexRecord = nullptr, *copyRecord = nullptr;
    auto getItem = Dispatch<GetItem>(words, InterfaceMethod(objects, "get_Item"), &getRecord);
    auto setItem = Dispatch<SetItem>(words, InterfaceMethod(objects, "set_Item"), &setRecord);
    auto indexOf = Dispatch<IndexOf>(words, InterfaceMethod(objects, "IndexOf"), &indexRecord);
    auto copyTo = Dispatch<CopyTo>(words, InterfaceMethod(ICollection(g_CoreClasses.objectClass), "CopyTo"), &copyRecord);
    ASSERT_TRUE(getItem != nullptr && setItem != nullptr && indexOf != nullptr && copyTo != nullptr);

    EXPECT_EQ(&b->obj, getItem(words, 1, getRecord));
    EXPECT_EQ(2, indexOf(words, &c->obj, indexRecord));
    // Null is a legal value to search for: -1 while the array holds none, and 0 once the next step
    // has stored null at index 0.
    EXPECT_EQ(-1, indexOf(words, nullptr, indexRecord));
    setItem(words, 0, nullptr, setRecord);
    EXPECT_EQ(nullptr, getItem(words, 0, getRecord));
    EXPECT_EQ(0, indexOf(words, nullptr, indexRecord));
    // A string[] seen as IList<object> takes strings only.
    TarvicObject* notAString = Object::New(g_CoreClasses.objectClass);
    // The store is checked against the array's real element class, String, and not against the
    // interface's argument, Object. The check comes before the write, so index 1 still holds b.
    EXPECT_STREQ("ArrayTypeMismatchException", RaisedName(Raised([&] { setItem(words, 1, notAString, setRecord); })));
    EXPECT_EQ(&b->obj, getItem(words, 1, getRecord));

    // ICollection<object>.CopyTo into an object[], and into a Tile[] passed as
    // an object[] that cannot hold strings.
    TarvicArray* boxes = Array::New(g_CoreClasses.objectClass, 4);
    copyTo(words, boxes, 1, copyRecord);
    EXPECT_EQ(&c->obj, reinterpret_cast<TarvicObject**>(Array::GetFirstElementAddress(boxes))[3]);
    // Three places for three strings, so the length fits and the element type alone is the reason
    // to refuse.
    TarvicArray* tiles = Array::New(MiniClass("Tile"), 3);
    EXPECT_STREQ("ArrayTypeMismatchException", RaisedName(Raised([&] { copyTo(words, tiles, 0, copyRecord); })));
    EXPECT_EQ(nullptr, reinterpret_cast<TarvicObject**>(Array::GetFirstElementAddress(tiles))[1]) << "nothing written";
}

// Calls an interface method with no arguments on the object, through its
// class's slot for it.
template <typename R> R CallThrough(TarvicObject* target, TarvicClass* interface, const char* name)
{
    // The slot is looked up on the object's own class, so the same call works for arrays and for
    // enumerators. Missing code is reported and answered with R(), which lets the test go on with
    // null, false or zero.
    const TarvicVirtualInvokeData slot = Object::GetVirtualInvokeData(target, InterfaceMethod(interface, name));
    if (slot.method == nullptr || slot.methodPtr == nullptr)
    {
        ADD_FAILURE() << target->klass->name << " has no code for " << interface->name << "." << name;
        return R();
    }
    return CallEntry<R>(slot.methodPtr, target, slot.method);
}

std::string TextOf(TarvicObject* value)
{
    if (value == nullptr)
        return "null";
    // Takes Int32 boxes, strings and null. Another class would be read as a string, so an
    // enumeration over other element types needs a branch here.
    if (value->klass == g_CoreClasses.int32Class)
        return std::to_string(*static_cast<int32_t*>(Object::Unbox(value)));
    return ToUtf8(reinterpret_cast<TarvicString*>(value));
}

// What an enumerator from the array's IEnumerable<T> slot gives, stepped
// through IEnumerator and IEnumerator<T> as converted code steps it: the
// typed and the non-generic Current of each element, then all again after a
// Reset, and the messages of Current before the start and after the end.
template <typename T> std::vector<std::string> Enumerate(TarvicArray* array, TarvicClass* argument)
{
    // Two views of one enumerator are used: MoveNext, Reset and one Current sit on the plain
    // IEnumerator, the other Current on IEnumerator<T>. They share one position, so MoveNext on
    // the plain view moves the typed Current too.
    TarvicClass* plain = CorlibClass("System.Collections", "IEnumerator");
    TarvicClass* typed = IEnumerator(argument);
    TarvicObject* enumerator = CallThrough<TarvicObject*>(&array->obj, IEnumerable(argument), "GetEnumerator");
    if (enumerator == nullptr)
        return {"no enumerator"};
    EXPECT_TRUE(Class::IsAssignableFrom(typed, enumerator->klass)) << enumerator->klass->name;
    std::vector<std::string> seen;
    auto current = [&]
    {
        // Each Current is called once under Raised to see whether it fails and again for its
        // value. Reading Current must therefore not move the position. Outside the elements both
        // views have to raise the same message, and that becomes the entry in the result.
        TarvicObject* raised = Raised([&] { CallThrough<T>(enumerator, typed, "get_Current"); });
        TarvicObject* plainRaised = Raised([&] { CallThrough<TarvicObject*>(enumerator, plain, "get_Current"); });
        EXPECT_EQ(raised == nullptr, plainRaised == nullptr) << "both Currents fail alike";
        if (raised != nullptr && plainRaised != nullptr)
        {
            EXPECT_EQ(ExceptionMessage(raised), ExceptionMessage(plainRaised));
            seen.push_back(std::string(RaisedName(raised)) + ": " + ExceptionMessage(raised));
            return;
        }
        const T value = CallThrough<T>(enumerator, typed, "get_Current");
        TarvicObject* boxed = CallThrough<TarvicObject*>(enumerator, plain, "get_Current");
        // For references both views give the same object. For values the plain view gives a box,
        // which cannot be compared with a T, so the branch is compiled for pointers only and the
        // box's text goes into the result.
        if constexpr (std::is_pointer_v<T>)
        {
            EXPECT_EQ(value, boxed) << "the same reference";
        }
        seen.push_back(TextOf(boxed));
    };
    // Each pass records one failure before the first MoveNext, then the elements, then one failure
    // after the last, so an array of three gives five entries a pass. The second pass shows that
    // Reset goes back to before the first element and not onto it.
    for (int pass = 0; pass < 2; ++pass)
    {
        current();
        while (CallThrough<bool>(enumerator, plain, "MoveNext"))
            current();
        current();
        EXPECT_FALSE(CallThrough<bool>(enumerator, plain, "MoveNext")) << "stays finished";
        CallThrough<void>(enumerator, plain, "Reset");
    }
    CallThrough<void>(enumerator, CorlibClass("System", "IDisposable"), "Dispose");
    return seen;
}

TEST(TarvicObjectsArrayInterfaces, EnumeratesThroughIEnumerable)
{
    const std::string notStarted = "InvalidOperationException: Enumeration has not started. Call MoveNext.";
    const std::string finished = "InvalidOperationException: Enumeration already finished.";
    // What one pass over three elements gives. The string array below holds the same digits as
    // text, so this list serves it too.
    const std::vector<std::string> once = {notStarted, "10", "11", "12", finished};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(twice, Enumerate<int32_t>(Int32Array(3, 10), g_CoreClasses.int32Class));
    // An empty array still gives an enumerator: MoveNext is false at once, leaving only the two
    // failures in each pass.
    EXPECT_EQ((std::vector<std::string>{notStarted, finished, notStarted, finished}),
              Enumerate<int32_t>(Int32Array(0), g_CoreClasses.int32Class));

    // A string[] seen as IEnumerable<string> and as IEnumerable<object>: the
    // shared code makes the enumerator of the asked argument.
    TarvicArray* words = StringArray({String::New("10"), String::New("11"), String::New("12")});
    EXPECT_EQ(twice, Enumerate<TarvicObject*>(words, g_CoreClasses.stringClass));
    EXPECT_EQ(twice, Enumerate<TarvicObject*>(words, g_CoreClasses.objectClass));

    // Two enumerators of one array step on their own.
    TarvicArray* ints = Int32Array(2, 5);
    TarvicClass* plain = CorlibClass("System.Collections", "IEnumerator");
    TarvicObject* first = CallThrough<TarvicObject*>(&ints->obj, IEnumerable(g_CoreClasses.int32Class), "GetEnumerator");
    TarvicObject* second = CallThrough<TarvicObject*>(&ints->obj, IEnumerable(g_CoreClasses.int32Class), "GetEnumerator");
    ASSERT_TRUE(first != nullptr && second != nullptr && first != second);
    EXPECT_TRUE(CallThrough<bool>(first, plain, "MoveNext"));
    EXPECT_TRUE(CallThrough<bool>(first, plain, "MoveNext"));
    EXPECT_TRUE(CallThrough<bool>(second, plain, "MoveNext"));
    // The first enumerator was moved twice and stands on 6, the second once and stands on 5; a
    // position kept with the array would have mixed them up.
    EXPECT_EQ(5, CallThrough<int32_t>(second, IEnumerator(g_CoreClasses.int32Class), "get_Current"));
    EXPECT_EQ(6, CallThrough<int32_t>(first, IEnumerator(g_CoreClasses.int32Class), "get_Current"));
}

TEST(TarvicObjectsArrayInterfaces, BodiesRefuseArraysOfAnotherRepresentation)
{
    // The code shared by reference types, and Int32's, taken from the slots of
    // object[] and int[], handed arrays they were not made for: values the size
    // of a reference, narrower values, wider values. Each is refused, never read.
    using GetObject = void* (*)(void*, int32_t, const TarvicMethodInfo*);
    using GetInt32 = int32_t (*)(void*, int32_t, const TarvicMethodInfo*);
    const TarvicMethodInfo* objectRecord = nullptr;
    const TarvicMethodInfo* int32Record = nullptr;
    // The body is fetched from a slot where it belongs and then called directly with a foreign
    // array, which a lookup by that array's class would not do.
    auto getObject = Dispatch<GetObject>(Array::New(g_CoreClasses.objectClass, 1),
                                         InterfaceMethod(IList(g_CoreClasses.objectClass), "get_Item"), &objectRecord);
    auto getInt32 = Dispatch<GetInt32>(Int32Array(1), InterfaceMethod(IList(g_CoreClasses.int32Class), "get_Item"), &int32Record);
    ASSERT_TRUE(getObject != nullptr && getInt32 != nullptr);
    TarvicArray* longs = Array::New(g_CoreClasses.int64Class, 2);
    // Eight bytes are enough for an Int32 at index 0, so the refusal comes from the element type,
    // not from the length.
    TarvicArray* bytes = Array::New(g_CoreClasses.byteClass, 8);
    // An Int64 is as wide as a reference, so a size check alone would let it through and hand out
    // a number as a pointer. The check has to tell references from values as well.
    EXPECT_STREQ("ArrayTypeMismatchException", RaisedName(Raised([&] { getObject(longs, 0, objectRecord); })));
    EXPECT_STREQ("ArrayTypeMismatchException", RaisedName(Raised([&] { getObject(Int32Array(2), 0, objectRecord); })));
    EXPECT_STREQ("ArrayTypeMismatchException", RaisedName(Raised([&] { getInt32(bytes, 0, int32Record); })));
    EXPECT_STREQ("ArrayTypeMismatchException", RaisedName(Raised([&] { getInt32(longs, 0, int32Record); })));

    using GetEnumerator = void* (*)(void*, const TarvicMethodInfo*);
    const TarvicMethodInfo* enumeratorRecord = nullptr;
    auto getEnumerator =
        Dispatch<GetEnumerator>(Array::New(g_CoreClasses.objectClass, 1),
                                InterfaceMethod(IEnumerable(g_CoreClasses.objectClass), "GetEnumerator"), &enumeratorRecord);
    ASSERT_NE(nullptr, getEnumerator);
    // The refusal comes when the enumerator is asked for, before one exists that could read the
    // array.
    EXPECT_STREQ("ArrayTypeMismatchException", RaisedName(Raised([&] { getEnumerator(longs, enumeratorRecord); })));
}
} // namespace
