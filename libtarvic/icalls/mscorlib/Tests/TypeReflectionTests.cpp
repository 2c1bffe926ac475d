// The type reflection calls over the Corlib assembly: names, type codes, type
// names parsed and resolved, and the member queries with their binding flags.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "libtarvic/icalls/mscorlib/Internal/ReflectionSupport.h"
#include "libtarvic/icalls/mscorlib/System/Type.h"
#include "libtarvic/icalls/mscorlib/Tests/CorlibReflectionSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"

namespace
{
using namespace tarvic::icalls::mscorlib::testing;
namespace System = tarvic::icalls::mscorlib::System;
namespace MonoType = tarvic::icalls::mscorlib::System::MonoType;
namespace Type = tarvic::icalls::mscorlib::System::Type;
using tarvic::vm::g_CoreClasses;

// The queries combine these bits and need one from each pair: a visibility bit without kInstance
// or kStatic yields an empty array or null. The remaining flags only widen or narrow such a
// search.
constexpr int32_t kPublic = System::kBindingPublic;
constexpr int32_t kNonPublic = System::kBindingNonPublic;
constexpr int32_t kInstance = System::kBindingInstance;
constexpr int32_t kStatic = System::kBindingStatic;
// Brings in static members of parent classes, which are left out otherwise; a parent's private
// ones stay hidden even with it.
constexpr int32_t kFlatten = System::kBindingFlattenHierarchy;
constexpr int32_t kDeclaredOnly = System::kBindingDeclaredOnly;
// Only the field lookup is given case handling as a flag here; the method and property queries
// take it as a separate argument.
constexpr int32_t kIgnoreCase = System::kBindingIgnoreCase;

// Some calls take the general type class and others the runtime's own one. Both name the same
// object, so only the pointer type changes.
System_Type* AsType(System_MonoType* type)
{
    return reinterpret_cast<System_Type*>(type);
}

// Goes through the runtime's own call, so the result is the same object that type lookups and
// handle comparisons meet for that type.
System_MonoType* ByRef(const TarvicClass* klass)
{
    return reinterpret_cast<System_MonoType*>(Type::MakeByRefType(AsType(TypeObject(klass))));
}

// Builds Nullable<Int32> from the open definition and an argument array of one element. The array
// must be filled before the call, which reads the argument from it.
System_MonoType* NullableOfInt32()
{
    TarvicArray* arguments = tarvic::vm::Array::New(g_CoreClasses.typeClass, 1);
    reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetFirstElementAddress(arguments))[0] =
        reinterpret_cast<TarvicObject*>(TypeObject(g_CoreClasses.int32Class));
    return reinterpret_cast<System_MonoType*>(MonoType::MakeGenericType(AsType(TypeObject(g_CoreClasses.genericNullableClass)), arguments));
}

// A null iterator starts the walk over the nested classes, and only the first one is taken. This
// relies on Inner being the first class nested in Outer; the name test below would show if it were
// not.
TarvicClass* Inner()
{
    void* iterator = nullptr;
    return tarvic::vm::Class::GetNestedTypes(SubjectClass("Outer"), &iterator);
}

// Duplicates are kept on purpose, since several tests count how often a name appears to see
// whether a base method was hidden. The number handed to Records goes with the kind of object: 16
// for methods here, 24 for fields and properties.
std::vector<std::string> MethodNames(TarvicArray* methods)
{
    std::vector<std::string> names;
    for (const TarvicMethodInfo* method : Records<TarvicMethodInfo>(methods, 16))
        names.push_back(method->name);
    return names;
}

size_t CountOf(const std::vector<std::string>& names, const char* name)
{
    return size_t(std::count(names.begin(), names.end(), name));
}

// The offset picks which string of the exception is read, so one helper serves the message and the
// parameter name. It reads through the pointer without a null check, so callers must first make
// sure something was raised.
std::string ExceptionText(const TarvicObject* exception, size_t offset)
{
    return Text(At<const void*>(exception, offset));
}

