/*
 * Makes or looks up the objects GUI drawing needs and remembers each by instance ID instead of by
 * pointer. Every getter resolves its ID first, so an object destroyed elsewhere turns into a null
 * and is made or found again on the next request. Creating a material also brings the shared clip
 * texture into being, which is bound through the default pass context instead of each material.
 * ForgetGUIMaterials clears all the IDs, after which the getters start over.
 */
#include "Runtime/IMGUI/GUIMaterials.h"

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr uint32_t kGUIMaterialHideFlags = 61;
// One texel is 1/16 of the width, the 0.0625 border that ComputeGUIClipTextureMatrix assumes;
// changing the size means changing its constants too.
constexpr int32_t kGUIClipTextureSize = 16;

InstanceID s_GUIBlitMaterial = 0;
InstanceID s_GUIBlendMaterial = 0;
InstanceID s_GUITextMaterial = 0;
InstanceID s_GUIClipTexture = 0;
InstanceID s_ScriptDefaultFont = 0;
InstanceID s_BuiltinDefaultFont = 0;
InstanceID s_BuiltinSkins[3] = {};
// The skin made when the resources hold none; destroyed at clean-up.
InstanceID s_MadeSkin = 0;
// Kept when a scene load unloads unused assets.
constexpr uint32_t kGUISkinHideFlags = 4;

// Yields null for an ID whose object is gone or is of another class, so callers may use the result
// without a further type check.
template <class T> T* GUIMaterialsResolve(InstanceID id)
{
    Object* object = Object::IDToPointer(id);
    return object != nullptr && object->IsDerivedFrom(T::GetClassRecordStatic()) ? static_cast<T*>(object) : nullptr;
}

Material* GetOrMakeGUIMaterial(InstanceID& slot, const char* shaderName)
{
    if (Material* cached = GUIMaterialsResolve<Material>(slot))
        return cached;
    Shader* shader = GetShaderAssetHooks().FindShaderByName(shaderName);
    Material* material = Material::CreateMaterial(shader, kGUIMaterialHideFlags);
    // A failed creation stores 0, so the next call tries again.
    slot = material != nullptr ? material->GetInstanceID() : 0;
    EnsureGUIClipTexture();
    return material;
}

// The built-in resource "GameSkin/GameSkin.guiskin" when the resources hold a
// live skin; else a skin of the engine's GUISkin class with its own default
// styles, made once and kept across scene loads: the managed GUI cannot begin
// a pass without a default skin.
InstanceID FindOrMakeBuiltinSkin()
{
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    const InstanceID stored = resources != nullptr && resources->IsReady()
                                  ? resources->FindInstanceID(MonoBehaviour::GetClassRecordStatic(), "GameSkin/GameSkin.guiskin")
                                  : 0;
    // A stored skin counts only when its managed instance exists too; an object without one falls
    // through to making a new skin.
    if (auto* skin = dynamic_cast<MonoBehaviour*>(PPtr<Object>(stored).operator Object*());
        skin != nullptr && skin->GetInstance() != nullptr)
        return stored;
    ScriptingClassPtr klass = GetIMGUIScriptingClasses().guiSkin;
    if (klass == nullptr)
        return 0;
    ScriptingObjectPtr instance = CreateScriptableObjectFromType(GetScriptingTypeObjectOfClass(klass), true);
    Object* made = instance != nullptr ? GetCachedPtrFromScriptingWrapper(instance) : nullptr;
    if (made == nullptr)
        return 0;
    // The flag is added to those already present, and the ID is kept apart from the skin table so
    // that clean-up destroys only a skin made here, not one from the resources.
    made->SetHideFlags(made->GetHideFlags() | kGUISkinHideFlags);
    s_MadeSkin = made->GetInstanceID();
    return s_MadeSkin;
}
} // namespace

Material* GetGUIBlitMaterial()
{
    return GetOrMakeGUIMaterial(s_GUIBlitMaterial, "Hidden/Internal-GUITextureBlit");
}

Material* GetGUIBlendMaterial()
{
    return GetOrMakeGUIMaterial(s_GUIBlendMaterial, "Hidden/Internal-GUITextureClip");
}

Material* GetGUITextMaterial()
{
    return GetOrMakeGUIMaterial(s_GUITextMaterial, "Hidden/Internal-GUITextureClipText");
}

Texture2D* GetGUIClipTexture()
{
    return GUIMaterialsResolve<Texture2D>(s_GUIClipTexture);
}

