// The canvas's default materials.

#include "Runtime/Canvas/Canvas.h"

#include "Runtime/ErrorShader/ErrorShader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"

namespace
{
constexpr uint32_t kDefaultMaterialHideFlags = 61;

// One lazily made material. It is remembered by instance ID, not by pointer, so a destroyed
// material is noticed at the next request and made again.
struct DefaultUIMaterial
{
    const char* shaderName;
    const char* materialName;
    InstanceID made;
};
DefaultUIMaterial s_Default = {"UI/Default", "Default UI Material", 0};
DefaultUIMaterial s_ETC1 = {"UI/DefaultETC1", "ETC1 Supported UI Material", 0};

Material* GetOrMake(DefaultUIMaterial& entry)
{
    if (auto* live = dynamic_cast<Material*>(Object::IDToPointer(entry.made)))
        return live;
    Shader* shader = GetShaderAssetHooks().FindShaderByName(entry.shaderName);
    // A shader that is not found is replaced by the error shader, and the material is then cached
    // as usual, so the lookup is not repeated while that material lives.
    Material* material = Material::CreateMaterial(shader != nullptr ? shader : GetErrorShader(), kDefaultMaterialHideFlags);
    if (material != nullptr)
        material->SetName(entry.materialName);
    // A failed creation stores 0, so the next call tries again.
    entry.made = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}
} // namespace

namespace UI
{
Material* Canvas::GetDefaultCanvasMaterial()
{
    return GetOrMake(s_Default);
}

Material* Canvas::GetETC1SupportedCanvasMaterial()
{
    return GetOrMake(s_ETC1);
}
} // namespace UI
