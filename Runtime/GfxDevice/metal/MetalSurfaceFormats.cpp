/*
 * Maps the engine's colour, depth and stencil formats to Metal pixel formats by table or by a
 * simple choice, maps pixel formats back for reading, and clips rectangles to a texture. The
 * functions share no state beyond the constant table.
 */
#include "Runtime/GfxDevice/metal/MetalSurfaceFormats.h"

#include <algorithm>

#include "Platform/Metal/MetalResources.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Indexed by render texture format 0 to 22: linear, then sRGB.
constexpr uint32_t kSurfaceFormats[23][2] = {{80, 81}, {0, 0},     {115, 115}, {0, 0},     {40, 40},   {42, 42}, {41, 41}, {70, 71},
                                             {90, 90}, {92, 92},   {0, 0},     {125, 125}, {105, 105}, {65, 65}, {55, 55}, {25, 25},
                                             {10, 11}, {123, 123}, {103, 103}, {53, 53},   {80, 81},   {0, 0},   {92, 92}};
} // namespace

// The range is checked before the table is read, so a negative format is refused like an unknown
// one. Format 0 gives 80, or 81 with sRGB; format 2 has no sRGB variant and gives 115 either way.
uint32_t RenderTextureFormatToMetalPixelFormat(int32_t format, bool sRGB)
{
    const uint32_t pixelFormat = format >= 0 && format < 23 ? kSurfaceFormats[format][sRGB ? 1 : 0] : 0;
    if (pixelFormat == 0)
        PrintConsole("Metal: render texture format %d has no Metal pixel format\n", format);
    return pixelFormat;
}

uint32_t DepthFormatToMetalPixelFormat(int32_t depthFormat)
{
    return depthFormat != 0 ? uint32_t(MTLPixelFormatDepth32Float) : 0u;
}

uint32_t StencilFormatToMetalPixelFormat(int32_t depthFormat)
{
    return depthFormat == 2 ? uint32_t(MTLPixelFormatStencil8) : 0u;
}

int32_t MetalPixelFormatToTextureFormat(uint32_t pixelFormat)
{
    switch (pixelFormat)
    {
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
        return 4;
    case MTLPixelFormatRGBA16Float:
        return 17;
    case MTLPixelFormatRGBA32Float:
        return 20;
    default:
        // Every other pixel format falls back to texture format 14, BGRA.
        return 14;
    }
}

bool ClipRectToTexture(int32_t textureWidth, int32_t textureHeight, int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    // With x -5, width 20 and a texture 10 wide, width first drops to 15 and x to 0, then the cap
    // makes it 10.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // Capped at what lies right of and below the origin, not at the whole
    // side: a rectangle that starts inside never reads past the texture.
    width = std::min(width, std::max(0, textureWidth - x));
    // An origin beyond the edge would make the remainder negative; it counts as 0 and ends in the
    // empty case.
    height = std::min(height, std::max(0, textureHeight - y));
    if (width <= 0 || height <= 0)
    {
        // Callers get sizes of 0, never negative ones, along with the false result.
        width = std::max(width, 0);
        height = std::max(height, 0);
        return false;
    }
    return true;
}
