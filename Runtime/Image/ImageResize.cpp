/*
 * Resizes images of 8-bit or float channels, filtering width and height separately. The 8-bit path
 * is one stb_image_resize call whose scratch memory comes from the static allocator pair. The
 * float path builds a weight table for each axis, then runs a horizontal pass into a buffer of
 * doubles and a vertical pass from there to the destination. Each axis picks its own kernel, so
 * one call may shrink across and grow down.
 */
#include "Runtime/Image/Internal/ImageResize.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"

// The library's scratch memory goes through the allocation context, so the
// temporary allocator serves it.
#define STBIR_MALLOC(size, context) (static_cast<const ImageResizeAllocator*>(context)->allocate(size))
#define STBIR_FREE(pointer, context) (static_cast<const ImageResizeAllocator*>(context)->release(pointer))
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace
{
void* AllocateResizeScratch(size_t size)
{
    return MallocWithLabel(size, 16, MemLabel::TempAlloc, kAllocateOptionsNone, __FILE__, __LINE__);
}

void ReleaseResizeScratch(void* pointer)
{
    // The label has to match the one AllocateResizeScratch used.
    FreeWithLabel(pointer, MemLabel::TempAlloc);
}

const ImageResizeAllocator s_ImageResizeAllocator = {AllocateResizeScratch, ReleaseResizeScratch};

// One polynomial covers |x| below 1, a second runs up to 2, and the rest is zero. With b = 1 and c
// = 0 it gives 4/6 at 0 and 1/6 at 1.
double MitchellKernel(double x, double b, double c)
{
    x = std::fabs(x);
    if (x < 1.0)
        return ((12.0 - 9.0 * b - 6.0 * c) * x * x * x + (-18.0 + 12.0 * b + 6.0 * c) * x * x + (6.0 - 2.0 * b)) / 6.0;
    if (x < 2.0)
        return ((-b - 6.0 * c) * x * x * x + (6.0 * b + 30.0 * c) * x * x + (-12.0 * b - 48.0 * c) * x + (8.0 * b + 24.0 * c)) / 6.0;
    return 0.0;
}

// One axis's weights: for each output pixel the first input index and the
// normalised weights over the kernel's support, edges clamped.
struct ResizeAxis
{
    // May be negative, and first + count may pass the input's end; ResizeImageFloat clamps each
    // index as it reads.
    std::vector<int32_t> first;
    std::vector<int32_t> count;
    std::vector<double> weights;
    int32_t stride = 0;
};

ResizeAxis MakeResizeAxis(int32_t inputSize, int32_t outputSize)
{
    ResizeAxis axis;
    const double scale = static_cast<double>(outputSize) / inputSize;
    const bool shrinking = outputSize < inputSize;
    // Shrinking widens the kernel so that no input pixel is skipped. From 8 to 4, scale is 0.5,
    // radius 4 and stride 10; output 0 has its centre at 0.5 and covers inputs -3 to 4.
    const double radius = shrinking ? 2.0 / scale : 2.0;
    axis.stride = static_cast<int32_t>(std::ceil(radius)) * 2 + 2;
    axis.first.resize(outputSize);
    axis.count.resize(outputSize);
    axis.weights.assign(static_cast<size_t>(outputSize) * axis.stride, 0.0);
    for (int32_t o = 0; o < outputSize; ++o)
    {
        const double centre = (o + 0.5) / scale - 0.5;
        // Pixels exactly radius away are left out, since both kernels are zero there. Equal sizes
        // leave the weights 1/6, 4/6 and 1/6, so an axis that keeps its size is still smoothed.
        const int32_t low = static_cast<int32_t>(std::floor(centre - radius)) + 1;
        const int32_t high = static_cast<int32_t>(std::ceil(centre + radius)) - 1;
        double* w = &axis.weights[static_cast<size_t>(o) * axis.stride];
        double total = 0.0;
        int32_t n = 0;
        for (int32_t i = low; i <= high && n < axis.stride; ++i, ++n)
        {
            const double distance = shrinking ? (i - centre) * scale : i - centre;
            w[n] = shrinking ? ImageResizeShrinkKernel(distance) : ImageResizeBSplineKernel(distance);
            total += w[n];
        }
        // Dividing by the sum keeps flat areas at their value; the raw sum from 8 to 4 is near 2.
        for (int32_t k = 0; k < n && total != 0.0; ++k)
            w[k] /= total;
        axis.first[o] = low;
        axis.count[o] = n;
    }
    return axis;
}
} // namespace