// Each type is asked for its name, namespace and full name separately. A by-reference type adds
// "&" to the short and the full name but not to the namespace.
TEST(TypeReflection, NamesOfTypes)
{
    struct Row
    {
        System_MonoType* type;
        const char* name;
        const char* namespaze;
        const char* fullName;
    };
    const Row rows[] = {
        {TypeObject(g_CoreClasses.int32Class), "Int32", "System", "System.Int32"},
        {ByRef(g_CoreClasses.int32Class), "Int32&", "System", "System.Int32&"},
        {TypeObject(SubjectClass("Dog")), "Dog", "Corlib.Reflection", "Corlib.Reflection.Dog"},
        {ByRef(SubjectClass("Dog")), "Dog&", "Corlib.Reflection", "Corlib.Reflection.Dog&"},
        // A nested class answers with its outermost class's namespace.
        {TypeObject(Inner()), "Inner", "Corlib.Reflection", "Corlib.Reflection.Outer+Inner"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.fullName);
        EXPECT_EQ(row.name, Text(MonoType::get_Name(row.type)));
        EXPECT_EQ(row.namespaze, Text(MonoType::get_Namespace(row.type)));
        EXPECT_EQ(row.fullName, Text(MonoType::GetFullName(row.type, true, false)));
    }
    // The last argument adds the assembly to the name; with false, as in the rows above, it ends
    // after the type.
    const std::string qualified = Text(MonoType::GetFullName(TypeObject(SubjectClass("Dog")), true, true));
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this prefix. What follows the assembly name is left open.
    EXPECT_EQ(0u, qualified.rfind("Corlib.Reflection.Dog, Corlib", 0)) << qualified;
    EXPECT_TRUE(MonoType::IsByRefImpl(ByRef(g_CoreClasses.int32Class)));
    EXPECT_FALSE(MonoType::IsByRefImpl(TypeObject(g_CoreClasses.int32Class)));
}

TEST(TypeReflection, TypeCodes)
{
    struct Row
    {
        System_MonoType* type;
        int32_t code;
    };
    // Code 1 is the answer for whatever has no code of its own: plain classes and structures,
    // IntPtr, arrays, a nullable and a by-reference type. So Int32 gives 9 but Int32& gives 1, and
    // Nullable<Int32> does not pass on its argument's code.
    const Row rows[] = {
        {TypeObject(g_CoreClasses.booleanClass), 3},
        {TypeObject(g_CoreClasses.charClass), 4},
        {TypeObject(g_CoreClasses.sbyteClass), 5},
        {TypeObject(g_CoreClasses.byteClass), 6},
        {TypeObject(g_CoreClasses.int16Class), 7},
        {TypeObject(g_CoreClasses.uint16Class), 8},
        {TypeObject(g_CoreClasses.int32Class), 9},
        {TypeObject(g_CoreClasses.uint32Class), 10},
        {TypeObject(g_CoreClasses.int64Class), 11},
        {TypeObject(g_CoreClasses.uint64Class), 12},
        {TypeObject(g_CoreClasses.singleClass), 13},
        {TypeObject(g_CoreClasses.doubleClass), 14},
        {TypeObject(g_CoreClasses.stringClass), 18},
        {TypeObject(g_CoreClasses.dbNullClass), 2},
        {TypeObject(g_CoreClasses.objectClass), 1},
        {TypeObject(g_CoreClasses.intPtrClass), 1},
        {TypeObject(SubjectClass("Dog")), 1},
        {TypeObject(SubjectClass("Counter")), 1},
        // An enumeration answers with its underlying type's code.
        {TypeObject(SubjectClass("Small")), 8},
        {ByRef(g_CoreClasses.int32Class), 1},
        {NullableOfInt32(), 1},
        {TypeObject(tarvic::vm::Class::GetArrayClass(g_CoreClasses.int32Class, 1)), 1},
    };
    for (const Row& row : rows)
    {
        // The rows carry no label, so the full name is computed to identify a failing one.
        SCOPED_TRACE(Text(MonoType::GetFullName(row.type, true, false)));
        EXPECT_EQ(row.code, Type::GetTypeCode(AsType(row.type)));
    }
}

