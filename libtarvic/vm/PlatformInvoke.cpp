/*
 * Carries strings and delegates between managed and native code. Strings going out are converted
 * into buffers from MarshalAlloc, which the receiver releases through MarshalFree. A delegate
 * going out becomes a wrapper found through its method's definition, or an exception if there is
 * none. A native function coming in becomes a delegate that runs a wrapper chosen by delegate
 * type, while a method record shared per function pointer carries the native address.
 */
#include "libtarvic/include/vm/PlatformInvoke.h"

#include <cstring>
#include <string>

#include "libtarvic/include/utils/Memory.h"
#include "libtarvic/include/utils/StringUtils.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Method.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/Type.h"
#include "libtarvic/os/Memory.h"

namespace tarvic::vm
{
namespace
{
// The delegate's method record, after the code pointer, invoker and target.
constexpr size_t kDelegateMethodOffset = 40;

const TarvicMethodInfo* DelegateMethod(const TarvicObject* delegate)
{
    const TarvicMethodInfo* method = nullptr;
    // The field is read by its byte offset: a 16-byte object header plus three 8-byte pointers
    // gives 40. A change to the delegate's layout must change the constant too. The delegate must
    // not be null.
    std::memcpy(&method, reinterpret_cast<const uint8_t*>(delegate) + kDelegateMethodOffset, sizeof(method));
    return method;
}

// The one record per native pointer that delegates made for it share; its code
// pointer is the native function.
const TarvicMethodInfo* TargetRecordOf(void* functionPointer)
{
    if (void* known = MetadataCache::GetDelegateForFunctionPointer(functionPointer))
        return static_cast<const TarvicMethodInfo*>(known);
    // Zeroed memory matters: the null methodDefinition and clear isInflated are what
    // MarshalDelegate later sees in such a record. The cache holds on to the record, so it must
    // not be freed.
    auto* record = static_cast<TarvicMethodInfo*>(utils::Memory::Calloc(1, sizeof(TarvicMethodInfo)));
    record->methodPointer = reinterpret_cast<TarvicMethodPointer>(functionPointer);
    MetadataCache::AddDelegateForFunctionPointer(functionPointer, record);
    return record;
}
} // namespace

void* MarshalAlloc::Allocate(size_t size)
{
    return os::Memory::Malloc(size);
}

void MarshalAlloc::Free(void* memory)
{
    os::Memory::Free(memory);
}

void PlatformInvoke::MarshalFree(void* memory)
{
    if (memory != nullptr)
        MarshalAlloc::Free(memory);
}

char* PlatformInvoke::MarshalStringToCString(TarvicString* string)
{
    // Null stays null in both directions, whereas an empty string still gets a buffer holding just
    // its terminator.
    if (string == nullptr)
        return nullptr;
    const std::string text = utils::StringUtils::Utf16ToUtf8(String::GetChars(string), String::GetLength(string));
    // The size is in UTF-8 bytes plus the terminator: a lone "é" needs 2 + 1 = 3. The caller owns
    // the buffer, and gets null if the allocation fails.
    char* buffer = static_cast<char*>(MarshalAlloc::Allocate(text.size() + 1));
    if (buffer != nullptr)
        std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

TarvicString* PlatformInvoke::MarshalCStringToString(const char* text)
{
    return text == nullptr ? nullptr : String::New(text);
}

TarvicMethodPointer PlatformInvoke::MarshalDelegate(TarvicObject* delegate)
{
    if (delegate == nullptr)
        return nullptr;
    const TarvicMethodInfo* method = DelegateMethod(delegate);
    // Comes before the wrapper lookup, so a generic method is refused whether or not a wrapper
    // exists.
    if (method != nullptr && Method::IsInflated(method))
        Exception::Raise(
            Exception::GetNotSupportedException("TARVIC does not support marshaling delegates that point to generic methods."));
    // Records made for native pointers have no definition, so no wrapper.
    if (method != nullptr && method->methodDefinition != nullptr)
    {
        // A wrapper that is found ends the search, so the exceptions below concern only methods
        // without one.
        if (TarvicMethodPointer wrapper = MetadataCache::GetReversePInvokeWrapper(method->methodDefinition->reversePInvokeWrapperIndex))
            return wrapper;
    }
    // A record from TargetRecordOf has zero flags and would read as an instance method; testing
    // methodDefinition keeps it from getting this message.
    if (method != nullptr && Method::IsInstance(method) && method->methodDefinition != nullptr)
        Exception::Raise(Exception::GetNotSupportedException(
            "TARVIC does not support marshaling delegates that point to instance methods to native code."));
    Exception::Raise(Exception::GetNotSupportedException(
        "To marshal a managed method, please add an attribute named 'MonoPInvokeCallback' to the method definition."));
}

TarvicObject* PlatformInvoke::MarshalFunctionPointerToDelegate(void* functionPointer, TarvicClass* delegateClass)
{
    // Both argument checks run before typeDefinition is read for the wrapper index.
    if (delegateClass == nullptr || !Class::HasParent(delegateClass, g_CoreClasses.delegateClass))
        Exception::Raise(Exception::GetArgumentException("t", "Type must derive from Delegate."));
    if (Class::IsGeneric(delegateClass) || Class::IsInflated(delegateClass))
        Exception::Raise(Exception::GetArgumentException("t", "The specified Type must not be a generic type definition."));
    const TarvicMethodPointer wrapper =
        MetadataCache::GetDelegateWrapperFromManagedToNative(delegateClass->typeDefinition->delegateWrapperFromManagedToNativeIndex);
    if (wrapper == nullptr)
    {
        const std::string message = utils::StringUtils::Printf("Cannot marshal P/Invoke call through delegate of type '%s.%s'",
                                                               Class::GetNamespace(delegateClass), Class::GetName(delegateClass));
        Exception::Raise(Exception::GetMarshalDirectiveException(message.c_str()));
    }
    // Created only after every check has passed, so a refused request allocates no delegate.
    TarvicObject* delegate = Object::New(delegateClass);
    // Delegates of one type share the wrapper whatever function they call; the function itself
    // travels in the record from TargetRecordOf. The delegate is also passed as its own target.
    Type::ConstructDelegate(delegate, delegate, wrapper, TargetRecordOf(functionPointer));
    return delegate;
}
} // namespace tarvic::vm
