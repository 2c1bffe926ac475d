// Internal calls of KorvaEngine.Texture, Texture2D and RenderTexture: sizes,
// wrap mode and texel size, textures made by scripts, the white texture and
// bilinear samples, through the texture module's TextureServices.

#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/ConstructedObjects.h"
#include "Runtime/Services/Textures.h"

// Script calls on textures are resolved to engine objects and answered by the texture services,
// with nothing cached between calls. The getters are single forwarded queries. Internal_Create is
// the one function with a sequence to keep: construct, register, initialise, set the colour space,
// then bind to the script object.
struct KorvaEngine_Color;
struct KorvaEngine_RenderTexture;
struct KorvaEngine_Texture;
struct KorvaEngine_Texture2D;
struct KorvaEngine_Vector2;

namespace
{
// Values handed to TextureSetColorSpace. Linear is 0 here, the reverse of the script's linear
// flag, so the flag cannot be passed straight through.
constexpr int32_t kTextureLinearColorSpace = 0;
constexpr int32_t kTextureGammaColorSpace = 1;
} // namespace

namespace korva::icalls::KorvaEngine::Texture
{
int32_t Internal_GetWidth(KorvaEngine_Texture* t)
{
    return GetTextureServices().TextureGetDataWidth(bindings::ResolveNativeObject<::Object>(t));
}

int32_t Internal_GetHeight(KorvaEngine_Texture* t)
{
    return GetTextureServices().TextureGetDataHeight(bindings::ResolveNativeObject<::Object>(t));
}

int32_t get_wrapMode(KorvaEngine_Texture* self)
{
    return GetTextureServices().TextureGetWrapMode(bindings::ResolveNativeObject<::Object>(self));
}

void INTERNAL_get_texelSize(KorvaEngine_Texture* self, KorvaEngine_Vector2* value)
{
    // The result is a pair of values, so it is written through the pointer instead of being
    // returned.
    bindings::WriteValue(value, GetTextureServices().TextureGetTexelSize(bindings::ResolveNativeObject<::Object>(self)));
}
} // namespace korva::icalls::KorvaEngine::Texture

namespace korva::icalls::KorvaEngine::Texture2D
{
// A texture the module refuses to initialise is destroyed before the raise,
// so nothing of it is left.
void Internal_Create(KorvaEngine_Texture2D* mono, int32_t width, int32_t height, int32_t format, int32_t mipmap, int32_t linear,
                     intptr_t nativeTex)
{
    TextureServices& services = GetTextureServices();
    ::Object* texture = services.ConstructTexture2D(MemLabel::BaseObject, kCreateObjectDefault);
    // If construction yields nothing, the function returns quietly and the script object stays
    // unbound.
    if (texture == nullptr)
        return;
    // Registration comes before initialisation, so the failure branch below destroys an object
    // that is already registered.
    bindings::RegisterConstructedObject(*texture);
    if (!services.TextureInitTexture(*texture, width, height, format, mipmap != 0, 1, -1, nativeTex))
    {
        DestroySingleObject(texture);
        // The raise has to leave the function, since the lines that follow would otherwise use the
        // destroyed texture.
        RaiseKorvaException("Failed to create texture because of invalid parameters.");
    }
    // Maps the script's flag to the constant: linear 1 gives 0, and linear 0 gives 1.
    services.TextureSetColorSpace(*texture, linear != 0 ? kTextureLinearColorSpace : kTextureGammaColorSpace);
    // Binding comes last, so the script object is attached only to a texture that is initialised
    // and has its colour space. After a failed initialisation it is never attached.
    bindings::BindAndAwakeConstructedObject(bindings::AsScriptingObject(mono), *texture);
}

KorvaEngine_Texture2D* get_whiteTexture()
{
    return bindings::WrapperAs<KorvaEngine_Texture2D>(GetTextureServices().GetWhiteTexture());
}

// Image 0; a texture whose pixels are not kept raises with its name.
void INTERNAL_CALL_GetPixelBilinear(KorvaEngine_Texture2D* self_, float u, float v, KorvaEngine_Color* value)
{
    ::Object& texture = bindings::ResolveNativeObject<::Object>(self_);
    TextureServices& services = GetTextureServices();
    // Readability is tested before the sample is taken, and value is left unwritten when the test
    // fails.
    if (!services.TextureIsReadable(texture))
        RaiseKorvaException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture "
                            "readable in the Texture Import Settings.",
                            texture.GetName());
    bindings::WriteValue(value, services.Texture2DGetPixelBilinear(texture, 0, u, v));
}
} // namespace korva::icalls::KorvaEngine::Texture2D

namespace korva::icalls::KorvaEngine::RenderTexture
{
// Render textures have their own size queries in the services, separate from the data width and
// height used for other textures.
int32_t Internal_GetWidth(KorvaEngine_RenderTexture* mono)
{
    return GetTextureServices().RenderTextureGetWidth(bindings::ResolveNativeObject<::Object>(mono));
}

int32_t Internal_GetHeight(KorvaEngine_RenderTexture* mono)
{
    return GetTextureServices().RenderTextureGetHeight(bindings::ResolveNativeObject<::Object>(mono));
}
} // namespace korva::icalls::KorvaEngine::RenderTexture
