/*
 * Starts and stops the runtime with no guard against repeated calls, so the caller must pair them
 * once. The main thread's id, its temporary allocator and the data directory are set before Init.
 */
#include "libtarvic/icalls/mscorlib/Tests/CorlibRuntimeStart.h"

#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "libtarvic/include/vm/Runtime.h"

namespace tarvic::icalls::mscorlib::testing
{
void StartCorlibRuntime()
{
    ::Thread::InitMainThreadID();
    GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    vm::Runtime::SetDataDirectory((std::string(CORLIB_DATA_DIR) + "/Managed").c_str());
    vm::Runtime::Init("TARVIC Root Domain", "v2.0.50727");
}

void StopCorlibRuntime()
{
    vm::Runtime::Shutdown();
}
} // namespace tarvic::icalls::mscorlib::testing
