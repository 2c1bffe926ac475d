// Reflection objects over the Mini program on the collector: one object per
// record and reflected class, the fields the runtime writes, parameter arrays
// with their default values, attributes of reflection objects, the growth of a
// cache's value array and threads racing for one object.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Logging/Assert.h"
#include "gc/GCHandle.h"
#include "gc/GarbageCollector.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Field.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Registration.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/vm/Internal/ReflectionObjectMap.h"
#include "libtarvic/vm/Tests/RacingThreads.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

// Asks the reflection caches for the same record repeatedly, through different reflected classes
// and from racing threads, and compares the returned pointers; the bytes of the objects are then
// read at fixed offsets to see what the runtime wrote. The class model starts once per process, so
// the tests share its caches and none may assume that an object has not been made yet.
// MembersField and MembersMethod find the records, while At and Element read the results. The
// tests of growth and of collection use a ReflectionObjectMap of their own, where counts and
// indices start from zero.
class Reflect : public ::testing::Test
{
protected:
    void SetUp() override { StartClassModel(std::string(MINI_DATA_DIR) + "/Managed"); }
};

// Copies the bytes out instead of dereferencing a cast pointer, so T must be trivially copyable
// but the address needs no particular alignment. The offset counts from the start of the object,
// header included: 16 is the first byte behind the two-pointer header.
template <typename T> T At(const void* object, size_t offset)
{
    T value{};
    std::memcpy(&value, static_cast<const uint8_t*>(object) + offset, sizeof(value));
    return value;
}

// The dot is added even when the namespace is empty, so a class outside every namespace would read
// as ".Name".
std::string ClassName(const TarvicObject* object)
{
    return std::string(object->klass->namespaze) + "." + object->klass->name;
}

// A fatal assertion cannot be used in a function that returns a value, so an unknown name is
// recorded as a failure and null still goes back to the caller.
TarvicFieldInfo* MembersField(const char* name)
{
    TarvicFieldInfo* field = Class::GetFieldFromName(MiniClass("Members"), name);
    EXPECT_NE(nullptr, field) << name;
    return field;
}

// The parameter count is part of the lookup: ".ctor" with 0 asks for the constructor without
// parameters. A miss is recorded and returned as null, as in MembersField.
const TarvicMethodInfo* MembersMethod(const char* name, int32_t parameterCount)
{
    const TarvicMethodInfo* method = Class::GetMethodFromName(MiniClass("Members"), name, parameterCount);
    EXPECT_NE(nullptr, method) << name;
    return method;
}

// The array must hold references, because its data is read as pointers side by side. The index is
// not checked here and must be below the array's length.
TarvicObject* Element(TarvicArray* array, uint32_t index)
{
    return reinterpret_cast<TarvicObject**>(Array::GetFirstElementAddress(array))[index];
}

// The field holds a reference, so the buffer receives the object pointer itself rather than a copy
// of the object. It serves the two sentinel classes, which each keep their single instance in a
// static field called Value.
TarvicObject* StaticValue(TarvicClass* klass)
{
    TarvicObject* value = nullptr;
    Field::StaticGetValue(Class::GetFieldFromName(klass, "Value"), &value);
    return value;
}

TEST_F(Reflect, FieldObjectsAreOnePerFieldAndReflectedClass)
{
    TarvicClass* members = MiniClass("Members");
    TarvicClass* derived = MiniClass("MoreMembers");
    const TarvicFieldInfo* count = MembersField("Count");
    TarvicObject* object = Reflection::GetFieldObject(members, count);
    EXPECT_EQ(object, Reflection::GetFieldObject(members, count));
    // Count is declared by Members and only inherited here. The record is the same, but the
    // reflected class is the other half of the key, so a second object is made and cached.
    TarvicObject* throughDerived = Reflection::GetFieldObject(derived, count);
    EXPECT_NE(object, throughDerived);
    EXPECT_EQ(throughDerived, Reflection::GetFieldObject(derived, count));
    EXPECT_NE(object, Reflection::GetFieldObject(members, MembersField("Label")));

    EXPECT_EQ("System.Reflection.MonoField", ClassName(object));
    // Fields from here on: 16 the reflected class, 24 the field record, 32 the name, 40 the type
    // object, 48 the attributes. Only the slot at 16 tells the two objects for Count apart by
    // their key.
    EXPECT_EQ(members, At<TarvicClass*>(object, 16));
    EXPECT_EQ(derived, At<TarvicClass*>(throughDerived, 16));
    EXPECT_EQ(count, At<const TarvicFieldInfo*>(object, 24));
    EXPECT_EQ("Count", ToUtf8(At<TarvicString*>(object, 32)));
    EXPECT_EQ(Reflection::GetTypeObject(count->type), At<TarvicObject*>(object, 40));
    EXPECT_EQ(uint32_t(count->type->attrs), At<uint32_t>(object, 48));
}

