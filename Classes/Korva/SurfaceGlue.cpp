/*
 * Ties a display's native OpenGL ES or Metal objects to the engine's surface records, makes a pair
 * of records the back buffer, and draws the final blit to the system's buffer. The selected
 * rendering API decides which back end does the work. Functions that build a record create one
 * when given null and otherwise refill the one passed in, so callers must go on with the returned
 * pointer. Calls that touch the device need its thread ownership, which
 * ScopedDisplayDeviceOwnership borrows when another thread holds it.
 */
#include "Classes/Korva/SurfaceGlue.h"

#include <algorithm>

#include "Classes/Korva/DisplayManager.h"
#include "Classes/Korva/EAGLShellServices.h"
#include "Classes/Korva/ScreenManagerIPhone.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Platform/Metal/MetalResources.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalDisplay.h"
#include "Runtime/GfxDevice/metal/MetalBlitter.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESFactory.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Textures/LowerResBlitTexture.h"

bool KorvaGetDisableDepthAndStencil()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->disableDepthAndStencilBuffers;
}

int32_t KorvaGetDesiredSampleCount(int32_t defaultCount)
{
    QualityServices& quality = GetQualityServices();
    // The default counts only when there are no quality settings, and it is clamped too: 8 becomes
    // 4 and -1 becomes 0.
    const int32_t count = quality.HasQualitySettings() ? quality.GetCurrentQualityLevel().antiAliasing : defaultCount;
    return std::clamp(count, 0, 4);
}

bool KorvaIsLinearColorSpace()
{
    constexpr int32_t kLinear = 1;
    return GetActiveColorSpace() == kLinear;
}

void InstallSurfaceSettingsAnswers()
{
    // The answers are functions, not values. Installing them reads no setting, so it can happen
    // before the player settings exist, and a later question gets the state of that moment.
    DisplaySettingsAnswers answers;
    answers.isLinearColorSpace = KorvaIsLinearColorSpace;
    answers.disableDepthAndStencil = KorvaGetDisableDepthAndStencil;
    SetDisplaySettingsAnswers(answers);
}

namespace
{
bool MetalSelected()
{
    return GetEAGLShellServices().GetSelectedRenderingAPI() == apiMetal;
}
} // namespace

// Ownership is taken only when a device exists and this thread does not own it yet. m_Acquired
// records that, so the destructor gives back just what this object took, and a caller that already
// owned the device keeps it.
ScopedDisplayDeviceOwnership::ScopedDisplayDeviceOwnership() : m_Acquired(IsGfxDevice() && !IsRealGfxDeviceThreadOwner())
{
    if (m_Acquired)
        GetGfxDevice().AcquireThreadOwnership();
}

ScopedDisplayDeviceOwnership::~ScopedDisplayDeviceOwnership()
{
    if (m_Acquired)
        GetGfxDevice().ReleaseThreadOwnership();
}

void KorvaSetDisplayBackBuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (color == nullptr)
        return;
    // A host without a device still learns the size the engine renders at.
    const bool device = IsGfxDevice();
    // Lives until the function returns, so the back buffer change and the SetRenderTargets call at
    // the end both run under the same ownership.
    const ScopedDisplayDeviceOwnership ownership;
    if (device && MetalSelected())
    {
        // The records are the Metal device's own, as its frames take them.
        if (auto* metal = dynamic_cast<GfxDeviceMetal*>(&GetRealGfxDevice()))
            metal->SetDisplayBackBufferMetal(color, depth);
    }
    else if (device)
        SetDisplayBackBufferGLES(GetRealGfxDevice(), color, depth);
    UpdateRenderingResolution(color->width, color->height);
    if (device)
        GraphicsHelper::SetRenderTargets(GetRealGfxDevice(), 1, &color, depth, 0, -1, 0, 0);
}

RenderSurfaceBase* WrapNativeTextureMTL(RenderSurfaceBase* surface, bool isColor, MTLTexture* texture, const DisplaySurfaceDesc& desc)
{
    // Registered first because the record is then filled with this identifier. A null texture is
    // described with pixel format 0.
    const TextureID id = RegisterNativeMetalTexture(surface, texture);
    surface = UpdateRenderSurfaceFromNativeMetal(surface, isColor, 2, id, texture != nullptr ? texture->pixelFormat() : 0, 0, desc);
    return surface;
}

