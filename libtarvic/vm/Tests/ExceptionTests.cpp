// Exceptions over the Mini program's core library: what each factory sets,
// the HRESULT map and the invalid-cast text.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

template <typename T> T FieldAt(const TarvicObject* object, size_t offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(object) + offset, sizeof(value));
    return value;
}

std::string FullName(const TarvicObject* object)
{
    return std::string(object->klass->namespaze) + "." + object->klass->name;
}

const TarvicString* MessageOf(const TarvicObject* exception)
{
    return FieldAt<const TarvicString*>(exception, kExceptionMessageOffset);
}

TEST(TarvicObjectsExceptions, FieldsSitWhereTheRuntimeWritesThem)
{
    const struct
    {
        TarvicClass* klass;
        const char* field;
        size_t offset;
    } fields[] = {
        {g_CoreClasses.exceptionClass, "trace_ips", kExceptionTraceOffset},
        {g_CoreClasses.exceptionClass, "inner_exception", kExceptionInnerOffset},
        {g_CoreClasses.exceptionClass, "message", kExceptionMessageOffset},
        {g_CoreClasses.exceptionClass, "hresult", kExceptionHResultOffset},
        {g_CoreClasses.argumentExceptionClass, "param_name", kArgumentExceptionParamNameOffset},
    };
    for (const auto& f : fields)
    {
        Class::Init(f.klass);
        const TarvicFieldInfo* field = Class::GetFieldFromName(f.klass, f.field);
        ASSERT_NE(nullptr, field) << f.field;
        EXPECT_EQ(int32_t(f.offset), field->offset) << f.field;
    }
}

TEST(TarvicObjectsExceptions, FactoriesSetTheirArguments)
{
    const struct
    {
        TarvicObject* exception;
        const char* fullName;
        const char* message; // null: the field stays null
    } cases[] = {
        {Exception::GetInvalidCastException("cast"), "System.InvalidCastException", "cast"},
        {Exception::GetIndexOutOfRangeException(), "System.IndexOutOfRangeException", nullptr},
        {Exception::GetTypeLoadException(), "System.TypeLoadException", nullptr},
        {Exception::GetOverflowException("over"), "System.OverflowException", "over"},
        {Exception::GetFormatException(nullptr), "System.FormatException", nullptr},
        {Exception::GetNotSupportedException("no"), "System.NotSupportedException", "no"},
        {Exception::GetArrayTypeMismatchException(), "System.ArrayTypeMismatchException", nullptr},
        {Exception::GetInvalidOperationException("boom"), "System.InvalidOperationException", "boom"},
        {Exception::GetThreadInterruptedException(), "System.Threading.ThreadInterruptedException", nullptr},
        {Exception::GetSynchronizationLockException("lock"), "System.Threading.SynchronizationLockException", "lock"},
        {Exception::GetMissingMethodException("gone"), "System.MissingMethodException", "gone"},
        {Exception::GetMarshalDirectiveException("m"), "System.Runtime.InteropServices.MarshalDirectiveException", "m"},
        {Exception::GetTargetException("t"), "System.Reflection.TargetException", "t"},
        {Exception::GetExecutionEngineException("e"), "System.ExecutionEngineException", "e"},
        {Exception::GetMaximumNestedGenericsException(), "System.NotSupportedException",
         "TARVIC encountered a managed type which it cannot convert ahead-of-time. The type uses generic or array types which are "
         "nested beyond the maximum depth which can be converted."},
        {Exception::FromNameMsg(Image::GetCorlib(), "System", "FormatException", "named"), "System.FormatException", "named"},
    };
    for (const auto& c : cases)
    {
        ASSERT_NE(nullptr, c.exception) << c.fullName;
        EXPECT_EQ(c.fullName, FullName(c.exception));
        if (c.message == nullptr)
            EXPECT_EQ(nullptr, MessageOf(c.exception)) << c.fullName;
        else
            EXPECT_EQ(c.message, ExceptionMessage(c.exception)) << c.fullName;
        EXPECT_EQ(nullptr, FieldAt<TarvicObject*>(c.exception, kExceptionTraceOffset));
        EXPECT_EQ(nullptr, c.exception->monitor);
    }

    TarvicObject* argument = Exception::GetArgumentException("value", "bad");
    EXPECT_EQ("System.ArgumentException", FullName(argument));
    EXPECT_EQ("bad", ExceptionMessage(argument));
    EXPECT_EQ("value", ToUtf8(FieldAt<const TarvicString*>(argument, kArgumentExceptionParamNameOffset)));

    TarvicObject* argumentNull = Exception::GetArgumentNullException(nullptr);
    EXPECT_EQ("System.ArgumentNullException", FullName(argumentNull));
    EXPECT_EQ(nullptr, FieldAt<const TarvicString*>(argumentNull, kArgumentExceptionParamNameOffset));
    EXPECT_EQ("name", ToUtf8(FieldAt<const TarvicString*>(Exception::GetArgumentNullException("name"), kArgumentExceptionParamNameOffset)));

    TarvicObject* inner = Exception::GetFormatException("inner");
    TarvicObject* typeInit = Exception::GetTypeInitializationException("outer", inner);
    EXPECT_EQ("System.TypeInitializationException", FullName(typeInit));
    EXPECT_EQ("outer", ExceptionMessage(typeInit));
    EXPECT_EQ(inner, FieldAt<TarvicObject*>(typeInit, kExceptionInnerOffset));
}

