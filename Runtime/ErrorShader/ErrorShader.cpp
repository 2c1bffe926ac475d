/*
 * Finds two built-in shaders by name, remembers them by instance id, and answers the shader
 * services with them. Both getters share one cached lookup, and the error shader also supplies the
 * default parsed shader whenever none is set. Pass counting and pass application start from a
 * shader's active sub-shader, so they agree on which passes exist. ReleaseErrorShader returns both
 * caches to their starting state, after which lookups begin afresh.
 */
#include "Runtime/ErrorShader/ErrorShader.h"

#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Services/Shaders.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Quenlar/QuenlarHooks.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Kept by identifier: once a shader is destroyed the cache no longer finds it
// and the next call asks the built-in resources again. A filled table that
// lacks the shader lacks it until graphics start again, so it is asked (and
// its absence logged) once; materials ask on every build.
struct BuiltinShaderCache
{
    // Zero means nothing is cached. The getters stop asking once missing is true, until the cache
    // is reset.
    InstanceID instanceID = 0;
    bool missing = false;
};
BuiltinShaderCache s_ErrorShader;
BuiltinShaderCache s_ClearShader;

Shader* LoadBuiltinShader(BuiltinShaderCache& cache, const char* name)
{
    // A live cached shader is returned before the manager is looked at, so it is still found when
    // there is no manager.
    if (Object* cached = Object::IDToPointer(cache.instanceID))
        return static_cast<Shader*>(cached);
    BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr();
    if (builtins == nullptr || cache.missing)
        return nullptr;
    Object* shader = builtins->GetResource(Shader::GetClassRecordStatic(), name);
    cache.instanceID = shader != nullptr ? shader->GetInstanceID() : 0;
    // A failure counts as final only when the built-in resources are ready. A lookup made before
    // that leaves missing false, so the next call tries again.
    cache.missing = shader == nullptr && builtins->IsReady();
    return static_cast<Shader*>(shader);
}

const Quenlar::SubShader* ActiveSubShaderOf(Shader& shader)
{
    const Quenlar::ParsedShader* parsed = shader.GetParsedShader();
    return parsed != nullptr ? parsed->GetActiveSubShader() : nullptr;
}

} // namespace

Shader* GetErrorShader()
{
    Shader* shader = LoadBuiltinShader(s_ErrorShader, "Internal-ErrorShader.shader");
    // Tested on cached hits too: if the default was released on its own, the next call sets it
    // again.
    if (shader != nullptr && GetDefaultParsedShader() == nullptr)
        SetDefaultParsedShaderFrom(*shader);
    return shader;
}

Shader* GetLoadedErrorShader()
{
    return static_cast<Shader*>(Object::IDToPointer(s_ErrorShader.instanceID));
}

void SetErrorShader(Shader* shader)
{
    // Passing null empties the cache and clears missing too, so the next GetErrorShader asks the
    // built-in resources again.
    s_ErrorShader = {shader != nullptr ? shader->GetInstanceID() : 0, false};
    if (shader != nullptr && GetDefaultParsedShader() == nullptr)
        SetDefaultParsedShaderFrom(*shader);
}

Shader* GetClearShader()
{
    return LoadBuiltinShader(s_ClearShader, "Internal-Clear.shader");
}

void ReleaseErrorShader()
{
    // Must run before the caches are reset, because the cached id is what finds the shader here.
    ReleaseDefaultParsedShader(static_cast<Shader*>(Object::IDToPointer(s_ErrorShader.instanceID)));
    s_ErrorShader = {};
    s_ClearShader = {};
}

Shader* ShaderAssetServices::GetClearShader()
{
    // The leading :: selects the free function; without it this method would call itself without
    // end.
    return ::GetClearShader();
}

int32_t ShaderAssetServices::GetActiveSubShaderPassCount(Shader& shader)
{
    const Quenlar::SubShader* active = ActiveSubShaderOf(shader);
    return active != nullptr ? active->m_PassCount : 0;
}

const void* ShaderAssetServices::ApplyPass(Shader& shader, int32_t passIndex, const ShaderPropertySheet* properties)
{
    const Quenlar::SubShader* active = ActiveSubShaderOf(shader);
    ShaderPassContext* context = GetDefaultPassContextPtr();
    // With three passes, indexes 0 to 2 go on, while 3 and -1 return null before a pass is
    // touched.
    if (active == nullptr || context == nullptr || passIndex < 0 || static_cast<size_t>(passIndex) >= active->m_Passes.size())
        return nullptr;
    // Made once; a pass applied without properties reads the global ones only.
    static ShaderPropertySheet* s_NoProperties = new ShaderPropertySheet(MemLabel::Shader);
    return active->m_Passes[static_cast<size_t>(passIndex)]->ApplyPass(0, properties != nullptr ? *properties : *s_NoProperties, *context,
                                                                       &shader, nullptr, nullptr);
}

void ShaderAssetServices::ShaderFrameCleanup()
{
    CleanupShadersAtFrameEnd();
}

ShaderServices& GetShaderAssetServices()
{
    static ShaderAssetServices services;
    return services;
}

void ShaderAssetServices::SetGlobalShaderTime()
{
    ::SetGlobalShaderTime(-1.0f);
}

void ShaderAssetServices::ForgetGrabPassTextures()
{
    Quenlar::GetGrabPassHooks().ForgetGrabPassTextures();
}
