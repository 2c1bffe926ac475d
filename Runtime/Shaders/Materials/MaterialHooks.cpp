#include "Runtime/Shaders/Materials/MaterialHooks.h"

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Shaders/Materials/Material.h"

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
