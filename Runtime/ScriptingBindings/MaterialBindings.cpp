// Internal calls of KorvaEngine.Shader and KorvaEngine.Material: property
// identifiers, material copies, float properties, textures and keywords,
// through the shader module's ShaderServices.

#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/Services/Shaders.h"
#include "Runtime/Shaders/Materials/Material.h"

struct KorvaEngine_Material;
struct KorvaEngine_Texture;

namespace korva::icalls::KorvaEngine::Shader
{
// -1 for a null name.
int32_t PropertyToID(System_String* name)
{
    return GetShaderServices().ShaderPropertyNameToID(reinterpret_cast<ScriptingStringPtr>(name));
}
} // namespace korva::icalls::KorvaEngine::Shader

namespace korva::icalls::KorvaEngine::Material
{
// The copy of a required source, with hide flags 0, bound to the new wrapper.
void Internal_CreateWithMaterial(KorvaEngine_Material* mono, KorvaEngine_Material* source)
{
    ::Material& original = bindings::ResolveNativeObject<::Material>(source);
    if (::Object* copy = GetShaderServices().MaterialCreateCopy(original, 0))
        ConnectScriptingWrapperToObject(bindings::AsScriptingObject(mono), *copy);
}

KorvaEngine_Texture* GetTexture(KorvaEngine_Material* self, int32_t nameID)
{
    return bindings::WrapperAs<KorvaEngine_Texture>(
        GetShaderServices().MaterialGetTexture(bindings::ResolveNativeObject<::Material>(self), nameID));
}

void SetFloat(KorvaEngine_Material* self, int32_t nameID, float value)
{
    GetShaderServices().MaterialSetFloat(bindings::ResolveNativeObject<::Material>(self), nameID, value);
}

int32_t HasProperty(KorvaEngine_Material* self, int32_t nameID)
{
    return bindings::BooleanResult(GetShaderServices().MaterialHasProperty(bindings::ResolveNativeObject<::Material>(self), nameID));
}

void EnableKeyword(KorvaEngine_Material* self, System_String* keyword)
{
    ::Material& material = bindings::ResolveNativeObject<::Material>(self);
    GetShaderServices().MaterialEnableKeyword(material, bindings::ToEngineString(keyword));
}

void DisableKeyword(KorvaEngine_Material* self, System_String* keyword)
{
    ::Material& material = bindings::ResolveNativeObject<::Material>(self);
    GetShaderServices().MaterialDisableKeyword(material, bindings::ToEngineString(keyword));
}
} // namespace korva::icalls::KorvaEngine::Material
