/*
 * Gives out the shell's device services through a replaceable pointer that goes back to a default
 * on null, and ends the process on request through an installed hook.
 */
#include "Runtime/ScriptingBindings/Services/ShellDeviceServices.h"

#include <atomic>

namespace
{
ShellDeviceServices s_DefaultShellDeviceServices;
ShellDeviceServices* s_ShellDeviceServices = &s_DefaultShellDeviceServices;
// Installed once by the shell, read by whichever thread ends the process.
std::atomic<KorvaForceCrashHook> s_KorvaForceCrashHook{nullptr};
} // namespace

ShellDeviceServices& GetShellDeviceServices()
{
    return *s_ShellDeviceServices;
}

void SetShellDeviceServices(ShellDeviceServices* services)
{
    s_ShellDeviceServices = services != nullptr ? services : &s_DefaultShellDeviceServices;
}

void KorvaForceCrash()
{
    if (KorvaForceCrashHook hook = s_KorvaForceCrashHook.load(std::memory_order_acquire))
    {
        hook();
        return;
    }
    // Reached only with no hook installed; a hook that returns sends control back to the caller.
    __builtin_trap();
}

void SetKorvaForceCrashHook(KorvaForceCrashHook hook)
{
    s_KorvaForceCrashHook.store(hook, std::memory_order_release);
}
