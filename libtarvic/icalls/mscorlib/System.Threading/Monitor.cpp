/*
 * Forwards the managed monitor calls to the runtime's monitor, after each object has passed
 * through NonNull. The argument check thus sits in one place, and the runtime functions are not
 * called with null. Time-outs and results pass through unchanged.
 */
#include "libtarvic/include/vm/Monitor.h"

#include "libtarvic/icalls/mscorlib/System.Threading/Threading.h"
#include "libtarvic/include/vm/Exception.h"

namespace tarvic::icalls::mscorlib::System::Threading
{
namespace
{
// Also converts the pointer to the runtime's object type, which the vm::Monitor calls take.
TarvicObject* NonNull(System_Object* obj)
{
    if (obj == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentNullException("obj"));
    return reinterpret_cast<TarvicObject*>(obj);
}
} // namespace

void Monitor::Enter(System_Object* obj)
{
    vm::Monitor::Enter(NonNull(obj));
}

void Monitor::Exit(System_Object* obj)
{
    vm::Monitor::Exit(NonNull(obj));
}

bool Monitor::TestSynchronised(System_Object* obj)
{
    return vm::Monitor::IsAcquired(NonNull(obj));
}

void Monitor::Pulse(System_Object* obj)
{
    vm::Monitor::Pulse(NonNull(obj));
}

bool Monitor::Wait(System_Object* obj, int32_t millisecondsTimeout)
{
    return vm::Monitor::Wait(NonNull(obj), millisecondsTimeout);
}
} // namespace tarvic::icalls::mscorlib::System::Threading
