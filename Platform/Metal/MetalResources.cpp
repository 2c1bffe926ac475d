/*
 * Keeps buffers and textures as plain bytes in memory and does the CPU work on them: copying
 * regions in and out, clearing, resolving samples and building mip levels. MTLGetPixelFormatInfo
 * is the base of it: block size and bytes per block give row lengths, row counts and the size of
 * each slice's levels, and the channel kind decides whether texels can be averaged. Clears encode
 * one pixel and repeat it over a byte range; resolves and mipmaps decode texels to doubles,
 * average them and encode them back. A 3D texture has a single storage slice with its depth planes
 * one after another, so slice numbers for it must pass through TextureStorageSlice or PlaneRange
 * first.
 */
#include "Platform/Metal/MetalResources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Describes a format stored texel by texel. Block width and height stay at the struct's defaults,
// and this is the one helper that sets renderable.
MTLPixelFormatInfo Plain(uint8_t bytes, uint8_t channels, MTLChannelKind kind, bool sRGB = false)
{
    MTLPixelFormatInfo info;
    info.valid = true;
    info.blockBytes = bytes;
    info.channels = channels;
    info.kind = kind;
    info.sRGB = sRGB;
    info.renderable = true;
    return info;
}

// Describes a compressed format, where bytes counts a whole block and not a texel. Kind and
// channels keep their defaults, since no code here decodes such blocks.
MTLPixelFormatInfo Block(uint8_t width, uint8_t height, uint8_t bytes, bool sRGB)
{
    MTLPixelFormatInfo info;
    info.valid = true;
    info.blockWidth = width;
    info.blockHeight = height;
    info.blockBytes = bytes;
    info.sRGB = sRGB;
    return info;
}

// A format with both aspects gets the kind Depth, so the kind alone does not tell whether stencil
// is present; the two flags do. One channel means that decoding reads the depth value and leaves
// the stencil alone.
MTLPixelFormatInfo DepthFormat(uint8_t bytes, bool depth, bool stencil)
{
    MTLPixelFormatInfo info = Plain(bytes, 1, depth ? MTLChannelKind::Depth : MTLChannelKind::Stencil);
    info.depth = depth;
    info.stencil = stencil;
    return info;
}

// ASTC block sizes of the LDR formats 204–218 and the sRGB ones 186–200 (the
// same order, gaps where the platform has none).
constexpr uint8_t kAstcBlocks[15][2] = {{4, 4}, {5, 4},  {5, 5},  {6, 5},  {6, 6},   {0, 0},   {8, 5},  {8, 6},
                                        {8, 8}, {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};

// Clamps before rounding so that the result fits the byte. Halves round away from zero: 0.5 gives
// 127.5 and so 128.
uint8_t ToUnorm8(double value)
{
    const double clamped = std::clamp(value, 0.0, 1.0);
    return static_cast<uint8_t>(std::lround(clamped * 255.0));
}

// The standard sRGB curve, linear near black and a power above it. For example 0.5 becomes about
// 0.7354, which ToUnorm8 stores as 188.
double LinearToSRGB(double value)
{
    const double c = std::clamp(value, 0.0, 1.0);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// Scales to the largest value the bit count holds, so 1.0 sets all the bits and nothing spills
// into a neighbouring field when the results are shifted together. With 5 bits the maximum is 31,
// and 0.5 gives 15.5, rounded to 16. The count must stay below 32 for the shift to be defined.
uint32_t ToUnormBits(double value, int bits)
{
    const double maximum = static_cast<double>((1u << bits) - 1u);
    return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * maximum));
}

