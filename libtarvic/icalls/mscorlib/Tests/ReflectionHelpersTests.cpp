// The type, delegate, assembly and custom-attribute helpers over the Corlib
// program's classes.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "libtarvic/icalls/mscorlib/System.Reflection/ReflectionHelpers.h"
#include "libtarvic/icalls/mscorlib/Tests/CorlibRuntime.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/ThreadPool.h"

using namespace tarvic::icalls::testing;
using namespace tarvic::icalls::mscorlib::System::Reflection;
using tarvic::vm::Class;
using tarvic::vm::g_CoreClasses;

namespace
{
const TarvicImage* CorlibProgramImage()
{
    return tarvic::vm::Assembly::GetImage(tarvic::vm::Assembly::GetLoadedAssembly("Corlib"));
}

TarvicClass* ProgramClass(const char* name)
{
    TarvicClass* klass = tarvic::vm::Image::ClassFromName(CorlibProgramImage(), "Corlib", name);
    EXPECT_NE(klass, nullptr) << name;
    return klass;
}

TarvicObject* TypeOf(TarvicClass* klass)
{
    return tarvic::vm::Reflection::GetTypeObject(Class::GetType(klass));
}

TarvicObject* AssemblyObject(const char* name)
{
    return tarvic::vm::Reflection::GetAssemblyObject(tarvic::vm::Assembly::GetLoadedAssembly(name));
}
} // namespace

TEST(TypeHelpersTest, AssemblyModuleAttributesRankAndDeclaringType)
{
    TarvicClass* level = ProgramClass("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(TypeHelpers::GetTypeAssembly(TypeOf(level)), AssemblyObject("Corlib"));
    EXPECT_EQ(TypeHelpers::GetTypeAssembly(TypeOf(g_CoreClasses.int32Class)), AssemblyObject("mscorlib"));
    EXPECT_EQ(TypeHelpers::GetTypeModule(TypeOf(level)), tarvic::vm::Reflection::GetModuleObject(CorlibProgramImage()));
    // Enums are public and sealed.
    EXPECT_EQ(TypeHelpers::GetTypeAttributes(TypeOf(level)) & 0x107, 0x101);
    EXPECT_EQ(TypeHelpers::GetTypeAttributes(TypeOf(level)), int32_t(Class::GetFlags(level)));

    const struct
    {
        TarvicClass* klass;
        int32_t rank;
    } ranks[] = {{g_CoreClasses.int32Class, 0},
                 {Class::GetArrayClass(g_CoreClasses.int32Class, 1), 1},
                 {Class::GetArrayClass(g_CoreClasses.stringClass, 3), 3}};
    for (const auto& r : ranks)
        EXPECT_EQ(TypeHelpers::GetArrayRank(TypeOf(r.klass)), r.rank);

    EXPECT_EQ(TypeHelpers::GetDeclaringType(TypeOf(g_CoreClasses.int32Class)), nullptr);
    EXPECT_FALSE(TypeHelpers::IsGenericParameter(TypeOf(g_CoreClasses.int32Class)));
}

TEST(AssemblyHelpersTest, FullNameLocationAndCallingAssembly)
{
    EXPECT_EQ(ToUtf8(AssemblyHelpers::GetAssemblyFullName(AssemblyObject("Corlib"))).rfind("Corlib, Version=", 0), 0u);
    EXPECT_EQ(ToUtf8(AssemblyHelpers::GetAssemblyLocation(AssemblyObject("Corlib"))), "");
    // Called from native code alone: the core library.
    EXPECT_EQ(AssemblyHelpers::GetCallingAssembly(), AssemblyObject("mscorlib"));
}

TEST(DelegateHelpersTest, BindsTargetMethodAndInvoke)
{
    TarvicClass* callbackClass = tarvic::vm::Image::ClassFromName(tarvic::vm::Image::GetCorlib(), "System", "AsyncCallback");
    ASSERT_NE(callbackClass, nullptr);
    const TarvicMethodInfo* invoke = tarvic::vm::Runtime::GetDelegateInvoke(callbackClass);
    ASSERT_NE(invoke, nullptr);
    TarvicObject* target = tarvic::vm::Object::New(g_CoreClasses.versionClass);
    TarvicObject* methodObject = tarvic::vm::Reflection::GetMethodObject(invoke, nullptr);

    auto* bound = reinterpret_cast<TarvicDelegate*>(DelegateHelpers::CreateDelegateInternal(TypeOf(callbackClass), target, methodObject));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(tarvic::vm::Object::GetClass(&bound->obj), callbackClass);
    EXPECT_EQ(bound->target, target);
    EXPECT_EQ(bound->method, invoke);
    // Bound to an object: the entry that takes it as void*.
    EXPECT_EQ(bound->methodPointer, reinterpret_cast<void*>(tarvic::vm::MetadataCache::GetObjectEntry(invoke)));
    EXPECT_NE(bound->methodPointer, reinterpret_cast<void*>(invoke->methodPointer));

    bound->invokeImpl = nullptr;
    DelegateHelpers::SetDelegateInvokeImpl(&bound->obj);
    EXPECT_EQ(bound->invokeImpl, reinterpret_cast<void*>(invoke->methodPointer));
}

TEST(CustomAttributeHelpersTest, FiltersByAssignableClass)
{
    TarvicClass* marked = ProgramClass("Marked");
    TarvicClass* tag = ProgramClass("TagAttribute");
    TarvicClass* mark = ProgramClass("MarkAttribute");
    ASSERT_TRUE(marked && tag && mark);
    TarvicObject* member = TypeOf(marked);

    const struct
    {
        TarvicObject* filter;
        uint32_t count;
        bool defined;
    } rows[] = {
        {nullptr, 1, false},
        {TypeOf(tag), 1, true},
        {TypeOf(mark), 1, true},
        {TypeOf(g_CoreClasses.stringClass), 0, false},
    };
    for (const auto& row : rows)
    {
        TarvicArray* found = CustomAttributeHelpers::GetCustomAttributesInternal(member, row.filter);
        ASSERT_EQ(tarvic::vm::Array::GetLength(found), row.count);
        if (row.count == 1)
        {
            EXPECT_EQ(tarvic::vm::Object::GetClass(*reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetFirstElementAddress(found))),
                      mark);
        }
        EXPECT_EQ(CustomAttributeHelpers::IsDefinedInternal(member, row.filter), row.defined);
    }
    EXPECT_EQ(tarvic::vm::Array::GetLength(CustomAttributeHelpers::GetCustomAttributesInternal(TypeOf(tag), nullptr)), 0u);
}
