#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/DisplaySurfaceDesc.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Engine render surfaces over GL objects that a display made (its layer's
// renderbuffer, an off-screen target texture, a multisample or depth
// renderbuffer), on the real OpenGL ES device. The device never deletes those
// objects: their maker does. Each call answers null or 0, changing nothing,
// when the real device is not the OpenGL ES device. The thread that owns the
// device calls them.

// A new surface record filled from the descriptor, without a GPU object.
RenderSurfaceBase* CreateGLESRenderSurface(bool color, const DisplaySurfaceDesc& desc);
// Creates (null) or refills the surface over the texture ID or renderbuffer,
// the GL internal format translated to the back end's; the sample count is
// clamped to the device's maximum.
RenderSurfaceBase* FillGLESRenderSurface(RenderSurfaceBase* surface, bool color, int32_t dimension, TextureID texture,
                                         uint32_t renderbuffer, uint32_t internalFormat, uint32_t flags, const DisplaySurfaceDesc& desc);
// Registers a display's GL texture under the surface's texture ID (a new one
// when it has none; 0 when both are 0), as a 2D texture of the surface's
// format and size (format 3 and 1 x 1 without a surface).
TextureID RegisterGLTextureForSurface(RenderSurfaceBase* surface, uint32_t glTexture);
// The display's framebuffer stands for the pair on the device's current
// context; the device forgets it with the surfaces and never deletes it.
void RegisterExternalFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
// The GL texture name under a texture ID, 0 for none.
uint32_t GetGLTextureName(TextureID texture);
// Before its record is freed: the device forgets the surface (its
// framebuffers and bindings) without deleting the display's objects.
void ForgetGLESDisplaySurface(RenderSurfaceBase* surface);
// The framebuffers the device's current context keeps (its own and outside ones).
size_t GetGLESFramebufferCount();
// The final blit of a display with an off-screen target: the source's texture
// drawn over the system pair (the layer), cleared first; with linearToSRGB the
// blitter encodes to sRGB. False when nothing could be drawn.
bool BlitToSystemBufferGLES(TextureID source, RenderSurfaceBase* systemColor, RenderSurfaceBase* systemDepth, bool linearToSRGB);
// The texture ID names the source's GL texture from now on, with its format
// and size (a record made when the ID has none); the device never deletes it.
// False, changing nothing, when the source has no texture.
bool PointGLESTextureAt(TextureID texture, TextureID source);
// A record about to be refilled: every context forgets the framebuffers made
// for it, which would otherwise keep its old objects.
void ForgetGLESFramebuffersOf(RenderSurfaceBase* surface);