// Inverse of LinearToSRGB but without its clamp: the caller passes a byte divided by 255, which
// already lies in 0 to 1.
double SRGBToLinear(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// One pixel of the colour in the format; false when the format has no such encoding.
bool EncodeColor(uint32_t format, const MTLClearColor& color, uint8_t* out)
{
    const double rgba[4] = {color.red, color.green, color.blue, color.alpha};
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(format);
    switch (format)
    {
    // The only stored channel is alpha, so this cannot share the loop below, which starts from
    // red.
    case MTLPixelFormatA8Unorm:
        out[0] = ToUnorm8(rgba[3]);
        return true;
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatRG8Unorm:
        for (int i = 0; i < info.channels; ++i)
            out[i] = ToUnorm8(rgba[i]);
        return true;
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
    {
        const bool bgra = format == MTLPixelFormatBGRA8Unorm || format == MTLPixelFormatBGRA8Unorm_sRGB;
        for (int i = 0; i < 4; ++i)
        {
            // The sRGB curve applies to red, green and blue only; alpha is stored linearly.
            const double value = info.sRGB && i < 3 ? LinearToSRGB(rgba[i]) : rgba[i];
            // Swaps red and blue for the BGRA order: red (0) goes to byte 2, green stays at 1,
            // blue (2) goes to byte 0. Alpha stays at 3.
            const int at = bgra && i < 3 ? 2 - i : i;
            out[at] = ToUnorm8(value);
        }
        return true;
    }
    case MTLPixelFormatB5G6R5Unorm:
    {
        // Blue takes the low 5 bits, green the middle 6 and red the top 5, so pure red is 31 << 11
        // = 0xF800. MetalDecodeColor must use the same shifts.
        const uint16_t bits =
            static_cast<uint16_t>(ToUnormBits(rgba[2], 5) | (ToUnormBits(rgba[1], 6) << 5) | (ToUnormBits(rgba[0], 5) << 11));
        std::memcpy(out, &bits, 2);
        return true;
    }
    case MTLPixelFormatABGR4Unorm:
    {
        // Alpha sits in the lowest four bits and red in the highest, so opaque red is 0xF00F.
        const uint16_t bits = static_cast<uint16_t>(ToUnormBits(rgba[3], 4) | (ToUnormBits(rgba[2], 4) << 4) |
                                                    (ToUnormBits(rgba[1], 4) << 8) | (ToUnormBits(rgba[0], 4) << 12));
        std::memcpy(out, &bits, 2);
        return true;
    }
    case MTLPixelFormatRGB10A2Unorm:
    {
        // Red starts at bit 0 and the 2-bit alpha fills the top. Alpha has only four steps: 0.5
        // gives 1.5 and is stored as 2.
        const uint32_t bits = ToUnormBits(rgba[0], 10) | (ToUnormBits(rgba[1], 10) << 10) | (ToUnormBits(rgba[2], 10) << 20) |
                              (ToUnormBits(rgba[3], 2) << 30);
        std::memcpy(out, &bits, 4);
        return true;
    }
    case MTLPixelFormatR16Float:
    case MTLPixelFormatRG16Float:
    case MTLPixelFormatRGBA16Float:
        // Float formats are not clamped, so values below 0 or above 1 survive a clear.
        for (int i = 0; i < info.channels; ++i)
        {
            const uint16_t half = MetalFloatToHalf(static_cast<float>(rgba[i]));
            std::memcpy(out + 2 * i, &half, 2);
        }
        return true;
    case MTLPixelFormatR32Float:
    case MTLPixelFormatRG32Float:
    case MTLPixelFormatRGBA32Float:
        for (int i = 0; i < info.channels; ++i)
        {
            const float value = static_cast<float>(rgba[i]);
            std::memcpy(out + 4 * i, &value, 4);
        }
        return true;
    // Nothing has been written to out here. MetalClearTexture takes this result as the sign to
    // fill with marker bytes instead.
    default:
        return false;
    }
}

// Repeats one pixel count times from out: the first copy, then the filled
// part doubled by memcpy, so that a whole target costs a few calls rather
// than one per pixel (the sanitizer builds run these at full speed).
void FillPixels(uint8_t* out, size_t count, const uint8_t* pixel, size_t pixelBytes)
{
    // The first copy below is unconditional, so an empty range has to leave before it.
    if (count == 0)
        return;
    std::memcpy(out, pixel, pixelBytes);
    for (size_t filled = 1; filled < count;)
    {
        // Copying no more than what is already filled keeps source and destination from
        // overlapping, as memcpy requires. For a count of 5 the filled part grows 1, 2, 4, and the
        // last step copies just 1.
        const size_t more = std::min(filled, count - filled);
        std::memcpy(out + filled * pixelBytes, out, more * pixelBytes);
        filled += more;
    }
}

void FillPattern(std::vector<uint8_t>& storage, const uint8_t* pixel, size_t pixelBytes, size_t from, size_t to)
{
    // The test comes before the subtraction because the sizes are unsigned: an inverted range
    // would wrap to a huge count.
    if (to > from)
        FillPixels(storage.data() + from, (to - from) / pixelBytes, pixel, pixelBytes);
}

// The byte range of a clear: the whole level, or one depth plane of a 3D level.
void PlaneRange(const MTLTexture& texture, uint64_t level, uint64_t slice, size_t& from, size_t& to, size_t total)
{
    from = 0;
    to = total;
    if (texture.textureType() == MTLTextureType3D)
    {
        // For a 3D texture the slice number means a depth plane of this level. With planes of 1024
        // bytes, slice 2 covers bytes 2048 to 3071.
        const uint64_t plane = texture.RowBytes(level) * texture.BlockRows(level);
        from = static_cast<size_t>(plane * slice);
        to = std::min(total, static_cast<size_t>(plane * (slice + 1)));
    }
}

// The constructor gives a 3D texture one storage slice whatever its depth, so using a plane number
// as a storage index would run past m_Storage.
uint64_t TextureStorageSlice(const MTLTexture& texture, uint64_t slice)
{
    return texture.textureType() == MTLTextureType3D ? 0 : slice;
}

// Channel values of a pixel as doubles (and back), for averaging and filtering.
void DecodeChannels(MTLChannelKind kind, int channels, const uint8_t* pixel, double* values)
{
    // Unorm8 values stay in 0 to 255 rather than 0 to 1, which is the range EncodeChannels expects
    // back. Any kind other than Unorm8 and Float16 is read as 32-bit floats, so callers must keep
    // packed and integer formats away and pass Depth as Float32.
    for (int i = 0; i < channels; ++i)
    {
        if (kind == MTLChannelKind::Unorm8)
            values[i] = pixel[i];
        else if (kind == MTLChannelKind::Float16)
        {
            uint16_t half;
            std::memcpy(&half, pixel + 2 * i, 2);
            values[i] = MetalHalfToFloat(half);
        }
        else
        {
            float value;
            std::memcpy(&value, pixel + 4 * i, 4);
            values[i] = value;
        }
    }
}

// The inverse of DecodeChannels, with Unorm8 averages rounded to nearest: 127.5 becomes 128. Only
// the channels' own bytes are written, and resolving a depth format with stencil relies on that.
void EncodeChannels(MTLChannelKind kind, int channels, const double* values, uint8_t* pixel)
{
    for (int i = 0; i < channels; ++i)
    {
        if (kind == MTLChannelKind::Unorm8)
            pixel[i] = static_cast<uint8_t>(std::clamp<long>(std::lround(values[i]), 0, 255));
        else if (kind == MTLChannelKind::Float16)
        {
            const uint16_t half = MetalFloatToHalf(static_cast<float>(values[i]));
            std::memcpy(pixel + 2 * i, &half, 2);
        }
        else
        {
            const float value = static_cast<float>(values[i]);
            std::memcpy(pixel + 4 * i, &value, 4);
        }
    }
}

// Whether the average of samples that all equal this texel is the texel
// itself, byte for byte: always but for NaNs, which the float path may
// change to another NaN, and negative zeros, which its sum from +0 makes
// positive.
bool AveragesToItself(MTLChannelKind kind, int channels, const uint8_t* pixel)
{
    for (int i = 0; i < channels; ++i)
    {
        if (kind == MTLChannelKind::Float16)
        {
            uint16_t half;
            std::memcpy(&half, pixel + 2 * i, 2);
            // Tests for an exponent of all ones with a nonzero mantissa, which is a NaN, or for
            // exactly negative zero. Infinity, 0x7C00, passes, since an average of equal
            // infinities is that infinity.
            if (((half & 0x7C00u) == 0x7C00u && (half & 0x3FFu) != 0) || half == 0x8000u)
                return false;
        }
        else if (kind == MTLChannelKind::Float32)
        {
            uint32_t bits;
            std::memcpy(&bits, pixel + 4 * i, 4);
            if (((bits & 0x7F800000u) == 0x7F800000u && (bits & 0x7FFFFFu) != 0) || bits == 0x80000000u)
                return false;
        }
    }
    return true;
}

// Packed and integer formats are left out because DecodeChannels cannot split their bits. Depth is
// accepted for the sake of the resolve; MetalGenerateMipmaps excludes it again on its own.
bool Averageable(MTLChannelKind kind)
{
    return kind == MTLChannelKind::Unorm8 || kind == MTLChannelKind::Float16 || kind == MTLChannelKind::Float32 ||
           kind == MTLChannelKind::Depth;
}
} // namespace

