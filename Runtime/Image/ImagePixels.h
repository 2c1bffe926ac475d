#pragma once

#include <cstdint>

#include "Runtime/Curves/Color.h"

// Reading texture levels back as colours: single texels, bilinear samples and
// rectangles, from uncompressed layouts directly and from ETC, ETC2, ASTC (and
// whole PVRTC levels) through the software decoders. Level rows are
// GetRowSize (width, format) bytes apart, row 0 first.

ColorRGBA32 ReadPixelAsColorRGBA32(const uint8_t* pixel, int32_t format);
ColorRGBAf ReadPixelAsColorRGBAf(const uint8_t* pixel, int32_t format);
ColorRGBAf GetImagePixel(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clamp, int32_t x, int32_t y);
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clamp, float u, float v);
bool GetImagePixels(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t blockWidth,
                    int32_t blockHeight, ColorRGBAf* output);
// Formats whose whole levels the readers above decode (uncompressed layouts
// and the software-decoded block formats).
bool CanReadWholeLevel(int32_t format);
bool GetImagePixels32(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t blockWidth,
                      int32_t blockHeight, ColorRGBA32* output);

// RGBA32 texels of a rectangle widened to whole blocks, in "TempAlloc"; a
// PVRTC region is the whole level (block size and region width the level
// width).
class DecodedRegion
{
public:
    DecodedRegion() = default;
    ~DecodedRegion();
    DecodedRegion(DecodedRegion&& other) noexcept;
    DecodedRegion& operator=(DecodedRegion&&) = delete;
    DecodedRegion(const DecodedRegion&) = delete;
    DecodedRegion& operator=(const DecodedRegion&) = delete;

    uint8_t* pixels = nullptr;
    int32_t blockSize = 1;
    // The level texel at the buffer's start: texel (x, y) is at (x - originX,
    // y - originY), rows regionWidth apart.
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t regionWidth = 0;
    int32_t regionHeight = 0;
    bool decoded = false;

    const uint8_t* Texel(int32_t x, int32_t y) const;
};
DecodedRegion DecodeCompressedRegion(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                                     int32_t blockWidth, int32_t blockHeight);