// A name that is not found is tried twice, once quietly and once with throwing on, so that the two
// modes are shown to agree.
TEST(TypeReflection, TypesByName)
{
    struct Row
    {
        const char* name;
        bool ignoreCase;
        // The runtime's type record is kept here, not the reflection object, because one class has
        // two of them: byvalType for the plain type and thisType for the by-reference one that "&"
        // asks for.
        const TarvicType* expected; // null: not found
    };
    // Ignoring case helps "system.int32" but does not reach the nested part, so "Outer+inner"
    // stays unknown even with it. The generic name carries its argument in double brackets and
    // must give the same type that MakeGenericType builds.
    const Row rows[] = {
        {"System.Int32", false, g_CoreClasses.int32Class->byvalType},
        {"system.int32", true, g_CoreClasses.int32Class->byvalType},
        {"system.int32", false, nullptr},
        {"System.Int32&", false, g_CoreClasses.int32Class->thisType},
        {"System.Int32[]", false, tarvic::vm::Class::GetArrayClass(g_CoreClasses.int32Class, 1)->byvalType},
        // Without an assembly part only the calling image and the core library are searched.
        {"Corlib.Reflection.Dog", false, nullptr},
        {"Corlib.Reflection.Dog, Corlib", false, SubjectClass("Dog")->byvalType},
        {"Corlib.Reflection.Outer+Inner, Corlib", false, Inner()->byvalType},
        {"Corlib.Reflection.Outer+inner, Corlib", true, nullptr},
        {"System.Nullable`1[[System.Int32]]", false, tarvic::icalls::mscorlib::detail::TypeOf(NullableOfInt32())},
        {"Nowhere.Missing", false, nullptr},
        {"System.Int32, NoSuchAssembly", false, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        System_Type* found = Type::GetTypeFromName(ManagedString(row.name), false, row.ignoreCase);
        if (row.expected == nullptr)
        {
            // The quiet form must return null and raise nothing; the same name with throwing on
            // then has to end in a TypeLoadException.
            EXPECT_EQ(nullptr, found);
            TarvicObject* raised = Raised([&] { Type::GetTypeFromName(ManagedString(row.name), true, row.ignoreCase); });
            // Ends the test here if nothing was raised, since the comparison below is about the
            // exception's class.
            ASSERT_NE(nullptr, raised);
            EXPECT_EQ("System.TypeLoadException", ClassName(raised));
        }
        else
            EXPECT_EQ(reinterpret_cast<System_Type*>(TypeObject(row.expected)), found);
    }
}

// A name that cannot be parsed is told apart from one that is merely unknown: it raises
// ArgumentException and not TypeLoadException. The three samples leave an array bracket open,
// close a generic argument list one bracket short, and end in a comma with no assembly after it.
TEST(TypeReflection, MalformedTypeNames)
{
    for (const char* name : {"System.Int32[", "System.Nullable`1[[System.Int32]", "System.Int32,"})
    {
        SCOPED_TRACE(name);
        // Even a name that breaks the grammar gives only null when throwing is off.
        EXPECT_EQ(nullptr, Type::GetTypeFromName(ManagedString(name), false, false));
        TarvicObject* raised = Raised([&] { Type::GetTypeFromName(ManagedString(name), true, false); });
        ASSERT_NE(nullptr, raised);
        EXPECT_EQ("System.ArgumentException", ClassName(raised));
        EXPECT_EQ("Invalid type name", ExceptionText(raised, tarvic::vm::kExceptionMessageOffset));
        EXPECT_EQ("typeName", ExceptionText(raised, tarvic::vm::kArgumentExceptionParamNameOffset));
    }
}

// The types compared are looked up repeatedly and matched by pointer, which works because the
// runtime hands out one reflection object per type.
TEST(TypeReflection, ShapeOfTypes)
{
    TarvicClass* dog = SubjectClass("Dog");
    TarvicClass* animal = SubjectClass("Animal");
    TarvicClass* intArray = tarvic::vm::Class::GetArrayClass(g_CoreClasses.int32Class, 1);
    System_MonoType* nullableDefinition = TypeObject(g_CoreClasses.genericNullableClass);
    System_MonoType* nullableInt = NullableOfInt32();
    auto* int32Type = AsType(TypeObject(g_CoreClasses.int32Class));

    EXPECT_EQ(AsType(TypeObject(animal)), MonoType::get_BaseType(TypeObject(dog)));
    // Object is the root of the hierarchy, so its base is null and not an error.
    EXPECT_EQ(nullptr, MonoType::get_BaseType(TypeObject(g_CoreClasses.objectClass)));
    EXPECT_EQ(int32Type, MonoType::GetElementType(TypeObject(intArray)));
    EXPECT_EQ(int32Type, MonoType::GetElementType(ByRef(g_CoreClasses.int32Class)));
    // Only types built on another type, such as arrays and by-reference types, have an element
    // type; a plain class gives null.
    EXPECT_EQ(nullptr, MonoType::GetElementType(TypeObject(dog)));
    EXPECT_TRUE(Type::IsArrayImpl(AsType(TypeObject(intArray))));
    EXPECT_FALSE(Type::IsArrayImpl(int32Type));

    EXPECT_TRUE(MonoType::IsPrimitiveImpl(TypeObject(g_CoreClasses.int32Class)));
    EXPECT_TRUE(MonoType::IsPrimitiveImpl(TypeObject(g_CoreClasses.intPtrClass)));
    // The by-reference form loses the primitive quality of its target, so the check has to look at
    // the type itself and not just at its class.
    EXPECT_FALSE(MonoType::IsPrimitiveImpl(ByRef(g_CoreClasses.int32Class)));
    EXPECT_FALSE(MonoType::IsPrimitiveImpl(TypeObject(g_CoreClasses.stringClass)));

    EXPECT_TRUE(Type::get_IsGenericType(AsType(nullableInt)));
    EXPECT_TRUE(Type::get_IsGenericType(AsType(nullableDefinition)));
    // A constructed type such as Nullable<Int32> is generic without being a definition; the open
    // Nullable is both.
    EXPECT_FALSE(Type::get_IsGenericTypeDefinition(AsType(nullableInt)));
    EXPECT_TRUE(Type::get_IsGenericTypeDefinition(AsType(nullableDefinition)));
    EXPECT_EQ(AsType(nullableDefinition), Type::GetGenericTypeDefinition(AsType(nullableInt)));
    // Asking a definition for its definition gives the same object back, while a type that is not
    // generic gives null.
    EXPECT_EQ(AsType(nullableDefinition), Type::GetGenericTypeDefinition(AsType(nullableDefinition)));
    EXPECT_EQ(nullptr, Type::GetGenericTypeDefinition(int32Type));
    TarvicArray* arguments = MonoType::GetGenericArguments(nullableInt);
    ASSERT_EQ(1u, Length(arguments));
    EXPECT_EQ(reinterpret_cast<TarvicObject*>(int32Type), Element(arguments, 0));
    // A class without type arguments gives an empty array and not null, so callers can take its
    // length directly.
    EXPECT_EQ(0u, Length(MonoType::GetGenericArguments(TypeObject(dog))));

    // The target comes first and the source second: an Animal variable accepts a Dog, but not the
    // reverse. With a by-reference target the same pair is refused.
    EXPECT_TRUE(Type::IsAssignableFromType(AsType(TypeObject(animal)), AsType(TypeObject(dog))));
    EXPECT_FALSE(Type::IsAssignableFromType(AsType(TypeObject(dog)), AsType(TypeObject(animal))));
    EXPECT_FALSE(Type::IsAssignableFromType(AsType(ByRef(animal)), AsType(TypeObject(dog))));
    // Here the order is the other way round, with the candidate subclass first and the supposed
    // parent second. A null parent gives false and raises nothing.
    EXPECT_TRUE(Type::IsSubtypeOf(AsType(TypeObject(dog)), AsType(TypeObject(animal)), false));
    EXPECT_FALSE(Type::IsSubtypeOf(AsType(TypeObject(dog)), nullptr, false));

    TarvicObject* aDog = tarvic::vm::Object::New(dog);
    EXPECT_TRUE(Type::IsInstanceOfType(AsType(TypeObject(animal)), reinterpret_cast<System_Object*>(aDog)));
    EXPECT_FALSE(Type::IsInstanceOfType(AsType(TypeObject(SubjectClass("Stranger"))), reinterpret_cast<System_Object*>(aDog)));
    // Null is an instance of no type, so the result is false even though an Animal variable could
    // hold it.
    EXPECT_FALSE(Type::IsInstanceOfType(AsType(TypeObject(animal)), nullptr));

    EXPECT_TRUE(Type::EqualsByHandle(AsType(TypeObject(dog)), AsType(TypeObject(dog))));
    // Both handles lead to the same class but to different type records, so comparing classes
    // alone would wrongly call them equal.
    EXPECT_FALSE(Type::EqualsByHandle(AsType(TypeObject(dog)), AsType(ByRef(dog))));
    // A by-reference handle gives the plain type.
    EXPECT_EQ(AsType(TypeObject(dog)), Type::GetTypeFromHandle(reinterpret_cast<intptr_t>(dog->thisType)));

    // Interfaces of the class and its parents, each once.
    TarvicArray* interfaces = MonoType::GetInterfaces(TypeObject(intArray));
    EXPECT_EQ(g_CoreClasses.typeClass, ElementClass(interfaces));
    std::vector<TarvicObject*> seen;
    for (uint32_t i = 0; i < Length(interfaces); ++i)
        seen.push_back(Element(interfaces, i));
    // Sorting the pointers brings equal ones next to each other, so if no neighbours match, no
    // interface is listed twice.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen.end(), std::adjacent_find(seen.begin(), seen.end()));
    EXPECT_EQ(Length(interfaces), Length(MonoType::GetInterfaces(TypeObject(intArray))));
}

// Single lookups and whole listings are both checked against the same two classes, since the same
// visibility rules have to hold for each.
TEST(TypeReflection, FieldQueries)
{
    TarvicClass* dog = SubjectClass("Dog");
    TarvicClass* animal = SubjectClass("Animal");
    // Holds every flag that widens a search. A field that stays missing with all of these is
    // hidden by a rule and not by a forgotten flag.
    const int32_t every = kPublic | kNonPublic | kInstance | kStatic | kFlatten;
    struct Row
    {
        TarvicClass* start;
        const char* name;
        int32_t flags;
        bool found;
    };
    // Legs is declared in a parent, so the declared-only flag loses it, and so does asking for
    // statics or for non-public fields. Registry and hidden are both non-public statics of a
    // parent, yet only Registry is found through Dog, since hidden is private.
    const Row rows[] = {
        // A parent's private static field is never found.
        {dog, "hidden", every, false},
        {dog, "hidden", kNonPublic | kStatic | kFlatten, false},
        {animal, "hidden", kNonPublic | kStatic, true},
        // A parent's public static field needs flatten-hierarchy.
        {dog, "Census", kPublic | kStatic, false},
        {dog, "Census", kPublic | kStatic | kFlatten, true},
        {dog, "Registry", kNonPublic | kStatic | kFlatten, true},
        {dog, "Legs", kPublic | kInstance, true},
        {dog, "Legs", kPublic | kInstance | kDeclaredOnly, false},
        {dog, "Legs", kPublic | kStatic, false},
        {dog, "Legs", kNonPublic | kInstance, false},
        {dog, "legs", kPublic | kInstance, false},
        {dog, "legs", kPublic | kInstance | kIgnoreCase, true},
        {dog, "secret", every, false},
        {animal, "secret", kNonPublic | kInstance, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.start->name) + "." + row.name + " flags " + std::to_string(row.flags));
        System_Reflection_FieldInfo* field = MonoType::GetField(TypeObject(row.start), ManagedString(row.name), row.flags);
        // Compares the presence of a result with the expectation before the field is read, so a
        // missing field ends the test here.
        ASSERT_EQ(row.found, field != nullptr);
        if (field != nullptr)
        {
            // For Legs the query starts at Dog although the field is declared further up, and the
            // result must still name Dog.
            EXPECT_EQ(row.start, At<TarvicClass*>(field, 16)) << "the start class is the reflected class";
        }
    }

    // The class to search is the last argument, and the receiver is passed as null to show that
    // the listing does not depend on it.
    auto fieldNames = [&](int32_t flags)
    {
        std::vector<std::string> names;
        for (const TarvicFieldInfo* field : Records<TarvicFieldInfo>(MonoType::GetFields(nullptr, flags, AsType(TypeObject(dog))), 24))
            names.push_back(field->name);
        return names;
    };
    // The order matters as well as the content: the inherited Legs comes after Tail.
    EXPECT_EQ((std::vector<std::string>{"Tail", "Legs"}), fieldNames(kPublic | kInstance));
    EXPECT_EQ((std::vector<std::string>{"Census"}), fieldNames(kPublic | kStatic | kFlatten));
    // The parent's private static is missing here too, although its visibility and static flags
    // match.
    EXPECT_EQ((std::vector<std::string>{"Registry"}), fieldNames(kNonPublic | kStatic | kFlatten));
}

