/*
 * Builds managed exception objects and throws them in C++ as TarvicExceptionWrapper. Construction
 * goes through FromNameMsg, which finds the class, allocates, runs the constructor and only then
 * writes the message; makers that need a parameter name, inner exception or HRESULT write it
 * afterwards at a fixed byte offset. Functions with a Get prefix hand the object back unthrown,
 * with no stack recorded. Raise is the one place that records the stack and throws, so the other
 * Raise functions end there and do not return.
 */
#include "libtarvic/include/vm/Exception.h"

#include <cstring>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/StackTrace.h"
#include "libtarvic/include/vm/String.h"

namespace tarvic::vm
{
namespace
{
// T sets how many bytes are written, so the argument's type must match the field's width: an
// int32_t writes 4 bytes, an object or string pointer a whole pointer.
template <typename T> void StoreField(TarvicObject* object, size_t offset, T value)
{
    std::memcpy(reinterpret_cast<uint8_t*>(object) + offset, &value, sizeof(value));
}

template <typename T> T FieldAt(const TarvicObject* object, size_t offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(object) + offset, sizeof(value));
    return value;
}

void StoreText(TarvicObject* object, size_t offset, const char* text)
{
    // A null text writes nothing, so the field keeps what the constructor left there; an empty
    // string is still stored.
    if (text != nullptr)
        StoreField(object, offset, String::New(text));
}

// A core-library exception made by its parameterless constructor, its
// message set when one is given.
TarvicObject* FromName(const char* namespaze, const char* name, const char* message = nullptr)
{
    return Exception::FromNameMsg(Image::GetCorlib(), namespaze, name, message);
}

TarvicObject* MakeCOMException(int32_t hresult, const char* message)
{
    TarvicObject* exception = FromName("System.Runtime.InteropServices", "COMException", message);
    // Written after the constructor has run, so the caller's code replaces whatever HRESULT the
    // constructor set.
    StoreField(exception, kExceptionHResultOffset, hresult);
    return exception;
}
} // namespace

// Throws the exception, first giving it a trace of the current stack if it has none. For null the
// trace step is skipped and the wrapper thrown holds null.
void Exception::Raise(TarvicObject* exception)
{
    // An exception raised again keeps the trace of its first raise.
    if (exception != nullptr && FieldAt<TarvicArray*>(exception, kExceptionTraceOffset) == nullptr)
    {
        const StackTrace::Frames& frames = StackTrace::GetStackFrames();
        const size_t count = frames.size();
        // The elements are raw method pointers, not objects, hence an array of native integers.
        // With no frames its length is 0, which still counts as a trace if the same object is
        // raised again.
        TarvicArray* trace = Array::New(g_CoreClasses.intPtrClass, int32_t(count));
        auto* elements = reinterpret_cast<const TarvicMethodInfo**>(Array::GetFirstElementAddress(trace));
        // Reverses the frame list: with 3 frames, frames[0] lands in element 2 and frames[2] in
        // element 0.
        for (size_t i = 0; i < count; ++i)
            elements[count - 1 - i] = frames[i];
        StoreField(exception, kExceptionTraceOffset, trace);
    }
    throw TarvicExceptionWrapper{exception};
}

void Exception::RaiseOutOfMemoryException()
{
    Raise(FromName("System", "OutOfMemoryException"));
}

void Exception::RaiseNullReferenceException()
{
    Raise(FromName("System", "NullReferenceException"));
}

void Exception::RaiseCOMException(int32_t hresult, const char* message)
{
    Raise(MakeCOMException(hresult, message));
}

// Throws on the first matching row, so it never returns. A row with a name gives that System
// exception, and the HRESULT is not written into it here; nameless rows and codes outside the
// table give a COMException that carries it.
void Exception::RaiseFromHResult(int32_t hresult)
{
    struct Mapping
    {
        // Unsigned, because constants such as 0x80004005 do not fit int32_t and would be a
        // narrowing error in the braces.
        uint32_t hresult;
        const char* name; // in System; null: a COMException with the message
        const char* message;
    };
    static constexpr Mapping kMappings[] = {
        {0x8000000B, "IndexOutOfRangeException", nullptr},
        {0x8000000C, nullptr, "A concurrent or interleaved operation changed the state of the object, invalidating this operation."},
        {0x80000013, "ObjectDisposedException", nullptr},
        {0x80004001, "NotImplementedException", nullptr},
        {0x80004002, "InvalidCastException", nullptr},
        {0x80004003, "NullReferenceException", nullptr},
        {0x80004004, "OperationCanceledException", nullptr},
        {0x80004005, nullptr, "Unspecified error"},
        {0x80010108, nullptr, "The object invoked has disconnected from its clients."},
        {0x8001010E, nullptr, "The application called an interface that was marshalled for a different thread."},
        {0x80040154, nullptr, "Class not registered."},
        {0x80070005, "UnauthorizedAccessException", nullptr},
        {0x8007000E, "OutOfMemoryException", nullptr},
        {0x80070057, "ArgumentException", nullptr},
        {0x80131500, "Exception", nullptr},
        {0x80131539, "PlatformNotSupportedException", "Operation is not supported on this platform."},
        {0x8013153B, "OperationCanceledException", nullptr},
    };
    for (const Mapping& mapping : kMappings)
    {
        // The cast brings the signed argument to the table's form: -2147467259 compares as
        // 0x80004005.
        if (mapping.hresult != uint32_t(hresult))
            continue;
        // RaiseCOMException throws, so a row without a name does not go on to FromName with null.
        if (mapping.name == nullptr)
            RaiseCOMException(hresult, mapping.message);
        Raise(FromName("System", mapping.name, mapping.message));
    }
    // Reached for an unlisted code, 0 included; the null message leaves the constructor's own
    // text.
    RaiseCOMException(hresult, nullptr);
}

