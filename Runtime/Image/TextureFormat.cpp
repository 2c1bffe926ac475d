/*
 * Describes texture formats by their number alone, through a small table of bytes per pixel and
 * closed ranges of format numbers. The predicates build on one another, so widening the compressed
 * range also changes the data padding and the GPU size. Nothing is stored between calls, but
 * GetGPUTextureSize reads the graphics caps, so its answer depends on the device.
 */
#include "Runtime/Image/TextureFormat.h"

#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
// Zero covers the compressed formats, so GetRowSize is 0 for them too and cannot size their data.
constexpr int8_t kTextureFormatBytesPerPixel[kTexFormatTableCount] = {
    0,  1, 2, 3,  4, 4, 16, 2, 3, 2, // 0-9
    0,  0, 0, 2,  4, 2, 4,  8, 4, 8, // 10-19
    16, 2, 0, 12, 0, 0, 0,  0, 0, 0, // 20-29
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 30-39
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 40-49
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 50-59
    0,  0,                           // 60-61
};

bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

int32_t NextPowerOfTwo(int32_t value)
{
    // Subtracting first keeps exact powers: 8 becomes 7 and returns to 8, while 5 becomes 4,
    // smears to 7 and gives 8. Zero wraps round and stays 0.
    uint32_t v = static_cast<uint32_t>(value) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int32_t>(v + 1);
}
} // namespace

int32_t GetBytesPerPixel(int32_t format)
{
    // 1000 lies outside the table, so it is answered before the range check turns it into 0.
    if (format == kTexFormatABGR32)
        return 4;
    return InRange(format, 0, kTexFormatTableCount - 1) ? kTextureFormatBytesPerPixel[format] : 0;
}

int32_t GetRowSize(int32_t width, int32_t format)
{
    return width * GetBytesPerPixel(format);
}

bool IsValidTextureFormat(int32_t format)
{
    return InRange(format, 1, 27) || InRange(format, 30, 36) || InRange(format, 41, 61);
}

int32_t GetTextureFormatBlockSize(int32_t format)
{
    return InRange(format, 10, 12) || InRange(format, 24, 29) || InRange(format, 34, 36) || InRange(format, 41, 47) ? 4 : 1;
}

int32_t GetMinimumTextureSize(int32_t format)
{
    if (format == 30 || format == 31)
        return 16;
    if (InRange(format, 32, 33) || InRange(format, 60, 61))
        return 8;
    if (InRange(format, 10, 12) || InRange(format, 24, 27) || InRange(format, 34, 36) || InRange(format, 41, 47))
        return 4;
    return 1;
}

bool IsCompressedTextureFormat(int32_t format)
{
    return InRange(format, 10, 12) || InRange(format, 24, 36) || InRange(format, 41, 59);
}

bool IsHalfTextureFormat(int32_t format)
{
    return InRange(format, 15, 17);
}

bool IsFloatTextureFormat(int32_t format)
{
    return format == 6 || InRange(format, 18, 20) || format == 23;
}

bool IsHDRTextureFormat(int32_t format)
{
    return IsHalfTextureFormat(format) || IsFloatTextureFormat(format) || format == 24;
}

bool HasAlphaTextureFormat(int32_t format)
{
    switch (format)
    {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 9:
    case 11:
    case 12:
    case 13:
    case 14:
    case 17:
    case 20:
    case 25:
    case 31:
    case 33:
    case 36:
    case 46:
    case 47:
    case 61:
        return true;
    default:
        return InRange(format, 54, 59);
    }
}

bool IsASTCTextureFormat(int32_t format)
{
    return InRange(format, 48, 59);
}

int32_t GetASTCBlockSide(int32_t format)
{
    constexpr int32_t kSides[6] = {4, 5, 6, 8, 10, 12};
    // The RGB and RGBA runs list the same six sides in the same order, so 51 and 57 both reach
    // index 3, side 8.
    return IsASTCTextureFormat(format) ? kSides[(format - 48) % 6] : 0;
}

bool IsPVRTCTextureFormat(int32_t format)
{
    return InRange(format, 30, 33);
}

bool IsDepthRTFormat(int32_t renderTextureFormat)
{
    return renderTextureFormat == 1 || renderTextureFormat == 3;
}

int32_t GetTextureDataPaddingBytes(int32_t format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesPerPixel(format);
}

int32_t GetGPUTextureSize(int32_t size, bool hasMips, int32_t format)
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    const int32_t level = caps != nullptr ? caps->npotTextureSupport : 0;
    const int32_t block = GetTextureFormatBlockSize(format);
    // Rounds up to whole blocks: with a block of 4, size 5 becomes 8.
    int32_t s = (size + block - 1) / block * block;
    if (IsCompressedTextureFormat(format) && level <= 1 && caps != nullptr && caps->npotRestrictedFormatCheck)
        s = NextPowerOfTwo(s);
    // A mipmapped texture keeps its size at level 2 alone, others at any level above 0. At level
    // 1, size 100 stays 100 without mips and becomes 128 with them.
    if (hasMips ? level == 2 : level > 0)
        return s;
    return NextPowerOfTwo(s);
}
