/*
 * Reads texels from raw image data and returns them as byte or float colours, singly, as
 * rectangles or bilinearly filtered. Uncompressed formats are addressed by row and pixel size and
 * decoded by the two ReadPixelAs functions. Block-compressed formats go through
 * DecodeCompressedRegion, which unpacks the blocks around the request into a temporary RGBA32
 * buffer owned by the returned DecodedRegion; its decoded flag must be checked before Texel is
 * used. PVRTC decodes only as a whole level, so single reads of it are refused. Single-colour
 * reads answer failure with opaque white, rectangle reads with false.
 */
#include "Runtime/Image/ImagePixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/Internal/PixelConversion.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
const char* const kUnsupportedReadFormat = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, "
                                           "RGBAHalf or one of supported compressed formats.";

// Formats whose texels read through DecodeCompressedRegion.
bool ReadsThroughRegion(int32_t format)
{
    // The range test relies on the enumerators from ETC2_RGB to ASTC_RGBA_12x12 lying together; a
    // format added between them would be sent to the block decoder too.
    return format == kTexFormatETC_RGB4 || (format >= kTexFormatETC2_RGB && format <= kTexFormatASTC_RGBA_12x12);
}

uint8_t ColorFloatToByte(float value)
{
    // NaN is replaced first because clamp would let it through and its cast to an integer is
    // undefined. Adding 0.5 rounds to nearest: 0.5 gives 128, and 2.0 is clamped to 255.
    return static_cast<uint8_t>(std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

ColorRGBA32 ColorRGBA32FromColorRGBAf(const ColorRGBAf& c)
{
    return ColorRGBA32(ColorFloatToByte(c.r), ColorFloatToByte(c.g), ColorFloatToByte(c.b), ColorFloatToByte(c.a));
}

ColorRGBAf ColorRGBAfFromBytes(const uint8_t* rgba)
{
    return ColorRGBAf(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
}

// Low byte first: bytes 0x34, 0x12 give 0x1234.
uint32_t Load16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0] | (p[1] << 8));
}

// Maps any coordinate into 0 to size - 1. With size 4, clamping turns -1 into 0 and 5 into 3,
// while wrapping turns them into 3 and 1. A size of 0 or less returns 0, which avoids dividing by
// it.
int32_t WrapOrClamp(int32_t value, int32_t size, bool clamp)
{
    if (size <= 0)
        return 0;
    if (value >= 0 && value < size)
        return value;
    if (clamp)
        return std::clamp(value, 0, size - 1);
    // Negative values are lifted by whole multiples of size, since % would keep their sign: for -5
    // and size 4 the lift is (5 + 3) / 4 * 4 = 8, which gives 3. In 64 bits, negating the lowest
    // int32 can't overflow.
    int64_t v = value;
    if (v < 0)
        v += (-v + size - 1) / size * static_cast<int64_t>(size);
    return static_cast<int32_t>(v % size);
}

// Whether the rectangle lies inside the level; logs why not.
bool CheckPixelRectangle(int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // 64-bit sums, so that a huge x plus w is reported as out of bounds and doesn't wrap around
    // into range.
    const int64_t right = static_cast<int64_t>(x) + w;
    const int64_t top = static_cast<int64_t>(y) + h;
    // Later tests overwrite the message, so one error is logged however many edges fail, and a
    // vertical failure hides a horizontal one.
    EngineString message;
    if (x < 0)
        message = Format("Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        message = Format("Texture rectangle is out of bounds (%d < 0)", y);
    if (right > width || right < 0)
        message = Format("Texture rectangle is out of bounds (%d + %d > %d)", x, w, width);
    if (top > height || top < 0)
        message = Format("Texture rectangle is out of bounds (%d + %d > %d)", y, h, height);
    if (message.empty())
        return true;
    ErrorString(message);
    return false;
}

// Copies a rectangle of a decoded region out as colours.
template <class Color, class Convert>
void CopyFromRegion(const DecodedRegion& region, int32_t x, int32_t y, int32_t w, int32_t h, Color* output, Convert convert)
{
    // The output is packed with w colours a row, no padding. Coordinates stay relative to the
    // level, as Texel subtracts the region's origin itself.
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
            output[static_cast<size_t>(j) * w + i] = convert(region.Texel(x + i, y + j));
}

// Uncompressed layouts read texel by texel.
bool IsDirectlyReadFormat(int32_t format)
{
    // Narrower than what the ReadPixelAs functions decode: ARGB4444, RGBA4444 and BGR24 work for
    // GetImagePixel but are refused for rectangles.
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
        return true;
    default:
        return false;
    }
}

