// The core library's generic collections over the Mini program: code shared
// by reference-type instances and the runtime generic data it reads, List<T>
// and its enumerator as value and shared code, and Nullable<T>.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"
#include "tarvic-program.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

class CollectionsEnvironment : public ::testing::Environment
{
public:
    // The path is wrapped in std::string before the "/Managed" part is added because MINI_DATA_DIR
    // is a macro that expands to a plain literal.
    void SetUp() override { StartClassModel(std::string(MINI_DATA_DIR) + "/Managed"); }
};

// Nothing reads this constant. It exists so that its initialiser registers the environment before
// the tests run, which is also why it is marked maybe_unused.
[[maybe_unused]] const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new CollectionsEnvironment());

// Closes a one-parameter generic definition of the core library over the argument. The
// definition's name carries its arity suffix, so Instance("System", "Nullable`1", int32Class)
// gives Nullable<int>. The tests compare the results by pointer, so they rely on the same
// definition and argument giving the same class each time.
TarvicClass* Instance(const char* ns, const char* definition, TarvicClass* argument)
{
    TarvicClass* generic = Image::ClassFromName(Image::GetCorlib(), ns, definition);
    // The ASSERT_ macros leave a function without a value, so helpers that return one report with
    // EXPECT_ instead.
    EXPECT_NE(nullptr, generic) << definition;
    // GetGenericInst takes an array of type pointers and a length. The local variable serves as
    // that array, with one element.
    const TarvicType* type = argument->byvalType;
    TarvicClass* klass = GenericClass::GetClass(Generics::GetGenericClass(generic, MetadataCache::GetGenericInst(&type, 1)));
    // Callers read method records and generic data straight from the returned class, often without
    // making an object of it first, so it is initialised here.
    Class::Init(klass);
    return klass;
}

TarvicClass* ListOf(TarvicClass* argument)
{
    return Instance("System.Collections.Generic", "List`1", argument);
}

TarvicClass* StringArray()
{
    return Class::GetArrayClass(g_CoreClasses.stringClass, 1);
}

// Finds a method by name and parameter count alone, so overloads that differ only in parameter
// types are not told apart. It also reports a method that has a record but no code to call.
const TarvicMethodInfo* MethodOf(TarvicClass* klass, const char* name, int32_t parameters)
{
    const TarvicMethodInfo* method = Class::GetMethodFromName(klass, name, parameters);
    EXPECT_NE(nullptr, method) << name;
    EXPECT_NE(nullptr, method->methodPointer) << name;
    return method;
}

// Calls a method of the class on the target through its invoker, handing the
// method its own record. A value's methods take a box, or any 16 bytes
// before the value.
template <typename R, typename... A> R CallOn(TarvicClass* klass, void* target, const char* name, A... args)
{
    // The number of arguments selects the overload: ".ctor" with none finds the parameterless
    // constructor, and ".ctor" with a 10 finds the one that takes a capacity. The arguments keep
    // their deduced C++ types, so a caller must pass exactly what the method takes.
    return InvokeMethod<R>(MethodOf(klass, name, int32_t(sizeof...(A))), target, args...);
}

// The class comes from the object itself, so a call on a List<string> finds that instance's own
// record even where its code is shared with List<object>.
template <typename R, typename... A> R Call(TarvicObject* self, const char* name, A... args)
{
    return CallOn<R>(self->klass, self, name, args...);
}

// A method of a boxed value, called on the value inside.
template <typename R, typename... A> R CallBoxed(TarvicObject* box, const char* name, A... args)
{
    // The box itself is passed and not the result of Object::Unbox, because the target must have
    // the 16 header bytes in front of the value.
    return CallOn<R>(box->klass, box, name, args...);
}

// A new list of the class, made with its parameterless constructor.
TarvicObject* NewList(TarvicClass* listClass)
{
    // Object::New runs no constructor. Tests that need another constructor, or want to see one
    // fail, call Object::New and ".ctor" themselves.
    TarvicObject* list = Object::New(listClass);
    Call<void>(list, ".ctor");
    return list;
}

TarvicObject* Text(const char* text)
{
    return reinterpret_cast<TarvicObject*>(String::New(text));
}

std::string ClassName(const TarvicObject* object)
{
    // The name has no namespace and is that of the exact class, so a derived exception does not
    // pass for its base. "(none)" turns a missing exception into a readable mismatch.
    return object == nullptr ? "(none)" : object->klass->name;
}

