#pragma once

#include <cstdint>

// The pixel formats of render surfaces: a render texture format (sRGB table
// when the surface has the sRGB flag) and 0 when Metal has none (formats 1, 3,
// 10, 21 and any above 22, refused with "Metal: render texture format %d has no
// Metal pixel format"); Depth32Float for any depth format but 0; Stencil8 for
// depth format 2; and the texture format a read-back of a pixel format gives.
uint32_t RenderTextureFormatToMetalPixelFormat(int32_t format, bool sRGB);
uint32_t DepthFormatToMetalPixelFormat(int32_t depthFormat);
uint32_t StencilFormatToMetalPixelFormat(int32_t depthFormat);
int32_t MetalPixelFormatToTextureFormat(uint32_t pixelFormat);

// Clips a read-back or grab rectangle to a texture: a negative x adds to the
// width and becomes 0 (likewise y); then width and height are capped so that
// the rectangle ends inside the texture. False when nothing is left.
bool ClipRectToTexture(int32_t textureWidth, int32_t textureHeight, int32_t& x, int32_t& y, int32_t& width, int32_t& height);
