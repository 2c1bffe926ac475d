// The enum helpers over the Corlib assembly's enums, exception traces as
// stack frames, finalization withdrawal, and the managed declarations the
// calls share with native code (file-status layout, character-table ranges).

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "CharTables.inc"
#include "libtarvic/icalls/mscorlib/Internal/LayoutCasts.h"
#include "libtarvic/icalls/mscorlib/System.Diagnostics/StackFrame.h"
#include "libtarvic/icalls/mscorlib/System.IO/MonoIO.h"
#include "libtarvic/icalls/mscorlib/System/Enum.h"
#include "libtarvic/icalls/mscorlib/System/GC.h"
#include "libtarvic/icalls/mscorlib/Tests/CorlibRuntime.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Field.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"

using namespace tarvic::icalls::testing;
namespace System = tarvic::icalls::mscorlib::System;
using tarvic::icalls::mscorlib::detail::As;
using tarvic::icalls::mscorlib::detail::Obj;
using tarvic::vm::Class;
using tarvic::vm::g_CoreClasses;
using tarvic::vm::Object;

namespace
{
// Checks the enum calls, the stack trace calls, finalizer withdrawal and the layouts that managed
// and native code must agree on. Classes are looked up by name, values are boxed into them by the
// small helpers, and the results are compared as raw bits, object identities or text. The trace
// test builds its own exception state out of method records instead of raising anything. The last
// test compares the managed declarations with the native structures and tables, so a change on one
// side alone shows up there.
TarvicClass* CorlibClass(const char* namespaze, const char* name)
{
    // Just the exact namespace "Corlib" selects the test assembly of that name. Another one, such
    // as "System.IO", is looked up in the runtime's core library.
    const TarvicImage* image = std::string(namespaze) == "Corlib"
                                   ? tarvic::vm::Assembly::GetImage(tarvic::vm::Assembly::GetLoadedAssembly("Corlib"))
                                   : tarvic::vm::Image::GetCorlib();
    TarvicClass* klass = tarvic::vm::Image::ClassFromName(image, namespaze, name);
    // A failed lookup is reported here, but null is still returned, so callers assert on the
    // result before using it.
    EXPECT_NE(klass, nullptr) << namespaze << "." << name;
    return klass;
}

TarvicObject* TypeOf(TarvicClass* klass)
{
    return tarvic::vm::Reflection::GetTypeObject(Class::GetType(klass));
}

template <typename T> TarvicObject* Boxed(TarvicClass* klass, T value)
{
    // Box sees only an address, so T must be as wide as the values of klass: int8_t for Small,
    // uint16_t for Tint.
    return Object::Box(klass, &value);
}

template <typename T> T Unboxed(TarvicObject* object)
{
    T value;
    // The bytes are copied into a T, so T must match the boxed value's width here as well.
    std::memcpy(&value, Object::Unbox(object), sizeof value);
    return value;
}

int32_t Constant(TarvicClass* klass, const char* name)
{
    // The value stays 0 when the field is missing. StaticGetValue writes through an untyped
    // pointer, so the constant must be a 32-bit one.
    int32_t value = 0;
    const TarvicFieldInfo* field = Class::GetFieldFromName(klass, name);
    EXPECT_NE(field, nullptr) << name;
    if (field != nullptr)
        tarvic::vm::Field::StaticGetValue(field, &value);
    return value;
}
} // namespace

