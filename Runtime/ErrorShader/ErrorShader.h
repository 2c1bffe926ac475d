#pragma once

#include <cstdint>

#include "Runtime/Services/Shaders.h"

class Shader;

// The built-in error shader, "Internal-ErrorShader.shader" of the default
// resources: loaded on first use and cached; its first load makes its parsed
// form the default that unsupported shaders use. Null, after the built-in
// resources' message, when it cannot be loaded. Main thread.
Shader* GetErrorShader();
// The cached error shader while it is alive; null otherwise (also while it
// is being destroyed). Never loads it.
Shader* GetLoadedErrorShader();
// Hosts that load the built-in shaders themselves (tests, tools) name the
// error shader: it is cached as if loaded, and its form becomes the default.
void SetErrorShader(Shader* shader);
// "Internal-Clear.shader", loaded once and cached the same way.
Shader* GetClearShader();
// Graphics shutdown: frees the default parsed form and forgets both caches.
// The next call asks the built-in resources again.
void ReleaseErrorShader();

// The shader assets' answers to the shader services: the clear shader and
// its passes, and the end-of-frame shader clean-up. The materials' answers
// (RegisterMaterialsModule installs them) build on these.
class ShaderAssetServices : public ShaderServices
{
public:
    Shader* GetClearShader() override;
    int32_t GetActiveSubShaderPassCount(Shader& shader) override;
    const void* ApplyPass(Shader& shader, int32_t passIndex, const ShaderPropertySheet* properties) override;
    void ShaderFrameCleanup() override;
    void SetGlobalShaderTime() override;
    void ForgetGrabPassTextures() override;
};
ShaderServices& GetShaderAssetServices();