template <class Color, class Convert>
bool ReadPixelRectangle(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t w, int32_t h,
                        Color* output, Convert fromRegion, Color (*fromPixel)(const uint8_t*, int32_t))
{
    // Checked before the format, so the loops below can index without further tests. The output
    // must hold w * h colours, and it is written only on the paths that return true.
    if (!CheckPixelRectangle(width, height, x, y, w, h))
        return false;
    // A PVRTC rectangle is accepted only when it is the full level; a smaller one falls through to
    // the unsupported-format error.
    if (ReadsThroughRegion(format) || (IsPVRTCTextureFormat(format) && x == 0 && y == 0 && w == width && h == height))
    {
        const DecodedRegion region = DecodeCompressedRegion(data, width, height, format, x, y, w, h);
        if (!region.decoded)
            return false;
        CopyFromRegion(region, x, y, w, h, output, fromRegion);
        return true;
    }
    if (!IsDirectlyReadFormat(format))
    {
        ErrorString(kUnsupportedReadFormat);
        return false;
    }
    const int32_t bytes = GetBytesPerPixel(format);
    // The stride comes from the full level width, not from w, because the rectangle's rows lie
    // inside longer ones.
    const int32_t rowSize = GetRowSize(width, format);
    for (int32_t j = 0; j < h; ++j)
    {
        const uint8_t* row = data + static_cast<ptrdiff_t>(y + j) * rowSize;
        for (int32_t i = 0; i < w; ++i)
            output[static_cast<size_t>(j) * w + i] = fromPixel(row + static_cast<ptrdiff_t>(x + i) * bytes, format);
    }
    return true;
}
} // namespace

bool CanReadWholeLevel(int32_t format)
{
    // PVRTC counts here because ReadPixelRectangle takes it when the rectangle covers the full
    // level.
    return IsDirectlyReadFormat(format) || ReadsThroughRegion(format) || IsPVRTCTextureFormat(format);
}

// Frees with the TempAlloc label that DecodeCompressedRegion allocated under. A moved-from region
// holds null and is skipped.
DecodedRegion::~DecodedRegion()
{
    if (pixels != nullptr)
        FreeWithLabel(pixels, MemLabel::TempAlloc);
}

DecodedRegion::DecodedRegion(DecodedRegion&& other) noexcept
    : pixels(other.pixels), blockSize(other.blockSize), originX(other.originX), originY(other.originY), regionWidth(other.regionWidth),
      regionHeight(other.regionHeight), decoded(other.decoded)
{
    // Ownership passes to the new object; without this reset both destructors would free the
    // buffer.
    other.pixels = nullptr;
}

// Takes level coordinates, which must lie inside the decoded region, as nothing is checked. With
// origin (4, 4) and region width 8, texel (5, 6) is at (2 * 8 + 1) * 4 = byte 68.
const uint8_t* DecodedRegion::Texel(int32_t x, int32_t y) const
{
    return pixels + (static_cast<size_t>(y - originY) * regionWidth + static_cast<size_t>(x - originX)) * 4;
}