TEST_F(Reflect, MethodObjectsFollowTheirReflectedClass)
{
    TarvicClass* members = MiniClass("Members");
    TarvicClass* derived = MiniClass("MoreMembers");
    const TarvicMethodInfo* take = MembersMethod("Take", 3);
    TarvicObject* object = Reflection::GetMethodObject(take, nullptr);
    // A null reflected class stands for the declaring class, so this call and the one before it
    // end at one object.
    EXPECT_EQ(object, Reflection::GetMethodObject(take, members));
    TarvicObject* throughDerived = Reflection::GetMethodObject(take, derived);
    EXPECT_NE(object, throughDerived);
    EXPECT_EQ("System.Reflection.MonoMethod", ClassName(object));
    EXPECT_EQ(take, At<const TarvicMethodInfo*>(object, 16));
    // The name slot of an ordinary method object stays null, whereas the generic instance further
    // down has its name written.
    EXPECT_EQ(nullptr, At<TarvicString*>(object, 24));
    EXPECT_EQ(Reflection::GetTypeObject(members->byvalType), At<TarvicObject*>(object, 32));
    // The slot at 32 holds the type object of the reflected class, not of the declaring one, so it
    // differs between the two objects although the method record is shared.
    EXPECT_EQ(Reflection::GetTypeObject(derived->byvalType), At<TarvicObject*>(throughDerived, 32));

    const TarvicMethodInfo* constructor = MembersMethod(".ctor", 0);
    // Constructors are wrapped in a different managed class from other methods, so the class has
    // to be chosen from the record before the object is allocated.
    EXPECT_EQ("System.Reflection.MonoCMethod", ClassName(Reflection::GetMethodObject(constructor, nullptr)));

    // A generic method instance is one object whatever class it is asked through.
    const TarvicType* stringType = g_CoreClasses.stringClass->byvalType;
    // Builds Pick over one type argument, String. The class instantiation is null because Members
    // itself is not generic; only the method has type arguments.
    const TarvicMethodInfo* pick = Generics::MethodFromGenericMethod(
        MetadataCache::GetGenericMethod(MembersMethod("Pick", 2), nullptr, MetadataCache::GetGenericInst(&stringType, 1)));
    ASSERT_NE(nullptr, pick);
    TarvicObject* instance = Reflection::GetMethodObject(pick, derived);
    EXPECT_EQ(instance, Reflection::GetMethodObject(pick, nullptr));
    // String does not declare Pick, yet the same object comes back: for a generic method instance
    // the class passed in has no influence on the result.
    EXPECT_EQ(instance, Reflection::GetMethodObject(pick, g_CoreClasses.stringClass));
    EXPECT_EQ("System.Reflection.MonoGenericMethod", ClassName(instance));
    EXPECT_EQ(pick, At<const TarvicMethodInfo*>(instance, 16));
    EXPECT_EQ("Pick", ToUtf8(At<TarvicString*>(instance, 24)));
    // With the reflected class ignored, the slot at 32 falls back to the class that owns the
    // method record.
    EXPECT_EQ(Reflection::GetTypeObject(pick->klass->byvalType), At<TarvicObject*>(instance, 32));
}

