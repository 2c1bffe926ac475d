/*
 * Holds two managed-runtime providers in separate slots, split by the threads that may ask for
 * them. The main-thread pair of getter and setter asserts its thread, while the loading pair
 * leaves that out.
 */
#include "Runtime/Services/Scripting.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Logging/Assert.h"

namespace
{
ILoadingScriptingServices s_DefaultLoadingScriptingServices;
ServiceSlot<ILoadingScriptingServices> s_LoadingScriptingServicesSlot{s_DefaultLoadingScriptingServices};
ScriptingServices s_DefaultScriptingServices;
ServiceSlot<ScriptingServices> s_ScriptingServicesSlot{s_DefaultScriptingServices};
} // namespace

ILoadingScriptingServices& GetLoadingScriptingServices()
{
    // No thread assertion, because the loading thread calls this too; the slot's acquire load
    // pairs with the release store in its setter.
    return s_LoadingScriptingServicesSlot.Get();
}

void SetLoadingScriptingServices(ILoadingScriptingServices* services)
{
    s_LoadingScriptingServicesSlot.Set(services);
}

bool IsDefaultLoadingScriptingServices()
{
    return s_LoadingScriptingServicesSlot.IsDefault();
}

ScriptingServices& GetScriptingServices()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_ScriptingServicesSlot.Get();
}

void SetScriptingServices(ScriptingServices* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_ScriptingServicesSlot.Set(services);
}

bool IsDefaultScriptingServices()
{
    return s_ScriptingServicesSlot.IsDefault();
}
