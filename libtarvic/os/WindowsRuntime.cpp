/*
 * Refuses Windows Runtime requests with one platform-not-supported code, either returned directly
 * or passed to a process-wide hook.
 */
#include "os/WindowsRuntime.h"

#include <atomic>

#include "Runtime/Logging/LogAssert.h"

namespace tarvic::os
{
namespace
{
std::atomic<WindowsRuntime::RaiseHook> s_RaiseHook{nullptr};
} // namespace

void WindowsRuntime::SetRaiseHook(RaiseHook hook)
{
    s_RaiseHook.store(hook, std::memory_order_release);
}

int32_t WindowsRuntime::CreateFreeThreadedMarshaler(void*, void** marshal)
{
    *marshal = nullptr;
    return kPlatformNotSupported;
}

int32_t WindowsRuntime::CreateHString(const char16_t*, uint32_t, void**)
{
    return kPlatformNotSupported;
}

void WindowsRuntime::RefuseRuntimeObject()
{
    // Loaded once, so the null check and the call use the same pointer even if SetRaiseHook runs
    // in between; acquire pairs with its release store.
    const RaiseHook hook = s_RaiseHook.load(std::memory_order_acquire);
    if (hook == nullptr)
    {
        ErrorString("Windows Runtime objects are not supported on this platform");
        return;
    }
    hook(kPlatformNotSupported);
}

void Initialize()
{
}

void Uninitialize()
{
}
} // namespace tarvic::os