// The checks fall into three parts: which base methods survive in a full listing, how name and
// flags narrow it, and how constructors are kept apart from methods.
TEST(TypeReflection, MethodQueries)
{
    TarvicClass* dog = SubjectClass("Dog");
    // A null name means no filter, so the call lists every method that the flags admit.
    auto methods = [&](const char* name, int32_t flags, bool ignoreCase)
    { return MethodNames(MonoType::GetMethodsByName(nullptr, ManagedString(name), flags, ignoreCase, AsType(TypeObject(dog)))); };
    const std::vector<std::string> all = methods(nullptr, kPublic | kInstance, false);
    // An override hides the method of its slot; a new non-virtual method does not.
    EXPECT_EQ(1u, CountOf(all, "Speak"));
    // Two entries are right here, because the new Walk takes no slot from the base one and leaves
    // it visible. Speak, an override, appears once.
    EXPECT_EQ(2u, CountOf(all, "Walk"));
    // Constructors have a query of their own and must not turn up among the methods.
    EXPECT_EQ(0u, CountOf(all, ".ctor"));
    // Count is static, so a listing restricted to instance methods must leave it out.
    EXPECT_EQ(0u, CountOf(all, "Count"));
    TarvicArray* speak = MonoType::GetMethodsByName(nullptr, ManagedString("Speak"), kPublic | kInstance, false, AsType(TypeObject(dog)));
    ASSERT_EQ(1u, Length(speak));
    // One result alone would not show which of the two was kept; the owner must be Dog, not the
    // class whose method was overridden.
    EXPECT_EQ(dog, Records<TarvicMethodInfo>(speak, 16)[0]->klass);

    struct Row
    {
        const char* name;
        int32_t flags;
        bool ignoreCase;
        size_t count;
    };
    // Count is an inherited static and so appears only with the flatten flag. Walk falls from two
    // to one when only declared methods are wanted, and to none when neither instance nor static
    // is asked for.
    const Row rows[] = {
        {"speak", kPublic | kInstance, true, 1},
        {"speak", kPublic | kInstance, false, 0},
        {"Think", kNonPublic | kInstance, false, 0},
        {"Count", kPublic | kStatic, false, 0},
        {"Count", kPublic | kStatic | kFlatten, false, 1},
        {"Walk", kPublic | kInstance | kDeclaredOnly, false, 1},
        {"Walk", kPublic, false, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.name) + " flags " + std::to_string(row.flags));
        EXPECT_EQ(row.count, methods(row.name, row.flags, row.ignoreCase).size());
    }
    // Think is found when the search starts at Animal, so its absence from the Dog query comes
    // from being private to the parent and not from a wrong name.
    EXPECT_EQ(1u, MethodNames(MonoType::GetMethodsByName(nullptr, ManagedString("Think"), kNonPublic | kInstance, false,
                                                         AsType(TypeObject(SubjectClass("Animal")))))
                      .size());

    // Constructors are the class's own, by visibility and static-ness.
    auto constructors = [&](int32_t flags)
    { return MethodNames(MonoType::GetConstructorsInternal(TypeObject(dog), flags, AsType(TypeObject(dog)))); };
    // Both public constructors share one name, so the list has it twice. Those of the parent
    // classes are not added.
    EXPECT_EQ((std::vector<std::string>{".ctor", ".ctor"}), constructors(kPublic | kInstance));
    // The static constructor counts as non-public, so it appears only under that combination of
    // flags.
    EXPECT_EQ((std::vector<std::string>{".cctor"}), constructors(kNonPublic | kStatic));
}

