/*
 * Holds the application shell and device providers in two slots, plus an atomic hook that decides
 * how a forced crash ends the process. Access rules differ: the application shell has an asserting
 * getter and one for other threads, while the device accessors assert nothing.
 */
#include "Runtime/Services/Shell.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Logging/Assert.h"

#include <atomic>
#include <thread>

namespace
{
ApplicationShellServices s_DefaultApplicationShellServices;
ServiceSlot<ApplicationShellServices> s_ApplicationShellServicesSlot{s_DefaultApplicationShellServices};
ShellDeviceServices s_DefaultShellDeviceServices;
ServiceSlot<ShellDeviceServices> s_ShellDeviceServicesSlot{s_DefaultShellDeviceServices};
// Installed once by the shell, read by whichever thread ends the process.
std::atomic<KorvaForceCrashHook> s_KorvaForceCrashHook{nullptr};
} // namespace

void KorvaForceCrash()
{
    // Loaded once into a local, so a hook cleared by another thread between the test and the call
    // cannot turn into a null call.
    if (KorvaForceCrashHook hook = s_KorvaForceCrashHook.load(std::memory_order_acquire))
    {
        hook();
        // A hook that returns hands control back to the caller and the trap is skipped.
        return;
    }
    __builtin_trap();
}

void SetKorvaForceCrashHook(KorvaForceCrashHook hook)
{
    s_KorvaForceCrashHook.store(hook, std::memory_order_release);
}

ApplicationShellServices& GetApplicationShellServices()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_ApplicationShellServicesSlot.Get();
}

ApplicationShellServices& GetApplicationShellServicesFromAnyThread()
{
    return s_ApplicationShellServicesSlot.Get();
}

void SetApplicationShellServices(ApplicationShellServices* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_ApplicationShellServicesSlot.Set(services);
}

bool IsDefaultApplicationShellServices()
{
    return s_ApplicationShellServicesSlot.IsDefault();
}

ShellDeviceServices& GetShellDeviceServices()
{
    return s_ShellDeviceServicesSlot.Get();
}

void SetShellDeviceServices(ShellDeviceServices* services)
{
    s_ShellDeviceServicesSlot.Set(services);
}

bool IsDefaultShellDeviceServices()
{
    return s_ShellDeviceServicesSlot.IsDefault();
}

int32_t ShellDeviceServices::GetProcessorCount()
{
    // The standard library may return 0 when the count is unknown, so 0 becomes 1 and 8 stays 8.
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int32_t>(count) : 1;
}
