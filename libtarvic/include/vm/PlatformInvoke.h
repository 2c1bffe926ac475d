#pragma once

// Marshalling between converted code and native functions: the marshalling
// allocator, strings both ways, and delegates to native function pointers and
// back through the converter's reverse-call and managed-to-native wrappers.

#include <cstddef>

#include "libtarvic/include/vm/MethodRecords.h"

struct TarvicClass;
struct TarvicObject;
struct TarvicString;

namespace tarvic::vm
{
// The system allocator itself, so native code may free what it returns with
// the system's free and the reverse.
class MarshalAlloc
{
public:
    // May be null.
    static void* Allocate(size_t size);
    static void Free(void* memory);
};

class PlatformInvoke
{
public:
    // Null is ignored.
    static void MarshalFree(void* memory);
    // NUL-terminated UTF-8 in marshalling memory (free with MarshalFree); null
    // for a null string or when the allocator gives nothing.
    static char* MarshalStringToCString(TarvicString* string);
    // Null for a null pointer.
    static TarvicString* MarshalCStringToString(const char* text);
    // The native function pointer of a delegate to a static method that has a
    // reverse-call wrapper; null for null. Raises NotSupportedException
    // otherwise.
    static TarvicMethodPointer MarshalDelegate(TarvicObject* delegate);
    // A new delegate of the class that calls the native function through the
    // class's managed-to-native wrapper. Raises ArgumentException for a class
    // that is not a non-generic delegate, MarshalDirectiveException for one
    // without a wrapper.
    static TarvicObject* MarshalFunctionPointerToDelegate(void* functionPointer, TarvicClass* delegateClass);
};
} // namespace tarvic::vm