RenderSurfaceBase* WrapColorTextureMTL(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* resolveTexture,
                                       const DisplaySurfaceDesc& desc)
{
    surface = WrapNativeTextureMTL(surface, true, texture, desc);
    // Uses the pointer the wrap returned: when null was passed in, the record exists only from
    // that call on.
    SetDisplaySurfaceTexturesMetal(surface, texture, resolveTexture);
    return surface;
}

RenderSurfaceBase* WrapDepthTextureMTL(RenderSurfaceBase* surface, MTLTexture* depthTexture, MTLTexture* stencilTexture,
                                       const DisplaySurfaceDesc& desc)
{
    surface = WrapNativeTextureMTL(surface, false, depthTexture, desc);
    // The second slot, which holds the resolve texture for a colour surface, takes the stencil
    // texture here.
    SetDisplaySurfaceTexturesMetal(surface, depthTexture, stencilTexture);
    return surface;
}

RenderSurfaceBase* CreateEngineSurfaceGLES(RenderSurfaceBase* surface, bool isColor, uint32_t glTexture, uint32_t glRenderbuffer,
                                           uint32_t internalFormat, const DisplaySurfaceDesc& desc)
{
    // Starts as the record's present identifier, or 0 for a new record. With a GL texture the
    // registration supplies the identifier; with a renderbuffer an old identifier is deleted and
    // set to 0.
    TextureID texture = surface != nullptr ? surface->textureID : 0;
    if (glTexture != 0)
        texture = RegisterGLTextureForSurface(surface, glTexture);
    else if (texture != 0 && IsGfxDevice())
    {
        // A record moving from a texture to a renderbuffer (an off-screen
        // target dropped) must not keep naming the released texture.
        GetRealGfxDevice().DeleteTexture(texture);
        texture = 0;
    }
    return FillGLESRenderSurface(surface, isColor, 2, texture, glRenderbuffer, internalFormat, 0, desc);
}

RenderSurfaceBase* CreateEmptyEngineSurface(RenderSurfaceBase* surface, bool isColor, const DisplaySurfaceDesc& desc)
{
    const int32_t api = GetEAGLShellServices().GetSelectedRenderingAPI();
    if (surface == nullptr)
    {
        if (api == apiMetal)
            return CreateRenderSurfaceForNativeMetal(isColor, desc);
        return api == apiOpenGLES2 || api == apiOpenGLES3 ? CreateGLESRenderSurface(isColor, desc) : nullptr;
    }
    // The record is reused, so pointers to it stay valid. The texture must be deleted while
    // textureID still names it, which is why the fields are rewritten only afterwards.
    if (surface->textureID != 0 && IsGfxDevice())
        GetRealGfxDevice().DeleteTexture(surface->textureID);
    ForgetGLESFramebuffersOf(surface);
    // The textures it wrapped are let go with its identifier.
    if (api == apiMetal)
        SetDisplaySurfaceTexturesMetal(surface, nullptr, nullptr);
    surface->textureID = 0;
    // Only the size and the back buffer flag come from the descriptor; an emptied surface is
    // single-sampled whatever the descriptor asks for.
    surface->width = desc.width;
    surface->height = desc.height;
    surface->depth = 0;
    surface->samples = 1;
    surface->flags = 64;
    surface->dimension = 2;
    surface->colorSurface = isColor ? 1 : 0;
    surface->backBuffer = static_cast<uint8_t>(desc.backBuffer);
    return surface;
}

void DestroyEngineSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr || !IsGfxDevice())
        return;
    if (MetalSelected())
    {
        // On Metal this one call does the whole job, so the steps below serve the other APIs only.
        DestroyDisplaySurfaceMetal(surface);
        return;
    }
    if (surface->textureID != 0)
        GetRealGfxDevice().DeleteTexture(surface->textureID);
    surface->textureID = 0;
    ForgetGLESDisplaySurface(surface);
    // The record goes back to the device last, since the lines above still read and write it. The
    // caller's pointer must not be used afterwards.
    GetGfxDevice().DeallocRenderSurface(surface);
}

bool KorvaDisplayBlitsToSRGB()
{
    // Without known capabilities the answer is false, even in linear colour space.
    const GraphicsCaps* caps = GetGraphicsCaps();
    return KorvaIsLinearColorSpace() && caps != nullptr && caps->hasSRGBReadWrite;
}

