/*
 * Keeps one replaceable pointer to the shader services; installing null selects the static
 * default, so the getter's reference is always bound.
 */
#include "Runtime/ScriptingBindings/Services/ShaderServices.h"

namespace
{
ShaderServices s_DefaultShaderServices;
ShaderServices* s_ShaderServices = &s_DefaultShaderServices;
} // namespace

ShaderServices& GetShaderServices()
{
    return *s_ShaderServices;
}

void SetShaderServices(ShaderServices* services)
{
    s_ShaderServices = services != nullptr ? services : &s_DefaultShaderServices;
}
