#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/opengles/GLESDisplaySurfaces.h"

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

// ---- Engine surfaces over a display's objects (on the real device) ----

// Creates (null) or refills a surface over the GL texture (registered under
// the surface's texture ID) or the renderbuffer.
RenderSurfaceBase* CreateEngineSurfaceGLES(RenderSurfaceBase* surface, bool isColor, uint32_t glTexture, uint32_t glRenderbuffer,
                                           uint32_t internalFormat, const DisplaySurfaceDesc& desc);
// A surface with no GPU object: a new one of the selected API's back end (null
// for an API without one), or the given one reset, its texture deleted first.
RenderSurfaceBase* CreateEmptyEngineSurface(RenderSurfaceBase* surface, bool isColor, const DisplaySurfaceDesc& desc);
// Deletes the surface's texture ID and frees the record; the display's GL
// objects stay its own.
void DestroyEngineSurface(RenderSurfaceBase* surface);
