// The canvas's default materials.

#include "Runtime/Canvas/Canvas.h"

#include <cstring>

#include "Runtime/ErrorShader/ErrorShader.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"

namespace
{
constexpr uint32_t kDefaultMaterialHideFlags = 61;

struct DefaultUIMaterial
{
    const char* shaderName;
    // Where korva-data writes the shader in the default resources.
    int64_t localIdentifier;
    const char* materialName;
    InstanceID made;
};
DefaultUIMaterial s_Default = {"UI/Default", 30002, "Default UI Material", 0};
DefaultUIMaterial s_ETC1 = {"UI/DefaultETC1", 30004, "ETC1 Supported UI Material", 0};

// The shader by name through the shader name map; without one that knows it,
// the default resources' shader at its identifier when its name agrees.
Shader* FindUIShader(const DefaultUIMaterial& entry)
{
    if (Shader* named = GetShaderAssetHooks().FindShaderByName(entry.shaderName))
        return named;
    const BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr();
    if (builtins == nullptr || !builtins->IsReady())
        return nullptr;
    const InstanceID id = GetPersistentManager().InstanceIDFromPathAndLocalID(BuiltinResourceManager::kResourceFile, entry.localIdentifier);
    auto* shader = dynamic_cast<Shader*>(static_cast<Object*>(PPtr<Object>(id)));
    return shader != nullptr && std::strcmp(shader->GetName(), entry.shaderName) == 0 ? shader : nullptr;
}

Material* GetOrMake(DefaultUIMaterial& entry)
{
    if (auto* live = dynamic_cast<Material*>(Object::IDToPointer(entry.made)))
        return live;
    Shader* shader = FindUIShader(entry);
    Material* material = Material::CreateMaterial(shader != nullptr ? shader : GetErrorShader(), kDefaultMaterialHideFlags);
    if (material != nullptr)
        material->SetName(entry.materialName);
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
