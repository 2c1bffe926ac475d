// The registry of thread-static blocks: a fixed table of their sizes. The
// per-thread storage itself comes with the managed threads.

#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "libtarvic/include/vm/Thread.h"
#include "libtarvic/os/FastMutex.h"

namespace tarvic::vm
{
namespace
{
struct ThreadStaticTable
{
    int32_t sizes[Thread::kMaxThreadStaticSlots];
    int32_t count;
};

ThreadStaticTable s_ThreadStatics;

os::FastMutex& ThreadsLock()
{
    static os::FastMutex s_Lock;
    return s_Lock;
}
} // namespace

int32_t Thread::RegisterThreadStatic(int32_t size)
{
    os::FastAutoLock lock(&ThreadsLock());
    if (s_ThreadStatics.count >= kMaxThreadStaticSlots)
    {
        ErrorString((std::string("No thread-static block of ") + std::to_string(size) + " bytes can be registered: all " +
                     std::to_string(kMaxThreadStaticSlots) + " slots are taken")
                        .c_str());
        return -1;
    }
    s_ThreadStatics.sizes[s_ThreadStatics.count] = size;
    return s_ThreadStatics.count++;
}

int32_t Thread::GetThreadStaticSize(int32_t index)
{
    os::FastAutoLock lock(&ThreadsLock());
    return index >= 0 && index < s_ThreadStatics.count ? s_ThreadStatics.sizes[index] : 0;
}
} // namespace tarvic::vm