const ImageResizeAllocator& GetImageResizeAllocator()
{
    return s_ImageResizeAllocator;
}

int ResizeImage8(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceRowBytes, uint8_t* destination,
                 int32_t destinationWidth, int32_t destinationHeight, int32_t destinationRowBytes, int32_t channels, int32_t alphaChannel)
{
    const stbir_filter horizontal = destinationWidth < sourceWidth ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    const stbir_filter vertical = destinationHeight < sourceHeight ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    // The premultiplied flag stops the library from weighting colour by alpha, and the linear
    // colour space filters values as stored.
    return stbir_resize(source, sourceWidth, sourceHeight, sourceRowBytes, destination, destinationWidth, destinationHeight,
                        destinationRowBytes, STBIR_TYPE_UINT8, channels, alphaChannel, STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP,
                        STBIR_EDGE_CLAMP, horizontal, vertical, STBIR_COLORSPACE_LINEAR,
                        const_cast<ImageResizeAllocator*>(&s_ImageResizeAllocator));
}

double ImageResizeBSplineKernel(double x)
{
    return MitchellKernel(x, 1.0, 0.0);
}

// The lift outweighs the Mitchell curve's lowest point, about -0.036, so no weight is negative. It
// adds 8/27 to the curve's area, which 27/35 brings back to 1.
double ImageResizeShrinkKernel(double x)
{
    // Without this cut, distances past the support would still get 2/35 from the lift.
    if (std::fabs(x) >= 2.0)
        return 0.0;
    return (MitchellKernel(x, 1.0 / 3.0, 1.0 / 3.0) + 2.0 / 27.0) * 27.0 / 35.0;
}

bool ResizeImageFloat(const float* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceRowBytes, float* destination,
                      int32_t destinationWidth, int32_t destinationHeight, int32_t destinationRowBytes, int32_t channels)
{
    if (sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth <= 0 || destinationHeight <= 0 || channels <= 0)
        return false;
    const ResizeAxis horizontal = MakeResizeAxis(sourceWidth, destinationWidth);
    const ResizeAxis vertical = MakeResizeAxis(sourceHeight, destinationHeight);
    // Horizontal pass over every source row into doubles, then the vertical pass.
    const size_t rowValues = static_cast<size_t>(destinationWidth) * channels;
    // Zeroed because the horizontal pass accumulates into it. The source is read completely before
    // the destination is written.
    std::vector<double> wide(rowValues * sourceHeight);
    for (int32_t y = 0; y < sourceHeight; ++y)
    {
        const float* row =
            reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(source) + static_cast<ptrdiff_t>(y) * sourceRowBytes);
        double* out = &wide[rowValues * y];
        for (int32_t o = 0; o < destinationWidth; ++o)
        {
            const double* w = &horizontal.weights[static_cast<size_t>(o) * horizontal.stride];
            for (int32_t k = 0; k < horizontal.count[o]; ++k)
            {
                // Edge pixels repeat: from 8 to 4, output 0 reads 0, 0, 0, 0, 1, 2, 3, 4.
                const int32_t i = std::clamp(horizontal.first[o] + k, 0, sourceWidth - 1);
                for (int32_t c = 0; c < channels; ++c)
                    out[o * channels + c] += w[k] * row[i * channels + c];
            }
        }
    }
    for (int32_t o = 0; o < destinationHeight; ++o)
    {
        float* out = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(destination) + static_cast<ptrdiff_t>(o) * destinationRowBytes);
        const double* w = &vertical.weights[static_cast<size_t>(o) * vertical.stride];
        for (size_t v = 0; v < rowValues; ++v)
        {
            double sum = 0.0;
            for (int32_t k = 0; k < vertical.count[o]; ++k)
                sum += w[k] * wide[rowValues * std::clamp(vertical.first[o] + k, 0, sourceHeight - 1) + v];
            out[v] = static_cast<float>(sum);
        }
    }
    return true;
}

#undef STBIR_MALLOC
#undef STBIR_FREE
#undef STB_IMAGE_RESIZE_IMPLEMENTATION
