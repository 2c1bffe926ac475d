// The member reflection calls over the Corlib assembly: manifest resources,
// field stores, reflection invoke with array constructors, code bases, base
// definitions, the info structures and assembly names.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "libtarvic/icalls/mscorlib/Internal/ReflectionSupport.h"
#include "libtarvic/icalls/mscorlib/System.Reflection/ManifestResources.h"
#include "libtarvic/icalls/mscorlib/System.Reflection/Reflection.h"
#include "libtarvic/icalls/mscorlib/System/Type.h"
#include "libtarvic/icalls/mscorlib/Tests/CorlibReflectionSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Runtime.h"

namespace
{
using namespace tarvic::icalls::mscorlib::testing;
namespace Reflection = tarvic::icalls::mscorlib::System::Reflection;
using tarvic::icalls::mscorlib::ManifestResourceEntry;
using tarvic::icalls::mscorlib::ReadManifestResources;
using tarvic::icalls::mscorlib::WriteManifestResources;
using tarvic::vm::g_CoreClasses;

// Tests the reflection calls on members of the Corlib assembly and on the resource file that
// belongs to it. Small helpers look up classes, methods and fields, wrap them as reflection
// objects and box the arguments. The calls under test then take these objects, and their results
// are compared by identity, by text or by values read at fixed offsets. Failure has two forms that
// the tests keep apart: some calls return null, others raise a managed exception, which Raised
// hands back for a look at its class and message.
const tarvic::vm::TarvicAssemblyDefinition* CorlibAssembly()
{
    return tarvic::vm::Assembly::Load("Corlib");
}

System_Reflection_Assembly* AssemblyObject()
{
    return reinterpret_cast<System_Reflection_Assembly*>(tarvic::vm::Reflection::GetAssemblyObject(CorlibAssembly()));
}

// The parameter count is part of the lookup, as it tells apart overloads such as the array
// constructors with two and with four parameters.
const TarvicMethodInfo* MethodOf(TarvicClass* klass, const char* name, int32_t parameterCount)
{
    const TarvicMethodInfo* method = tarvic::vm::Class::GetMethodFromName(klass, name, parameterCount);
    EXPECT_NE(nullptr, method) << name;
    return method;
}

System_Reflection_MonoMethod* MethodObject(const TarvicMethodInfo* method, TarvicClass* reflectedClass = nullptr)
{
    return reinterpret_cast<System_Reflection_MonoMethod*>(tarvic::vm::Reflection::GetMethodObject(method, reflectedClass));
}

System_Reflection_FieldInfo* FieldObject(TarvicClass* klass, const char* name)
{
    const TarvicFieldInfo* field = tarvic::vm::Class::GetFieldFromName(klass, name);
    EXPECT_NE(nullptr, field) << name;
    return reinterpret_cast<System_Reflection_FieldInfo*>(tarvic::vm::Reflection::GetFieldObject(klass, field));
}

TarvicObject* BoxInt32(int32_t value)
{
    return tarvic::vm::Object::Box(g_CoreClasses.int32Class, &value);
}

// An empty list gives an array of length 0, which is not the same argument as a null array; the
// invoke test passes both.
TarvicArray* Arguments(const std::vector<TarvicObject*>& values)
{
    return tarvic::icalls::mscorlib::detail::ObjectArray(g_CoreClasses.objectClass, values);
}

System_Object* Invoke(const TarvicMethodInfo* method, TarvicObject* target, TarvicArray* arguments)
{
    // The slot starts out with a pointer that is not null, so finding null afterwards proves that
    // InternalInvoke cleared it. The boxed number is never used as an exception.
    System_Exception* exception = reinterpret_cast<System_Exception*>(BoxInt32(0));
    System_Object* result =
        Reflection::MonoMethod::InternalInvoke(MethodObject(method), reinterpret_cast<System_Object*>(target), arguments, &exception);
    EXPECT_EQ(nullptr, exception);
    return result;
}

int32_t Int32Of(System_Object* boxed)
{
    // Reads the number inside the boxed object, so the argument must be an Int32 and not null.
    return *static_cast<int32_t*>(tarvic::vm::Object::Unbox(reinterpret_cast<TarvicObject*>(boxed)));
}

TEST(ManifestResources, EntriesOfWrittenFiles)
{
    // The data comes to 3 + 5 + 0 = 8 bytes, so the first resource starts 8 bytes before the end
    // of the file.
    const std::vector<uint8_t> bytes = WriteManifestResources({{"first", "abc"}, {"second", "hello"}, {"empty", ""}});
    std::vector<ManifestResourceEntry> entries;
    ASSERT_TRUE(ReadManifestResources(bytes.data(), bytes.size(), entries));
    ASSERT_EQ(3u, entries.size());
    // The first resource starts right after the last entry.
    EXPECT_EQ(bytes.size() - 8, entries[0].offset);
    EXPECT_EQ(entries[0].offset + 3, entries[1].offset);
    // An empty resource at the end has an offset equal to the file size. A reader must accept that
    // as long as the size is 0.
    EXPECT_EQ(bytes.size(), entries[2].offset);
    EXPECT_EQ("second", entries[1].name);
    EXPECT_EQ(5u, entries[1].size);
    EXPECT_EQ("hello", std::string(reinterpret_cast<const char*>(bytes.data()) + entries[1].offset, 5));
}

TEST(ManifestResources, DamagedFilesHaveNoEntries)
{
    const std::vector<uint8_t> good = WriteManifestResources({{"first", "abc"}, {"second", "hello"}});
    // Copies the good file and replaces one 32-bit word, lowest byte first. The rows below use
    // offset 0 for the header size, 4 for the entry count, 8 for the first data size and 12 for
    // the first name length.
    auto withWord = [&](size_t offset, uint32_t value)
    {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = uint8_t(value >> (8 * i));
        return bytes;
    };
    struct Row
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each row breaks one thing. Sizes like 0xFFFFFFF0 are chosen close to 2^32: adding 16 in
    // 32-bit arithmetic would wrap to 0 and look valid, so the bounds check must not wrap. Six
    // bytes end in the middle of the second header word.
    const Row rows[] = {
        {"empty", {}},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 6)},
        {"header size past the end", withWord(0, 0xFFFFFFF0u)},
        {"more entries than written", withWord(4, 3)},
        {"name length past the end", withWord(12, 0x7FFFFFFFu)},
        {"data size past the end", withWord(8, 0xFFFFFFFFu)},
        {"data cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The list starts with an old entry, so the last check shows that a failed read clears it
        // and leaves no half-read result.
        std::vector<ManifestResourceEntry> entries{{"stale", 0, 0}};
        EXPECT_FALSE(ReadManifestResources(row.bytes.data(), row.bytes.size(), entries));
        EXPECT_TRUE(entries.empty());
    }
}