// ---- Shared code and its runtime generic data ----------------------------------

TEST(SharedGenericCode, ReferenceInstancesShareOneCopyAndValueInstancesHaveTheirOwn)
{
    const TarvicMethodInfo* sharedAdd = MethodOf(ListOf(g_CoreClasses.objectClass), "Add", 1);
    const TarvicMethodInfo* intAdd = MethodOf(ListOf(g_CoreClasses.int32Class), "Add", 1);
    // String and Mini.Square have no instantiate line: they find the shared code.
    for (TarvicClass* argument : {g_CoreClasses.stringClass, MiniClass("Square"), g_CoreClasses.exceptionClass})
    {
        const TarvicMethodInfo* add = MethodOf(ListOf(argument), "Add", 1);
        // Equal method pointers mean one compiled body for all reference arguments. That works
        // because every reference takes the same space in the item array.
        EXPECT_EQ(sharedAdd->methodPointer, add->methodPointer) << argument->name;
        EXPECT_EQ(sharedAdd->invoker, add->invoker) << argument->name;
        EXPECT_NE(sharedAdd, add) << "each instance keeps its own method record";
    }
    // An int item is stored as a value and not as a reference, so List<int> cannot run the shared
    // body.
    EXPECT_NE(sharedAdd->methodPointer, intAdd->methodPointer);
}

// Checks the classes that generic code looks up at run time. Each entry is found by its index, so
// the order of a row's expected classes matters as much as the classes themselves.
TEST(SharedGenericCode, GenericDataHoldsTheClassesOfEachInstance)
{
    struct Row
    {
        const char* definition;
        TarvicClass* argument;
        std::vector<TarvicClass*> expected; // List<T> lists T[] and its enumerator, the enumerator T for boxing
    };
    TarvicClass* int32 = g_CoreClasses.int32Class;
    TarvicClass* string = g_CoreClasses.stringClass;
    TarvicClass* object = g_CoreClasses.objectClass;
    // These helpers build the expected classes independently of the table under test.
    auto enumerator = [](TarvicClass* argument) { return Instance("System.Collections.Generic", "ListEnumerator`1", argument); };
    auto predicate = [](TarvicClass* argument) { return Instance("System", "Predicate`1", argument); };
    auto comparison = [](TarvicClass* argument) { return Instance("System", "Comparison`1", argument); };
    const Row rows[] = {
        {"List`1", string, {StringArray(), predicate(string), comparison(string), enumerator(string)}},
        {"List`1", object, {Class::GetArrayClass(object, 1), predicate(object), comparison(object), enumerator(object)}},
        {"List`1", int32, {Class::GetArrayClass(int32, 1), predicate(int32), comparison(int32), enumerator(int32)}},
        {"ListEnumerator`1", string, {string}},
        {"ListEnumerator`1", int32, {int32}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.definition) + " of " + row.argument->name);
        TarvicClass* klass = Instance("System.Collections.Generic", row.definition, row.argument);
        // The generic class is dereferenced just below, so the test must stop here if there is
        // none.
        ASSERT_NE(nullptr, klass->genericClass);
        // The number of entries belongs to the open definition and is therefore the same for all
        // its instances: four for List`1 and one for ListEnumerator`1, whatever the argument.
        const TarvicTypeDefinition* definition = GenericClass::GetTypeDefinition(klass->genericClass)->typeDefinition;
        // The loop below indexes the data by the row's size, so a different count has to end the
        // test before anything is read past the end.
        ASSERT_EQ(int32_t(row.expected.size()), definition->rgctxCount);
        const TarvicRgctxData* data = LoadPublished(klass->rgctxData);
        ASSERT_NE(nullptr, data);
        // Built again from the metadata entries, the data names the same records.
        const TarvicRgctxData* rebuilt =
            Generics::BuildRuntimeGenericData(definition->rgctxStartIndex, definition->rgctxCount, &klass->genericClass->context);
        for (size_t i = 0; i < row.expected.size(); ++i)
        {
            EXPECT_EQ(row.expected[i], data[i].klass) << i;
            EXPECT_EQ(row.expected[i], rebuilt[i].klass) << i;
        }
    }
}