// Decodes the whole blocks that cover a rectangle. The result can be larger than what was asked
// for, so read it through Texel and not from the start of pixels.
DecodedRegion DecodeCompressedRegion(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                                     int32_t blockWidth, int32_t blockHeight)
{
    DecodedRegion region;
    if (data == nullptr || width <= 0 || height <= 0 || blockWidth <= 0 || blockHeight <= 0)
        return region;
    if (IsPVRTCTextureFormat(format))
    {
        // PVRTC interpolates across blocks, so only the whole level decodes.
        region.blockSize = width;
        region.regionWidth = width;
        region.regionHeight = height;
        region.pixels = static_cast<uint8_t*>(MallocWithLabel(static_cast<size_t>(CalculateImageSize(width, height, kTexFormatRGBA32)), 16,
                                                              MemLabel::TempAlloc, kAllocateOptionsNone, __FILE__, __LINE__));
        // A failed allocation and a failed decode both end up as decoded being false, so callers
        // need just that one test.
        region.decoded =
            region.pixels != nullptr && DecompressNativeTextureFormat(format, width, height, data, width, height, region.pixels);
        return region;
    }
    // The rectangle is kept inside the level, so only the level's blocks are read.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // Runs after x and y are clamped, so at least one column and one row remain.
    blockWidth = std::min(blockWidth, width - x);
    blockHeight = std::min(blockHeight, height - y);
    // ASTC blocks have their own side; the rest of the region formats are 4x4.
    const int32_t side = IsASTCTextureFormat(format) ? GetASTCBlockSide(format) : GetTextureFormatBlockSize(format);
    // Bytes per compressed block: 16 for ASTC and ETC2_RGBA8, 8 for the other formats that get
    // here.
    const int32_t blockBytes = IsASTCTextureFormat(format) || format == kTexFormatETC2_RGBA8 ? 16 : 8;
    // The start is rounded down and the end up to block borders. With side 4, x = 5 and width 6,
    // x0 is 4 and x1 is (5 + 6 + 3) / 4 * 4 = 12, so 8 columns are decoded. At the level's edge
    // the region can reach past its width, into the padding of the last block.
    const int32_t x0 = x / side * side, y0 = y / side * side;
    const int32_t x1 = static_cast<int32_t>((static_cast<int64_t>(x) + blockWidth + side - 1) / side * side);
    const int32_t y1 = static_cast<int32_t>((static_cast<int64_t>(y) + blockHeight + side - 1) / side * side);
    region.blockSize = side;
    region.originX = x0;
    region.originY = y0;
    region.regionWidth = x1 - x0;
    region.regionHeight = y1 - y0;
    region.pixels = static_cast<uint8_t*>(
        MallocWithLabel(static_cast<size_t>(CalculateImageSize(region.regionWidth, region.regionHeight, kTexFormatRGBA32)), 16,
                        MemLabel::TempAlloc, kAllocateOptionsNone, __FILE__, __LINE__));
    if (region.pixels == nullptr)
        return region;
    // Block rows lie ceil(width / side) blocks apart.
    const size_t blockRowBytes = static_cast<size_t>((width + side - 1) / side) * blockBytes;
    // Size of one decoded block row: a region 8 wide with side 4 takes 8 * 4 * 4 = 128 bytes.
    const size_t stripBytes = static_cast<size_t>(region.regionWidth) * side * 4;
    // Starts out true and is cleared by any strip that fails; the remaining strips are still
    // decoded.
    region.decoded = true;
    for (int32_t row = 0; row < region.regionHeight / side; ++row)
    {
        // Strips are decoded one at a time because the level may be wider than the region, so the
        // region's block rows needn't be contiguous in data.
        const uint8_t* blocks = data + static_cast<size_t>(y0 / side + row) * blockRowBytes + static_cast<size_t>(x0 / side) * blockBytes;
        if (!DecompressNativeTextureFormat(format, region.regionWidth, side, blocks, region.regionWidth, side,
                                           region.pixels + row * stripBytes))
            region.decoded = false;
    }
    return region;
}

