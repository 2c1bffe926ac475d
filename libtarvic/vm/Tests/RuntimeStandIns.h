#pragma once

// What the runtime's tests and benchmarks share: the runtime's start and
// shutdown, and readers of what they observe.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Object.h"

struct TarvicObject;
struct TarvicString;
struct TarvicClass;
struct TarvicMethodInfo;

namespace tarvic::vm::testing
{
// A managed exception on its way through native frames.
using RaisedException = TarvicExceptionWrapper;

// The exception the operation raises, or null when it returns.
template <typename Operation> TarvicObject* Raised(Operation operation)
{
    try
    {
        operation();
    }
    catch (const RaisedException& raised)
    {
        return raised.exception;
    }
    return nullptr;
}

// Calls the method through its invoker, as reflection does, so that its code is
// called through its own function type: references and pointers go as they
// are, values by address; a value type's instance method takes the box.
template <typename R, typename... A> R InvokeMethod(const TarvicMethodInfo* method, void* target, A... args)
{
    [[maybe_unused]] auto argument = [](auto& value) -> void*
    {
        if constexpr (std::is_pointer_v<std::remove_reference_t<decltype(value)>>)
            return const_cast<void*>(static_cast<const void*>(value));
        else
            return &value;
    };
    void* arguments[] = {argument(args)..., nullptr};
    void* result = method->invoker(method, target, arguments);
    if constexpr (std::is_pointer_v<R>)
        return static_cast<R>(result);
    else if constexpr (!std::is_void_v<R>)
        return *static_cast<R*>(Object::Unbox(static_cast<TarvicObject*>(result)));
}

// The last bitmap handed to the collector for an object descriptor
// (DescriptorObserver.cpp, in the test linked with the --wrap for it).
struct DescriptorCall
{
    size_t bitCount = 0;
    bool bitmapOnStack = false;
    std::vector<uint64_t> bits;
};

DescriptorCall LastDescriptorCall();
void RecordDescriptorCall(const uint64_t* bitmap, size_t bitCount);
std::string ToUtf8(const TarvicString* string);
std::string ExceptionMessage(const TarvicObject* exception);
// A class of namespace Mini in the Mini assembly; aborts, naming it, when
// there is none.
TarvicClass* MiniClass(const char* name);
// A delegate of the class bound to a native static body of its Invoke's
// parameters and the method record.
TarvicObject* NativeBoundDelegate(TarvicClass* delegateClass, void* body);
// A Mini.Transform delegate (int -> int) bound to a native static body.
TarvicObject* NativeDelegate(int32_t (*body)(int32_t, const TarvicMethodInfo*));

// Once per process, on the main thread, with the metadata file under
// dataDirectory/Metadata: the main thread's engine records, then the runtime's
// own start (Runtime::Init), as the engine starts it.
void StartClassModel(const std::string& dataDirectory);
// The runtime's shutdown (Runtime::Shutdown), once, after StartClassModel;
// every later call does nothing.
void StopClassModel();
} // namespace tarvic::vm::testing
