/*
 * Runs one runtime per process for the test programs and converts between managed objects and
 * plain C++ values. Start and stop share a state that moves from 0 to 1 to 2 and never back, so
 * the pair may be called repeatedly, but a stopped runtime cannot be started again. The readers
 * need the runtime to be running.
 */
#include "libtarvic/icalls/mscorlib/Tests/CorlibRuntime.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "libtarvic/icalls/mscorlib/Internal/LayoutCasts.h"
#include "Runtime/Threads/Thread.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"

namespace tarvic::icalls::testing
{
namespace
{
int s_State = 0; // 0 not started, 1 running, 2 stopped
}

void StartCorlibRuntime()
{
    if (s_State != 0)
        return;
    s_State = 1;
    ::Thread::InitMainThreadID();
    GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    vm::Runtime::SetDataDirectory((std::string(CORLIB_DATA_DIR) + "/Managed").c_str());
    vm::Runtime::Init("TARVIC Root Domain", "v2.0.50727");
}

// Stopping before a start does nothing and leaves the state at 0, so a later start still works.
void StopCorlibRuntime()
{
    if (s_State != 1)
        return;
    s_State = 2;
    vm::Runtime::Shutdown();
}

std::string ToUtf8(const TarvicString* string)
{
    return vm::String::ToUtf8(string);
}

std::string ToUtf8(const System_String* string)
{
    return ToUtf8(mscorlib::detail::Str(const_cast<System_String*>(string)));
}

System_String* ManagedString(const char* utf8)
{
    return mscorlib::detail::Str(vm::String::New(utf8));
}

// The length counts elements, so the copy is complete just for arrays with one-byte elements.
std::vector<uint8_t> Bytes(TarvicArray* array)
{
    const uint8_t* first = vm::Array::GetFirstElementAddress(array);
    return std::vector<uint8_t>(first, first + vm::Array::GetLength(array));
}

std::string MessageOf(TarvicObject* exception, std::string* className)
{
    if (className != nullptr)
        *className = std::string(vm::Class::GetNamespace(vm::Object::GetClass(exception))) + "." +
                     vm::Class::GetName(vm::Object::GetClass(exception));
    // The message is copied straight out of the exception's field, so no managed code runs to get
    // it.
    const TarvicString* message = nullptr;
    std::memcpy(&message, reinterpret_cast<const uint8_t*>(exception) + vm::kExceptionMessageOffset, sizeof(message));
    return message == nullptr ? "<no message>" : ToUtf8(message);
}
} // namespace tarvic::icalls::testing
