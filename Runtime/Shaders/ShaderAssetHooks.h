#pragma once

class Shader;
namespace Quenlar
{
class ShaderFallbackHooks;
}

// What shader assets need of the shader name map and of materials, until
// those modules install their own: no shader is found by name, and no
// material is re-pointed. Main thread.
class ShaderAssetHooks
{
public:
    virtual ~ShaderAssetHooks() = default;
    // The shader of the name, or null.
    virtual Shader* FindShaderByName(const char* /*name*/) { return nullptr; }
    // Material data that refers to the shader (null: to none) then refers to
    // the error shader.
    virtual void ReplaceShaderInMaterials(Shader* /*shader*/) {}
};
ShaderAssetHooks& GetShaderAssetHooks();
// Null restores the default.
void SetShaderAssetHooks(ShaderAssetHooks* hooks);

// Pass application's fallback: the default parsed form's first pass (the
// error shader's) and the end-of-frame queues. RegisterShadersModule installs it.
Quenlar::ShaderFallbackHooks& GetShaderAssetFallbackHooks();