TEST(SharedGenericCode, SharedCodeMakesArraysOfTheInstancesOwnElementClass)
{
    // The shared Add and ToArray allocate String[] for List<string>, never
    // Object[]: an Object[] would let a later store of any object through.
    TarvicObject* list = NewList(ListOf(g_CoreClasses.stringClass));
    for (const char* text : {"a", "b", "c", "d", "e"})
        Call<void>(list, "Add", Text(text));
    // Five items outgrow the first four places, so the array has been replaced once, from 4 to 8.
    // The check below thus sees an array made by growth and not only the first one.
    EXPECT_EQ(8, Call<int32_t>(list, "get_Capacity"));
    // The reference to the item array is the first field after the 16-byte object header, and it
    // is read from there directly.
    auto* items = *reinterpret_cast<TarvicArray**>(reinterpret_cast<uint8_t*>(list) + 16);
    EXPECT_EQ(StringArray(), items->obj.klass);
    TarvicArray* copy = Call<TarvicArray*>(list, "ToArray");
    EXPECT_EQ(StringArray(), copy->obj.klass);
    ASSERT_EQ(5u, Array::GetLength(copy));
    // Index 4 is the last of the five items, so the copy is shown to reach the end of the list.
    EXPECT_EQ("e", ToUtf8(reinterpret_cast<TarvicString**>(Array::GetFirstElementAddress(copy))[4]));

    // Called in turn with List<object>'s, the one code keeps to each record
    // the data of the record's own class.
    TarvicObject* objects = NewList(ListOf(g_CoreClasses.objectClass));
    Call<void>(objects, "Add", Text("f"));
    // The second round asks List<string> again after List<object> has run the same code, which
    // would show data kept from the other instance.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(StringArray(), Call<TarvicArray*>(list, "ToArray")->obj.klass);
        EXPECT_EQ(Class::GetArrayClass(g_CoreClasses.objectClass, 1), Call<TarvicArray*>(objects, "ToArray")->obj.klass);
    }
    // The shared body gets its classes through the method record it is handed. The record must
    // therefore point to the same generic data as the class that owns it.
    for (TarvicObject* each : {list, objects})
        EXPECT_EQ(LoadPublished(each->klass->rgctxData), LoadPublished(MethodOf(each->klass, "ToArray", 0)->klassGenericData));
}

// ---- List<T> ---------------------------------------------------------------------

TEST(ListBehaviour, CapacityDoublesFromFour)
{
    struct Row
    {
        int32_t adds;
        int32_t capacity;
    };
    // The rows sit on both sides of a growth step: 4 items just fill the first array, and the 5th
    // doubles it to 8. The 9th item gives 16 and the 17th gives 32. An empty list has no capacity
    // until its first Add.
    for (const Row& row : {Row{0, 0}, Row{1, 4}, Row{4, 4}, Row{5, 8}, Row{9, 16}, Row{17, 32}})
    {
        TarvicObject* list = NewList(ListOf(g_CoreClasses.int32Class));
        // Storing i * 3 makes an item differ from its index from 1 on, so a mix-up of the two
        // shows. Reading all items back also proves that growth copied them.
        for (int32_t i = 0; i < row.adds; ++i)
            Call<void>(list, "Add", i * 3);
        EXPECT_EQ(row.capacity, Call<int32_t>(list, "get_Capacity")) << row.adds;
        ASSERT_EQ(row.adds, Call<int32_t>(list, "get_Count"));
        for (int32_t i = 0; i < row.adds; ++i)
            EXPECT_EQ(i * 3, Call<int32_t>(list, "get_Item", i));
    }
    // A given capacity is kept until the items pass it.
    TarvicObject* list = Object::New(ListOf(g_CoreClasses.int32Class));
    Call<void>(list, ".ctor", int32_t(10));
    for (int32_t i = 0; i < 11; ++i)
        Call<void>(list, "Add", i);
    // The 11th item passes the given 10, and doubling starts from that number: 20, and not the 16
    // that a list grown from 4 would have.
    EXPECT_EQ(20, Call<int32_t>(list, "get_Capacity"));
}