// The caller's out must hold one whole pixel of the format, up to 16 bytes for RGBA32Float. On
// false it is left untouched.
bool MetalEncodeColor(uint32_t format, const MTLClearColor& color, uint8_t* out)
{
    return EncodeColor(format, color, out);
}

bool MetalDecodeColor(uint32_t format, const uint8_t* pixel, float* rgba)
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(format);
    // Channels that the format lacks read as 0, and alpha as 1. These defaults are written even
    // when the format is unknown and the result is false.
    rgba[0] = rgba[1] = rgba[2] = 0.0f;
    rgba[3] = 1.0f;
    // Divides by the field's largest value, so a field of all ones gives exactly 1. It mirrors
    // ToUnormBits.
    auto unorm = [](uint32_t bits, int count) { return static_cast<float>(bits) / static_cast<float>((1u << count) - 1u); };
    uint16_t bits16 = 0;
    uint32_t bits32 = 0;
    switch (format)
    {
    case MTLPixelFormatA8Unorm:
        rgba[3] = pixel[0] / 255.0f;
        return true;
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatRG8Unorm:
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
    {
        const bool bgra = format == MTLPixelFormatBGRA8Unorm || format == MTLPixelFormatBGRA8Unorm_sRGB;
        for (int i = 0; i < info.channels; ++i)
        {
            // The swap is its own inverse, so the index formula from EncodeColor serves here too.
            // For BGRA, red is read from byte 2.
            const int at = bgra && i < 3 ? 2 - i : i;
            const double value = pixel[at] / 255.0;
            // Decodes sRGB to linear so that callers work on linear colour; alpha is only scaled.
            rgba[i] = static_cast<float>(info.sRGB && i < 3 ? SRGBToLinear(value) : value);
        }
        return true;
    }
    case MTLPixelFormatB5G6R5Unorm:
        std::memcpy(&bits16, pixel, 2);
        rgba[0] = unorm(bits16 >> 11, 5), rgba[1] = unorm((bits16 >> 5) & 63u, 6), rgba[2] = unorm(bits16 & 31u, 5);
        return true;
    case MTLPixelFormatABGR4Unorm:
        std::memcpy(&bits16, pixel, 2);
        rgba[0] = unorm(bits16 >> 12, 4), rgba[1] = unorm((bits16 >> 8) & 15u, 4), rgba[2] = unorm((bits16 >> 4) & 15u, 4);
        rgba[3] = unorm(bits16 & 15u, 4);
        return true;
    case MTLPixelFormatRGB10A2Unorm:
        std::memcpy(&bits32, pixel, 4);
        rgba[0] = unorm(bits32 & 1023u, 10), rgba[1] = unorm((bits32 >> 10) & 1023u, 10), rgba[2] = unorm((bits32 >> 20) & 1023u, 10);
        rgba[3] = unorm(bits32 >> 30, 2);
        return true;
    case MTLPixelFormatR16Float:
    case MTLPixelFormatRG16Float:
    case MTLPixelFormatRGBA16Float:
    case MTLPixelFormatR32Float:
    case MTLPixelFormatRG32Float:
    case MTLPixelFormatRGBA32Float:
    {
        double values[4];
        DecodeChannels(info.kind, info.channels, pixel, values);
        for (int i = 0; i < info.channels; ++i)
            rgba[i] = static_cast<float>(values[i]);
        return true;
    }
    case MTLPixelFormatDepth16Unorm:
        std::memcpy(&bits16, pixel, 2);
        rgba[0] = unorm(bits16, 16);
        return true;
    case MTLPixelFormatDepth32Float:
    // Depth is the first four bytes in both formats, so one read serves them. The stencil byte is
    // not reported.
    case MTLPixelFormatDepth32Float_Stencil8:
        std::memcpy(&rgba[0], pixel, 4);
        return true;
    case MTLPixelFormatDepth24Unorm_Stencil8:
        std::memcpy(&bits32, pixel, 4);
        // The top byte of the word is stencil and must be masked off, or it would be scaled as
        // part of the depth.
        rgba[0] = unorm(bits32 & 0xFFFFFFu, 24);
        return true;
    default:
        return false;
    }
}

