#pragma once

// Frames the stand-in GPU drew against the OpenGL ES device's goldens on
// llvmpipe, where the scene has fractional edges and blends on which two
// correct rasterisers may differ: every pixel whose 3 x 3 neighbourhood in
// the golden is one colour differs by at most 1 per channel; the other
// pixels that differ are counted, with the largest difference.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "Platform/EAGL/PNGImage.h"

// A frame as CaptureScreenshot reads it (RGBA, rows from the bottom) as a
// top-down image, as PNGs hold them.
inline EAGL::Image TopDownImage(const std::vector<uint8_t>& bottomUp, int32_t width, int32_t height)
{
    EAGL::Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(bottomUp.size());
    const size_t row = size_t(width) * 4;
    for (int32_t y = 0; y < height && bottomUp.size() >= row * size_t(height); ++y)
        std::memcpy(image.pixels.data() + size_t(y) * row, bottomUp.data() + size_t(height - 1 - y) * row, row);
    return image;
}

inline bool UniformNeighbourhood(const EAGL::Image& image, int32_t x, int32_t y)
{
    const uint8_t* centre = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
        {
            const int32_t nx = std::clamp(x + dx, 0, image.width - 1), ny = std::clamp(y + dy, 0, image.height - 1);
            if (std::memcmp(centre, &image.pixels[(size_t(ny) * size_t(image.width) + size_t(nx)) * 4], 4) != 0)
                return false;
        }
    return true;
}

struct InteriorRuleResult
{
    // Interior pixels off by more than 1 in a channel, the known ones aside.
    int32_t interiorFailures = 0;
    // The other pixels that differ at all, and by how much at the most.
    int32_t edgeDifferences = 0;
    int32_t largestEdgeDifference = 0;
    // Red where a pixel breaks the rule or an edge pixel differs, the golden
    // darkened elsewhere.
    EAGL::Image difference;
};

// The image and the golden have one size. Known names interior pixels whose
// difference has been investigated (at x, y of the top-down image).
inline InteriorRuleResult CompareByInteriorRule(const EAGL::Image& image, const EAGL::Image& golden,
                                                const std::function<bool(int32_t, int32_t)>& known = nullptr)
{
    InteriorRuleResult result;
    result.difference = golden;
    for (int32_t y = 0; y < golden.height; ++y)
        for (int32_t x = 0; x < golden.width; ++x)
        {
            const size_t at = (size_t(y) * size_t(golden.width) + size_t(x)) * 4;
            int32_t worst = 0;
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int32_t(image.pixels[at + c]) - int32_t(golden.pixels[at + c])));
            const bool interior = UniformNeighbourhood(golden, x, y);
            const bool failure = interior && worst > 1;
            result.interiorFailures += failure && !(known && known(x, y)) ? 1 : 0;
            result.edgeDifferences += !interior && worst > 0 ? 1 : 0;
            result.largestEdgeDifference = !interior ? std::max(result.largestEdgeDifference, worst) : result.largestEdgeDifference;
            for (int c = 0; c < 3; ++c)
                result.difference.pixels[at + c] = worst > (interior ? 1 : 0) ? (c == 0 ? 255 : 0) : uint8_t(golden.pixels[at + c] / 4);
            result.difference.pixels[at + 3] = 255;
        }
    return result;
}

// The exact comparison, for scenes any correct rasteriser draws alike: the
// pixels that differ at all, and the difference image: red where they
// differ, the expected frame darkened elsewhere. The images have one size.
struct ExactComparison
{
    int32_t differing = 0;
    EAGL::Image difference;
};

inline ExactComparison CompareExactly(const EAGL::Image& image, const EAGL::Image& expected)
{
    ExactComparison result;
    result.difference = expected;
    for (size_t at = 0; at + 4 <= expected.pixels.size(); at += 4)
    {
        const bool differs = std::memcmp(&expected.pixels[at], &image.pixels[at], 4) != 0;
        result.differing += differs ? 1 : 0;
        for (size_t c = 0; c < 3; ++c)
            result.difference.pixels[at + c] = differs ? (c == 0 ? 255 : 0) : uint8_t(expected.pixels[at + c] / 4);
        result.difference.pixels[at + 3] = 255;
    }
    return result;
}