void EnsureGUIClipTexture()
{
    // Does nothing while the texture lives, so it can be called with every new material. Once the
    // texture is gone, a new one is made and bound under the same name.
    if (GetGUIClipTexture() != nullptr)
        return;
    Texture2D* texture =
        CreateHiddenTexture2D("KorvaGUIClip", kGUIClipTextureSize, kGUIClipTextureSize, kTexFormatAlpha8, &GUIClipTexturePixel, 0, false);
    if (texture == nullptr)
        return;
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    s_GUIClipTexture = texture->GetInstanceID();
    FastPropertyName name;
    name.Init("_GUIClipTexture");
    GetDefaultPassContext().properties.SetTexture(name.index, texture);
}

Texture2D* CreateHiddenTexture2D(const char* name, int32_t width, int32_t height, int32_t format, GUITexturePixelFunction function,
                                 int32_t colorSpace, bool mipmaps)
{
    // The engine's built-in textures are made the same way.
    return CreateBuiltinTexture2D(name, width, height, format, function, colorSpace, mipmaps);
}

void FillTexturePixels(Texture2D& texture, GUITexturePixelFunction function)
{
    // Gives the texture its own pixel data before writing, so others sharing the data keep theirs.
    texture.UnshareTextureData();
    SharedTextureData* data = texture.GetTextureData();
    const int32_t width = texture.GetDataWidth();
    const int32_t height = texture.GetDataHeight();
    int32_t format = data != nullptr ? data->GetFormat() : texture.GetTextureFormat();
    if (format == -1)
        format = 5;
    const int32_t size = GetBytesPerPixel(format);
    uint8_t* pixel = data != nullptr ? data->GetData() : nullptr;
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            // Runs row by row with x fastest, and the pointer advances by one pixel's bytes with
            // no gap between rows. Without pixel data the function is still called for every
            // position with a null pointer, which it must test for.
            function(texture, pixel, x, y, width, height);
            if (pixel != nullptr)
                pixel += size;
        }
    }
}

void GUIClipTexturePixel(Texture2D&, uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (pixel != nullptr)
        *pixel = (x != 0 && y != 0 && x != width - 1 && y != height - 1) ? 255 : 0;
}

namespace GUIStyle
{
void SetDefaultFont(Object* font)
{
    // Only the ID is kept, so a font destroyed later drops out of the chain and text falls back to
    // the built-in one.
    s_ScriptDefaultFont = font != nullptr ? font->GetInstanceID() : 0;
}

TextRendering::Font* GetCurrentFont(const GUIStyleRecord& style)
{
    // An ID that resolves to something other than a font is passed over like a missing one.
    if (TextRendering::Font* font = GUIMaterialsResolve<TextRendering::Font>(style.font))
        return font;
    if (TextRendering::Font* font = GUIMaterialsResolve<TextRendering::Font>(s_ScriptDefaultFont))
        return font;
    return GetBuiltinDefaultFont();
}
} // namespace GUIStyle

TextRendering::Font* GetBuiltinDefaultFont()
{
    if (TextRendering::Font* font = GUIMaterialsResolve<TextRendering::Font>(s_BuiltinDefaultFont))
        return font;
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    Object* found = resources != nullptr ? resources->GetResource(TextRendering::Font::GetClassRecordStatic(), "Arial.ttf") : nullptr;
    // A failed lookup leaves 0 here, so each later call searches and logs again until a font is
    // found.
    s_BuiltinDefaultFont = found != nullptr ? found->GetInstanceID() : 0;
    TextRendering::Font* font = GUIMaterialsResolve<TextRendering::Font>(s_BuiltinDefaultFont);
    if (font == nullptr)
        LogString("Couldn't load default font or font material!");
    return font;
}

Object* GetBuiltinGUISkin(int32_t index)
{
    // The first slot is refilled whenever its object is gone, whichever index was asked for and
    // before the range check.
    if (Object::IDToPointer(s_BuiltinSkins[0]) == nullptr)
        s_BuiltinSkins[0] = FindOrMakeBuiltinSkin();
    if (index < 0 || index >= 3)
        return nullptr;
    return Object::IDToPointer(s_BuiltinSkins[index]);
}

namespace GUIUtility
{
Object* GetDefaultSkin()
{
    return GetBuiltinGUISkin(0);
}
} // namespace GUIUtility

void ForgetGUIMaterials()
{
    // The made skin is destroyed while its ID is still known. The materials, the clip texture and
    // the fonts are only forgotten.
    if (Object* made = Object::IDToPointer(s_MadeSkin))
        DestroySingleObject(made);
    s_MadeSkin = 0;
    s_GUIBlitMaterial = s_GUIBlendMaterial = s_GUITextMaterial = s_GUIClipTexture = 0;
    s_ScriptDefaultFont = s_BuiltinDefaultFont = 0;
    s_BuiltinSkins[0] = s_BuiltinSkins[1] = s_BuiltinSkins[2] = 0;
}