// Plain and depth formats are matched one by one, then compressed ones by number range. An unknown
// number, or a gap inside a range, returns a default info that no helper has filled in. Sizes
// given here decide how much storage a texture gets, so a wrong entry affects every copy and
// address computation.
MTLPixelFormatInfo MTLGetPixelFormatInfo(uint32_t format)
{
    switch (format)
    {
    case MTLPixelFormatA8Unorm:
    case MTLPixelFormatR8Unorm:
        // Alpha-only and red-only formats look the same here; only EncodeColor and
        // MetalDecodeColor tell them apart.
        return Plain(1, 1, MTLChannelKind::Unorm8);
    case 11: // R8Unorm_sRGB
        return Plain(1, 1, MTLChannelKind::Unorm8, true);
    case 53: // R32Uint
        // Kind None gives integer texels a size but keeps them out of averaging: a resolve takes
        // sample 0 and mipmap generation reports an error.
        return Plain(4, 1, MTLChannelKind::None);
    case 103: // RG32Uint
        return Plain(8, 2, MTLChannelKind::None);
    case 123: // RGBA32Uint
        return Plain(16, 4, MTLChannelKind::None);
    case MTLPixelFormatRG8Unorm:
        return Plain(2, 2, MTLChannelKind::Unorm8);
    case MTLPixelFormatR16Float:
        return Plain(2, 1, MTLChannelKind::Float16);
    case MTLPixelFormatR16Unorm:
        return Plain(2, 1, MTLChannelKind::None);
    case MTLPixelFormatB5G6R5Unorm:
    case MTLPixelFormatA1BGR5Unorm:
    case MTLPixelFormatABGR4Unorm:
    case MTLPixelFormatBGR5A1Unorm:
        // Packed16 marks fields that share bytes. A resolve copies sample 0 for them instead of
        // averaging.
        return Plain(2, 4, MTLChannelKind::Packed16);
    case MTLPixelFormatR32Float:
        return Plain(4, 1, MTLChannelKind::Float32);
    case MTLPixelFormatRG16Float:
        return Plain(4, 2, MTLChannelKind::Float16);
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatBGRA8Unorm:
        return Plain(4, 4, MTLChannelKind::Unorm8);
    case MTLPixelFormatRGBA8Unorm_sRGB:
    case MTLPixelFormatBGRA8Unorm_sRGB:
        return Plain(4, 4, MTLChannelKind::Unorm8, true);
    case MTLPixelFormatRGB10A2Unorm:
    case MTLPixelFormatRG11B10Float:
        // These share their 32 bits between uneven fields, so they too have a size but no
        // averaging, even where EncodeColor can write them.
        return Plain(4, 4, MTLChannelKind::None);
    case MTLPixelFormatRG32Float:
        return Plain(8, 2, MTLChannelKind::Float32);
    case MTLPixelFormatRGBA16Float:
        return Plain(8, 4, MTLChannelKind::Float16);
    case MTLPixelFormatRGBA32Float:
        return Plain(16, 4, MTLChannelKind::Float32);
    case MTLPixelFormatDepth16Unorm:
        return DepthFormat(2, true, false);
    case MTLPixelFormatDepth32Float:
        return DepthFormat(4, true, false);
    case MTLPixelFormatStencil8:
        return DepthFormat(1, false, true);
    case MTLPixelFormatDepth24Unorm_Stencil8:
        return DepthFormat(4, true, true);
    case MTLPixelFormatDepth32Float_Stencil8:
        // Eight bytes per texel: four of float depth, one of stencil, then three that clears leave
        // alone.
        return DepthFormat(8, true, true);
    default:
        break;
    }
    if (format >= MTLPixelFormatPVRTC_RGB_2BPP && format <= MTLPixelFormatPVRTC_RGBA_4BPP_sRGB)
    {
        // 160/161 and 164/165 are 2 bits per pixel (8 × 4 blocks), the others 4 (4 × 4).
        const bool twoBits = format == 160 || format == 161 || format == 164 || format == 165;
        // Both shapes come to 64 bits and so 8 bytes: 8 × 4 texels at 2 bits, or 4 × 4 at 4 bits.
        // Odd numbers in this range are the sRGB variants.
        return Block(twoBits ? 8 : 4, 4, 8, (format & 1u) != 0);
    }
    if (format >= MTLPixelFormatEAC_R11Unorm && format <= MTLPixelFormatETC2_RGB8A1_sRGB)
    {
        // All blocks here are 4 × 4 and differ in bytes, 8 or 16, and in sRGB. Numbers between the
        // listed ones are no formats and fall to the default.
        switch (format)
        {
        case 170:
        case 172:
            return Block(4, 4, 8, false);
        case 174:
        case 176:
        case 178:
            return Block(4, 4, 16, false);
        case 179:
            return Block(4, 4, 16, true);
        case 180:
        case 182:
            return Block(4, 4, 8, false);
        case 181:
        case 183:
            return Block(4, 4, 8, true);
        default:
            return {};
        }
    }
    if (format >= MTLPixelFormatASTC_4x4_sRGB && format <= MTLPixelFormatASTC_12x12_LDR)
    {
        const bool sRGB = format <= 200;
        // Both ranges map to one table: 190 and 208 each give index 4, a 6 × 6 block. For 201 to
        // 203 the unsigned subtraction wraps, but the next test returns before the index is used.
        const uint32_t index = format - (sRGB ? 186u : 204u);
        if (format > 200 && format < 204)
            return {};
        // The {0, 0} entry marks a gap, so format 209 at index 5 is refused. Letting it through
        // would mean a division by a zero block width later.
        if (index >= 15 || kAstcBlocks[index][0] == 0)
            return {};
        // ASTC blocks take 16 bytes whatever their footprint; larger ones just spend fewer bits
        // per texel.
        return Block(kAstcBlocks[index][0], kAstcBlocks[index][1], 16, sRGB);
    }
    return {};
}

MTLBuffer::MTLBuffer(uint64_t length, uint64_t options) : MTLObject("MTLBuffer"), m_Bytes(length), m_Options(options)
{
}

void MTLBuffer::setLabel(const std::string& label)
{
    MetalTrace(TraceName() + " setLabel:" + label);
    m_Label = label;
}

void MTLTexture::setLabel(const std::string& label)
{
    MetalTrace(TraceName() + " setLabel:" + label);
    m_Label = label;
}

// Hands out the buffer's own bytes, not a copy, so writes through the pointer change the buffer
// directly.
void* MTLBuffer::contents()
{
    MetalTrace(TraceName() + " contents cpu-only");
    return m_Bytes.data();
}

MTLTexture::MTLTexture(const MTLTextureDescriptor& descriptor)
    : MTLObject("MTLTexture"), m_Type(descriptor.textureType), m_Format(descriptor.pixelFormat), m_Width(descriptor.width),
      m_Height(descriptor.height), m_Depth(descriptor.depth), m_Levels(descriptor.mipmapLevelCount), m_Samples(descriptor.sampleCount),
      m_ArrayLength(descriptor.arrayLength), m_Usage(descriptor.usage)
{
    // A cube array counts as both cube and array, so both factors apply to it below: an array
    // length of 2 gives 12 slices.
    const bool cube = m_Type == MTLTextureTypeCube || m_Type == MTLTextureTypeCubeArray;
    const bool array = m_Type == MTLTextureType1DArray || m_Type == MTLTextureType2DArray || m_Type == MTLTextureTypeCubeArray;
    // Must come before the storage is sized, because LevelDepth multiplies each level's bytes. A
    // depth given for another texture type is ignored.
    if (m_Type != MTLTextureType3D)
        m_Depth = 1;
    m_Slices = (array ? m_ArrayLength : 1) * (cube ? 6 : 1);
    // One byte vector per slice and level, with the levels of a slice side by side. With 3 levels,
    // slice 1 level 2 is entry 5; Storage uses the same formula.
    m_Storage.resize(m_Slices * m_Levels);
    for (uint64_t slice = 0; slice < m_Slices; ++slice)
        for (uint64_t level = 0; level < m_Levels; ++level)
            m_Storage[slice * m_Levels + level].assign(RowBytes(level) * BlockRows(level) * LevelDepth(level), 0);
}