TarvicObject* Exception::FromNameMsg(const TarvicImage* image, const char* namespaze, const char* name, const char* message)
{
    TarvicClass* klass = Image::ClassFromName(image, namespaze, name);
    TarvicObject* exception = Object::New(klass);
    // The constructor has to run before the message is stored, since it could otherwise overwrite
    // it.
    Runtime::ObjectInitNoException(exception);
    StoreText(exception, kExceptionMessageOffset, message);
    return exception;
}

TarvicObject* Exception::GetInvalidCastException(const char* message)
{
    return FromName("System", "InvalidCastException", message);
}

// Either argument may be null on its own; that field then stays as the constructor left it.
TarvicObject* Exception::GetArgumentException(const char* parameterName, const char* message)
{
    TarvicObject* exception = FromName("System", "ArgumentException", message);
    StoreText(exception, kArgumentExceptionParamNameOffset, parameterName);
    return exception;
}

TarvicObject* Exception::GetIndexOutOfRangeException()
{
    return FromName("System", "IndexOutOfRangeException");
}

TarvicObject* Exception::GetArgumentNullException(const char* parameterName)
{
    TarvicObject* exception = FromName("System", "ArgumentNullException");
    // ArgumentNullException derives from ArgumentException, so the parameter name sits at the same
    // offset; the same holds for ArgumentOutOfRangeException below.
    StoreText(exception, kArgumentExceptionParamNameOffset, parameterName);
    return exception;
}

TarvicObject* Exception::GetArgumentOutOfRangeException(const char* parameterName)
{
    TarvicObject* exception = FromName("System", "ArgumentOutOfRangeException");
    StoreText(exception, kArgumentExceptionParamNameOffset, parameterName);
    return exception;
}

TarvicObject* Exception::GetTypeInitializationException(const char* message, TarvicObject* inner)
{
    TarvicObject* exception = FromName("System", "TypeInitializationException", message);
    if (inner != nullptr)
        StoreField(exception, kExceptionInnerOffset, inner);
    return exception;
}

TarvicObject* Exception::GetTypeLoadException()
{
    return FromName("System", "TypeLoadException");
}

TarvicObject* Exception::GetOverflowException(const char* message)
{
    return FromName("System", "OverflowException", message);
}

TarvicObject* Exception::GetFormatException(const char* message)
{
    return FromName("System", "FormatException", message);
}

TarvicObject* Exception::GetNotSupportedException(const char* message)
{
    return FromName("System", "NotSupportedException", message);
}

TarvicObject* Exception::GetArrayTypeMismatchException()
{
    return FromName("System", "ArrayTypeMismatchException");
}

TarvicObject* Exception::GetInvalidOperationException(const char* message)
{
    return FromName("System", "InvalidOperationException", message);
}

TarvicObject* Exception::GetThreadInterruptedException()
{
    return FromName("System.Threading", "ThreadInterruptedException");
}

TarvicObject* Exception::GetSynchronizationLockException(const char* message)
{
    return FromName("System.Threading", "SynchronizationLockException", message);
}

TarvicObject* Exception::GetMissingMethodException(const char* message)
{
    return FromName("System", "MissingMethodException", message);
}

TarvicObject* Exception::GetMarshalDirectiveException(const char* message)
{
    return FromName("System.Runtime.InteropServices", "MarshalDirectiveException", message);
}

TarvicObject* Exception::GetTargetException(const char* message)
{
    return FromName("System.Reflection", "TargetException", message);
}

TarvicObject* Exception::GetExecutionEngineException(const char* message)
{
    return FromName("System", "ExecutionEngineException", message);
}

TarvicObject* Exception::GetMaximumNestedGenericsException()
{
    return GetNotSupportedException(
        "TARVIC encountered a managed type which it cannot convert ahead-of-time. The type uses generic or array "
        "types which are nested beyond the maximum depth which can be converted.");
}

// Names Foo and Bar give "Unable to cast object of type 'Foo' to type 'Bar'."; if either class is
// null the result is an empty string, not a partial message.
std::string Exception::FormatInvalidCastMessage(const TarvicClass* from, const TarvicClass* to)
{
    if (from == nullptr || to == nullptr)
        return std::string();
    return std::string("Unable to cast object of type '") + from->name + "' to type '" + to->name + "'.";
}
} // namespace tarvic::vm
