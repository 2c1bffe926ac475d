#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/opengles/GLESDisplaySurfaces.h"

class LowerResBlitTexture;
class MTLTexture;

// The engine settings that decide a display surface's parameters.

// The player setting disableDepthAndStencilBuffers (false without settings).
bool KorvaGetDisableDepthAndStencil();
// The current quality level's anti-aliasing when quality settings exist, else
// the default; clamped to 0..4.
int32_t KorvaGetDesiredSampleCount(int32_t defaultCount);
// The active colour space is linear.
bool KorvaIsLinearColorSpace();
// Gives the display set-up these answers.
void InstallSurfaceSettingsAnswers();
// Hands a re-created display surface to the graphics device: the pair
// becomes the back buffer and the bound render target, and the engine renders
// at the colour surface's size. Takes the device's ownership for the calls
// when the render thread holds it. Nothing without a colour surface.
void KorvaSetDisplayBackBuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// Takes the device's ownership for a scope when the render thread holds it
// (a display's set-up on the main thread touches the device's records).
class ScopedDisplayDeviceOwnership
{
public:
    ScopedDisplayDeviceOwnership();
    ~ScopedDisplayDeviceOwnership();
    ScopedDisplayDeviceOwnership(const ScopedDisplayDeviceOwnership&) = delete;
    ScopedDisplayDeviceOwnership& operator=(const ScopedDisplayDeviceOwnership&) = delete;

private:
    bool m_Acquired = false;
};

// ---- Engine surfaces over a display's objects (on the real device) ----

// Creates (null) or refills a surface over the GL texture (registered under
// the surface's texture ID) or the renderbuffer.
RenderSurfaceBase* CreateEngineSurfaceGLES(RenderSurfaceBase* surface, bool isColor, uint32_t glTexture, uint32_t glRenderbuffer,
                                           uint32_t internalFormat, const DisplaySurfaceDesc& desc);
// Creates (null) or refills a surface over the Metal texture: the texture
// bound to the surface's texture ID (a new one when it has none), the record
// filled from the descriptor, the texture (retained) its native texture.
RenderSurfaceBase* WrapNativeTextureMTL(RenderSurfaceBase* surface, bool isColor, MTLTexture* texture, const DisplaySurfaceDesc& desc);
// As colour, the resolve texture (may be nil) its second texture.
RenderSurfaceBase* WrapColorTextureMTL(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* resolveTexture,
                                       const DisplaySurfaceDesc& desc);
// As depth, the stencil texture its second texture.
RenderSurfaceBase* WrapDepthTextureMTL(RenderSurfaceBase* surface, MTLTexture* depthTexture, MTLTexture* stencilTexture,
                                       const DisplaySurfaceDesc& desc);
// A surface with no GPU object: a new one of the selected API's back end (null
// for an API without one), or the given one reset, its texture deleted first.
RenderSurfaceBase* CreateEmptyEngineSurface(RenderSurfaceBase* surface, bool isColor, const DisplaySurfaceDesc& desc);
// Deletes the surface's texture ID and frees the record; the display's GL
// objects stay its own.
void DestroyEngineSurface(RenderSurfaceBase* surface);
// The final blit encodes to sRGB: the colour space is linear and the device
// writes sRGB.
bool KorvaDisplayBlitsToSRGB();
// Aims the screen's lower-resolution blit texture at the source texture: its
// size and texel size (the height's negative on Metal) and, on OpenGL ES, its
// texture ID naming the source's GL texture. Metal's binding is its back end's.
void SetBlitTextureSource(LowerResBlitTexture& blitTexture, int32_t api, TextureID source, int32_t width, int32_t height);
// The final blit of a display with an off-screen target: the source drawn over
// the system pair through the screen's blit texture (the source's own ID when
// there is no screen or it has no texture ID). On the device's thread.
bool BlitToSystemBuffer(RenderSurfaceBase* source, RenderSurfaceBase* systemColor, RenderSurfaceBase* systemDepth);