// Halves per level, rounding down and never below 1: a width of 5 gives 5, 2, 1, 1. The height and
// depth follow the same rule.
uint64_t MTLTexture::LevelWidth(uint64_t level) const
{
    return std::max<uint64_t>(1, m_Width >> level);
}

uint64_t MTLTexture::LevelHeight(uint64_t level) const
{
    return std::max<uint64_t>(1, m_Height >> level);
}

uint64_t MTLTexture::LevelDepth(uint64_t level) const
{
    return std::max<uint64_t>(1, m_Depth >> level);
}

// Rounds up to whole blocks before multiplying, so a partly covered block is stored in full: 10
// texels in blocks 4 wide and 8 bytes each take 3 blocks, 24 bytes. The samples of a pixel lie
// next to each other, hence the factor m_Samples.
uint64_t MTLTexture::RowBytes(uint64_t level) const
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(m_Format);
    return (LevelWidth(level) + info.blockWidth - 1) / info.blockWidth * info.blockBytes * m_Samples;
}

// The number of stored rows, which for compressed formats is rows of blocks: a height of 10 in
// blocks 4 high gives 3.
uint64_t MTLTexture::BlockRows(uint64_t level) const
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(m_Format);
    return (LevelHeight(level) + info.blockHeight - 1) / info.blockHeight;
}

// The indices are used as they are, so callers must bring them into range first. CopyRegion does
// so with its checks, the clears by mapping 3D slices to 0.
std::vector<uint8_t>& MTLTexture::Storage(uint64_t slice, uint64_t level)
{
    return m_Storage[slice * m_Levels + level];
}

// Serves both directions, with toTexture choosing which side is written. All checks come before
// the first byte moves, so a refused call changes nothing. The name in call only labels the error.
bool MTLTexture::CopyRegion(const MTLRegion& region, uint64_t level, uint64_t slice, uint8_t* bytes, uint64_t bytesPerRow,
                            uint64_t bytesPerImage, bool toTexture, const char* call)
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(m_Format);
    const uint64_t depth = std::max<uint64_t>(1, region.size.depth);
    // Bounds are in texels, and a depth of 0 counts as one plane. The origin must sit on a block
    // corner, but the size need not be whole blocks: the 2 × 2 level of a 4 × 4 block format is
    // copied as one block.
    if (level >= m_Levels || slice >= m_Slices || region.origin.x + region.size.width > LevelWidth(level) ||
        region.origin.y + region.size.height > LevelHeight(level) || region.origin.z + depth > LevelDepth(level) ||
        region.origin.x % info.blockWidth != 0 || region.origin.y % info.blockHeight != 0)
    {
        MetalValidationError(std::string(call) + " region outside " + TraceName());
        return false;
    }
    const uint64_t pixelBytes = info.blockBytes * m_Samples;
    const uint64_t blocksWide = (region.size.width + info.blockWidth - 1) / info.blockWidth;
    const uint64_t blocksHigh = (region.size.height + info.blockHeight - 1) / info.blockHeight;
    const uint64_t rowBytes = blocksWide * pixelBytes;
    // PVRTC rows are given as 0: the platform computes them.
    const bool pvrtc = m_Format >= MTLPixelFormatPVRTC_RGB_2BPP && m_Format <= MTLPixelFormatPVRTC_RGBA_4BPP_sRGB;
    if (pvrtc && bytesPerRow == 0)
        bytesPerRow = rowBytes;
    // A row stride of 0 is refused here for formats other than PVRTC, unless the region itself has
    // no width.
    if (bytesPerRow < rowBytes)
    {
        MetalValidationError(std::string(call) + " bytesPerRow below the region's row on " + TraceName());
        return false;
    }
    std::vector<uint8_t>& storage = Storage(slice, level);
    const uint64_t levelRow = RowBytes(level);
    const uint64_t levelPlane = levelRow * BlockRows(level);
    // A zero image stride means that the images follow each other without a gap in the caller's
    // memory.
    const uint64_t imageStride = bytesPerImage != 0 ? bytesPerImage : bytesPerRow * blocksHigh;
    // Whole rows packed on both sides move as one block per image: a full-level
    // upload then costs one memcpy, as the copy of its bytes would.
    const bool packedRows = bytesPerRow == rowBytes && rowBytes == levelRow;
    for (uint64_t z = 0; z < depth; ++z)
        for (uint64_t row = 0; row < blocksHigh; row += packedRows ? blocksHigh : 1)
        {
            // The origin is in texels and is divided down to blocks. With 4 × 4 blocks of 16
            // bytes, origin (8, 4) is block row 1, byte 32 within it.
            uint8_t* texel = storage.data() + (region.origin.z + z) * levelPlane + (region.origin.y / info.blockHeight + row) * levelRow +
                             region.origin.x / info.blockWidth * pixelBytes;
            uint8_t* user = bytes + z * imageStride + row * bytesPerRow;
            const uint64_t length = packedRows ? rowBytes * blocksHigh : rowBytes;
            if (toTexture)
                std::memcpy(texel, user, length);
            else
                std::memcpy(user, texel, length);
        }
    return true;
}

void MTLTexture::replaceRegion_mipmapLevel_withBytes_bytesPerRow(const MTLRegion& region, uint64_t level, const void* bytes,
                                                                 uint64_t bytesPerRow)
{
    // Addresses slice 0, and the zero image stride leaves it to be worked out from the rows.
    replaceRegion_mipmapLevel_slice_withBytes_bytesPerRow_bytesPerImage(region, level, 0, bytes, bytesPerRow, 0);
}

