/*
 * Fills a mip chain in place, building each level from the one before it. The caller's buffer
 * starts with the full-size level and must have room for the whole chain, as levels, slices and
 * rows follow one another without padding. Flat images need one bilinear blit for each level;
 * volumes also shrink slices in pairs and average the two results, using a scratch slice.
 */
#include "Runtime/Image/MipMaps.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/Internal/PixelConversion.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
// The two downscaled slices of a volume level meet as their average.
void AverageSlices(uint8_t* destination, const uint8_t* other, size_t bytes, int32_t format)
{
    if (IsHalfTextureFormat(format))
    {
        for (size_t i = 0; i < bytes / 2; ++i)
        {
            const float a = LoadHalfComponent(destination, static_cast<int32_t>(i));
            const float b = LoadHalfComponent(other, static_cast<int32_t>(i));
            // The average is cut to half precision, not rounded.
            StoreHalfComponentTruncated(destination, static_cast<int32_t>(i), (a + b) * 0.5f);
        }
        return;
    }
    if (IsFloatTextureFormat(format))
    {
        for (size_t i = 0; i < bytes / 4; ++i)
        {
            const float a = LoadFloatComponent(destination, static_cast<int32_t>(i));
            const float b = LoadFloatComponent(other, static_cast<int32_t>(i));
            StoreFloatComponent(destination, static_cast<int32_t>(i), (a + b) * 0.5f);
        }
        return;
    }
    // The sum is formed as int, so it cannot wrap: 255 and 254 give 254, rounded down.
    for (size_t i = 0; i < bytes; ++i)
        destination[i] = static_cast<uint8_t>((destination[i] + other[i]) >> 1);
}
} // namespace

void GenerateMipMaps(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, int32_t format)
{
    if (width == 0 || height == 0)
    {
        WarningString(Format("Invalid width (%d) or height (%d) used for creating mipmaps.", width, height));
        return;
    }
    // Zero for formats that are not CPU image formats, which leave the buffer untouched without a
    // warning.
    const int32_t bytes = GetImageBytesPerPixel(format);
    if (pixels == nullptr || width < 0 || height < 0 || depth < 1 || bytes == 0)
        return;
    const int32_t count = CalculateMipMapCount(width, height, depth);
    if (count < 2)
        return;
    uint8_t* scratch = nullptr;
    uint8_t* level = pixels;
    int32_t w = width, h = height, d = depth;
    for (int32_t k = 0; k + 1 < count; ++k)
    {
        // Each side stops at 1 while the others go on halving: 8 x 2 becomes 4 x 1, 2 x 1, then 1
        // x 1.
        const int32_t nw = std::max(w / 2, 1), nh = std::max(h / 2, 1), nd = std::max(d / 2, 1);
        const size_t sliceBytes = static_cast<size_t>(w) * h * bytes;
        const size_t nextSliceBytes = static_cast<size_t>(nw) * nh * bytes;
        // Skips all slices of the current level; 4 x 4 x 2 at 4 bytes a pixel puts the next level
        // 128 bytes on.
        uint8_t* next = level + sliceBytes * d;
        if (d == 1)
        {
            ImageReference target(nw, nh, nw * bytes, format, next);
            target.BlitImage(ImageReference(w, h, w * bytes, format, level), ImageBlitMode::BilinearScale);
        }
        else
        {
            if (scratch == nullptr)
            {
                // Sized from the first halved level, the largest, plus one pixel, so later levels
                // reuse the same block.
                const int32_t w1 = std::max(width / 2, 1), h1 = std::max(height / 2, 1);
                scratch = static_cast<uint8_t*>(MallocWithLabel(static_cast<size_t>(bytes) * (1 + static_cast<size_t>(w1) * h1), 16,
                                                                MemLabel::TempAlloc, kAllocateOptionsNone, __FILE__, __LINE__));
            }
            // Depth 5 gives nd = 2: slices 0 and 1 make the first, 2 and 3 the second.
            for (int32_t n = 0; n < nd; ++n)
            {
                // With an odd depth the last slice of the level has no partner and is left out.
                const int32_t second = std::min(2 * n + 1, d - 1);
                ImageReference target(nw, nh, nw * bytes, format, next + nextSliceBytes * n);
                ImageReference other(nw, nh, nw * bytes, format, scratch);
                target.BlitImage(ImageReference(w, h, w * bytes, format, level + sliceBytes * (2 * n)), ImageBlitMode::BilinearScale);
                other.BlitImage(ImageReference(w, h, w * bytes, format, level + sliceBytes * second), ImageBlitMode::BilinearScale);
                AverageSlices(target.data, scratch, nextSliceBytes, format);
            }
        }
        // The level just written becomes the next source, so the levels have to be made in order.
        level = next;
        w = nw;
        h = nh;
        d = nd;
    }
    if (scratch != nullptr)
        FreeWithLabel(scratch, MemLabel::TempAlloc);
}