TEST(ManifestResources, ResourcesOfAnAssembly)
{
    const TarvicImage* image = tarvic::vm::Assembly::GetImage(CorlibAssembly());
    // The resource file stands in the Resources folder of the data directory and is named after
    // the image. It is written before the first lookup, which has to find it.
    const std::filesystem::path folder = std::filesystem::path(tarvic::vm::Runtime::GetDataDirectory()) / "Resources";
    std::filesystem::create_directories(folder);
    {
        const std::vector<uint8_t> bytes = WriteManifestResources({{"first", "abc"}, {"second", "hello"}});
        // The inner scope closes the stream, so the data is on disk before the lookups begin.
        std::ofstream file(folder / (std::string(tarvic::vm::Image::GetName(image)) + "-resources.dat"), std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    struct Row
    {
        const char* name;
        const char* contents; // null: not found
    };
    // Names match exactly: a different letter case, a mere prefix and the empty name are not
    // found.
    const Row rows[] = {{"first", "abc"}, {"second", "hello"}, {"Second", nullptr}, {"secon", nullptr}, {"", nullptr}};
    intptr_t first = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Size and module start with recognizable values, so that a failed lookup can be seen to
        // leave both of them alone.
        int32_t size = -7;
        auto* module = reinterpret_cast<System_Reflection_Module*>(BoxInt32(0));
        System_Reflection_Module* untouched = module;
        const intptr_t address =
            Reflection::Assembly::GetManifestResourceInternal(AssemblyObject(), ManagedString(row.name), &size, &module);
        if (row.contents == nullptr)
        {
            EXPECT_EQ(0, address);
            EXPECT_EQ(-7, size);
            EXPECT_EQ(untouched, module);
            continue;
        }
        ASSERT_NE(0, address);
        // The address points at raw bytes without a terminator, so the text is built with the
        // reported size.
        EXPECT_EQ(std::string(row.contents), std::string(reinterpret_cast<const char*>(address), size_t(size)));
        EXPECT_EQ(reinterpret_cast<System_Reflection_Module*>(tarvic::vm::Reflection::GetModuleObject(image)), module);
        // The resources lie back to back in one block: "abc" takes 3 bytes, so "second" starts 3
        // bytes after "first". This needs the rows to stay in file order.
        if (first == 0)
            first = address;
        else
            EXPECT_EQ(first + 3, address);
        // The data address is kept: the same address again.
        EXPECT_EQ(address, Reflection::Assembly::GetManifestResourceInternal(AssemblyObject(), ManagedString(row.name), &size, &module));
    }
}

TEST(MemberReflection, InvokeChecksTargetAndArguments)
{
    TarvicClass* animal = SubjectClass("Animal");
    TarvicClass* dog = SubjectClass("Dog");
    // The method is looked up on Animal but called on a Dog below, so the result tells whether the
    // call goes to the override.
    const TarvicMethodInfo* speak = MethodOf(animal, "Speak", 0);
    TarvicObject* aDog = tarvic::vm::Object::New(dog);

    // The target's own implementation runs.
    EXPECT_EQ("Woof", Text(Invoke(speak, aDog, nullptr)));
    // For a method without parameters an empty array is as good as a null one.
    EXPECT_EQ("Woof", Text(Invoke(speak, aDog, Arguments({}))));
    // A target of an unrelated class, or a wrong argument count, gives null.
    EXPECT_EQ(nullptr, Invoke(speak, tarvic::vm::Object::New(SubjectClass("Stranger")), nullptr));
    // One argument for a method without parameters is a wrong count, which gives null and raises
    // nothing.
    EXPECT_EQ(nullptr, Invoke(speak, aDog, Arguments({BoxInt32(1)})));

    const TarvicMethodInfo* twice = tarvic::vm::Class::GetMethodFromName(
        tarvic::vm::Image::ClassFromName(tarvic::vm::Assembly::GetImage(CorlibAssembly()), "Corlib", "Probe"), "Twice", 1);
    ASSERT_NE(nullptr, twice);
    // Twice is static, so it needs no target: 21 gives 42.
    EXPECT_EQ(42, Int32Of(Invoke(twice, nullptr, Arguments({BoxInt32(21)}))));
    EXPECT_EQ(nullptr, Invoke(twice, nullptr, Arguments({BoxInt32(21), BoxInt32(1)})));
    // A null array counts as no arguments, one too few for this method.
    EXPECT_EQ(nullptr, Invoke(twice, nullptr, nullptr));

    // A value type's method gets the value of its boxed target.
    TarvicClass* counter = SubjectClass("Counter");
    // The box is filled from this one number, so Counter's value starts as 40, and adding 2 must
    // give 42.
    int32_t value = 40;
    TarvicObject* boxedCounter = tarvic::vm::Object::Box(counter, &value);
    EXPECT_EQ(42, Int32Of(Invoke(MethodOf(counter, "Add", 1), boxedCounter, Arguments({BoxInt32(2)}))));

    // A missing target is treated differently from an unsuitable one: it raises an exception
    // instead of giving null. The exception leaves Invoke before its own checks are reached.
    TarvicObject* raised = Raised([&] { Invoke(speak, nullptr, nullptr); });
    ASSERT_NE(nullptr, raised);
    EXPECT_EQ("System.Reflection.TargetException", ClassName(raised));
    // The message is read straight from its place in the exception object, without calling managed
    // code.
    EXPECT_EQ("Non-static method requires a target", Text(At<const void*>(raised, tarvic::vm::kExceptionMessageOffset)));
}

TEST(MemberReflection, ArrayConstructors)
{
    // The class of a two-dimensional Int32 array.
    TarvicClass* arrayClass = tarvic::vm::Class::GetArrayClass(g_CoreClasses.int32Class, 2);
    struct Row
    {
        // Two arguments are the two lengths, with lower bounds of 0; with four, lower bounds are
        // given as well. A length of 0 is valid, and the other dimension keeps its 5.
        std::vector<int32_t> arguments;
        int32_t lowerBounds[2];
        int32_t lengths[2];
    };
    const Row rows[] = {
        {{3, 4}, {0, 0}, {3, 4}},
        {{1, 2, 3, 4}, {1, 2}, {3, 4}},
        {{0, 5}, {0, 0}, {0, 5}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.arguments.size());
        std::vector<TarvicObject*> boxed;
        for (int32_t argument : row.arguments)
            boxed.push_back(BoxInt32(argument));
        // The constructor is chosen by its number of parameters. It gets no target, because the
        // call itself makes the array and returns it as the result.
        auto* array =
            reinterpret_cast<TarvicArray*>(Invoke(MethodOf(arrayClass, ".ctor", int32_t(row.arguments.size())), nullptr, Arguments(boxed)));
        ASSERT_NE(nullptr, array);
        EXPECT_EQ(arrayClass, array->obj.klass);
        // The loop below reads the bounds, so the test stops here if there are none.
        ASSERT_NE(nullptr, array->bounds);
        for (int d = 0; d < 2; ++d)
        {
            EXPECT_EQ(row.lowerBounds[d], array->bounds[d].lowerBound);
            EXPECT_EQ(row.lengths[d], array->bounds[d].length);
        }
    }
    // A negative length raises an exception instead of giving null.
    TarvicObject* raised = Raised([&] { Invoke(MethodOf(arrayClass, ".ctor", 2), nullptr, Arguments({BoxInt32(-1), BoxInt32(2)})); });
    ASSERT_NE(nullptr, raised);
    EXPECT_EQ("System.OverflowException", ClassName(raised));
}

TEST(MemberReflection, CodeBases)
{
    struct Row
    {
        // The part before the last '/' is the directory, backslashes become slashes, and
        // "/Corlib.dll" is added. "/usr/lib/game/player" gives "/usr/lib/game", whose own leading
        // slash is the third one after "file:".
        const char* executable;
        const char* codeBase;
    };
    const Row rows[] = {
        {"/usr/lib/game/player", "file:///usr/lib/game/Corlib.dll"},
        // An executable in the root directory: two slashes after "file://".
        {"/player", "file:////Corlib.dll"},
        // A path without any '/': the directory part is ".".
        {"player", "file://./Corlib.dll"},
        {"C:\\Games\\Player/player", "file://C:/Games/Player/Corlib.dll"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.codeBase, tarvic::icalls::mscorlib::detail::FormatCodeBase(row.executable, "Corlib")) << row.executable;
    const std::string codeBase = Text(Reflection::Assembly::GetCodeBase(AssemblyObject(), false));
    // The real path depends on where the test program is, so just the start and the end are
    // checked. Searching backwards from position 0 can match nowhere but at the start.
    EXPECT_EQ(0u, codeBase.rfind("file:///", 0)) << codeBase;
    EXPECT_TRUE(codeBase.ends_with("/Corlib.dll")) << codeBase;
}

TEST(MemberReflection, FieldStores)
{
    TarvicClass* holder = SubjectClass("Holder");
    // One object takes the stores that follow, each to a field of its own, so they do not disturb
    // one another.
    TarvicObject* target = tarvic::vm::Object::New(holder);
    auto* targetObject = reinterpret_cast<System_Object*>(target);

    // No conversion between types: an Int32 is not an Int64.
    TarvicObject* raised = Raised(
        [&] {
            Reflection::FieldInfo::SetValueInternal(FieldObject(holder, "Big"), targetObject,
                                                    reinterpret_cast<System_Object*>(BoxInt32(5)));
        });
    ASSERT_NE(nullptr, raised);
    EXPECT_EQ("System.ArgumentException", ClassName(raised));
    EXPECT_EQ("Object of type 'System.Int32' cannot be converted to type 'System.Int64'.",
              Text(At<const void*>(raised, tarvic::vm::kExceptionMessageOffset)));
    // The exception also names the parameter at fault, which is kept apart from the message.
    EXPECT_EQ("value", Text(At<const void*>(raised, tarvic::vm::kArgumentExceptionParamNameOffset)));

    // Setting a Nullable to null clears only its has-value byte.
    const int32_t maybeOffset = tarvic::vm::Class::GetFieldFromName(holder, "Maybe")->offset;
    const int32_t stored = 77;
    // The number comes first and the has-value byte 4 bytes after it. Both are written directly,
    // so the field is known to hold 77 before the null is stored.
    std::memcpy(reinterpret_cast<uint8_t*>(target) + maybeOffset, &stored, 4);
    reinterpret_cast<uint8_t*>(target)[maybeOffset + 4] = 1;
    Reflection::FieldInfo::SetValueInternal(FieldObject(holder, "Maybe"), targetObject, nullptr);
    // The old number is still there after the store, and just the byte behind it has changed.
    EXPECT_EQ(77, At<int32_t>(target, size_t(maybeOffset)));
    EXPECT_EQ(0, At<uint8_t>(target, size_t(maybeOffset) + 4));

    // A struct field takes the value's bytes; null zero-fills them.
    const int32_t tallyOffset = tarvic::vm::Class::GetFieldFromName(holder, "Tally")->offset;
    int32_t tally = 9;
    // The box only carries the value: its 4 bytes end up in the field itself, which is why 9 can
    // be read at the field's offset.
    Reflection::FieldInfo::SetValueInternal(FieldObject(holder, "Tally"), targetObject,
                                            reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(SubjectClass("Counter"), &tally)));
    EXPECT_EQ(9, At<int32_t>(target, size_t(tallyOffset)));
    Reflection::FieldInfo::SetValueInternal(FieldObject(holder, "Tally"), targetObject, nullptr);
    EXPECT_EQ(0, At<int32_t>(target, size_t(tallyOffset)));

    // References and statics, read back through the value reader.
    Reflection::FieldInfo::SetValueInternal(FieldObject(holder, "Text"), targetObject,
                                            reinterpret_cast<System_Object*>(ManagedString("hi")));
    auto* text = reinterpret_cast<System_Reflection_MonoField*>(FieldObject(holder, "Text"));
    // Reading back through GetValueInternal shows that both calls agree on where the reference is
    // kept.
    EXPECT_EQ("hi", Text(Reflection::MonoField::GetValueInternal(text, targetObject)));
    auto* shared = FieldObject(holder, "Shared");
    // A static field belongs to no object, so the target is null for the store and for the read.
    Reflection::FieldInfo::SetValueInternal(shared, nullptr, reinterpret_cast<System_Object*>(BoxInt32(31)));
    EXPECT_EQ(31, Int32Of(Reflection::MonoField::GetValueInternal(reinterpret_cast<System_Reflection_MonoField*>(shared), nullptr)));
    // The record's offset counts from the start of the object, while the call's result leaves out
    // the 16 bytes of the object header.
    EXPECT_EQ(tarvic::vm::Class::GetFieldFromName(holder, "Text")->offset - 16, Reflection::MonoField::GetFieldOffset(text));
}

TEST(MemberReflection, BaseDefinitionsAndHandles)
{
    TarvicClass* animal = SubjectClass("Animal");
    TarvicClass* dog = SubjectClass("Dog");
    System_Reflection_MonoMethod* dogSpeak = MethodObject(MethodOf(dog, "Speak", 0));
    System_Reflection_MonoMethod* animalSpeak = MethodObject(MethodOf(animal, "Speak", 0));
    System_Reflection_MonoMethod* dogWalk = MethodObject(MethodOf(dog, "Walk", 0));
    // An override leads back to the method that first declared it. That method is its own base
    // definition, and so is Walk, which Dog declares by itself.
    EXPECT_EQ(reinterpret_cast<System_Reflection_MethodInfo*>(animalSpeak), Reflection::MonoMethod::GetBaseDefinition(dogSpeak));
    EXPECT_EQ(reinterpret_cast<System_Reflection_MethodInfo*>(animalSpeak), Reflection::MonoMethod::GetBaseDefinition(animalSpeak));
    EXPECT_EQ(reinterpret_cast<System_Reflection_MethodInfo*>(dogWalk), Reflection::MonoMethod::GetBaseDefinition(dogWalk));

    const TarvicFieldInfo* legs = tarvic::vm::Class::GetFieldFromName(animal, "Legs");
    // A field handle is the address of the field record as an integer. A type handle, made by the
    // lambda below, is the address of the class's type record.
    auto fieldHandle = reinterpret_cast<intptr_t>(legs);
    auto typeHandle = [](TarvicClass* klass) { return reinterpret_cast<intptr_t>(klass->byvalType); };
    // A type handle of 0 names no class, and the result is the field as seen from Animal, which
    // declares it.
    EXPECT_EQ(reinterpret_cast<System_Reflection_FieldInfo*>(tarvic::vm::Reflection::GetFieldObject(animal, legs)),
              Reflection::FieldInfo::GetFieldFromHandle(fieldHandle, 0));
    // Dog inherits the field from Animal, so its handle is accepted. Stranger is unrelated and
    // gives null.
    EXPECT_NE(nullptr, Reflection::FieldInfo::GetFieldFromHandle(fieldHandle, typeHandle(dog)));
    EXPECT_EQ(nullptr, Reflection::FieldInfo::GetFieldFromHandle(fieldHandle, typeHandle(SubjectClass("Stranger"))));

    auto methodHandle = reinterpret_cast<intptr_t>(MethodOf(animal, "Speak", 0));
    EXPECT_EQ(reinterpret_cast<System_Reflection_MethodBase*>(animalSpeak), Reflection::MethodBase::GetMethodFromHandle(methodHandle, 0));
    // Methods are stricter than fields: the handle of Animal's Speak together with Dog gives null,
    // although Dog derives from Animal. With Animal itself it is found.
    EXPECT_EQ(nullptr, Reflection::MethodBase::GetMethodFromHandle(methodHandle, typeHandle(dog)));
    EXPECT_NE(nullptr, Reflection::MethodBase::GetMethodFromHandle(methodHandle, typeHandle(animal)));
}

TEST(MemberReflection, InfoStructures)
{
    TarvicClass* animal = SubjectClass("Animal");
    TarvicClass* dog = SubjectClass("Dog");
    const TarvicMethodInfo* speak = MethodOf(animal, "Speak", 0);
    auto* speakObject = reinterpret_cast<System_Reflection_MethodBase*>(MethodObject(speak));
    EXPECT_EQ("Speak", Text(Reflection::MonoMethod::get_Name(speakObject)));
    // The name is also in the method object itself, at offset 24. It is checked after get_Name was
    // called, so the order of these two checks matters.
    EXPECT_EQ("Speak", Text(At<const void*>(speakObject, 24)));

    // The structure is read by offset: the declaring type at 0, the return type at 8 and the
    // 32-bit flags at 16. The buffer starts zeroed, so a part that was not filled is noticed.
    uint8_t methodInfo[24] = {};
    Reflection::MonoMethodInfo::FillMethodInfo(reinterpret_cast<intptr_t>(speak),
                                               reinterpret_cast<System_Reflection_MonoMethodInfo*>(methodInfo));
    EXPECT_EQ(reinterpret_cast<TarvicObject*>(TypeObject(animal)), At<TarvicObject*>(methodInfo, 0));
    EXPECT_EQ(reinterpret_cast<TarvicObject*>(TypeObject(g_CoreClasses.stringClass)), At<TarvicObject*>(methodInfo, 8));
    EXPECT_EQ(uint32_t(speak->flags), At<uint32_t>(methodInfo, 16));

    // The property is found by walking the class's properties and comparing names.
    void* iterator = nullptr;
    const TarvicPropertyInfo* age = nullptr;
    while (const TarvicPropertyInfo* property = tarvic::vm::Class::GetProperties(animal, &iterator))
        if (std::string(property->name) == "Age")
            age = property;
    ASSERT_NE(nullptr, age);
    // The property is declared by Animal but wrapped as seen from Dog, so the two classes can be
    // told apart in the results below.
    auto* ageObject = reinterpret_cast<System_Reflection_MonoProperty*>(tarvic::vm::Reflection::GetPropertyObject(dog, age));
    struct Request
    {
        // Each bit asks for one part: 8 for the class the property was reached through, 0x10 for
        // the declaring class, 0x20 for the name and 2 for the getter. The first two share the
        // slot at offset 0, so the rows ask for them separately.
        int32_t mask;
        TarvicObject* parent;
        bool name;
        bool getter;
    };
    const Request requests[] = {
        {8, reinterpret_cast<TarvicObject*>(TypeObject(dog)), false, false},
        {0x10, reinterpret_cast<TarvicObject*>(TypeObject(animal)), false, false},
        {0x20 | 2, nullptr, true, true},
    };
    for (const Request& request : requests)
    {
        SCOPED_TRACE(request.mask);
        uint8_t info[40];
        // The buffer is cleared for each row, so a part that was not requested must still be null.
        // Otherwise a value from the row before could pass for a result.
        std::memset(info, 0, sizeof(info));
        Reflection::MonoPropertyInfo::FillPropertyInfo(ageObject, reinterpret_cast<System_Reflection_MonoPropertyInfo*>(info),
                                                       request.mask);
        EXPECT_EQ(request.parent, At<TarvicObject*>(info, 0));
        EXPECT_EQ(request.name ? "Age" : "", Text(At<const void*>(info, 8)));
        // The getter too is wrapped as seen from Dog, and with another class the comparison by
        // address would fail.
        EXPECT_EQ(request.getter ? tarvic::vm::Reflection::GetMethodObject(age->get, dog) : nullptr, At<TarvicObject*>(info, 16));
        EXPECT_EQ(nullptr, At<TarvicObject*>(info, 24)) << "the setter was not requested";
    }

    // The inner function starts a walk over Animal's events and returns the first one, which is
    // then wrapped as seen from Dog.
    auto* pinged = reinterpret_cast<System_Reflection_MonoEvent*>(
        tarvic::vm::Reflection::GetEventObject(dog,
                                               [&]
                                               {
                                                   void* events = nullptr;
                                                   return tarvic::vm::Class::GetEvents(animal, &events);
                                               }()));
    uint8_t eventInfo[64] = {};
    Reflection::MonoEventInfo::FillEventInfo(pinged, reinterpret_cast<System_Reflection_MonoEventInfo*>(eventInfo));
    EXPECT_EQ(reinterpret_cast<TarvicObject*>(TypeObject(animal)), At<TarvicObject*>(eventInfo, 0));
    // Unlike the property structure, this one has separate slots for the declaring class at 0 and
    // the class it was reached through at 8.
    EXPECT_EQ(reinterpret_cast<TarvicObject*>(TypeObject(dog)), At<TarvicObject*>(eventInfo, 8));
    EXPECT_EQ("Pinged", Text(At<const void*>(eventInfo, 16)));
    EXPECT_NE(nullptr, At<TarvicObject*>(eventInfo, 24));
    EXPECT_EQ(nullptr, At<TarvicObject*>(eventInfo, 40)) << "no raise method";
    // This array is there but empty, so managed code can walk it without checking for null.
    EXPECT_EQ(0u, Length(At<TarvicArray*>(eventInfo, 56)));

    // A fresh object on every call, for any method.
    System_Runtime_InteropServices_DllImportAttribute* attribute = Reflection::MonoMethod::GetDllImportAttribute(0);
    EXPECT_NE(attribute, Reflection::MonoMethod::GetDllImportAttribute(0));
    EXPECT_EQ("System.Runtime.InteropServices.DllImportAttribute", ClassName(reinterpret_cast<TarvicObject*>(attribute)));
}

TEST(MemberReflection, GenericShapeOfMethods)
{
    System_Reflection_MonoMethod* speak = MethodObject(MethodOf(SubjectClass("Animal"), "Speak", 0));
    EXPECT_FALSE(Reflection::MonoMethod::get_IsGenericMethod(speak));
    EXPECT_FALSE(Reflection::MonoMethod::get_IsGenericMethodDefinition(speak));
    // A method that is not generic has an empty array of type arguments, not null.
    EXPECT_EQ(0u, Length(Reflection::MonoMethod::GetGenericArguments(speak)));
    // It cannot be given type arguments, not even an empty list of them.
    TarvicObject* raised =
        Raised([&] { Reflection::MonoMethod::MakeGenericMethod(speak, tarvic::vm::Array::New(g_CoreClasses.typeClass, 0)); });
    ASSERT_NE(nullptr, raised);
    EXPECT_EQ("System.InvalidOperationException", ClassName(raised));

    // Echo<T> is a definition: both questions are answered with yes, and its arguments are its own
    // parameters, here "T".
    System_Reflection_MonoMethod* echo = MethodObject(MethodOf(SubjectClass("Animal"), "Echo", 1));
    EXPECT_TRUE(Reflection::MonoMethod::get_IsGenericMethod(echo));
    EXPECT_TRUE(Reflection::MonoMethod::get_IsGenericMethodDefinition(echo));
    TarvicArray* parameters = Reflection::MonoMethod::GetGenericArguments(echo);
    ASSERT_EQ(1u, Length(parameters));
    EXPECT_EQ("T", Text(tarvic::icalls::mscorlib::System::MonoType::get_Name(reinterpret_cast<System_MonoType*>(Element(parameters, 0)))));

    // The type arguments go into an array of Type elements. The same array is used twice, which
    // the last check relies on.
    TarvicArray* arguments = tarvic::icalls::mscorlib::detail::ObjectArray(
        g_CoreClasses.typeClass, {reinterpret_cast<TarvicObject*>(TypeObject(g_CoreClasses.stringClass))});
    auto* instance = reinterpret_cast<System_Reflection_MonoMethod*>(Reflection::MonoMethod::MakeGenericMethod(echo, arguments));
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ("System.Reflection.MonoGenericMethod", ClassName(reinterpret_cast<TarvicObject*>(instance)));
    EXPECT_TRUE(Reflection::MonoMethod::get_IsGenericMethod(instance));
    // Once T is bound to String the method is still generic but no longer a definition, and its
    // argument is the String type.
    EXPECT_FALSE(Reflection::MonoMethod::get_IsGenericMethodDefinition(instance));
    TarvicArray* instanceArguments = Reflection::MonoMethod::GetGenericArguments(instance);
    ASSERT_EQ(1u, Length(instanceArguments));
    EXPECT_EQ(reinterpret_cast<TarvicObject*>(TypeObject(g_CoreClasses.stringClass)), Element(instanceArguments, 0));
    // Asking again with the same arguments gives the same object, so constructed methods can be
    // compared by address.
    EXPECT_EQ(instance, reinterpret_cast<System_Reflection_MonoMethod*>(Reflection::MonoMethod::MakeGenericMethod(echo, arguments)));
}

TEST(MemberReflection, AssembliesAndModules)
{
    // Loading by name gives the one object that already stands for the assembly.
    EXPECT_EQ(reinterpret_cast<System_Reflection_Assembly*>(AssemblyObject()),
              Reflection::Assembly::LoadByName(ManagedString("Corlib"), nullptr));
    // Assembly names are case-sensitive, and an unknown one gives null here instead of raising an
    // exception.
    EXPECT_EQ(nullptr, Reflection::Assembly::LoadByName(ManagedString("corlib"), nullptr));

    TarvicArray* modules = Reflection::Assembly::GetModules(AssemblyObject());
    ASSERT_EQ(1u, Length(modules));
    TarvicArray* types = Reflection::Module::GetTypes(reinterpret_cast<System_Reflection_Module*>(Element(modules, 0)));
    EXPECT_EQ(g_CoreClasses.monoTypeClass, ElementClass(types));
    bool dogListed = false;
    for (uint32_t i = 0; i < Length(types); ++i)
    {
        // Goes from the type object back to the class record, so classes can be compared by
        // address and name.
        const TarvicClass* klass = tarvic::vm::Class::FromType(tarvic::icalls::mscorlib::detail::TypeOf(Element(types, i)));
        // "<Module>" is the pseudo-type that metadata keeps for global members; it must not be
        // listed as a type.
        EXPECT_STRNE("<Module>", klass->name);
        dogListed |= klass == SubjectClass("Dog");
    }
    EXPECT_TRUE(dogListed);
    // With false as the second argument the assembly lists as many types as its one module.
    EXPECT_EQ(Length(types), Length(Reflection::Assembly::GetTypes(AssemblyObject(), false)));

    // Type names are case-sensitive and searched in this assembly alone, so System.Int32 is not
    // found. An unfinished array suffix also gives null as long as throwOnError is false.
    struct
    {
        const char* name;
        bool throwOnError;
        bool found;
    } rows[] = {{"Corlib.Reflection.Dog", false, true},
                {"corlib.reflection.dog", false, false},
                {"System.Int32", false, false},
                {"Corlib.Reflection.Dog[", false, false}};
    for (const auto& row : rows)
        EXPECT_EQ(row.found, Reflection::Assembly::InternalGetType(AssemblyObject(), nullptr, ManagedString(row.name), row.throwOnError,
                                                                   false) != nullptr)
            << row.name;
    // With throwOnError set, an unknown name raises an exception where the rows above gave null.
    TarvicObject* raised =
        Raised([] { Reflection::Assembly::InternalGetType(AssemblyObject(), nullptr, ManagedString("Nope"), true, false); });
    ASSERT_NE(nullptr, raised);
    EXPECT_EQ("System.TypeLoadException", ClassName(raised));

    // The call fills in an AssemblyName that the caller has already made, so the object is created
    // first.
    TarvicObject* name = tarvic::vm::Object::New(g_CoreClasses.assemblyNameClass);
    Reflection::Assembly::FillAssemblyName(AssemblyObject(), reinterpret_cast<System_Reflection_AssemblyName*>(name));
    // Offsets are looked up by field name, so these checks do not depend on the order of the
    // fields in the managed class.
    auto field = [&](const char* fieldName) { return size_t(tarvic::vm::Class::GetFieldFromName(name->klass, fieldName)->offset); };
    EXPECT_EQ("Corlib", Text(At<const void*>(name, field("name"))));
    EXPECT_EQ(nullptr, At<TarvicArray*>(name, field("keyToken"))) << "an all-zero token";
    EXPECT_EQ(0u, Length(At<TarvicArray*>(name, field("publicKey"))));
    EXPECT_EQ(2, At<int32_t>(name, field("versioncompat")));
    EXPECT_EQ(1, At<int32_t>(name, field("processor_architecture")));
    EXPECT_NE(nullptr, At<TarvicObject*>(name, field("version")));
}
} // namespace