// Properties follow the same hiding idea as methods, but an indexer shares its name with other
// indexers, so the index types have to be compared too.
TEST(TypeReflection, PropertyAndEventQueries)
{
    TarvicClass* dog = SubjectClass("Dog");
    TarvicArray* properties = MonoType::GetPropertiesByName(nullptr, nullptr, kPublic | kInstance, false, AsType(TypeObject(dog)));
    std::vector<const TarvicPropertyInfo*> records = Records<TarvicPropertyInfo>(properties, 24);
    std::vector<std::string> names;
    for (const TarvicPropertyInfo* property : records)
        names.push_back(property->name);
    // The overriding indexer hides the base one; the indexer of other index types does not.
    EXPECT_EQ(2u, CountOf(names, "Item"));
    EXPECT_EQ(1u, CountOf(names, "Age"));
    for (const TarvicPropertyInfo* property : records)
        if (std::string(property->name) == "Item")
        {
            // Both remaining indexers must belong to Dog. If the overridden base one had been kept
            // in place of the override, the count could still be 2, but this check would fail.
            EXPECT_EQ(dog, property->parent);
        }
    EXPECT_EQ(1u, Length(MonoType::GetPropertiesByName(nullptr, ManagedString("age"), kPublic | kInstance, true, AsType(TypeObject(dog)))));
    // Age is an instance property, so asking for statics gives an empty array even though the name
    // matches exactly.
    EXPECT_EQ(0u, Length(MonoType::GetPropertiesByName(nullptr, ManagedString("Age"), kPublic | kStatic, false, AsType(TypeObject(dog)))));

    System_Reflection_EventInfo* pinged = MonoType::GetEvent(TypeObject(dog), ManagedString("Pinged"), kPublic | kInstance);
    ASSERT_NE(nullptr, pinged);
    // The event object has to carry the very type object of the class that was asked, not just an
    // equal description of it.
    EXPECT_EQ(reinterpret_cast<TarvicObject*>(TypeObject(dog)), At<TarvicObject*>(pinged, 24));
    EXPECT_EQ(nullptr, MonoType::GetEvent(TypeObject(dog), ManagedString("Pinged"), kPublic | kStatic));
    // Visibility alone is not enough for events either; one of the instance and static flags has
    // to be there.
    EXPECT_EQ(nullptr, MonoType::GetEvent(TypeObject(dog), ManagedString("Pinged"), kPublic));
    EXPECT_EQ(nullptr, MonoType::GetEvent(ByRef(dog), ManagedString("Pinged"), kPublic | kInstance));
}