TEST_F(Reflect, ParameterArraysAreCachedPerKeyExceptWhenEmpty)
{
    const TarvicMethodInfo* nothing = MembersMethod("Nothing", 0);
    TarvicArray* empty = Reflection::GetParamObjects(nothing, nullptr);
    EXPECT_EQ(0u, Array::GetLength(empty));
    // Each request for a method without parameters gives a new array of length 0, so callers
    // cannot rely on pointer equality here as they can for Take.
    EXPECT_NE(empty, Reflection::GetParamObjects(nothing, nullptr));

    const TarvicMethodInfo* take = MembersMethod("Take", 3);
    TarvicArray* parameters = Reflection::GetParamObjects(take, nullptr);
    // Fatal on a wrong length, because the elements 0 to 2 are read below without a further check.
    ASSERT_EQ(3u, Array::GetLength(parameters));
    EXPECT_EQ(parameters, Reflection::GetParamObjects(take, nullptr));
    EXPECT_EQ(g_CoreClasses.parameterInfoClass, Element(parameters, 0)->klass);

    // Null and the declaring class are two keys here, yet one method object.
    TarvicArray* throughDeclaring = Reflection::GetParamObjects(take, MiniClass("Members"));
    EXPECT_NE(parameters, throughDeclaring);
    TarvicObject* member = Reflection::GetMethodObject(take, nullptr);
    // Offset 32 of a parameter object is its member. Both arrays point to one method object, since
    // the method cache treats null and the declaring class alike while the parameter cache does
    // not.
    EXPECT_EQ(member, At<TarvicObject*>(Element(parameters, 0), 32));
    EXPECT_EQ(member, At<TarvicObject*>(Element(throughDeclaring, 0), 32));

    const char* names[] = {"first", "label", "weight"};
    for (uint32_t j = 0; j < 3; ++j)
    {
        TarvicObject* parameter = Element(parameters, j);
        SCOPED_TRACE(names[j]);
        // Slots of a parameter object: 16 the type object, 40 the name, 48 the zero-based
        // position, 52 the attributes of the parameter's type record. For "weight" the position
        // read back is 2.
        EXPECT_EQ(Reflection::GetTypeObject(take->parameters[j].parameterType), At<TarvicObject*>(parameter, 16));
        EXPECT_EQ(names[j], ToUtf8(At<TarvicString*>(parameter, 40)));
        EXPECT_EQ(int32_t(j), At<int32_t>(parameter, 48));
        EXPECT_EQ(uint32_t(take->parameters[j].parameterType->attrs), At<uint32_t>(parameter, 52));
    }
}

TEST_F(Reflect, ParameterDefaultsAreTheConstantNullOrASentinel)
{
    TarvicArray* parameters = Reflection::GetParamObjects(MembersMethod("Take", 3), nullptr);
    // The sentinels are compared by identity, so they must be the very objects in the static
    // fields; another instance of the same class would not do.
    TarvicObject* dbNull = StaticValue(g_CoreClasses.dbNullClass);
    TarvicObject* missing = StaticValue(g_CoreClasses.missingClass);
    ASSERT_NE(nullptr, dbNull);
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ(g_CoreClasses.dbNullClass, dbNull->klass);
    EXPECT_EQ(g_CoreClasses.missingClass, missing->klass);

    // first: no default; label: an explicit null; weight: 7.
    EXPECT_EQ(dbNull, At<TarvicObject*>(Element(parameters, 0), 24));
    // Null in the default slot at 24 means that null was stored as the default. The absence of a
    // default is marked by the DBNull object instead, which keeps the two cases apart.
    EXPECT_EQ(nullptr, At<TarvicObject*>(Element(parameters, 1), 24));
    TarvicObject* weight = At<TarvicObject*>(Element(parameters, 2), 24);
    ASSERT_NE(nullptr, weight);
    EXPECT_EQ(g_CoreClasses.int32Class, weight->klass);
    // The default is a boxed Int32, so its value begins directly behind the object header.
    EXPECT_EQ(7, At<int32_t>(weight, sizeof(TarvicObject)));

    // The argument is the parameter's attribute word. 0x10 is the optional bit and selects
    // Missing; with no bit set the answer is DBNull.
    EXPECT_EQ(missing, Reflection::GetParameterDefaultSentinel(0x10));
    EXPECT_EQ(dbNull, Reflection::GetParameterDefaultSentinel(0));

    // An optional parameter without a stored default gets Missing.Value.
    const TarvicMethodInfo* nothing = MembersMethod("Nothing", 0);
    // A copy, so that setting the optional bit does not change the type record that the rest of
    // the runtime shares. It is static, like the two records below, because cached reflection
    // objects go on pointing to it after the test.
    static TarvicType optionalType = *g_CoreClasses.int32Class->byvalType;
    optionalType.attrs = 0x10;
    static const TarvicParameterInfo optional[] = {{"maybe", 0, 0, 0, &optionalType}};
    // The copied method has an address of its own and therefore its own key in the parameter
    // cache; the record of Nothing keeps its empty parameter list.
    static TarvicMethodInfo withOptional = *nothing;
    withOptional.parameters = optional;
    withOptional.parametersCount = 1;
    TarvicArray* made = Reflection::GetParamObjects(&withOptional, nullptr);
    ASSERT_EQ(1u, Array::GetLength(made));
    EXPECT_EQ(missing, At<TarvicObject*>(Element(made, 0), 24));
}

