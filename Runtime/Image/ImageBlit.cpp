/*
 * Copies, converts and rescales pixels between two image views; BlitImage picks a path by mode,
 * size and format. Equal formats without scaling are moved row by row, and other unscaled pairs
 * pass through row converters. Scaling splits three ways: fixed-point sampling for integer
 * formats, single-precision bilinear when a floating format is involved, and a separate resizer
 * for the filtered mode. The filtered path converts by calling BlitImage again in Exact mode,
 * which can't lead back into it. No path reports failure to the caller; at most an error is
 * logged.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/Internal/ImageResize.h"
#include "Runtime/Image/Internal/PixelConversion.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
bool IsFloatingImageFormat(int32_t format)
{
    return IsHalfTextureFormat(format) || IsFloatTextureFormat(format);
}

uint8_t* ImageRow(const ImageReference& image, int32_t y)
{
    // The row index is widened before the multiply because offsets can pass the 32-bit range: row
    // 40000 at 65536 bytes a row starts 2,621,440,000 bytes in.
    return image.data + static_cast<ptrdiff_t>(y) * image.rowBytes;
}

// A growable row buffer of the engine's array new ("NewDelete").
class BlitRowBuffer
{
public:
    BlitRowBuffer() = default;
    // The buffer owns a raw array, so a copied object would delete the same memory a second time.
    BlitRowBuffer(const BlitRowBuffer&) = delete;
    BlitRowBuffer& operator=(const BlitRowBuffer&) = delete;
    ~BlitRowBuffer() { delete[] m_Data; }
    // Reallocates only to grow, so a repeated call with the same size yields the same memory with
    // its contents intact, which the row cache in ScaleIntegerImage depends on. Growing drops the
    // old contents and invalidates pointers handed out earlier. A first request for 0 bytes
    // returns null.
    uint8_t* Get(size_t bytes)
    {
        if (bytes > m_Size)
        {
            delete[] m_Data;
            m_Data = new uint8_t[bytes]();
            m_Size = bytes;
        }
        return m_Data;
    }

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
};

// One converter, or two through an intermediate ARGB32 (or RGBAFloat) row.
struct PixelRowConversion
{
    PixelRowConverter first = nullptr;
    // Stays null when a direct converter covers the pair; Convert goes by this to decide whether a
    // second pass runs.
    PixelRowConverter second = nullptr;
    // Bytes per pixel of the intermediate row, 16 for RGBAFloat and 4 for ARGB32. A direct
    // conversion leaves it 0 and unread.
    int32_t intermediateBytes = 0;
    // Kept between calls, so a blit allocates this row once and not once per line.
    BlitRowBuffer intermediate;

    // Calls first without a null check, so SelectPixelRowConversion must have returned true for
    // this object.
    void Convert(uint8_t* destination, const uint8_t* source, int32_t count)
    {
        if (second == nullptr)
        {
            first(destination, source, count);
            return;
        }
        // Sized for count + 1 pixels: 100 pixels through ARGB32 ask for 404 bytes.
        uint8_t* row = intermediate.Get(static_cast<size_t>(count + 1) * intermediateBytes);
        first(row, source, count);
        second(destination, row, count);
    }
};

// Chooses the converters of a pair once per blit; false for a pair with none.
bool SelectPixelRowConversion(int32_t sourceFormat, int32_t destinationFormat, PixelRowConversion& out)
{
    // A direct converter is preferred, as it saves a pass and the intermediate row.
    out.first = GetDirectPixelRowConverter(sourceFormat, destinationFormat);
    if (out.first != nullptr)
        return true;
    // Two floating formats meet in RGBAFloat, so their values need not be squeezed into bytes on
    // the way. As soon as one side is an integer format, the pair meets in 8-bit ARGB32.
    if (IsFloatingImageFormat(sourceFormat) && IsFloatingImageFormat(destinationFormat))
    {
        out.first = GetToRGBAFloatRowConverter(sourceFormat);
        out.second = GetFromRGBAFloatRowConverter(destinationFormat);
        out.intermediateBytes = 16;
    }
    else
    {
        out.first = GetToARGB32RowConverter(sourceFormat);
        out.second = GetFromARGB32RowConverter(destinationFormat);
        out.intermediateBytes = 4;
    }
    // On false, out may still hold one non-null converter, so callers must go by the result and
    // not by the pointers.
    return out.first != nullptr && out.second != nullptr;
}

// YUY2 rows are two bytes a pixel of chroma-shared data that no channel
// layout describes: only same-format copies take them.
bool RefuseYUY2(int32_t sourceFormat, int32_t destinationFormat)
{
    // BlitImage calls this after its same-format copy, so YUY2 on both sides gets here only when
    // scaling was asked for, and is refused as well.
    if (sourceFormat != kTexFormatYUY2 && destinationFormat != kTexFormatYUY2)
        return false;
    ErrorString("YUY2 images can only be copied to YUY2 images without scaling");
    return true;
}

// Converts the area that starts at row 0, column 0. The width and height must fit both images,
// since nothing is clamped here. A pair without converters leaves the destination unchanged.
void ConvertRows(const ImageReference& destination, const ImageReference& source, int32_t width, int32_t height)
{
    PixelRowConversion conversion;
    if (!SelectPixelRowConversion(source.format, destination.format, conversion))
        return;
    for (int32_t y = 0; y < height; ++y)
        conversion.Convert(ImageRow(destination, y), ImageRow(source, y), width);
}

// 16.16 fixed-point position and step of one axis.
struct AxisStep
{
    // The upper 16 bits are the texel index and the lower 16 the fraction, so 98304 means 1.5.
    uint32_t start;
    uint32_t step;
};

// Starts half a step in, so an output pixel takes the texel under its centre. Shrinking 4 to 2
// gives step 131072 and start 65536, hence columns 1 and 3; growing 2 to 4 gives step 32768 and
// start 16384, hence columns 0, 0, 1 and 1. The destination size must not be 0; BlitImage turns
// empty images away before this.
AxisStep PointAxis(int32_t sourceSize, int32_t destinationSize)
{
    const uint32_t step = static_cast<uint32_t>(sourceSize) * 65536u / static_cast<uint32_t>(destinationSize);
    return {step / 2, step};
}

AxisStep BilinearAxis(int32_t sourceSize, int32_t destinationSize)
{
    if (destinationSize < sourceSize)
    {
        // Shrinking samples at pixel centres: 4 to 2 gives step 131072 and start 65536 - 32768 =
        // 32768, so the positions are 0.5 and 2.5 and neighbouring pairs are averaged.
        const int32_t step = static_cast<int32_t>(static_cast<uint32_t>(sourceSize) * 65536u) / destinationSize;
        return {static_cast<uint32_t>(step / 2 - 32768), static_cast<uint32_t>(step)};
    }
    // Growing, or keeping the size, maps the end pixels onto the end texels: 2 to 4 gives (131072
    // - 65536) / 3 = 21845, hence positions 0, 21845, 43690 and 65535. Rounding the step down
    // keeps the last position from passing the final texel. A single output pixel counts as one
    // step to avoid dividing by zero.
    const uint32_t steps = destinationSize > 1 ? static_cast<uint32_t>(destinationSize - 1) : 1u;
    return {0, (static_cast<uint32_t>(sourceSize) * 65536u - 65536u) / steps};
}

// Moves pixels whole without interpreting them, so only their byte size matters; the next row and
// the row fraction are ignored.
template <int Bytes> void PointSampleRow(const ScaleRowArgs& a)
{
    uint32_t x = a.x;
    for (int32_t i = 0; i < a.count; ++i, x += a.xStep)
        std::memcpy(a.destination + i * Bytes, a.source + (x >> 16) * Bytes, Bytes);
}

// Bilinear over 8-bit channels, N = 256.
template <int Bytes> void BilinearSampleRow8(const ScaleRowArgs& a)
{
    // Weights are cut to 8 bits, so a weight and its complement add up to 256 and a shift by 8
    // divides the sum again.
    const uint32_t wy = a.yFraction >> 8;
    uint32_t x = a.x;
    for (int32_t i = 0; i < a.count; ++i, x += a.xStep)
    {
        const int32_t column = static_cast<int32_t>(x >> 16);
        // The last column is its own right neighbour. This keeps the read inside the row, and
        // blending a texel with itself returns it unchanged.
        const int32_t next = column + 1 < a.sourceWidth ? column + 1 : column;
        const uint32_t wx = (x >> 8) & 255;
        const uint8_t* p00 = a.source + column * Bytes;
        const uint8_t* p01 = a.source + next * Bytes;
        const uint8_t* p10 = a.nextSource + column * Bytes;
        const uint8_t* p11 = a.nextSource + next * Bytes;
        uint8_t* out = a.destination + i * Bytes;
        for (int c = 0; c < Bytes; ++c)
        {
            // With channel values 100 and 200 and wx 64, this is (100 * 192 + 200 * 64) >> 8 =
            // 125. Each of the three shifts rounds down.
            const uint32_t top = (p00[c] * (256 - wx) + p01[c] * wx) >> 8;
            const uint32_t bottom = (p10[c] * (256 - wx) + p11[c] * wx) >> 8;
            out[c] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy) >> 8);
        }
    }
}

// Bilinear over 16-bit packed fields, weights of WeightBits bits.
template <uint32_t WeightBits, uint32_t... Fields> void BilinearSampleRowPacked(const ScaleRowArgs& a)
{
    constexpr uint32_t kN = 1u << WeightBits;
    const uint32_t wy = a.yFraction >> (16 - WeightBits);
    uint32_t x = a.x;
    // Puts the pixel together low byte first, whatever the host's byte order; the two stores at
    // the end of the loop mirror it.
    auto load = [](const uint8_t* row, int32_t column) { return static_cast<uint32_t>(row[2 * column] | (row[2 * column + 1] << 8)); };
    for (int32_t i = 0; i < a.count; ++i, x += a.xStep)
    {
        const int32_t column = static_cast<int32_t>(x >> 16);
        const int32_t next = column + 1 < a.sourceWidth ? column + 1 : column;
        const uint32_t wx = (x >> (16 - WeightBits)) & (kN - 1);
        const uint32_t p00 = load(a.source, column), p01 = load(a.source, next);
        const uint32_t p10 = load(a.nextSource, column), p11 = load(a.nextSource, next);
        uint32_t result = 0;
        for (uint32_t mask : {Fields...})
        {
            // Fields are weighted in place, without shifting them down first. The largest product,
            // 0xF800 times 32, fits easily in 32 bits. In a 4-bit format, lowest fields of 3 and
            // 12 with wx 8 give (24 + 96) >> 4 = 7.
            const uint32_t top = ((p00 & mask) * (kN - wx) + (p01 & mask) * wx) >> WeightBits;
            const uint32_t bottom = ((p10 & mask) * (kN - wx) + (p11 & mask) * wx) >> WeightBits;
            // The mask removes fraction bits that the blend leaves below the field; without it
            // they would be ORed into the neighbouring field.
            result |= ((top * (kN - wy) + bottom * wy) >> WeightBits) & mask;
        }
        a.destination[2 * i] = static_cast<uint8_t>(result);
        a.destination[2 * i + 1] = static_cast<uint8_t>(result >> 8);
    }
}

using ScaleRowSampler = void (*)(const ScaleRowArgs&);

ScaleRowSampler GetPointSampler(int32_t bytes)
{
    switch (bytes)
    {
    case 1:
        return PointSampleRow<1>;
    case 2:
        return PointSampleRow<2>;
    case 3:
        return PointSampleRow<3>;
    // Any other size copies 4 bytes a pixel, so a format with wider pixels must not get here.
    // BlitImage sends the floating formats elsewhere.
    default:
        return PointSampleRow<4>;
    }
}

ScaleRowSampler GetBilinearSampler(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return BilinearSampleRow8<1>;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        return BilinearSampleRow8<3>;
    case kTexFormatRGB565:
        return BilinearSampleRowPacked<5, 0xF800u, 0x07E0u, 0x001Fu>;
    // Both 4444 orders share a sampler, since four equal fields are blended alike whichever
    // channel each one holds.
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
        return BilinearSampleRowPacked<4, 0xF000u, 0x0F00u, 0x00F0u, 0x000Fu>;
    default:
        return BilinearSampleRow8<4>;
    }
}

// Picks the format in which sampling happens; ScaleIntegerImage converts rows before or after it
// wherever a side differs.
int32_t ChooseScaleWorkingFormat(const ImageReference& destination, const ImageReference& source, ImageBlitMode mode)
{
    if (source.format == destination.format)
        return source.format;
    // Point sampling converts the shorter rows: shrinking samples first and converts the result,
    // growing converts the source rows first. Only the widths are compared, and equal widths take
    // the destination format.
    if (mode == ImageBlitMode::PointScale)
        return destination.width < source.width ? source.format : destination.format;
    // The earliest entry that matches either side wins, so 8-bit colour formats come before packed
    // ones: RGB565 to RGBA32 samples in RGBA32. If neither side is listed, both are converted by
    // way of ARGB32.
    constexpr int32_t kOrder[] = {kTexFormatARGB32, kTexFormatABGR32, kTexFormatBGRA32,   kTexFormatRGBA32,   kTexFormatRGB24,
                                  kTexFormatBGR24,  kTexFormatRGB565, kTexFormatARGB4444, kTexFormatRGBA4444, kTexFormatAlpha8};
    for (int32_t format : kOrder)
        if (format == source.format || format == destination.format)
            return format;
    return kTexFormatARGB32;
}

// Integer formats: the fixed-point point and bilinear samplers in the working
// format, with source rows converted once each through a two-row cache.
void ScaleIntegerImage(const ImageReference& destination, const ImageReference& source, ImageBlitMode mode)
{
    const int32_t working = ChooseScaleWorkingFormat(destination, source, mode);
    const int32_t workingBytes = GetImageBytesPerPixel(working);
    const bool bilinear = mode == ImageBlitMode::BilinearScale;
    const ScaleRowSampler sampler = bilinear ? GetBilinearSampler(working) : GetPointSampler(workingBytes);
    const AxisStep xAxis = bilinear ? BilinearAxis(source.width, destination.width) : PointAxis(source.width, destination.width);
    const AxisStep yAxis = bilinear ? BilinearAxis(source.height, destination.height) : PointAxis(source.height, destination.height);

    PixelRowConversion sourceConversion;
    PixelRowConversion destinationConversion;
    const bool convertSource = working != source.format;
    const bool convertDestination = working != destination.format;
    // Both conversions are settled before a row is written, so an unsupported pair leaves the
    // destination untouched.
    if (convertSource && !SelectPixelRowConversion(source.format, working, sourceConversion))
        return;
    if (convertDestination && !SelectPixelRowConversion(working, destination.format, destinationConversion))
        return;
    // One size serves the cached source rows and the output row, hence the wider image. Passing
    // this same size to each Get call is what keeps the cached rows alive.
    const size_t rowBytes = static_cast<size_t>(std::max(source.width, destination.width) + 1) * workingBytes;
    BlitRowBuffer cache[2];
    BlitRowBuffer outputRow;
    // No source row is numbered -1, so both slots start out empty.
    int32_t cachedRow[2] = {-1, -1};
    // Rows already in the working format are returned in place. Otherwise, from {-1, -1}, row 0
    // goes to slot 1 and row 1 to slot 0; a later request for rows 1 and 2 finds row 1 and
    // overwrites row 0. The higher row survives, so fetching the next row leaves the one in
    // args.source intact.
    auto sourceRow = [&](int32_t r) -> const uint8_t*
    {
        if (!convertSource)
            return ImageRow(source, r);
        for (int k = 0; k < 2; ++k)
            if (cachedRow[k] == r)
                return cache[k].Get(rowBytes);
        // Replace the row that is not the other one asked for: rows only advance.
        const int slot = cachedRow[0] < cachedRow[1] ? 0 : 1;
        uint8_t* buffer = cache[slot].Get(rowBytes);
        sourceConversion.Convert(buffer, ImageRow(source, r), source.width);
        cachedRow[slot] = r;
        return buffer;
    };

    uint32_t y = yAxis.start;
    for (int32_t j = 0; j < destination.height; ++j, y += yAxis.step)
    {
        const int32_t r = std::min(static_cast<int32_t>(y >> 16), source.height - 1);
        const int32_t next = r + 1 < source.height ? r + 1 : r;
        ScaleRowArgs args;
        args.destination = convertDestination ? outputRow.Get(rowBytes) : ImageRow(destination, j);
        args.source = sourceRow(r);
        // The next row must be asked for after r, since the cache counts on ascending requests.
        // Point sampling reuses the same row and so avoids a needless conversion.
        args.nextSource = bilinear ? sourceRow(next) : args.source;
        args.count = destination.width;
        args.x = xAxis.start;
        args.xStep = xAxis.step;
        args.yFraction = y & 65535;
        args.sourceWidth = source.width;
        sampler(args);
        if (convertDestination)
            destinationConversion.Convert(ImageRow(destination, j), args.destination, destination.width);
    }
}

// Same half or float format on both sides: bilinear in single precision.
void ScaleFloatingImage(const ImageReference& destination, const ImageReference& source)
{
    const PixelFormatDescriptor& d = GetPixelFormatDescriptor(source.format);
    const bool half = d.isHalf != 0;
    // An 8-byte half pixel gives 4 components, a 12-byte float pixel 3.
    const int32_t components = static_cast<int32_t>(d.bytesPerPixel) / (half ? 2 : 4);
    const AxisStep xAxis = BilinearAxis(source.width, destination.width);
    const AxisStep yAxis = BilinearAxis(source.height, destination.height);
    auto read = [half](const uint8_t* row, int32_t index) { return half ? LoadHalfComponent(row, index) : LoadFloatComponent(row, index); };
    uint32_t y = yAxis.start;
    for (int32_t j = 0; j < destination.height; ++j, y += yAxis.step)
    {
        const int32_t r = std::min(static_cast<int32_t>(y >> 16), source.height - 1);
        // On the last source row this equals r, so the vertical blend returns that row itself.
        const int32_t next = std::min(j == destination.height - 1 && r + 1 >= source.height ? r : r + 1, source.height - 1);
        const float fy = static_cast<float>(y & 65535) / 65536.0f;
        const uint8_t* row0 = ImageRow(source, r);
        const uint8_t* row1 = ImageRow(source, next);
        uint8_t* out = ImageRow(destination, j);
        uint32_t x = xAxis.start;
        for (int32_t i = 0; i < destination.width; ++i, x += xAxis.step)
        {
            const int32_t column = std::min(static_cast<int32_t>(x >> 16), source.width - 1);
            const int32_t nextColumn = column + 1 < source.width ? column + 1 : column;
            const float fx = static_cast<float>(x & 65535) / 65536.0f;
            for (int32_t c = 0; c < components; ++c)
            {
                const float p00 = read(row0, column * components + c), p01 = read(row0, nextColumn * components + c);
                const float p10 = read(row1, column * components + c), p11 = read(row1, nextColumn * components + c);
                // The weights add up to 1 and the result isn't clamped, so values outside 0 to 1
                // pass through.
                const float value = (1.0f - fy) * ((1.0f - fx) * p00 + fx * p01) + fy * ((1.0f - fx) * p10 + fx * p11);
                if (half)
                    StoreHalfComponentTruncated(out, i * components + c, value);
                else
                    StoreFloatComponent(out, i * components + c, value);
            }
        }
    }
}

// The blit mode isn't passed in, so a scaling blit that gets here is bilinear even when PointScale
// was asked for.
void BlitFloatingImage(const ImageReference& destination, const ImageReference& source, bool scaling)
{
    const bool sourceFloating = IsFloatingImageFormat(source.format);
    const bool destinationFloating = IsFloatingImageFormat(destination.format);
    if (!scaling)
    {
        ConvertRows(destination, source, std::min(source.width, destination.width), std::min(source.height, destination.height));
        return;
    }
    if (sourceFloating && destinationFloating)
    {
        if (source.format != destination.format)
        {
            ErrorString("Bilinear floating-point blitter is not supported for different pixel formats");
            return;
        }
        ScaleFloatingImage(destination, source);
        return;
    }
    // Floating to integer scales first, in the source format, so that the reduction to integer
    // channels comes last.
    if (sourceFloating)
    {
        Image scaled(destination.width, destination.height, source.format);
        if (scaled.data == nullptr)
            return;
        ScaleFloatingImage(scaled, source);
        ConvertRows(destination, scaled, destination.width, destination.height);
        return;
    }
    // Integer to floating converts at the source size first, because ScaleFloatingImage needs one
    // floating format on both sides.
    Image converted(source.width, source.height, destination.format);
    if (converted.data == nullptr)
        return;
    ConvertRows(converted, source, source.width, source.height);
    ScaleFloatingImage(destination, converted);
}

// The filtered blit's working format; 0 when there is none.
int32_t ChooseFilteredWorkingFormat(int32_t sourceFormat, int32_t destinationFormat)
{
    constexpr int32_t kOrder[] = {kTexFormatAlpha8, kTexFormatRGB24,    kTexFormatBGR24,     kTexFormatRGBA32,   kTexFormatBGRA32,
                                  kTexFormatARGB32, kTexFormatRGBFloat, kTexFormatARGBFloat, kTexFormatRGBAFloat};
    // A source with alpha isn't worked in a destination format that lacks it: RGBA32 to RGB24
    // resizes in RGBA32 and drops the alpha afterwards.
    const bool destinationAllowed = !HasAlphaTextureFormat(sourceFormat) || HasAlphaTextureFormat(destinationFormat);
    for (int32_t format : kOrder)
        if (format == sourceFormat || (format == destinationFormat && destinationAllowed))
            return format;
    // Packed formats are widened to a byte format for the resize. The order of the tests decides
    // mixed pairs: ARGB4444 to RGB565 works in ARGB32.
    auto either = [&](int32_t format) { return sourceFormat == format || destinationFormat == format; };
    if (either(kTexFormatARGB4444))
        return kTexFormatARGB32;
    if (either(kTexFormatRGBA4444))
        return kTexFormatRGBA32;
    if (either(kTexFormatRGB565))
        return kTexFormatRGB24;
    return 0;
}

// Both images must already share a format, since only the source's is looked at.
bool ResizeInWorkingFormat(const ImageReference& destination, const ImageReference& source)
{
    switch (source.format)
    {
    case kTexFormatRGBFloat:
        return ResizeImageFloat(reinterpret_cast<const float*>(source.data), source.width, source.height, source.rowBytes,
                                reinterpret_cast<float*>(destination.data), destination.width, destination.height, destination.rowBytes, 3);
    case kTexFormatARGBFloat:
    case kTexFormatRGBAFloat:
        return ResizeImageFloat(reinterpret_cast<const float*>(source.data), source.width, source.height, source.rowBytes,
                                reinterpret_cast<float*>(destination.data), destination.width, destination.height, destination.rowBytes, 4);
    default:
        break;
    }
    int32_t channels = 4;
    // The position of alpha within a pixel: last in RGBA32 and BGRA32, first in ARGB32 and Alpha8,
    // and -1 for formats without it.
    int32_t alpha = 3;
    switch (source.format)
    {
    case kTexFormatAlpha8:
        channels = 1;
        alpha = 0;
        break;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        channels = 3;
        alpha = -1;
        break;
    case kTexFormatARGB32:
        alpha = 0;
        break;
    default:
        break;
    }
    return ResizeImage8(source.data, source.width, source.height, source.rowBytes, destination.data, destination.width, destination.height,
                        destination.rowBytes, channels, alpha) != 0;
}

void FilteredBlit(const ImageReference& destination, const ImageReference& source)
{
    ImageReference target = destination;
    // Equal sizes need no filter, and an Exact blit still converts the format. Passing
    // FilteredScale on here would recurse without end.
    if (source.width == destination.width && source.height == destination.height)
    {
        target.BlitImage(source, ImageBlitMode::Exact);
        return;
    }
    const int32_t working = ChooseFilteredWorkingFormat(source.format, destination.format);
    if (working == 0)
        return;
    // Declared outside the if because input refers to this image until the resize is done.
    Image convertedSource;
    ImageReference input = source;
    if (source.format != working)
    {
        convertedSource.ReformatImage(source.width, source.height, working, true);
        convertedSource.BlitImage(source, ImageBlitMode::Exact);
        input = convertedSource;
    }
    // Resizing straight into the destination saves the temporary image and the final conversion.
    if (destination.format == working)
    {
        ResizeInWorkingFormat(destination, input);
        return;
    }
    Image resized(destination.width, destination.height, working);
    if (resized.data == nullptr || !ResizeInWorkingFormat(resized, input))
        return;
    target.BlitImage(resized, ImageBlitMode::Exact);
}
} // namespace

void ImageReference::BlitImage(const ImageReference& source, ImageBlitMode mode)
{
    if (data == nullptr || source.data == nullptr || width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0)
        return;
    if (mode == ImageBlitMode::FilteredScale)
    {
        FilteredBlit(*this, source);
        return;
    }
    // Exact never scales: with different sizes it handles only the area both images share, counted
    // from row 0, column 0.
    const bool scaling = (width != source.width || height != source.height) && mode != ImageBlitMode::Exact;
    // Tested before the YUY2 and floating branches, so equal formats get a raw byte copy whatever
    // their layout.
    if (source.format == format && !scaling)
    {
        const size_t bytes = static_cast<size_t>(std::min(width, source.width)) * GetImageBytesPerPixel(format);
        const int32_t rows = std::min(height, source.height);
        // memmove allows the source and destination bytes of a row to overlap, as they may when
        // both views lie in one image.
        for (int32_t y = 0; y < rows; ++y)
            std::memmove(ImageRow(*this, y), ImageRow(source, y), bytes);
        return;
    }
    if (RefuseYUY2(source.format, format))
        return;
    if (IsFloatingImageFormat(format) || IsFloatingImageFormat(source.format))
    {
        BlitFloatingImage(*this, source, scaling);
        return;
    }
    if (!scaling)
    {
        ConvertRows(*this, source, std::min(width, source.width), std::min(height, source.height));
        return;
    }
    ScaleIntegerImage(*this, source, mode);
}

void ImageReference::BlitImageRect(int32_t x, int32_t y, const ImageReference& source)
{
    if (data == nullptr || source.data == nullptr)
        return;
    // The edges are computed in 64 bits so that x plus the width can't overflow. A source 10 wide
    // at x = -3 on a target 5 wide gives left 0 and right min(7, 5) = 5.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t bottom = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + source.width, width);
    const int64_t top = std::min<int64_t>(static_cast<int64_t>(y) + source.height, height);
    if (right <= left || top <= bottom)
        return;
    // Subtracting x turns the target edge into a source column: in that example 0 - (-3) = 3, so
    // columns 3 to 7 are copied. Both clips get the same size, which lets Exact cover them fully.
    const ImageReference part = source.ClipImage(static_cast<int32_t>(left - x), static_cast<int32_t>(bottom - y),
                                                 static_cast<int32_t>(right - left), static_cast<int32_t>(top - bottom));
    ImageReference target = ClipImage(static_cast<int32_t>(left), static_cast<int32_t>(bottom), static_cast<int32_t>(right - left),
                                      static_cast<int32_t>(top - bottom));
    target.BlitImage(part, ImageBlitMode::Exact);
}