TEST(EnumCallsTest, ValuesOrderHashesAndConversions)
{
    TarvicClass* small = CorlibClass("Corlib", "Small");
    TarvicClass* tint = CorlibClass("Corlib", "Tint");
    TarvicClass* level = CorlibClass("Corlib", "Level");
    TarvicClass* huge = CorlibClass("Corlib", "Huge");
    ASSERT_TRUE(small && tint && level && huge);

    // The result is boxed as the underlying type and no longer as the enum: Small gives an SByte
    // holding -2.
    TarvicObject* value = Obj(System::Enum::GetValue(As<System_Enum>(Boxed<int8_t>(small, -2))));
    EXPECT_EQ(Object::GetClass(value), g_CoreClasses.sbyteClass);
    EXPECT_EQ(Unboxed<int8_t>(value), -2);
    EXPECT_EQ(System::Enum::GetValue(nullptr), nullptr);

    const struct
    {
        TarvicObject* a;
        TarvicObject* b;
        // Not just a sign: for the 16-bit values it is the difference, 40000 - 1 = 39999, while -2
        // against 3 gives -1 and not -5. The 64-bit row gives 1 because the values compare as
        // unsigned; read as signed, the first would be negative.
        int32_t order;
        // Narrow values are their own hash. A 64-bit value has its halves combined by exclusive
        // or: 0xFFFFFFFF ^ 0x00000001 = 0xFFFFFFFE.
        int32_t hashOfA;
    } rows[] = {
        {Boxed<int8_t>(small, -2), Boxed<int8_t>(small, 3), -1, -2},
        {Boxed<uint16_t>(tint, 40000), Boxed<uint16_t>(tint, 1), 39999, 40000},
        {Boxed<int32_t>(level, -1), Boxed<int32_t>(level, 7), -1, -1},
        {Boxed<int32_t>(level, 7), Boxed<int32_t>(level, 7), 0, 7},
        {Boxed<uint64_t>(huge, 0xFFFFFFFF00000001u), Boxed<uint64_t>(huge, 1), 1, int32_t(0xFFFFFFFE)},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(System::Enum::CompareValueTo(As<System_Enum>(row.a), As<System_Object>(row.b)), row.order);
        EXPECT_EQ(System::Enum::GetHashCodeOfValue(As<System_Enum>(row.a)), row.hashOfA);
    }

    // Each source width widened by its signedness, then cut to the enum's.
    const struct
    {
        TarvicClass* enumClass;
        TarvicObject* source;
        // 0x1FF cut to one signed byte is 0xFF, so -1. Small's -2 is first sign-extended and then
        // cut to 16 bits, 0xFFFE. 0x100000007 loses its upper half and leaves 7. A floating-point
        // source is not converted and gives 0.
        int64_t stored;
    } conversions[] = {
        {level, Boxed<int8_t>(g_CoreClasses.sbyteClass, -5), -5},
        {level, Boxed<uint16_t>(g_CoreClasses.uint16Class, 65535), 65535},
        {level, Boxed<int64_t>(g_CoreClasses.int64Class, 0x100000007), 7},
        {small, Boxed<int32_t>(g_CoreClasses.int32Class, 0x1FF), -1},
        {tint, Boxed<int8_t>(small, -2), 0xFFFE},
        {level, Boxed<double>(g_CoreClasses.doubleClass, 3.5), 0},
    };
    for (const auto& c : conversions)
    {
        TarvicObject* converted = Obj(System::Enum::ToObject(As<System_Type>(TypeOf(c.enumClass)), As<System_Object>(c.source)));
        ASSERT_EQ(Object::GetClass(converted), c.enumClass);
        int64_t stored = 0;
        // The reading type follows the enum's size and signedness: Small is a signed byte, Tint an
        // unsigned 16-bit value, Level a signed 32-bit one. An enum of another kind added to the
        // rows needs its own case.
        switch (Class::GetValueSize(c.enumClass))
        {
        case 1:
            stored = Unboxed<int8_t>(converted);
            break;
        case 2:
            stored = Unboxed<uint16_t>(converted);
            break;
        default:
            stored = Unboxed<int32_t>(converted);
        }
        EXPECT_EQ(stored, c.stored);
    }

    std::string className;
    // With both arguments null the exception is an ArgumentNullException without a message; the
    // next call shows that a null value alone is refused too.
    EXPECT_EQ(RaisedMessage([] { System::Enum::ToObject(nullptr, nullptr); }, &className), "<no message>");
    EXPECT_EQ(className, "System.ArgumentNullException");
    EXPECT_EQ(RaisedMessage([&] { System::Enum::ToObject(As<System_Type>(TypeOf(level)), nullptr); }, &className), "<no message>");
    // Int32 is a runtime type but not an enum, and it is refused with this message instead of
    // giving itself back.
    EXPECT_EQ(RaisedMessage([] { System::Enum::GetUnderlyingType(As<System_Type>(TypeOf(g_CoreClasses.int32Class))); }, &className),
              "Type must be a type provided by the runtime.");
    EXPECT_EQ(className, "System.ArgumentException");

    // Type objects are compared by address, which works because asking twice for one type gives
    // one object.
    EXPECT_EQ(Obj(System::Enum::GetUnderlyingType(As<System_Type>(TypeOf(tint)))), TypeOf(g_CoreClasses.uint16Class));
    // GetEnumInfo fills the caller's structure, again through a cast between the native type and
    // the converted one.
    System::MonoEnumInfo info{};
    System::Enum::GetEnumInfo(As<System_Type>(TypeOf(small)), reinterpret_cast<System_MonoEnumInfo*>(&info));
    EXPECT_EQ(info.utype, TypeOf(g_CoreClasses.sbyteClass));
    ASSERT_EQ(tarvic::vm::Array::GetLength(info.names), 2u);
    auto** names = reinterpret_cast<TarvicString**>(tarvic::vm::Array::GetFirstElementAddress(info.names));
    EXPECT_EQ(ToUtf8(names[0]), "Low");
    EXPECT_EQ(ToUtf8(names[1]), "High");
}