// Floating formats go to ReadPixelAsColorRGBAf, which in turn sends the 8-bit formats here. The
// two sets must stay disjoint, or the functions would call each other forever.
ColorRGBA32 ReadPixelAsColorRGBA32(const uint8_t* p, int32_t format)
{
    if (IsHalfTextureFormat(format) || IsFloatTextureFormat(format))
        return ColorRGBA32FromColorRGBAf(ReadPixelAsColorRGBAf(p, format));
    switch (format)
    {
    case kTexFormatAlpha8:
        return ColorRGBA32(255, 255, 255, p[0]);
    case kTexFormatARGB4444:
    {
        // Multiplying by 17 spreads 4 bits over 8: 15 becomes 255 and 8 becomes 136. The top field
        // needs no mask, as v has just 16 bits.
        const uint32_t v = Load16(p);
        return ColorRGBA32(static_cast<uint8_t>(((v >> 8) & 15) * 17), static_cast<uint8_t>(((v >> 4) & 15) * 17),
                           static_cast<uint8_t>((v & 15) * 17), static_cast<uint8_t>((v >> 12) * 17));
    }
    case kTexFormatRGB24:
        return ColorRGBA32(p[0], p[1], p[2], 255);
    case kTexFormatRGBA32:
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    case kTexFormatARGB32:
        return ColorRGBA32(p[1], p[2], p[3], p[0]);
    case kTexFormatRGB565:
    {
        const uint32_t v = Load16(p);
        // The top bits of a field are repeated below it so that full scale reaches 255: red 31
        // gives 248 | 7 = 255, and red 16 gives 128 | 4 = 132.
        const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        return ColorRGBA32(static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
                           static_cast<uint8_t>((b << 3) | (b >> 2)), 255);
    }
    case kTexFormatBGR24:
        return ColorRGBA32(p[2], p[1], p[0], 255);
    case kTexFormatRGBA4444:
    {
        const uint32_t v = Load16(p);
        return ColorRGBA32(static_cast<uint8_t>((v >> 12) * 17), static_cast<uint8_t>(((v >> 8) & 15) * 17),
                           static_cast<uint8_t>(((v >> 4) & 15) * 17), static_cast<uint8_t>((v & 15) * 17));
    }
    case kTexFormatBGRA32:
        return ColorRGBA32(p[2], p[1], p[0], p[3]);
    default:
        ErrorString(kUnsupportedReadFormat);
        return ColorRGBA32(255, 255, 255, 255);
    }
}

