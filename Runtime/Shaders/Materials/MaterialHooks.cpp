/*
 * Forwards calls arriving through the shader asset hooks and the shader services to Material and
 * to the shader name map. Neither class keeps state of its own. Each getter returns one
 * function-local static, built on first use, so its address stays the same and the materials
 * module can compare it when it removes itself.
 */
#include "Runtime/Shaders/Materials/MaterialHooks.h"

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"

Shader* MaterialShaderAssetHooks::FindShaderByName(const char* name)
{
    const ScriptMapper* mapper = GetScriptMapper();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

// The leading :: selects the free function; without it the name would resolve to this method,
// which would call itself without end.
void MaterialShaderAssetHooks::ReplaceShaderInMaterials(Shader* shader)
{
    ::ReplaceShaderInMaterials(shader);
}

ShaderAssetHooks& GetMaterialShaderAssetHooks()
{
    static MaterialShaderAssetHooks hooks;
    return hooks;
}

// A null name and a registry that is not set up both give kNone, so the result alone does not tell
// the two apart.
int32_t MaterialShaderServices::ShaderPropertyNameToID(ScriptingStringPtr name)
{
    // Without the registry a request would be queued with our temporary text.
    if (name == nullptr || !FastPropertyName::IsRegistryInitialized())
        return FastPropertyName::kNone;
    FastPropertyName property;
    property.Init(ScriptingStringToEngineString(name).c_str());
    return property.index;
}

Object* MaterialShaderServices::MaterialCreateCopy(Material& source, uint32_t hideFlags)
{
    return Material::CreateCopy(source, hideFlags);
}

void MaterialShaderServices::MaterialSetFloat(Material& material, int32_t propertyID, float value)
{
    material.SetFloat(propertyID, value);
}

bool MaterialShaderServices::MaterialHasProperty(Material& material, int32_t propertyID)
{
    return material.HasProperty(propertyID);
}

Object* MaterialShaderServices::MaterialGetTexture(Material& material, int32_t propertyID)
{
    return material.GetTexture(propertyID);
}

void MaterialShaderServices::MaterialEnableKeyword(Material& material, const EngineString& keyword)
{
    material.EnableKeyword(keyword.c_str());
}

void MaterialShaderServices::MaterialDisableKeyword(Material& material, const EngineString& keyword)
{
    material.DisableKeyword(keyword.c_str());
}

void MaterialShaderServices::ClearAllMaterialProperties()
{
    dynamic_array<Object*> materials(MemLabel::TempAlloc);
    // The search is limited to the Material class, which is what makes the static_cast on each
    // plain Object pointer below valid.
    Object::FindObjectsOfType(Material::GetClassRecordStatic(), materials, false);
    for (Object* material : materials)
        static_cast<Material*>(material)->ClearProperties();
}

ShaderServices& GetMaterialShaderServices()
{
    static MaterialShaderServices services;
    return services;
}
