#include "Runtime/Shaders/Materials/MaterialHooks.h"

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"

Shader* MaterialShaderAssetHooks::FindShaderByName(const char* name)
{
    const ScriptMapper* mapper = GetScriptMapper();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

void MaterialShaderAssetHooks::ReplaceShaderInMaterials(Shader* shader)
{
    ::ReplaceShaderInMaterials(shader);
}

ShaderAssetHooks& GetMaterialShaderAssetHooks()
{
    static MaterialShaderAssetHooks hooks;
    return hooks;
}

void MaterialShaderServices::ClearAllMaterialProperties()
{
    dynamic_array<Object*> materials(MemLabel::TempAlloc);
    Object::FindObjectsOfType(Material::GetClassRecordStatic(), materials, false);
    for (Object* material : materials)
        static_cast<Material*>(material)->ClearProperties();
}

ShaderServices& GetMaterialShaderServices()
{
    static MaterialShaderServices services;
    return services;
}
