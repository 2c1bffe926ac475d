// Internal calls of KorvaEngine.Sprite, KorvaEngine.SpriteRenderer and
// KorvaEngine.Sprites.DataUtility: sprite geometry, textures and packing, the
// renderer's colour and the values the UI library slices sprites with,
// through the sprite module's MeshServices.

#include "Runtime/Math/Vector2.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/Services/Meshes.h"

// These types stay incomplete here: the bodies only pass pointers to them and leave reading,
// writing and resolving to the bindings helpers.
struct KorvaEngine_Color;
struct KorvaEngine_Rect;
struct KorvaEngine_Sprite;
struct KorvaEngine_SpriteRenderer;
struct KorvaEngine_Texture2D;
struct KorvaEngine_Vector2;
struct KorvaEngine_Vector4;

namespace korva::icalls::KorvaEngine::Sprite
{
// A struct result goes back through the out pointer, while a scalar such as get_pixelsPerUnit's is
// returned directly.
void INTERNAL_get_rect(KorvaEngine_Sprite* self, KorvaEngine_Rect* value)
{
    bindings::WriteValue(value, GetMeshServices().SpriteGetRect(bindings::ResolveNativeObject<::Object>(self)));
}

float get_pixelsPerUnit(KorvaEngine_Sprite* self)
{
    return GetMeshServices().SpriteGetPixelsPerUnit(bindings::ResolveNativeObject<::Object>(self));
}

// The textures are loaded when first asked for.
KorvaEngine_Texture2D* get_texture(KorvaEngine_Sprite* self)
{
    // The render data names its texture by instance ID, and the wrapper lookup turns that ID into
    // the managed object to return.
    const SpriteRenderDataInfo data = GetMeshServices().SpriteGetRenderData(bindings::ResolveNativeObject<::Object>(self));
    return bindings::AsLayout<KorvaEngine_Texture2D>(GetScriptingWrapperForInstanceID(data.texture));
}

KorvaEngine_Texture2D* get_associatedAlphaSplitTexture(KorvaEngine_Sprite* self)
{
    // Reads the same render data as get_texture but follows the ID of the separate alpha texture.
    const SpriteRenderDataInfo data = GetMeshServices().SpriteGetRenderData(bindings::ResolveNativeObject<::Object>(self));
    return bindings::AsLayout<KorvaEngine_Texture2D>(GetScriptingWrapperForInstanceID(data.alphaTexture));
}

// A sprite packed tightly rather than as a rectangle has no texture rectangle.
void INTERNAL_get_textureRect(KorvaEngine_Sprite* self, KorvaEngine_Rect* value)
{
    const SpriteRenderDataInfo data = GetMeshServices().SpriteGetRenderData(bindings::ResolveNativeObject<::Object>(self));
    // Raises only when kPacked is set and kRectanglePacking is not. An unpacked sprite passes
    // whatever the second flag says, and a sprite with both flags passes too.
    if ((data.packingFlags & SpriteRenderDataInfo::kPacked) != 0 && (data.packingFlags & SpriteRenderDataInfo::kRectanglePacking) == 0)
        RaiseKorvaException("Sprite is not rectangle-packed. TextureRect is invalid.");
    bindings::WriteValue(value, data.textureRect);
}

int32_t get_packed(KorvaEngine_Sprite* self)
{
    // The internal call returns an int32_t, so the C++ bool goes through BooleanResult instead of
    // being returned as it is.
    return bindings::BooleanResult(GetMeshServices().SpriteGetPacked(bindings::ResolveNativeObject<::Object>(self)));
}

// Left, bottom, right, top.
void INTERNAL_get_border(KorvaEngine_Sprite* self, KorvaEngine_Vector4* value)
{
    bindings::WriteValue(value, GetMeshServices().SpriteGetBorder(bindings::ResolveNativeObject<::Object>(self)));
}
} // namespace korva::icalls::KorvaEngine::Sprite

namespace korva::icalls::KorvaEngine::SpriteRenderer
{
void INTERNAL_get_color(KorvaEngine_SpriteRenderer* self, KorvaEngine_Color* value)
{
    bindings::WriteValue(value, GetMeshServices().SpriteRendererGetColor(bindings::ResolveNativeObject<::Object>(self)));
}

void INTERNAL_set_color(KorvaEngine_SpriteRenderer* self, KorvaEngine_Color* value)
{
    ::Object& renderer = bindings::ResolveNativeObject<::Object>(self);
    // The renderer is resolved in a statement of its own, so it comes before the colour is read.
    // As arguments of a single call the two would run in an unspecified order.
    GetMeshServices().SpriteRendererSetColor(renderer, bindings::ReadValue<ColorRGBAf>(value));
}
} // namespace korva::icalls::KorvaEngine::SpriteRenderer

namespace korva::icalls::KorvaEngine::Sprites::DataUtility
{
void INTERNAL_CALL_GetInnerUV(KorvaEngine_Sprite* sprite, KorvaEngine_Vector4* value)
{
    bindings::WriteValue(value, GetMeshServices().GetSpriteInnerUV(bindings::ResolveNativeObject<::Object>(sprite)));
}

void INTERNAL_CALL_GetOuterUV(KorvaEngine_Sprite* sprite, KorvaEngine_Vector4* value)
{
    bindings::WriteValue(value, GetMeshServices().GetSpriteOuterUV(bindings::ResolveNativeObject<::Object>(sprite)));
}

void INTERNAL_CALL_GetPadding(KorvaEngine_Sprite* sprite, KorvaEngine_Vector4* value)
{
    bindings::WriteValue(value, GetMeshServices().GetSpritePadding(bindings::ResolveNativeObject<::Object>(sprite)));
}

// The border's horizontal and vertical sums.
void Internal_GetMinSize(KorvaEngine_Sprite* sprite, KorvaEngine_Vector2* output)
{
    // The components are left, bottom, right and top, so x pairs with z and y with w. A border of
    // (4, 2, 6, 3) gives a minimum size of 4 + 6 = 10 by 2 + 3 = 5.
    const SpriteVector4 border = GetMeshServices().SpriteGetBorder(bindings::ResolveNativeObject<::Object>(sprite));
    bindings::WriteValue(output, Vector2f(border.x + border.z, border.y + border.w));
}
} // namespace korva::icalls::KorvaEngine::Sprites::DataUtility