TEST_F(Reflect, TypeAssemblyModulePropertyAndEventObjects)
{
    // Two records with the same content share one type object.
    TarvicClass* members = MiniClass("Members");
    static TarvicType copy = *members->byvalType;
    TarvicObject* type = Reflection::GetTypeObject(members->byvalType);
    // The copy lives at another address, so a cache keyed by pointer would make a second object.
    // Getting the same one shows that types are compared by content.
    EXPECT_EQ(type, Reflection::GetTypeObject(&copy));
    EXPECT_EQ(g_CoreClasses.monoTypeClass, type->klass);
    // The object keeps the pointer to the record it was first made from, which need not be the one
    // passed in later.
    EXPECT_EQ(members->byvalType, At<const TarvicType*>(type, 16));
    // thisType describes a different type from byvalType, although both belong to the same class,
    // and so has an object of its own.
    EXPECT_NE(type, Reflection::GetTypeObject(members->thisType));
    // The class keeps the cache's object, made first through either road.
    EXPECT_EQ(type, Reflection::GetClassTypeObject(members));
    EXPECT_EQ(type, Reflection::GetClassTypeObject(members));
    TarvicClass* derived = MiniClass("MoreMembers");
    // Asked in the opposite order from Members: here the class comes first and the type cache
    // second.
    TarvicObject* derivedType = Reflection::GetClassTypeObject(derived);
    EXPECT_EQ(derivedType, Reflection::GetTypeObject(derived->byvalType));
    EXPECT_NE(type, derivedType);

    const TarvicAssemblyDefinition* assembly = Assembly::Load("Mini");
    TarvicObject* assemblyObject = Reflection::GetAssemblyObject(assembly);
    EXPECT_EQ(assemblyObject, Reflection::GetAssemblyObject(assembly));
    EXPECT_EQ(assembly, At<const TarvicAssemblyDefinition*>(assemblyObject, 16));

    const TarvicImage* image = Assembly::GetImage(assembly);
    TarvicObject* module = Reflection::GetModuleObject(image);
    EXPECT_EQ(module, Reflection::GetModuleObject(image));
    EXPECT_EQ("System.Reflection.Module", ClassName(module));
    EXPECT_EQ(image, At<const TarvicImage*>(module, 16));
    // The module refers to the cached assembly object rather than to a new one, so the identity
    // checked above holds through this road as well.
    EXPECT_EQ(assemblyObject, At<TarvicObject*>(module, 24));
    EXPECT_EQ(image->name, ToUtf8(At<TarvicString*>(module, 32)));
    // The image name is written twice, into the slots at 32 and 40.
    EXPECT_EQ(image->name, ToUtf8(At<TarvicString*>(module, 40)));

    void* iterator = nullptr;
    // A null iterator starts the walk, so this is the first property of Members. The iterator
    // holds the position and has to be set back to null before the events are walked.
    const TarvicPropertyInfo* size = Class::GetProperties(members, &iterator);
    ASSERT_NE(nullptr, size);
    TarvicObject* property = Reflection::GetPropertyObject(members, size);
    EXPECT_EQ(property, Reflection::GetPropertyObject(members, size));
    EXPECT_NE(property, Reflection::GetPropertyObject(MiniClass("MoreMembers"), size));
    EXPECT_EQ("System.Reflection.MonoProperty", ClassName(property));
    EXPECT_EQ(members, At<TarvicClass*>(property, 16));
    EXPECT_EQ(size, At<const TarvicPropertyInfo*>(property, 24));

    iterator = nullptr;
    const TarvicEventInfo* moved = Class::GetEvents(members, &iterator);
    ASSERT_NE(nullptr, moved);
    TarvicObject* event = Reflection::GetEventObject(members, moved);
    EXPECT_EQ(event, Reflection::GetEventObject(members, moved));
    EXPECT_EQ("System.Reflection.MonoEvent", ClassName(event));
    // An event object is laid out differently from a property object: the slot at 16 stays null,
    // the reflected class appears at 24 as its type object, and the record follows at 32.
    EXPECT_EQ(nullptr, At<void*>(event, 16));
    EXPECT_EQ(type, At<TarvicObject*>(event, 24));
    EXPECT_EQ(moved, At<const TarvicEventInfo*>(event, 32));
}

