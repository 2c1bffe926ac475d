#pragma once

#include <cstddef>
#include <cstdint>

// The filtered blit's resizers: stb_image_resize for the 8-bit formats, and a
// separable resampler of ours for the float formats, whose shrinking kernel
// the packaged stb_image_resize cannot take.

// stb_image_resize's scratch memory: both functions go through "TempAlloc".
struct ImageResizeAllocator
{
    void* (*allocate)(size_t size);
    void (*release)(void* pointer);
};
const ImageResizeAllocator& GetImageResizeAllocator();

// One stbir_resize call on 8-bit channels; its result.
int ResizeImage8(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceRowBytes, uint8_t* destination,
                 int32_t destinationWidth, int32_t destinationHeight, int32_t destinationRowBytes, int32_t channels, int32_t alphaChannel);

// The float kernels, on |x|: the cubic B-spline for axes that grow or keep
// their size, and for axes that shrink the Mitchell-Netravali cubic (B = C =
// 1/3) lifted by 2/27 and rescaled by 27/35, support 2.
double ImageResizeBSplineKernel(double x);
double ImageResizeShrinkKernel(double x);

// Resizes float pixels of `channels` components with stb_image_resize's
// geometry (pixel centres mapped, clamped edges, each axis on its own).
bool ResizeImageFloat(const float* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceRowBytes, float* destination,
                      int32_t destinationWidth, int32_t destinationHeight, int32_t destinationRowBytes, int32_t channels);
