/*
 * Creates unnamed mutexes and releases them through opaque handles. A name is refused before
 * anything is allocated, so that path leaks nothing.
 */
#include "libtarvic/icalls/mscorlib/System.Threading/Threading.h"
#include "libtarvic/icalls/mscorlib/System.Threading/UnsupportedCall.h"
#include "libtarvic/os/Handle.h"
#include "libtarvic/os/WaitObject.h"

namespace tarvic::icalls::mscorlib::System::Threading
{
intptr_t Mutex::CreateMutex_internal(bool initiallyOwned, System_String* name, bool* created)
{
    *created = true;
    if (name != nullptr)
        RaiseUnsupportedCall("libtarvic/icalls/mscorlib/System.Threading/Mutex", 25, "Mutex::CreateMutex_internal",
                             "\"Named mutexes are not supported\"");
    auto* mutex = new os::Mutex();
    if (initiallyOwned)
        mutex->Lock(false);
    // The cast to os::Handle comes first because ReleaseMutex_internal turns the integer back into
    // exactly that type.
    return reinterpret_cast<intptr_t>(static_cast<os::Handle*>(new os::MutexHandle(mutex)));
}

bool Mutex::ReleaseMutex_internal(intptr_t handle)
{
    reinterpret_cast<os::Handle*>(handle)->Signal();
    return true;
}
} // namespace tarvic::icalls::mscorlib::System::Threading
