/*
 * Holds the process-wide shader and material provider in one slot whose initial default changes
 * nothing, with the getter and setter both asserting the main thread.
 */
#include "Runtime/Services/Shaders.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Logging/Assert.h"

namespace
{
ShaderServices s_DefaultShaderServices;
ServiceSlot<ShaderServices> s_ShaderServicesSlot{s_DefaultShaderServices};
} // namespace

ShaderServices& GetShaderServices()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_ShaderServicesSlot.Get();
}

void SetShaderServices(ShaderServices* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_ShaderServicesSlot.Set(services);
}

bool IsDefaultShaderServices()
{
    return s_ShaderServicesSlot.IsDefault();
}
