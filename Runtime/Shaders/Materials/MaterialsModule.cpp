// The materials module's line of the engine module list.

#include "Runtime/Services/Shaders.h"
#include "Runtime/Shaders/Materials/MaterialHooks.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"

void RegisterMaterialsModule()
{
    // A shader provider installed before start-up (a test's fake) keeps its place.
    if (IsDefaultShaderServices())
        SetShaderServices(&GetMaterialShaderServices());
    SetShaderAssetHooks(&GetMaterialShaderAssetHooks());
}

void RemoveMaterialsModule()
{
    if (&GetShaderServices() == &GetMaterialShaderServices())
        SetShaderServices(nullptr);
    if (&GetShaderAssetHooks() == &GetMaterialShaderAssetHooks())
        SetShaderAssetHooks(nullptr);
}
