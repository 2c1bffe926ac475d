#pragma once

#include <atomic>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Threads/Thread.h"

// Whether the call may come from a thread that does not own the device: the
// validity query, the key value and the device projection (the main thread
// asks them while the render thread drives the device; the projection reads
// no state), the DynamicVBO's creation and the vertex declarations (each
// under a lock of its own), a new texture ID (an atomic counter; the loading
// thread makes textures), and the ownership take, which makes the caller the
// owner.
bool IsGfxDeviceCallFromAnyThread(GfxDeviceCall call);
// Logs "GfxDevice::<call> called on a thread that does not own the device" as
// a failed assert and stops the program.
[[noreturn]] void FailGfxDeviceThreadCheck(GfxDeviceCall call);

// A device whose every call of the list first checks that it comes from the
// device's owning thread, then runs the device's own body. The owner is the
// thread that made it until AcquireThreadOwnership hands it to the caller.
// The factories make their devices this way in builds with asserts (tests and
// debug builds), so all of the device's state and its type stay as they are.
template <class Device> class ThreadCheckedGfxDevice final : public Device
{
public:
    ThreadCheckedGfxDevice() = default;

#define KORVA_GFX_THREAD_CHECKED_Special(name, result, parameters, arguments)
#define KORVA_GFX_THREAD_CHECKED_Abstract(name, result, parameters, arguments)                                                             \
    result name parameters override                                                                                                        \
    {                                                                                                                                      \
        CheckThread(GfxDeviceCall::name);                                                                                                  \
        return Device::name arguments;                                                                                                     \
    }
#define KORVA_GFX_THREAD_CHECKED_Base(name, result, parameters, arguments)                                                                 \
    KORVA_GFX_THREAD_CHECKED_Abstract(name, result, parameters, arguments)
#define KORVA_GFX_THREAD_CHECKED_Shared(name, result, parameters, arguments)                                                               \
    KORVA_GFX_THREAD_CHECKED_Abstract(name, result, parameters, arguments)
#define KORVA_GFX_THREAD_CHECKED_CALL(name, result, parameters, arguments, kind, recorded)                                                 \
    KORVA_GFX_THREAD_CHECKED_##kind(name, result, parameters, arguments)
    KORVA_GFX_DEVICE_CALLS(KORVA_GFX_THREAD_CHECKED_CALL)
    KORVA_GFX_THREADABLE_DEVICE_CALLS(KORVA_GFX_THREAD_CHECKED_CALL)
#undef KORVA_GFX_THREAD_CHECKED_CALL
#undef KORVA_GFX_THREAD_CHECKED_Shared
#undef KORVA_GFX_THREAD_CHECKED_Base
#undef KORVA_GFX_THREAD_CHECKED_Abstract
#undef KORVA_GFX_THREAD_CHECKED_Special

private:
    void CheckThread(GfxDeviceCall call)
    {
        if (call == GfxDeviceCall::AcquireThreadOwnership)
            m_Owner.store(Thread::GetCurrentThreadID(), std::memory_order_relaxed);
        else if (!Thread::EqualsCurrentThreadID(m_Owner.load(std::memory_order_relaxed)) && !IsGfxDeviceCallFromAnyThread(call))
            FailGfxDeviceThreadCheck(call);
    }

    // Written by the thread that takes the device; the ownership hand-over
    // itself orders it against the other thread's calls.
    std::atomic<Thread::ThreadID> m_Owner{Thread::GetCurrentThreadID()};
};
