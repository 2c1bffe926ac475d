#include "libtarvic/include/vm/WaitHandle.h"

#include <vector>

#include "libtarvic/icalls/mscorlib/System.Threading/Threading.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Thread.h"
#include "libtarvic/os/Handle.h"
#include "libtarvic/os/Thread.h"

namespace tarvic::icalls::mscorlib::System::Threading
{
namespace
{
constexpr int32_t kInfinite = -1;
constexpr uint32_t kPollIntervalMs = 10;

// Marks the calling thread wait-sleep-join for its scope, whichever way the
// scope is left (a queued interruption leaves as an exception).
class WaitSleepJoinScope
{
public:
    WaitSleepJoinScope() : m_Thread(vm::Thread::Current())
    {
        if (m_Thread != nullptr)
            vm::Thread::SetState(m_Thread, vm::kThreadStateWaitSleepJoin);
    }
    ~WaitSleepJoinScope()
    {
        if (m_Thread != nullptr)
            vm::Thread::ClrState(m_Thread, vm::kThreadStateWaitSleepJoin);
    }
    WaitSleepJoinScope(const WaitSleepJoinScope&) = delete;
    WaitSleepJoinScope& operator=(const WaitSleepJoinScope&) = delete;

private:
    TarvicThread* m_Thread;
};

// The OS handles of the managed wait handles, in array order. A missing
// element or handle would be waited on through a null pointer: it is refused.
std::vector<os::Handle*> PlatformHandles(TarvicArray* handles)
{
    if (handles == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentNullException("waitHandles"));
    const uint32_t count = vm::Array::GetLength(handles);
    auto* objects = reinterpret_cast<TarvicObject**>(vm::Array::GetFirstElementAddress(handles));
    std::vector<os::Handle*> result(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        result[i] = vm::WaitHandle::GetPlatformHandle(objects[i]);
        if (result[i] == nullptr)
            vm::Exception::Raise(vm::Exception::GetArgumentNullException("waitHandles"));
    }
    return result;
}
} // namespace

bool WaitHandle::WaitOne_internal(intptr_t handle, int32_t milliseconds, bool /*exitContext*/)
{
    WaitSleepJoinScope waiting;
    vm::Thread::CheckCurrentThreadForInterruptAndThrowIfNecessary();
    auto* waitable = reinterpret_cast<os::Handle*>(handle);
    if (milliseconds == kInfinite)
        return waitable->Wait();
    return waitable->Wait(uint32_t(milliseconds));
}

int32_t WaitHandle::WaitAny_internal(TarvicArray* handles, int32_t milliseconds, bool /*exitContext*/)
{
    const std::vector<os::Handle*> waitables = PlatformHandles(handles);
    WaitSleepJoinScope waiting;
    // Only the sleeps count towards the time-out, not the zero waits.
    for (int64_t elapsed = 0; milliseconds == kInfinite || elapsed <= milliseconds; elapsed += kPollIntervalMs)
    {
        for (size_t i = 0; i < waitables.size(); ++i)
        {
            if (waitables[i]->Wait(0))
                return int32_t(i);
        }
        os::Thread::Sleep(kPollIntervalMs, true);
    }
    return kWaitTimeout;
}
} // namespace tarvic::icalls::mscorlib::System::Threading