TEST(StackFrameCallsTest, TraceEntriesFromSkipOn)
{
    // A trace of five method records, as a raise leaves it: innermost first.
    std::vector<const TarvicMethodInfo*> methods;
    // A null iterator starts the walk, GetMethods moves it on, and a null result ends the loop.
    void* iterator = nullptr;
    while (const TarvicMethodInfo* method = Class::GetMethods(g_CoreClasses.exceptionClass, &iterator))
        methods.push_back(method);
    // The iterator must be cleared before it is used with another class.
    iterator = nullptr;
    while (const TarvicMethodInfo* method = Class::GetMethods(g_CoreClasses.objectClass, &iterator))
        methods.push_back(method);
    // Without this check, resize would fill a shorter list with null records instead of cutting it
    // to five.
    ASSERT_GE(methods.size(), 5u);
    methods.resize(5);
    TarvicObject* exception = tarvic::vm::Exception::GetFormatException("traced");
    // The trace is an IntPtr array whose elements are the addresses of the method records.
    TarvicArray* trace = tarvic::vm::Array::New(g_CoreClasses.intPtrClass, 5);
    std::memcpy(tarvic::vm::Array::GetFirstElementAddress(trace), methods.data(), 5 * sizeof(void*));
    // What is copied is the pointer to the array, stored straight into the exception's trace
    // field, so no raise is needed.
    std::memcpy(reinterpret_cast<uint8_t*>(exception) + tarvic::vm::kExceptionTraceOffset, &trace, sizeof trace);

    using System::Diagnostics::StackTrace;
    const TarvicFieldInfo* methodField = Class::GetFieldFromName(g_CoreClasses.stackFrameClass, "methodBase");
    ASSERT_NE(methodField, nullptr);
    const struct
    {
        int32_t skip;
        // The count is 5 - skip, but never below zero: skipping 7 of 5 gives an empty array.
        size_t count;
    } rows[] = {{0, 5}, {2, 3}, {5, 0}, {7, 0}};
    for (const auto& row : rows)
    {
        TarvicArray* frames = StackTrace::GetTrace(As<System_Exception>(exception), row.skip, false);
        ASSERT_EQ(tarvic::vm::Array::GetLength(frames), row.count) << row.skip;
        auto** elements = reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetFirstElementAddress(frames));
        for (size_t i = 0; i < row.count; ++i)
        {
            EXPECT_EQ(Object::GetClass(elements[i]), g_CoreClasses.stackFrameClass);
            TarvicObject* method = nullptr;
            tarvic::vm::Field::GetValue(elements[i], methodField, &method);
            // Frame i belongs to record skip + i, so with skip 2 the first frame is methods[2].
            // The method object is compared by address.
            EXPECT_EQ(method, tarvic::vm::Reflection::GetMethodObject(methods[row.skip + i], nullptr)) << row.skip << " " << i;
        }
    }
    // An exception that was never raised has no trace, and the result is an empty array, not null.
    EXPECT_EQ(tarvic::vm::Array::GetLength(
                  StackTrace::GetTrace(As<System_Exception>(tarvic::vm::Exception::GetFormatException("none")), 0, false)),
              0u);

    // Native code alone on the stack: no managed frame to give.
    System_Reflection_MethodBase* method = nullptr;
    // The outputs this test does not need are passed as null. On failure the method output stays
    // null.
    EXPECT_FALSE(System::Diagnostics::StackFrame::GetFrameInfo(0, false, &method, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(method, nullptr);
}

TEST(GCCallsTest, SuppressFinalizeRefusesNull)
{
    std::string className;
    EXPECT_EQ(RaisedMessage([] { System::GC::SuppressFinalize(nullptr); }, &className), "<no message>");
    EXPECT_EQ(className, "System.ArgumentNullException");
    // An ordinary object is accepted. The empty text means that nothing was raised, unlike "<no
    // message>" above, where an exception came without text.
    EXPECT_EQ(RaisedMessage([] { System::GC::SuppressFinalize(As<System_Object>(Object::New(g_CoreClasses.versionClass))); }), "");
}

TEST(ManagedDeclarationsTest, FileStatLayoutAndCharTableRanges)
{
    TarvicClass* stat = CorlibClass("System.IO", "MonoIOStat");
    ASSERT_NE(stat, nullptr);
    // The class is initialized before its field offsets and value size are read.
    Class::Init(stat);
    const struct
    {
        const char* name;
        size_t offset;
    } fields[] = {
        {"Name", offsetof(System::IO::MonoIOStat, name)},
        {"Attributes", offsetof(System::IO::MonoIOStat, attributes)},
        {"Length", offsetof(System::IO::MonoIOStat, length)},
        {"CreationTime", offsetof(System::IO::MonoIOStat, creationTime)},
        {"LastAccessTime", offsetof(System::IO::MonoIOStat, lastAccessTime)},
        {"LastWriteTime", offsetof(System::IO::MonoIOStat, lastWriteTime)},
    };
    for (const auto& f : fields)
    {
        const TarvicFieldInfo* field = Class::GetFieldFromName(stat, f.name);
        ASSERT_NE(field, nullptr) << f.name;
        // Field offsets count from the start of a boxed object, so the header is taken off before
        // comparing with offsetof, which counts from the start of the plain structure.
        EXPECT_EQ(size_t(tarvic::vm::Field::GetOffset(field)) - sizeof(TarvicObject), f.offset) << f.name;
    }
    // Equal sizes also catch a field added at the end of one side, which the offsets alone would
    // miss.
    EXPECT_EQ(size_t(Class::GetValueSize(stat)), sizeof(System::IO::MonoIOStat));

    namespace tables = tarvic::chartables;
    TarvicClass* charClass = g_CoreClasses.charClass;
    // The managed lengths count elements. These two tables have one-byte elements, so sizeof is
    // the count; the later ones are divided by their element size.
    EXPECT_EQ(size_t(Constant(charClass, "CategoryDataLength")), sizeof tables::kCategory);
    EXPECT_EQ(size_t(Constant(charClass, "NumericDataLength")), sizeof tables::kNumericIndex);
    EXPECT_EQ(size_t(Constant(charClass, "NumericValuesLength")), sizeof tables::kNumericValues / sizeof(double));
    EXPECT_EQ(size_t(Constant(charClass, "ToLowerDataLowLength")), sizeof tables::kLowerLow / 2);
    EXPECT_EQ(size_t(Constant(charClass, "ToUpperDataLowLength")), sizeof tables::kUpperLow / 2);
    EXPECT_EQ(uint32_t(Constant(charClass, "CaseDataHighStart")), tables::kCaseHighFirst);
    // The high tables run from kCaseHighFirst up to 0xFFFF inclusive, hence the subtraction from
    // 0x10000. A shorter table would let a lookup of a late character run past its end.
    EXPECT_EQ(0x10000 - tables::kCaseHighFirst, sizeof tables::kLowerHigh / 2);
    EXPECT_EQ(0x10000 - tables::kCaseHighFirst, sizeof tables::kUpperHigh / 2);
}