void MTLTexture::replaceRegion_mipmapLevel_slice_withBytes_bytesPerRow_bytesPerImage(const MTLRegion& region, uint64_t level,
                                                                                     uint64_t slice, const void* bytes,
                                                                                     uint64_t bytesPerRow, uint64_t bytesPerImage)
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(m_Format);
    const uint64_t blocksHigh = (region.size.height + info.blockHeight - 1) / info.blockHeight;
    // These strides only serve to tell the trace how many bytes the caller passed; CopyRegion gets
    // the original arguments and works out its own. A zero row stride is taken as tightly packed.
    const uint64_t rowStride =
        bytesPerRow != 0 ? bytesPerRow : (region.size.width + info.blockWidth - 1) / info.blockWidth * info.blockBytes;
    const uint64_t imageStride = bytesPerImage != 0 ? bytesPerImage : rowStride * blocksHigh;
    const uint64_t length = imageStride * std::max<uint64_t>(1, region.size.depth);
    // The quiet test skips building this long string when it is not wanted. The trace comes before
    // the checks, so a refused call shows up in it too.
    if (!IsMetalTraceQuiet())
        MetalTrace(TraceName() + " replaceRegion:(" + std::to_string(region.origin.x) + "," + std::to_string(region.origin.y) + "," +
                   std::to_string(region.origin.z) + " " + std::to_string(region.size.width) + "x" + std::to_string(region.size.height) +
                   "x" + std::to_string(region.size.depth) + ") mipmapLevel:" + std::to_string(level) + " slice:" + std::to_string(slice) +
                   " withBytes:" + MetalTraceBytes(bytes, length) + " bytesPerRow:" + std::to_string(bytesPerRow) +
                   " bytesPerImage:" + std::to_string(bytesPerImage));
    if (m_Samples > 1)
    {
        MetalValidationError("replaceRegion on multisampled " + TraceName());
        return;
    }
    // Dropping const is acceptable because CopyRegion only reads from bytes when toTexture is
    // true.
    CopyRegion(region, level, slice, static_cast<uint8_t*>(const_cast<void*>(bytes)), bytesPerRow, bytesPerImage, true, "replaceRegion");
}

void MTLTexture::getBytes_bytesPerRow_fromRegion_mipmapLevel(void* bytes, uint64_t bytesPerRow, const MTLRegion& region, uint64_t level)
{
    // Reads slice 0 with the image stride left to be derived, the counterpart of the short
    // replaceRegion.
    getBytes_bytesPerRow_bytesPerImage_fromRegion_mipmapLevel_slice(bytes, bytesPerRow, 0, region, level, 0);
}

void MTLTexture::getBytes_bytesPerRow_bytesPerImage_fromRegion_mipmapLevel_slice(void* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage,
                                                                                 const MTLRegion& region, uint64_t level, uint64_t slice)
{
    MetalTrace(TraceName() + " getBytes:bytesPerRow:" + std::to_string(bytesPerRow) + " bytesPerImage:" + std::to_string(bytesPerImage) +
               " fromRegion:(" + std::to_string(region.origin.x) + "," + std::to_string(region.origin.y) + " " +
               std::to_string(region.size.width) + "x" + std::to_string(region.size.height) + ") mipmapLevel:" + std::to_string(level) +
               " slice:" + std::to_string(slice));
    if (m_Samples > 1)
    {
        MetalValidationError("getBytes on multisampled " + TraceName());
        return;
    }
    // The false turns the copy around, so the caller's memory is written with the strides it gave.
    // Bytes between its rows stay as they were unless they belong to the region.
    CopyRegion(region, level, slice, static_cast<uint8_t*>(bytes), bytesPerRow, bytesPerImage, false, "getBytes");
}

// Encodes the colour once and repeats it over the level, or over one plane of a 3D level. Storage
// counts every sample as a pixel of its own, so a multisampled target has all its samples cleared.
void MetalClearTexture(MTLTexture& texture, uint64_t level, uint64_t slice, const MTLClearColor& color)
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(texture.pixelFormat());
    // Room for the widest pixel that EncodeColor writes, four 32-bit floats.
    uint8_t pixel[16];
    if (!EncodeColor(texture.pixelFormat(), color, pixel))
    {
        MetalMarkTexture(texture, level, slice);
        return;
    }
    std::vector<uint8_t>& storage = texture.Storage(TextureStorageSlice(texture, slice), level);
    size_t from, to;
    PlaneRange(texture, level, slice, from, to, storage.size());
    FillPattern(storage, pixel, info.blockBytes, from, to);
}

// Each aspect is cleared only if its flag is set and the format has it; a flag for an aspect the
// format lacks does nothing, and neither does the call on a colour format.
void MetalClearDepthStencil(MTLTexture& texture, uint64_t level, uint64_t slice, double depth, bool clearDepth, uint32_t stencil,
                            bool clearStencil)
{
    const uint32_t format = texture.pixelFormat();
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(format);
    std::vector<uint8_t>& storage = texture.Storage(TextureStorageSlice(texture, slice), level);
    const float depthValue = static_cast<float>(std::clamp(depth, 0.0, 1.0));
    // Only the low 8 bits of the stencil value are kept: 0x1FF clears to 0xFF.
    const uint8_t stencilByte = static_cast<uint8_t>(stencil);
    // Counts every sample of the level, as the storage holds them all. The test avoids dividing by
    // zero for a format without a size.
    const size_t count = info.blockBytes != 0 ? storage.size() / info.blockBytes : 0;
    uint8_t* const begin = storage.data();
    uint8_t pixel[8] = {};
    switch (format)
    {
    case MTLPixelFormatDepth16Unorm:
    {
        const uint16_t bits = static_cast<uint16_t>(ToUnormBits(depthValue, 16));
        std::memcpy(pixel, &bits, 2);
        if (clearDepth)
            FillPixels(begin, count, pixel, 2);
        break;
    }
    case MTLPixelFormatDepth32Float:
        std::memcpy(pixel, &depthValue, 4);
        if (clearDepth)
            FillPixels(begin, count, pixel, 4);
        break;
    case MTLPixelFormatStencil8:
        if (clearStencil)
            std::memset(begin, stencilByte, count);
        break;
    case MTLPixelFormatDepth24Unorm_Stencil8:
    {
        // Both aspects fill whole words; one keeps the other's bits.
        const uint32_t depthBits = ToUnormBits(depthValue, 24);
        const uint32_t stencilBits = static_cast<uint32_t>(stencilByte) << 24;
        if (clearDepth && clearStencil)
        {
            // Stencil is the top byte and depth the low 24 bits, so depth 1 with stencil 1 is
            // 0x01FFFFFF.
            const uint32_t bits = depthBits | stencilBits;
            std::memcpy(pixel, &bits, 4);
            FillPixels(begin, count, pixel, 4);
            break;
        }
        // The mask keeps the bits of the aspect that is not cleared. Clearing only depth to 0
        // turns 0x05FFFFFF into 0x05000000; with neither flag set each word is written back
        // unchanged.
        const uint32_t keep = clearDepth ? 0xFF000000u : clearStencil ? 0x00FFFFFFu : 0xFFFFFFFFu;
        const uint32_t set = (clearDepth ? depthBits : 0u) | (clearStencil ? stencilBits : 0u);
        for (uint8_t* at = begin; at != begin + count * 4; at += 4)
        {
            uint32_t bits;
            std::memcpy(&bits, at, 4);
            bits = (bits & keep) | set;
            std::memcpy(at, &bits, 4);
        }
        break;
    }
    case MTLPixelFormatDepth32Float_Stencil8:
        // The three bytes after the stencil are the texel's own.
        for (uint8_t* at = begin; at != begin + count * 8; at += 8)
        {
            // The aspects have separate bytes here, so each can be written alone without a mask.
            if (clearDepth)
                std::memcpy(at, &depthValue, 4);
            if (clearStencil)
                at[4] = stencilByte;
        }
        break;
    default:
        break;
    }
}