void SetBlitTextureSource(LowerResBlitTexture& blitTexture, int32_t api, TextureID source, int32_t width, int32_t height)
{
    // A size of 0 or less gives a texel size of 0 instead of a division by zero. A 1024 by 512
    // source gets 1/1024 and 1/512, on Metal 1/1024 and -1/512.
    const float texelHeight = height > 0 ? 1.0f / static_cast<float>(height) : 0.0f;
    blitTexture.SetSurfaceSize(width, height, width > 0 ? 1.0f / static_cast<float>(width) : 0.0f,
                               api == apiMetal ? -texelHeight : texelHeight);
    // The source identifier is unused on Metal, so BlitToSystemBufferMetal passes 0 and binds the
    // texture itself.
    if (api != apiMetal)
        PointGLESTextureAt(blitTexture.GetTextureID(), source);
}

namespace
{
// The final blit on Metal: the source's resolve texture when it has one, else
// its own, drawn through the blit texture's identifier (one of our own
// without a screen).
bool BlitToSystemBufferMetal(RenderSurfaceBase* source, RenderSurfaceBase* systemColor)
{
    // Stays null without a device or with one of another class; the blit then returns false before
    // anything is bound.
    auto* metal = IsGfxDevice() ? dynamic_cast<GfxDeviceMetal*>(&GetRealGfxDevice()) : nullptr;
    // The downcast relies on BlitToSystemBuffer, which has already ruled out a null source and
    // checked that Metal is selected.
    const auto* real = static_cast<const RenderSurfaceMetal*>(source);
    MTLTexture* texture = real->resolveTexture != nullptr ? real->resolveTexture : real->texture;
    if (metal == nullptr || systemColor == nullptr || texture == nullptr)
        return false;
    // 0 means not made yet. The identifier is created by the first blit that finds no usable blit
    // texture, and later ones reuse it.
    static TextureID s_OwnBlitID = 0;
    TextureID blitID = 0;
    ScreenManager* screen = GetScreenManagerPtr();
    if (LowerResBlitTexture* blit = screen != nullptr ? screen->GetLowerResBlitTexture() : nullptr;
        blit != nullptr && blit->GetTextureID() != 0)
    {
        SetBlitTextureSource(*blit, apiMetal, 0, source->width, source->height);
        blitID = blit->GetTextureID();
    }
    else
    {
        if (s_OwnBlitID == 0)
            s_OwnBlitID = metal->CreateTextureID();
        blitID = s_OwnBlitID;
    }
    // Bound again on each call, because the display's textures may have been re-created since the
    // last blit while the identifier stayed the same.
    BindTextureIDToMetalTexture(blitID, texture);
    MetalBlitter& blitter = GetMetalBlitter();
    // When the preparation fails nothing is drawn, and the caller learns it from the false result.
    if (!PrepareFinalBlitMetal(blitter, systemColor))
        return false;
    DrawFinalBlitMetal(blitter, *metal, blitID);
    return true;
}
} // namespace

bool BlitToSystemBuffer(RenderSurfaceBase* source, RenderSurfaceBase* systemColor, RenderSurfaceBase* systemDepth)
{
    if (source == nullptr)
        return false;
    // The Metal path takes no depth surface; systemDepth matters only for OpenGL ES.
    if (MetalSelected())
        return BlitToSystemBufferMetal(source, systemColor);
    TextureID texture = source->textureID;
    ScreenManager* screen = GetScreenManagerPtr();
    if (LowerResBlitTexture* blit = screen != nullptr ? screen->GetLowerResBlitTexture() : nullptr;
        blit != nullptr && blit->GetTextureID() != 0)
    {
        // From here on the blit texture's identifier names the source's GL texture, so drawing
        // through it shows the same image as the source's own identifier would.
        SetBlitTextureSource(*blit, GetEAGLShellServices().GetSelectedRenderingAPI(), source->textureID, source->width, source->height);
        texture = blit->GetTextureID();
    }
    // The sRGB choice is made anew at each blit, so a changed colour space takes effect with the
    // next one.
    return BlitToSystemBufferGLES(texture, systemColor, systemDepth, KorvaDisplayBlitsToSRGB());
}