ColorRGBAf ReadPixelAsColorRGBAf(const uint8_t* p, int32_t format)
{
    if (IsHalfTextureFormat(format) || IsFloatTextureFormat(format))
    {
        float rgba[4];
        LoadFloatingPixelRGBA(p, format, rgba, 1.0f);
        return ColorRGBAf(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    switch (format)
    {
    case kTexFormatARGB4444:
    {
        const uint32_t v = Load16(p);
        // This is 1/15, so a field of 15 gives 1.0 and a field of 3 gives 0.2.
        const float k = 0.06666667f;
        return ColorRGBAf(((v >> 8) & 15) * k, ((v >> 4) & 15) * k, (v & 15) * k, (v >> 12) * k);
    }
    case kTexFormatRGBA4444:
    {
        const uint32_t v = Load16(p);
        const float k = 0.06666667f;
        return ColorRGBAf((v >> 12) * k, ((v >> 8) & 15) * k, ((v >> 4) & 15) * k, (v & 15) * k);
    }
    case kTexFormatRGB565:
    {
        const uint32_t v = Load16(p);
        // Scaled directly by 1/31 and 1/63, not by way of bytes: red 16 gives about 0.5161, where
        // the byte value 132 / 255 would give 0.5176.
        return ColorRGBAf((v >> 11) * 0.032258064f, ((v >> 5) & 63) * 0.015873017f, (v & 31) * 0.032258064f, 1.0f);
    }
    case kTexFormatAlpha8:
        return ColorRGBAf(1.0f, 1.0f, 1.0f, p[0] / 255.0f);
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGR24:
    case kTexFormatBGRA32:
    {
        const ColorRGBA32 c = ReadPixelAsColorRGBA32(p, format);
        return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
    default:
        ErrorString(kUnsupportedReadFormat);
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

ColorRGBAf GetImagePixel(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clamp, int32_t x, int32_t y)
{
    if (data == nullptr || width <= 0 || height <= 0)
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // Mapping both coordinates into the level first makes any x and y valid for the reads below.
    x = WrapOrClamp(x, width, clamp);
    y = WrapOrClamp(y, height, clamp);
    if (ReadsThroughRegion(format))
    {
        // A request for one texel unpacks the full block around it, so reading many texels this
        // way repeats that work; GetImagePixels decodes an area once.
        const DecodedRegion region = DecodeCompressedRegion(data, width, height, format, x, y, 1, 1);
        if (!region.decoded)
            return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        return ColorRGBAfFromBytes(region.Texel(x, y));
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedReadFormat);
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    return ReadPixelAsColorRGBAf(
        data + static_cast<ptrdiff_t>(y) * GetRowSize(width, format) + static_cast<ptrdiff_t>(x) * GetBytesPerPixel(format), format);
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clamp, float u, float v)
{
    if (data == nullptr || width <= 0 || height <= 0)
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    if (IsCompressedTextureFormat(format) && !ReadsThroughRegion(format))
    {
        ErrorString(kUnsupportedReadFormat);
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    const float fxPosition = u * static_cast<float>(width);
    // There is no half-texel shift: u = 0.5 at width 4 is position 2.0, which returns column 2
    // unblended.
    const float fyPosition = v * static_cast<float>(height);
    // Far outside positions wrap or clamp the same as any other.
    const float limit = 1.0e9f;
    // The limit keeps the cast to int32 and the later ix + 1 in range; NaN counts as position 0.
    const float xs = std::isnan(fxPosition) ? 0.0f : std::clamp(fxPosition, -limit, limit);
    const float ys = std::isnan(fyPosition) ? 0.0f : std::clamp(fyPosition, -limit, limit);
    // floor, not truncation, keeps the fraction between 0 and 1 for negative positions: -0.25
    // gives texel -1 and fraction 0.75.
    const int32_t ix = static_cast<int32_t>(std::floor(xs));
    const int32_t iy = static_cast<int32_t>(std::floor(ys));
    const float fx = xs - static_cast<float>(ix);
    const float fy = ys - static_cast<float>(iy);
    ColorRGBAf c[4];
    // When the 2x2 footprint lies inside the level, one region decode replaces four. At the
    // borders, wrapping or clamping can pull the texels apart, so they are read singly.
    if (ReadsThroughRegion(format) && ix >= 0 && iy >= 0 && ix + 1 < width && iy + 1 < height)
    {
        if (!GetImagePixels(data, width, height, format, ix, iy, 2, 2, c))
            return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    else
    {
        // Same order as the rectangle read fills: (0, 0), (1, 0), (0, 1), (1, 1). The mix below
        // depends on it.
        c[0] = GetImagePixel(data, width, height, format, clamp, ix, iy);
        c[1] = GetImagePixel(data, width, height, format, clamp, ix + 1, iy);
        c[2] = GetImagePixel(data, width, height, format, clamp, ix, iy + 1);
        c[3] = GetImagePixel(data, width, height, format, clamp, ix + 1, iy + 1);
    }
    auto mix = [&](float a00, float a10, float a01, float a11)
    { return (a00 * (1 - fx) + a10 * fx) * (1 - fy) + (a01 * (1 - fx) + a11 * fx) * fy; };
    return ColorRGBAf(mix(c[0].r, c[1].r, c[2].r, c[3].r), mix(c[0].g, c[1].g, c[2].g, c[3].g), mix(c[0].b, c[1].b, c[2].b, c[3].b),
                      mix(c[0].a, c[1].a, c[2].a, c[3].a));
}

// The output needs room for blockWidth * blockHeight colours, with row y first.
bool GetImagePixels(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t blockWidth,
                    int32_t blockHeight, ColorRGBAf* output)
{
    return ReadPixelRectangle(data, width, height, format, x, y, blockWidth, blockHeight, output, ColorRGBAfFromBytes,
                              ReadPixelAsColorRGBAf);
}

// Decoded compressed texels are copied as bytes here, with no detour through floats.
bool GetImagePixels32(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t blockWidth,
                      int32_t blockHeight, ColorRGBA32* output)
{
    return ReadPixelRectangle(
        data, width, height, format, x, y, blockWidth, blockHeight, output,
        [](const uint8_t* t) { return ColorRGBA32(t[0], t[1], t[2], t[3]); }, ReadPixelAsColorRGBA32);
}