TEST(ListBehaviour, OutOfRangeArgumentsRaise)
{
    TarvicObject* list = NewList(ListOf(g_CoreClasses.int32Class));
    Call<void>(list, "Add", 7);
    const std::string outOfRange = "ArgumentOutOfRangeException";
    // The list holds one item, so 0 is the only valid index. The value 1 tests the first index
    // past the end, and INT32_MIN the far end of the negative range.
    for (int32_t index : {-1, 1, INT32_MIN})
    {
        EXPECT_EQ(outOfRange, ClassName(Raised([&] { Call<int32_t>(list, "get_Item", index); }))) << index;
        EXPECT_EQ(outOfRange, ClassName(Raised([&] { Call<void>(list, "set_Item", index, 1); }))) << index;
        EXPECT_EQ(outOfRange, ClassName(Raised([&] { Call<void>(list, "RemoveAt", index); }))) << index;
    }
    // Insert accepts an index equal to the count, which appends. With one item, 2 is therefore the
    // first index it refuses.
    EXPECT_EQ(outOfRange, ClassName(Raised([&] { Call<void>(list, "Insert", 2, 1); })));
    // A capacity below the count would cut off items: 0 is less than the one item held.
    EXPECT_EQ(outOfRange, ClassName(Raised([&] { Call<void>(list, "set_Capacity", 0); })));
    // The object comes straight from Object::New because the constructor call is itself what must
    // raise.
    EXPECT_EQ(outOfRange, ClassName(Raised([&] { Call<void>(Object::New(ListOf(g_CoreClasses.int32Class)), ".ctor", -1); })));
    EXPECT_EQ(1, Call<int32_t>(list, "get_Count")) << "a refused change changes nothing";
    EXPECT_EQ(7, Call<int32_t>(list, "get_Item", 0));

    TarvicArray* shortArray = Array::New(g_CoreClasses.int32Class, 1);
    // The cast gives the argument the array's pointer type; a bare nullptr would be deduced as
    // std::nullptr_t.
    EXPECT_EQ("ArgumentNullException", ClassName(Raised([&] { Call<void>(list, "CopyTo", static_cast<TarvicArray*>(nullptr), 0); })));
    EXPECT_EQ(outOfRange, ClassName(Raised([&] { Call<void>(list, "CopyTo", shortArray, -1); })));
    // An index of 1 is not negative, but it leaves no place in an array of length 1 for the one
    // item. That raises the plain ArgumentException, unlike the negative index above.
    EXPECT_EQ("ArgumentException", ClassName(Raised([&] { Call<void>(list, "CopyTo", shortArray, 1); })));
    // From index 0 the item fits exactly, so this call succeeds and the value can be read back.
    Call<void>(list, "CopyTo", shortArray, 0);
    EXPECT_EQ(7, *reinterpret_cast<int32_t*>(Array::GetFirstElementAddress(shortArray)));
}

TEST(ListBehaviour, InsertAndRemoveMoveTheItemsAndClearTheFreedSlot)
{
    TarvicObject* list = NewList(ListOf(g_CoreClasses.stringClass));
    TarvicObject* b = Text("b");
    // The list goes from b to a b, then to a b c, and removing index 1 leaves a c. The insert at 2
    // is at the end, since the count is 2 by then.
    Call<void>(list, "Add", b);
    Call<void>(list, "Insert", 0, Text("a"));
    Call<void>(list, "Insert", 2, Text("c"));
    Call<void>(list, "RemoveAt", 1);
    ASSERT_EQ(2, Call<int32_t>(list, "get_Count"));
    EXPECT_EQ("a", ToUtf8(Call<TarvicString*>(list, "get_Item", 0)));
    EXPECT_EQ("c", ToUtf8(Call<TarvicString*>(list, "get_Item", 1)));
    // The slot past the end no longer holds "c", so the collector can free it.
    auto* items = *reinterpret_cast<TarvicArray**>(reinterpret_cast<uint8_t*>(list) + 16);
    // Three items never outgrow the first four places, so slot 2 is the one that "c" left when it
    // moved down to slot 1.
    EXPECT_EQ(nullptr, reinterpret_cast<TarvicObject**>(Array::GetFirstElementAddress(items))[2]);
    Call<void>(list, "Clear");
    EXPECT_EQ(0, Call<int32_t>(list, "get_Count"));
    // This is still the array that was read before Clear, so Clear must null the slots themselves.
    // Setting the count to 0 alone would keep "a" reachable.
    EXPECT_EQ(nullptr, reinterpret_cast<TarvicObject**>(Array::GetFirstElementAddress(items))[0]);
}

// ---- The enumerator ------------------------------------------------------------------

