// The shader assets' line of the engine module list.

#include "Runtime/Shaders/Quenlar/QuenlarHooks.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"

void RegisterShadersModule()
{
    // Pass application, below the shader assets, falls back on their error pass.
    Quenlar::SetShaderFallbackHooks(&GetShaderAssetFallbackHooks());
}

void RemoveShadersModule()
{
    Quenlar::SetShaderFallbackHooks(nullptr);
}
