/*
 * Supplies image tests with repeatable pixel data and with the list of formats to run through. The
 * same seed and format give the same card within one build.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/HalfFloat.h"

// Seeded test cards: every byte random for the integer formats, components
// spread over -0.25 to 1.25 (half and float), so clamps are crossed.
inline std::vector<uint8_t> MakeImageTestCard(int32_t width, int32_t height, int32_t format, uint32_t seed)
{
    std::mt19937 random(seed);
    // The size comes from this call and not from the descriptor, which reports 4 bytes for YUY2
    // where the image uses 2.
    const int32_t bytes = GetImageBytesPerPixel(format);
    // The padding behind the pixels stays zero, as the loops below stop at the used size.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * bytes + GetImageAllocationPadding(), 0);
    const size_t used = static_cast<size_t>(width) * height * bytes;
    const PixelFormatDescriptor& d = GetPixelFormatDescriptor(format);
    // The C++ standard fixes the engine's sequence but not this mapping, so float cards may differ
    // between standard libraries.
    std::uniform_real_distribution<float> value(-0.25f, 1.25f);
    if (d.isFloat)
        for (size_t i = 0; i < used; i += 4)
        {
            const float v = value(random);
            std::memcpy(&pixels[i], &v, 4);
        }
    else if (d.isHalf)
        for (size_t i = 0; i < used; i += 2)
        {
            const uint16_t h = FloatToHalf(value(random));
            // Halves are stored low byte first.
            pixels[i] = static_cast<uint8_t>(h);
            pixels[i + 1] = static_cast<uint8_t>(h >> 8);
        }
    else
        for (size_t i = 0; i < used; ++i)
            pixels[i] = static_cast<uint8_t>(random());
    return pixels;
}

// The CPU image formats, YUY2 and ABGR32 included.
inline const std::vector<int32_t>& ImageTestFormats()
{
    static const std::vector<int32_t> formats = {1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, kTexFormatABGR32};
    return formats;
}
