#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/DisplaySurfaceDesc.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class MetalBlitter;
class MTLTexture;

// What the shell's Metal display surface calls of the back end: engine
// render surfaces over the display's own textures (its drawable, off-screen
// target, multisample and depth textures), the texture map entries naming
// them and the final blit. The records are the executing Metal device's (the
// shell's frame steps run on the thread that executes device commands, where
// a threaded client's records would not exist yet), so a record and its
// counterpart are one. Each call answers null or 0, changing nothing, when
// the real device is not the Metal device. The thread that owns the device.

// A new record without texture: dimension 2, one sample, the outside-texture
// flag (0x40), the descriptor's size and back-buffer flag.
RenderSurfaceBase* CreateRenderSurfaceForNativeMetal(bool color, const DisplaySurfaceDesc& desc);
// With the outside-texture flag in flags: a new record (null surface) or the
// given one reset as CreateRenderSurfaceForNativeMetal makes it. Without: the
// record (made when null) takes the identifier, flags, dimension and the
// descriptor, its sample count clamped to 1..4. The pixel format is the
// texture's own and is not stored.
RenderSurfaceBase* UpdateRenderSurfaceFromNativeMetal(RenderSurfaceBase* surface, bool color, int32_t dimension, TextureID texture,
                                                      uint32_t pixelFormat, uint32_t flags, const DisplaySurfaceDesc& desc);
// Binds the texture to the surface's identifier, a new one when it has none
// (0 when neither exists). The surface is not written: the caller stores
// the identifier.
TextureID RegisterNativeMetalTexture(const RenderSurfaceBase* surface, MTLTexture* texture);
// The map entry of the identifier names the texture (made when missing).
void BindTextureIDToMetalTexture(TextureID texture, MTLTexture* metalTexture);
// The textures a display surface renders to, retained; the previous ones are
// released. Null arguments clear. What DestroyDisplaySurfaceMetal releases.
void SetDisplaySurfaceTexturesMetal(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* second);
// Releases a display record's textures and frees it on the real device
// (its identifier deleted first).
void DestroyDisplaySurfaceMetal(RenderSurfaceBase* surface);
// Makes the final blit's functions, buffers and vertex descriptor once and
// its "Final Blit" pipeline for the destination's pixel format (again only
// when that format changes); draws nothing. True when the functions exist.
bool PrepareFinalBlitMetal(MetalBlitter& state, const RenderSurfaceBase* destination);
// Draws the texture of the identifier over the prepared destination in a pass
// of its own (load don't care, store, no culling, six indices); no clear.
void DrawFinalBlitMetal(MetalBlitter& state, GfxDevice& realDevice, TextureID texture);