// Works on bytes and so fits any format. Only the addressed plane of a 3D level is filled, the
// same range a clear would cover.
void MetalMarkTexture(MTLTexture& texture, uint64_t level, uint64_t slice)
{
    std::vector<uint8_t>& storage = texture.Storage(TextureStorageSlice(texture, slice), level);
    size_t from, to;
    PlaneRange(texture, level, slice, from, to, storage.size());
    std::fill(storage.begin() + static_cast<std::ptrdiff_t>(from), storage.begin() + static_cast<std::ptrdiff_t>(to), kMetalMarkerByte);
}

// Averages the samples of each pixel where the format allows it and takes sample 0 otherwise. Two
// shortcuts, for a uniform row and for a uniform pixel, must give the same bytes as the averaging
// would, which is why both ask AveragesToItself.
void MetalResolveTexture(MTLTexture& source, uint64_t sourceLevel, uint64_t sourceSlice, MTLTexture& destination, uint64_t destinationLevel,
                         uint64_t destinationSlice)
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(source.pixelFormat());
    const uint64_t samples = source.sampleCount();
    // Works on the area common to both levels, so that differing sizes never reach past either
    // storage.
    const uint64_t width = std::min(source.LevelWidth(sourceLevel), destination.LevelWidth(destinationLevel));
    const uint64_t height = std::min(source.LevelHeight(sourceLevel), destination.LevelHeight(destinationLevel));
    // Addresses below assume one texel per block, the same texel size on both sides and a single
    // sample in the destination.
    if (info.blockWidth != 1 || source.pixelFormat() != destination.pixelFormat() || destination.sampleCount() != 1)
    {
        MetalValidationError("resolve of " + source.TraceName() + " into " + destination.TraceName() + " of another format");
        return;
    }
    const std::vector<uint8_t>& from = source.Storage(TextureStorageSlice(source, sourceSlice), sourceLevel);
    std::vector<uint8_t>& to = destination.Storage(TextureStorageSlice(destination, destinationSlice), destinationLevel);
    const uint64_t sourceRow = source.RowBytes(sourceLevel);
    const uint64_t destinationRow = destination.RowBytes(destinationLevel);
    // Lets DecodeChannels read depth as a float. Depth16Unorm and Depth24Unorm_Stencil8 also have
    // the kind Depth but hold no float, so average comes out false for them and they take sample
    // 0.
    const MTLChannelKind kind = info.kind == MTLChannelKind::Depth ? MTLChannelKind::Float32 : info.kind;
    // A depth format is averaged as the float of its first four bytes; its
    // stencil, like a packed format, takes sample 0.
    const bool average =
        Averageable(info.kind) && (info.kind != MTLChannelKind::Depth || source.pixelFormat() == MTLPixelFormatDepth32Float ||
                                   source.pixelFormat() == MTLPixelFormatDepth32Float_Stencil8);
    const size_t block = info.blockBytes;
    for (uint64_t y = 0; y < height; ++y)
    {
        const uint8_t* row = from.data() + y * sourceRow;
        uint8_t* out = to.data() + y * destinationRow;
        // A row whose samples are all one texel (a cleared target) resolves
        // to that texel throughout.
        if (width * samples > 1 && std::memcmp(row, row + block, (width * samples - 1) * block) == 0 &&
            (!average || AveragesToItself(kind, info.channels, row)))
        {
            // The comparison sets the row against itself shifted by one sample; if it matches,
            // every sample equals the next and so all are equal. Two RGBA8 pixels of 4 samples are
            // 8 samples, compared over 7 × 4 = 28 bytes.
            FillPixels(out, width, row, block);
            continue;
        }
        for (uint64_t x = 0; x < width; ++x, row += block * samples, out += block)
        {
            // Sample 0 goes in first: it is the final result when nothing is averaged, and for
            // depth with stencil it supplies the bytes that EncodeChannels does not overwrite.
            std::memcpy(out, row, block);
            if (!average || (std::memcmp(row, row + block, (samples - 1) * block) == 0 && AveragesToItself(kind, info.channels, row)))
                continue;
            double sum[4] = {};
            for (uint64_t s = 0; s < samples; ++s)
            {
                double values[4];
                DecodeChannels(kind, info.channels, row + s * block, values);
                for (int c = 0; c < info.channels; ++c)
                    sum[c] += values[c];
            }
            // The samples are summed as doubles and divided once, so rounding to the format
            // happens only at the end: bytes 0, 0, 255, 255 average to 127.5 and are stored as
            // 128.
            for (int c = 0; c < info.channels; ++c)
                sum[c] /= static_cast<double>(samples);
            EncodeChannels(kind, info.channels, sum, out);
        }
    }
}