TEST_F(Reflect, AttributesBelongToTheRecordBehindTheObject)
{
    TarvicClass* tag = MiniClass("TagAttribute");
    TarvicArray* parameters = Reflection::GetParamObjects(MembersMethod("Take", 3), nullptr);
    EXPECT_TRUE(Reflection::HasAttribute(Element(parameters, 0), tag));
    EXPECT_FALSE(Reflection::HasAttribute(Element(parameters, 1), tag));
    // Asking for the objects creates the attribute instances, while HasAttribute above only
    // answers whether one of the class is present.
    const TarvicCustomAttributesCache* objects = Reflection::GetAttributeObjectsFor(Element(parameters, 0));
    ASSERT_NE(nullptr, objects);
    ASSERT_EQ(1, objects->count);
    EXPECT_EQ(tag, objects->attributes[0]->klass);

    // The return value's parameter (position -1) and one without a member have none.
    TarvicObject* returnValue = Object::New(g_CoreClasses.parameterInfoClass);
    // Builds the return value's parameter by hand: the member at 32 is borrowed from a real
    // parameter of Take and the position at 48 becomes -1. The member is valid, so only the
    // position can lead to the null answer.
    std::memcpy(reinterpret_cast<uint8_t*>(returnValue) + 32, reinterpret_cast<uint8_t*>(Element(parameters, 0)) + 32, sizeof(void*));
    const int32_t minusOne = -1;
    std::memcpy(reinterpret_cast<uint8_t*>(returnValue) + 48, &minusOne, sizeof(minusOne));
    EXPECT_EQ(nullptr, Reflection::GetAttributeTypesFor(returnValue));
    // This object was never given a member, so there is no method whose attributes could be looked
    // up.
    EXPECT_EQ(nullptr, Reflection::GetAttributeObjectsFor(Object::New(g_CoreClasses.parameterInfoClass)));

    // Type objects answer for their class; objects outside the core library for theirs.
    TarvicClass* square = MiniClass("Square");
    EXPECT_TRUE(Reflection::HasAttribute(Reflection::GetTypeObject(square->byvalType), tag));
    EXPECT_FALSE(Reflection::HasAttribute(Reflection::GetTypeObject(MiniClass("Members")->byvalType), tag));
    // An instance of Square answers with the attributes of its class, although it is no reflection
    // object at all.
    EXPECT_TRUE(Reflection::HasAttribute(Object::New(square), tag));
    // The answer for the Count field is null, not a cache with a count of zero, so callers must
    // test the pointer before reading it.
    EXPECT_EQ(nullptr, Reflection::GetAttributeTypesFor(Reflection::GetFieldObject(MiniClass("Members"), MembersField("Count"))));
}

TEST_F(Reflect, TheNinthObjectDoublesTheValueArrayAndKeepsIndices)
{
    ReflectionObjectMap<MemberKey, MemberKeyHash, MemberKeyEqual> map;
    // A lookup must work before the first Add, while the map has no value array at all.
    EXPECT_EQ(nullptr, map.Find(MemberKey{nullptr, nullptr}));
    EXPECT_EQ(0u, map.Capacity());
    std::vector<TarvicObject*> objects;
    // Only the addresses of the elements serve as keys. All the values are equal, so a comparison
    // by content would confuse the records.
    static const int kRecords[9] = {};
    for (int i = 0; i < 9; ++i)
    {
        objects.push_back(Object::New(g_CoreClasses.objectClass));
        // A null pointer is a valid key part: (record, null) is the first key.
        EXPECT_TRUE(map.Add(MemberKey{&kRecords[i], nullptr}, objects.back()));
        // The first Add allocates 8 slots. Adds with i from 0 to 7 fill them, and i = 8, the
        // ninth, finds no room and doubles the capacity to 16.
        EXPECT_EQ(i < 8 ? 8u : 16u, map.Capacity());
    }
    // The key is taken, so Add refuses and changes nothing: the count stays 9 and record 3 still
    // leads to objects[3] in the loop below.
    EXPECT_FALSE(map.Add(MemberKey{&kRecords[3], nullptr}, objects[0]));
    EXPECT_EQ(9u, map.Count());
    for (uint32_t i = 0; i < 9; ++i)
    {
        // Indices follow the order of insertion and outlive the move to the larger array.
        EXPECT_EQ(objects[i], map.At(i));
        EXPECT_EQ(objects[i], map.Find(MemberKey{&kRecords[i], nullptr}));
    }
    // Record 0 is present with a null second part only. Both parts of the key must match.
    EXPECT_EQ(nullptr, map.Find(MemberKey{&kRecords[0], &kRecords[1]}));
}