// An array of the wrong element class would fail only later, when managed code uses it as an array
// of fields or methods. So the class is checked even when there is nothing inside.
TEST(TypeReflection, EmptyResultsKeepTheirElementClass)
{
    System_Type* byRefDog = AsType(ByRef(SubjectClass("Dog")));
    System_Type* dog = AsType(TypeObject(SubjectClass("Dog")));
    System_MonoType* receiver = TypeObject(SubjectClass("Dog"));
    struct Row
    {
        const char* what;
        TarvicArray* result;
        TarvicClass* elementClass;
    };
    // The by-reference type is passed as the last argument for fields, methods and properties, but
    // as the receiver for constructors. In each case it is the one that empties the result, while
    // the other argument is the plain Dog.
    const Row rows[] = {
        {"fields without instance or static", MonoType::GetFields(receiver, kPublic, dog), g_CoreClasses.fieldInfoClass},
        {"fields of a by-reference type", MonoType::GetFields(receiver, kPublic | kInstance, byRefDog), g_CoreClasses.fieldInfoClass},
        {"constructors of a by-reference type", MonoType::GetConstructorsInternal(ByRef(SubjectClass("Dog")), kPublic | kInstance, dog),
         CoreLibraryClass("System.Reflection", "ConstructorInfo")},
        {"methods without instance or static", MonoType::GetMethodsByName(receiver, nullptr, kPublic, false, dog),
         g_CoreClasses.methodInfoClass},
        {"methods of a by-reference type", MonoType::GetMethodsByName(receiver, nullptr, kPublic | kInstance, false, byRefDog),
         g_CoreClasses.methodInfoClass},
        {"properties of a by-reference type", MonoType::GetPropertiesByName(receiver, nullptr, kPublic | kInstance, false, byRefDog),
         g_CoreClasses.propertyInfoClass},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(0u, Length(row.result));
        EXPECT_EQ(row.elementClass, ElementClass(row.result));
    }
    // A lookup of a single field has no array to return, so a by-reference type gives null even
    // for a field that Dog does have.
    EXPECT_EQ(nullptr, MonoType::GetField(ByRef(SubjectClass("Dog")), ManagedString("Legs"), kPublic | kInstance));
}

// Managed code may compare reflection objects by reference, so a second query has to return the
// same ones and not equal copies.
TEST(TypeReflection, RepeatedQueriesGiveTheSameObjects)
{
    System_Type* dog = AsType(TypeObject(SubjectClass("Dog")));
    TarvicArray* first = MonoType::GetMethodsByName(nullptr, nullptr, kPublic | kInstance, false, dog);
    TarvicArray* second = MonoType::GetMethodsByName(nullptr, nullptr, kPublic | kInstance, false, dog);
    // The loop indexes both arrays by the length of the first, so unequal lengths must end the
    // test before it.
    ASSERT_EQ(Length(first), Length(second));
    // Pointers are compared position by position, so the order of the results has to be stable as
    // well.
    for (uint32_t i = 0; i < Length(first); ++i)
        EXPECT_EQ(Element(first, i), Element(second, i));
}
} // namespace
