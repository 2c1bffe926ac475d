/*
 * Creates, sets, resets and closes unnamed events, whose handles are os::Handle pointers stored in
 * integers. SetEvent_internal and ResetEvent_internal reach the event through EventOf and always
 * report true.
 */
#include "libtarvic/icalls/mscorlib/System.Threading/Threading.h"
#include "libtarvic/icalls/mscorlib/System.Threading/UnsupportedCall.h"
#include "libtarvic/os/Handle.h"
#include "libtarvic/os/WaitObject.h"

namespace tarvic::icalls::mscorlib::System::Threading
{
namespace
{
// Reverses the casts made at creation. The downcast is unchecked, so the handle must come from
// CreateEvent_internal and still be open; a mutex handle would be misread.
os::Event* EventOf(intptr_t handle)
{
    return static_cast<os::EventHandle*>(reinterpret_cast<os::Handle*>(handle))->Get();
}
} // namespace

intptr_t NativeEventCalls::CreateEvent_internal(bool manualReset, bool initialState, System_String* name, bool* created)
{
    *created = true;
    if (name != nullptr)
        RaiseUnsupportedCall("libtarvic/icalls/mscorlib/System.Threading/NativeEventCalls", 43, "NativeEventCalls::CreateEvent_internal",
                             "\"Named events are not supported.\"");
    return reinterpret_cast<intptr_t>(static_cast<os::Handle*>(new os::EventHandle(new os::Event(manualReset, initialState))));
}

bool NativeEventCalls::SetEvent_internal(intptr_t handle)
{
    EventOf(handle)->Set();
    return true;
}

bool NativeEventCalls::ResetEvent_internal(intptr_t handle)
{
    EventOf(handle)->Reset();
    return true;
}

void NativeEventCalls::CloseEvent_internal(intptr_t handle)
{
    // Deleting a zero handle does nothing. Any other value is dangling afterwards and must not be
    // used or closed again.
    delete reinterpret_cast<os::Handle*>(handle);
}
} // namespace tarvic::icalls::mscorlib::System::Threading