// The list's enumerator, boxed as code that keeps it as an IEnumerator<T> does.
TarvicObject* BoxedEnumerator(TarvicObject* list, TarvicClass* argument)
{
    TarvicClass* enumeratorClass = Instance("System.Collections.Generic", "ListEnumerator`1", argument);
    // GetEnumerator returns a struct by value, so the C++ return type must have the layout of the
    // real one. List<int> has its own struct, while any reference argument uses the one of the
    // shared code.
    if (argument == g_CoreClasses.int32Class)
    {
        auto value = Call<System_Collections_Generic_ListEnumerator_System_Int32>(list, "GetEnumerator");
        return Object::Box(enumeratorClass, &value);
    }
    auto value = Call<System_Collections_Generic_ListEnumerator_System_Object>(list, "GetEnumerator");
    // The box is typed by the class passed here and not by the C++ struct, so the enumerator of a
    // List<string> is boxed as such although its bytes came in the struct for object.
    return Object::Box(enumeratorClass, &value);
}

// The enumerator the list's slot for IEnumerable<T>.GetEnumerator gives, as
// converted code calls it.
TarvicObject* EnumeratorThroughInterface(TarvicObject* list, TarvicClass* argument)
{
    TarvicClass* enumerable = Instance("System.Collections.Generic", "IEnumerable`1", argument);
    const TarvicMethodInfo* interfaceMethod = Class::GetMethodFromName(enumerable, "GetEnumerator", 0);
    // A missing interface method gives the same empty slot as a missing implementation, so both
    // end in the one failure below.
    const TarvicVirtualInvokeData slot =
        interfaceMethod != nullptr ? Object::GetVirtualInvokeData(list, interfaceMethod) : TarvicVirtualInvokeData{nullptr, nullptr};
    if (slot.methodPtr == nullptr)
    {
        ADD_FAILURE() << list->klass->name << " has no code for IEnumerable<T>.GetEnumerator";
        return nullptr;
    }
    // The slot's method record goes along as the last argument, because shared code finds its
    // generic data through it.
    return CallEntry<TarvicObject*>(slot.methodPtr, list, slot.method);
}

TEST(ListEnumerator, StepsThroughTheItemsAsABoxedEnumerator)
{
    // Int runs the enumerator's own value code and string the shared code, so both bodies are
    // covered.
    for (TarvicClass* argument : {g_CoreClasses.int32Class, g_CoreClasses.stringClass})
    {
        TarvicObject* list = NewList(ListOf(argument));
        for (int32_t i = 0; i < 3; ++i)
            if (argument == g_CoreClasses.int32Class)
                Call<void>(list, "Add", i + 10);
            else
                Call<void>(list, "Add", Text(std::to_string(i + 10).c_str()));
        // Both enumerators are made before either is stepped. Each keeps its own position, so
        // running the first to its end leaves the second at its start.
        for (TarvicObject* enumerator : {BoxedEnumerator(list, argument), EnumeratorThroughInterface(list, argument)})
        {
            ASSERT_NE(nullptr, enumerator);
            EXPECT_EQ(Instance("System.Collections.Generic", "ListEnumerator`1", argument), enumerator->klass);
            EXPECT_TRUE(Class::IsAssignableFrom(Instance("System.Collections.Generic", "IEnumerator`1", argument), enumerator->klass));
            // Before the first MoveNext there is no current item, and the untyped getter raises
            // instead of returning a default.
            EXPECT_EQ("InvalidOperationException",
                      ClassName(Raised([&] { CallBoxed<TarvicObject*>(enumerator, "System.Collections.IEnumerator.get_Current"); })));
            std::vector<std::string> seen;
            while (CallBoxed<bool>(enumerator, "MoveNext"))
            {
                // The untyped getter returns an object: an int arrives in a box that must be
                // opened, while a string is the item itself.
                TarvicObject* current = CallBoxed<TarvicObject*>(enumerator, "System.Collections.IEnumerator.get_Current");
                seen.push_back(argument == g_CoreClasses.int32Class ? std::to_string(*static_cast<int32_t*>(Object::Unbox(current)))
                                                                    : ToUtf8(reinterpret_cast<TarvicString*>(current)));
            }
            EXPECT_EQ((std::vector<std::string>{"10", "11", "12"}), seen) << argument->name;
            // One more step after the end must still report the end, and must not raise or start
            // over.
            EXPECT_FALSE(CallBoxed<bool>(enumerator, "MoveNext"));
            CallBoxed<void>(enumerator, "System.Collections.IEnumerator.Reset");
            EXPECT_TRUE(CallBoxed<bool>(enumerator, "MoveNext"));
        }
    }
}