// Made in a frame of its own so that only the map refers to the object.
[[gnu::noinline]] uint32_t CacheObjectBehindWeakHandle(ReflectionObjectMap<MemberKey, MemberKeyHash, MemberKeyEqual>& map,
                                                       const void* record)
{
    TarvicObject* object = Object::New(g_CoreClasses.objectClass);
    map.Add(MemberKey{record, nullptr}, object);
    // The weak handle does not keep the object alive, so after a collection its target shows
    // whether something else did. Callers get the handle number and no pointer.
    return tarvic::gc::GCHandle::NewWithType(object, tarvic::gc::GCHandleType::Weak);
}

TEST_F(Reflect, CachedObjectsSurviveCollections)
{
    ReflectionObjectMap<MemberKey, MemberKeyHash, MemberKeyEqual> map;
    // Twelve entries pass the growth at the ninth, so the collection meets a value array that has
    // already been replaced by a larger one.
    static const int kRecords[12] = {};
    std::vector<uint32_t> handles;
    for (const int& record : kRecords)
        handles.push_back(CacheObjectBehindWeakHandle(map, &record));
    tarvic::gc::GarbageCollector::Collect();
    for (uint32_t i = 0; i < handles.size(); ++i)
    {
        // A collected object would leave the weak handle with a null target. The next check adds
        // that the map still has the same object at the same index.
        EXPECT_NE(nullptr, tarvic::gc::GCHandle::GetTarget(handles[i])) << i;
        EXPECT_EQ(tarvic::gc::GCHandle::GetTarget(handles[i]), map.At(i));
        tarvic::gc::GCHandle::Free(handles[i]);
    }
}

#if KORVA_ASSERTS_ENABLED
// A release build has no check and would hang on the allocation lock it holds.
TEST_F(Reflect, TheReflectionLockIsNeverTakenInsideTheAllocationLock)
{
    // The threadsafe style runs the test program anew for the child, which therefore does not
    // inherit locks or threads from this process in an arbitrary state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(tarvic::gc::GarbageCollector::CallWithAllocLockHeld(
                     [](void*) -> void* { return Reflection::GetTypeObject(g_CoreClasses.int32Class->byvalType); }, nullptr),
                 "the reflection lock is taken inside the collector's allocation lock");
    // The statement above ran only in the child process, so the lock must be free in this one.
    EXPECT_FALSE(tarvic::gc::GarbageCollector::HoldsAllocLock());
}
#endif

TEST_F(Reflect, ThreadsRacingForOneObjectGetTheSameOne)
{
    TarvicClass* derived = MiniClass("MoreMembers");
    // No other test here asks for Next, so on a first run the threads race to create the object
    // and not merely to find it. The same holds for the parameters of Take through MoreMembers.
    const TarvicFieldInfo* next = MembersField("Next");
    ExpectOneResultFromRacingThreads([&] { return static_cast<const void*>(Reflection::GetFieldObject(derived, next)); });
    const TarvicMethodInfo* take = MembersMethod("Take", 3);
    ExpectOneResultFromRacingThreads([&] { return static_cast<const void*>(Reflection::GetParamObjects(take, derived)); });
    TarvicClass* square = MiniClass("Square");
    ExpectOneResultFromRacingThreads([&] { return static_cast<const void*>(Reflection::GetClassTypeObject(square)); });
    // After the race the pointer kept by the class must still be the type cache's object, not a
    // second one made by a losing thread.
    EXPECT_EQ(Reflection::GetClassTypeObject(square), Reflection::GetTypeObject(square->byvalType));
}
} // namespace