// Builds each level from the one above it, starting at level 1, and overwrites whatever the lower
// levels held. Level 0 is only read.
void MetalGenerateMipmaps(MTLTexture& texture)
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(texture.pixelFormat());
    if (!Averageable(info.kind) || info.kind == MTLChannelKind::Depth || texture.sampleCount() != 1)
    {
        MetalValidationError("generateMipmapsForTexture on " + texture.TraceName() + " of a format without filtering");
        return;
    }
    for (uint64_t slice = 0; slice < texture.SliceCount(); ++slice)
        for (uint64_t level = 1; level < texture.mipmapLevelCount(); ++level)
        {
            // The level above must be finished before this one starts, so the level loop has to
            // run upwards.
            const std::vector<uint8_t>& above = texture.Storage(slice, level - 1);
            std::vector<uint8_t>& below = texture.Storage(slice, level);
            const uint64_t aboveWidth = texture.LevelWidth(level - 1), aboveHeight = texture.LevelHeight(level - 1);
            const uint64_t aboveDepth = texture.LevelDepth(level - 1);
            const uint64_t aboveRow = texture.RowBytes(level - 1), aboveRows = texture.BlockRows(level - 1);
            const uint64_t row = texture.RowBytes(level), rows = texture.BlockRows(level);
            for (uint64_t z = 0; z < texture.LevelDepth(level); ++z)
                for (uint64_t y = 0; y < texture.LevelHeight(level); ++y)
                    for (uint64_t x = 0; x < texture.LevelWidth(level); ++x)
                    {
                        double sum[4] = {};
                        int taken = 0;
                        // The 2 × 2 box (2 × 2 × 2 for 3D), clamped at odd edges.
                        for (uint64_t dz = 0; dz < (texture.textureType() == MTLTextureType3D ? 2u : 1u); ++dz)
                            for (uint64_t dy = 0; dy < 2; ++dy)
                                for (uint64_t dx = 0; dx < 2; ++dx)
                                {
                                    // Sizes halve rounding down, so the clamp takes effect where
                                    // the level above is only 1 wide, high or deep: that texel is
                                    // then read twice. A level 5 wide gives 2 below, made from
                                    // columns 0 to 3.
                                    const uint64_t sx = std::min(2 * x + dx, aboveWidth - 1);
                                    const uint64_t sy = std::min(2 * y + dy, aboveHeight - 1);
                                    const uint64_t sz = std::min(2 * z + dz, aboveDepth - 1);
                                    double values[4];
                                    // Multiplying by the block bytes addresses a single texel,
                                    // since only uncompressed formats with one sample get this
                                    // far.
                                    DecodeChannels(info.kind, info.channels,
                                                   above.data() + sz * aboveRow * aboveRows + sy * aboveRow + sx * info.blockBytes, values);
                                    for (int c = 0; c < info.channels; ++c)
                                        sum[c] += values[c];
                                    ++taken;
                                }
                        // Repeated texels were counted as well, so the divisor is 4, or 8 for 3D,
                        // and the weights always add up to 1.
                        for (int c = 0; c < info.channels; ++c)
                            sum[c] /= taken;
                        EncodeChannels(info.kind, info.channels, sum, below.data() + z * row * rows + y * row + x * info.blockBytes);
                    }
        }
}

// Rounds to the nearest half, ties to even, working on the bits. A value goes one of four ways:
// infinity or NaN, too large, subnormal or zero, and normal.
uint16_t MetalFloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    uint32_t mantissa = bits & 0x7FFFFFu;
    // Infinity stays infinity. Any NaN becomes the quiet NaN 0x7E00 with its sign kept; the rest
    // of its bits is lost.
    if (exponent == 0xFF)
        return static_cast<uint16_t>(sign | 0x7C00u | (mantissa != 0 ? 0x200u : 0u));
    // Moves the exponent from the float bias of 127 to the half bias of 15. For 1.0 it goes from
    // 127 to 15, and the result is 0x3C00.
    const int32_t halfExponent = static_cast<int32_t>(exponent) - 127 + 15;
    // Magnitudes of 65536 and above have no exponent left and become infinity.
    if (halfExponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00u);
    if (halfExponent <= 0)
    {
        // Below 2^-25 the value is less than half the smallest subnormal, so it becomes zero with
        // the sign kept. Zero itself leaves here too, and so the shift below never exceeds 24.
        if (halfExponent < -10)
            return static_cast<uint16_t>(sign);
        // A subnormal half has no implicit leading bit, so the float's has to be made explicit
        // before shifting. For 2^-24 the half exponent is -9, the shift 23 and the result 1, the
        // smallest half.
        mantissa |= 0x800000u;
        const uint32_t shift = static_cast<uint32_t>(14 - halfExponent);
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1u);
        const uint32_t halfway = 1u << (shift - 1);
        // Rounding up from 0x3FF gives 0x400, which is already the correct encoding of the
        // smallest normal half.
        if (rest > halfway || (rest == halfway && (half & 1u) != 0))
            ++half;
        return static_cast<uint16_t>(sign | half);
    }
    uint32_t half = (static_cast<uint32_t>(halfExponent) << 10) | (mantissa >> 13);
    const uint32_t rest = mantissa & 0x1FFFu;
    // The 13 dropped bits decide the rounding. A carry out of the mantissa runs into the exponent
    // as it should: 65520 lies midway above 0x7BFF, which is odd, so it becomes 0x7C00, infinity.
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u) != 0))
        ++half;
    return static_cast<uint16_t>(sign | half);
}

// Exact for every finite half, since float has more range and precision. NaNs all become one quiet
// NaN, apart from the sign, so their payload does not survive a trip through here.
float MetalHalfToFloat(uint16_t half)
{
    const uint32_t sign = (half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    const uint32_t mantissa = half & 0x3FFu;
    float value;
    // With exponent 0 there is no implicit bit and the mantissa counts steps of 2^-24; zero falls
    // out of the same formula. Otherwise the implicit bit 0x400 is added: 0x3C00 gives 1024 ×
    // 2^(15 - 25) = 1.
    if (exponent == 0)
        value = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        value = mantissa != 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    else
        value = std::ldexp(static_cast<float>(mantissa | 0x400u), static_cast<int>(exponent) - 25);
    // Negating keeps the sign of zero, so 0x8000 comes back as -0.
    return sign != 0 ? -value : value;
}