TEST(ListEnumerator, AChangeToTheListFailsTheNextStep)
{
    using Change = void (*)(TarvicObject*);
    // The lambdas capture nothing, so they convert to plain function pointers and can share one
    // array.
    const Change changes[] = {
        [](TarvicObject* list) { Call<void>(list, "Add", 4); },      [](TarvicObject* list) { Call<void>(list, "set_Item", 0, 9); },
        [](TarvicObject* list) { Call<void>(list, "RemoveAt", 0); }, [](TarvicObject* list) { Call<void>(list, "Insert", 0, 5); },
        [](TarvicObject* list) { Call<void>(list, "Clear"); },
    };
    for (Change change : changes)
    {
        // Each change gets a fresh list and enumerator, so a failure can only come from that one
        // change.
        TarvicObject* list = NewList(ListOf(g_CoreClasses.int32Class));
        Call<void>(list, "Add", 1);
        Call<void>(list, "Add", 2);
        TarvicObject* enumerator = BoxedEnumerator(list, g_CoreClasses.int32Class);
        // The first step is taken before the change. With two items the second step would succeed
        // on an untouched list, so the exception below is due to the change alone.
        ASSERT_TRUE(CallBoxed<bool>(enumerator, "MoveNext"));
        // Replacing an item leaves the count at 2, so a check of the count alone would miss
        // set_Item.
        change(list);
        TarvicObject* raised = Raised([&] { CallBoxed<bool>(enumerator, "MoveNext"); });
        ASSERT_EQ("InvalidOperationException", ClassName(raised));
        EXPECT_EQ("Collection was modified; enumeration operation may not execute.", ExceptionMessage(raised));
        EXPECT_EQ("InvalidOperationException",
                  ClassName(Raised([&] { CallBoxed<void>(enumerator, "System.Collections.IEnumerator.Reset"); })));
    }
    // Reading the capacity or the items changes nothing.
    TarvicObject* list = NewList(ListOf(g_CoreClasses.int32Class));
    Call<void>(list, "Add", 1);
    TarvicObject* enumerator = BoxedEnumerator(list, g_CoreClasses.int32Class);
    Call<int32_t>(list, "get_Item", 0);
    // Raising the capacity from 4 to 50 moves the items to another array but leaves the sequence
    // as it was, so an enumerator made earlier may go on.
    Call<void>(list, "set_Capacity", 50);
    EXPECT_TRUE(CallBoxed<bool>(enumerator, "MoveNext"));
}

// ---- Nullable<T> -------------------------------------------------------------------

TEST(NullableBodies, ValueAndDefault)
{
    TarvicClass* nullableInt = Instance("System", "Nullable`1", g_CoreClasses.int32Class);
    // The value, behind the 16 bytes a box's header takes.
    alignas(8) uint8_t frame[16 + 8] = {};
    // The methods get the address of the frame and find the value 16 bytes in, as they would in a
    // box. Object::UnboxNullable and Object::Box take the address of the value itself.
    uint8_t* const value = frame + 16;
    auto call = [&](const char* name) { return CallOn<int32_t>(nullableInt, frame, name); };
    CallOn<void>(nullableInt, frame, ".ctor", int32_t(42));
    // The int takes bytes 0 to 3 of the value, so the flag that tells whether there is one is byte
    // 4.
    EXPECT_EQ(1, value[4]);
    EXPECT_EQ(42, call("get_Value"));
    EXPECT_EQ(42, call("GetValueOrDefault"));

    // Unboxing null leaves the old value bytes; neither call may show them.
    Object::UnboxNullable(nullptr, nullableInt, value);
    EXPECT_EQ(0, value[4]);
    EXPECT_EQ(0, call("GetValueOrDefault"));
    TarvicObject* raised = Raised([&] { call("get_Value"); });
    ASSERT_EQ("InvalidOperationException", ClassName(raised));
    EXPECT_EQ("Nullable object must have a value.", ExceptionMessage(raised));
    // A nullable without a value boxes to null and not to an empty box, the reverse of the
    // unboxing of null above.
    EXPECT_EQ(nullptr, Object::Box(nullableInt, value));
}
} // namespace