TEST(TarvicObjectsExceptions, RaisingFactories)
{
    EXPECT_EQ("System.OutOfMemoryException", FullName(Raised([] { Exception::RaiseOutOfMemoryException(); })));
    EXPECT_EQ("System.NullReferenceException", FullName(Raised([] { Exception::RaiseNullReferenceException(); })));
    TarvicObject* com = Raised([] { Exception::RaiseCOMException(int32_t(0x80070020), "busy"); });
    EXPECT_EQ("System.Runtime.InteropServices.COMException", FullName(com));
    EXPECT_EQ("busy", ExceptionMessage(com));
    EXPECT_EQ(int32_t(0x80070020), FieldAt<int32_t>(com, kExceptionHResultOffset));
    TarvicObject* given = Exception::GetFormatException("x");
    EXPECT_EQ(given, Raised([given] { Exception::Raise(given); }));
}

TEST(TarvicObjectsExceptions, HResultMap)
{
    const struct
    {
        uint32_t hresult;
        const char* fullName;
        const char* message; // null: no message
    } cases[] = {
        {0x8000000B, "System.IndexOutOfRangeException", nullptr},
        {0x8000000C, "System.Runtime.InteropServices.COMException",
         "A concurrent or interleaved operation changed the state of the object, invalidating this operation."},
        {0x80000013, "System.ObjectDisposedException", nullptr},
        {0x80004001, "System.NotImplementedException", nullptr},
        {0x80004002, "System.InvalidCastException", nullptr},
        {0x80004003, "System.NullReferenceException", nullptr},
        {0x80004004, "System.OperationCanceledException", nullptr},
        {0x80004005, "System.Runtime.InteropServices.COMException", "Unspecified error"},
        {0x80010108, "System.Runtime.InteropServices.COMException", "The object invoked has disconnected from its clients."},
        {0x8001010E, "System.Runtime.InteropServices.COMException",
         "The application called an interface that was marshalled for a different thread."},
        {0x80040154, "System.Runtime.InteropServices.COMException", "Class not registered."},
        {0x80070005, "System.UnauthorizedAccessException", nullptr},
        {0x8007000E, "System.OutOfMemoryException", nullptr},
        {0x80070057, "System.ArgumentException", nullptr},
        {0x80131500, "System.Exception", nullptr},
        {0x80131539, "System.PlatformNotSupportedException", "Operation is not supported on this platform."},
        {0x8013153B, "System.OperationCanceledException", nullptr},
        // Unlisted values, success among them.
        {0x12345678, "System.Runtime.InteropServices.COMException", nullptr},
        {0x00000000, "System.Runtime.InteropServices.COMException", nullptr},
        {0x80070002, "System.Runtime.InteropServices.COMException", nullptr},
    };
    for (const auto& c : cases)
    {
        TarvicObject* exception = Raised([&c] { Exception::RaiseFromHResult(int32_t(c.hresult)); });
        ASSERT_NE(nullptr, exception) << std::hex << c.hresult;
        EXPECT_EQ(c.fullName, FullName(exception)) << std::hex << c.hresult;
        if (c.message == nullptr)
            EXPECT_EQ(nullptr, MessageOf(exception)) << std::hex << c.hresult;
        else
            EXPECT_EQ(c.message, ExceptionMessage(exception)) << std::hex << c.hresult;
        if (std::strcmp(exception->klass->name, "COMException") == 0)
        {
            EXPECT_EQ(int32_t(c.hresult), FieldAt<int32_t>(exception, kExceptionHResultOffset)) << std::hex << c.hresult;
        }
    }
}

TEST(TarvicObjectsExceptions, InvalidCastMessage)
{
    TarvicClass* from = g_CoreClasses.stringClass;
    TarvicClass* to = g_CoreClasses.exceptionClass;
    EXPECT_EQ("Unable to cast object of type 'String' to type 'Exception'.", Exception::FormatInvalidCastMessage(from, to));
    EXPECT_EQ("", Exception::FormatInvalidCastMessage(nullptr, to));
    EXPECT_EQ("", Exception::FormatInvalidCastMessage(from, nullptr));
}
} // namespace
