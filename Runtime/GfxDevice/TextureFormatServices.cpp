#include "Runtime/GfxDevice/TextureFormatServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
uint32_t BytesPerPixel(int32_t format)
{
    switch (format)
    {
    case 1: // Alpha8
        return 1;
    case 2:  // ARGB4444
    case 7:  // RGB565
    case 13: // RGBA4444
        return 2;
    case 3: // RGB24
        return 3;
    case 4:  // RGBA32
    case 5:  // ARGB32
    case 14: // BGRA32
        return 4;
    case 17: // RGBAHalf
        return 8;
    case 20: // RGBAFloat
        return 16;
    default:
        return 0;
    }
}

// The formats the generic conversion reads and writes: bytes per pixel.
uint32_t ConvertibleBytesPerPixel(int32_t format)
{
    switch (format)
    {
    case 1:
        return 1;
    case 2:
    case 7:
    case 13:
        return 2;
    case 3:
    case 8:
        return 3;
    case 4:
    case 5:
    case 14:
        return 4;
    case 17:
        return 8;
    case 6:
    case 20:
        return 16;
    default:
        return 0;
    }
}

float HalfToFloat(uint16_t half)
{
    const uint32_t exponent = (half >> 10) & 0x1F;
    const uint32_t mantissa = half & 0x3FF;
    float value;
    if (exponent == 0)
        value = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        value = mantissa != 0 ? NAN : INFINITY;
    else
        value = std::ldexp(static_cast<float>(mantissa | 0x400), static_cast<int>(exponent) - 25);
    return (half & 0x8000) != 0 ? -value : value;
}

uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    if (std::isnan(value))
        return static_cast<uint16_t>(sign | 0x7E00);
    const float magnitude = std::fabs(value);
    if (magnitude >= 65520.0f)
        return static_cast<uint16_t>(sign | 0x7C00);
    if (magnitude < std::ldexp(1.0f, -14))
        return static_cast<uint16_t>(sign | static_cast<uint16_t>(std::lrint(magnitude * std::ldexp(1.0f, 24))));
    int exponent = 0;
    const float fraction = std::frexp(magnitude, &exponent);                   // [0.5, 1)
    uint32_t mantissa = static_cast<uint32_t>(std::lrint(fraction * 2048.0f)); // 11 bits with the leading one
    if (mantissa == 2048)
    {
        mantissa = 1024;
        ++exponent;
    }
    return static_cast<uint16_t>(sign | static_cast<uint16_t>((exponent + 14) << 10) | static_cast<uint16_t>(mantissa & 0x3FF));
}

float Unit(uint32_t value, uint32_t max)
{
    return static_cast<float>(value) / static_cast<float>(max);
}

uint32_t Quantize(float value, uint32_t max)
{
    const float clamped = std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 1.0f);
    return static_cast<uint32_t>(std::lrint(clamped * static_cast<float>(max)));
}

// One pixel into red, green, blue, alpha.
void DecodePixel(int32_t format, const uint8_t* p, float rgba[4])
{
    const uint32_t word = format == 2 || format == 7 || format == 13 ? static_cast<uint32_t>(p[0] | (p[1] << 8)) : 0;
    float floats[4] = {};
    switch (format)
    {
    case 1:
        rgba[0] = rgba[1] = rgba[2] = 1.0f;
        rgba[3] = Unit(p[0], 255);
        return;
    case 2:
        rgba[0] = Unit((word >> 8) & 15, 15);
        rgba[1] = Unit((word >> 4) & 15, 15);
        rgba[2] = Unit(word & 15, 15);
        rgba[3] = Unit(word >> 12, 15);
        return;
    case 3:
        rgba[0] = Unit(p[0], 255);
        rgba[1] = Unit(p[1], 255);
        rgba[2] = Unit(p[2], 255);
        rgba[3] = 1.0f;
        return;
    case 4:
        for (int i = 0; i < 4; ++i)
            rgba[i] = Unit(p[i], 255);
        return;
    case 5:
        rgba[0] = Unit(p[1], 255);
        rgba[1] = Unit(p[2], 255);
        rgba[2] = Unit(p[3], 255);
        rgba[3] = Unit(p[0], 255);
        return;
    case 6:
        std::memcpy(floats, p, sizeof(floats));
        rgba[0] = floats[1];
        rgba[1] = floats[2];
        rgba[2] = floats[3];
        rgba[3] = floats[0];
        return;
    case 7:
        rgba[0] = Unit(word >> 11, 31);
        rgba[1] = Unit((word >> 5) & 63, 63);
        rgba[2] = Unit(word & 31, 31);
        rgba[3] = 1.0f;
        return;
    case 8:
        rgba[0] = Unit(p[2], 255);
        rgba[1] = Unit(p[1], 255);
        rgba[2] = Unit(p[0], 255);
        rgba[3] = 1.0f;
        return;
    case 13:
        rgba[0] = Unit(word >> 12, 15);
        rgba[1] = Unit((word >> 8) & 15, 15);
        rgba[2] = Unit((word >> 4) & 15, 15);
        rgba[3] = Unit(word & 15, 15);
        return;
    case 14:
        rgba[0] = Unit(p[2], 255);
        rgba[1] = Unit(p[1], 255);
        rgba[2] = Unit(p[0], 255);
        rgba[3] = Unit(p[3], 255);
        return;
    case 17:
        for (int i = 0; i < 4; ++i)
            rgba[i] = HalfToFloat(static_cast<uint16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
        return;
    default: // 20
        std::memcpy(rgba, p, 4 * sizeof(float));
        return;
    }
}

void EncodePixel(int32_t format, const float rgba[4], uint8_t* p)
{
    auto store16 = [p](uint32_t word)
    {
        p[0] = static_cast<uint8_t>(word & 0xFF);
        p[1] = static_cast<uint8_t>(word >> 8);
    };
    switch (format)
    {
    case 1:
        p[0] = static_cast<uint8_t>(Quantize(rgba[3], 255));
        return;
    case 2:
        store16((Quantize(rgba[3], 15) << 12) | (Quantize(rgba[0], 15) << 8) | (Quantize(rgba[1], 15) << 4) | Quantize(rgba[2], 15));
        return;
    case 3:
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<uint8_t>(Quantize(rgba[i], 255));
        return;
    case 4:
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<uint8_t>(Quantize(rgba[i], 255));
        return;
    case 5:
        p[0] = static_cast<uint8_t>(Quantize(rgba[3], 255));
        for (int i = 0; i < 3; ++i)
            p[i + 1] = static_cast<uint8_t>(Quantize(rgba[i], 255));
        return;
    case 6:
    {
        const float argb[4] = {rgba[3], rgba[0], rgba[1], rgba[2]};
        std::memcpy(p, argb, sizeof(argb));
        return;
    }
    case 7:
        store16((Quantize(rgba[0], 31) << 11) | (Quantize(rgba[1], 63) << 5) | Quantize(rgba[2], 31));
        return;
    case 8:
        p[0] = static_cast<uint8_t>(Quantize(rgba[2], 255));
        p[1] = static_cast<uint8_t>(Quantize(rgba[1], 255));
        p[2] = static_cast<uint8_t>(Quantize(rgba[0], 255));
        return;
    case 13:
        store16((Quantize(rgba[0], 15) << 12) | (Quantize(rgba[1], 15) << 8) | (Quantize(rgba[2], 15) << 4) | Quantize(rgba[3], 15));
        return;
    case 14:
        p[0] = static_cast<uint8_t>(Quantize(rgba[2], 255));
        p[1] = static_cast<uint8_t>(Quantize(rgba[1], 255));
        p[2] = static_cast<uint8_t>(Quantize(rgba[0], 255));
        p[3] = static_cast<uint8_t>(Quantize(rgba[3], 255));
        return;
    case 17:
        for (int i = 0; i < 4; ++i)
        {
            const uint16_t half = FloatToHalf(rgba[i]);
            p[2 * i] = static_cast<uint8_t>(half & 0xFF);
            p[2 * i + 1] = static_cast<uint8_t>(half >> 8);
        }
        return;
    default: // 20
        std::memcpy(p, rgba, 4 * sizeof(float));
        return;
    }
}

TextureFormatServices s_DefaultTextureFormatServices;
TextureFormatServices* s_TextureFormatServices = nullptr;
} // namespace

bool IsCompressedTextureFormat(int32_t format)
{
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 36) || (format >= 41 && format <= 59);
}

size_t TextureFormatServices::CalculateImageSize(int32_t width, int32_t height, int32_t format)
{
    if (width <= 0 || height <= 0)
        return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height) * BytesPerPixel(format);
}

size_t TextureFormatServices::GetRowSize(int32_t width, int32_t format)
{
    return width > 0 ? static_cast<size_t>(width) * BytesPerPixel(format) : 0;
}

int32_t TextureFormatServices::GetMinimumTextureSize(int32_t format)
{
    return IsCompressedTextureFormat(format) ? 4 : 1;
}

bool TextureFormatServices::BlitImage(int32_t sourceFormat, const uint8_t* source, int32_t destinationFormat, uint8_t* destination,
                                      int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return false;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (sourceFormat == 2 && destinationFormat == 13)
    {
        // ARGB4444 to RGBA4444: alpha moves from the top nibble to the bottom one.
        for (size_t i = 0; i < pixels; ++i)
        {
            const uint16_t value = static_cast<uint16_t>(source[2 * i] | (source[2 * i + 1] << 8));
            const uint16_t moved = static_cast<uint16_t>((value << 4) | (value >> 12));
            destination[2 * i] = static_cast<uint8_t>(moved & 0xFF);
            destination[2 * i + 1] = static_cast<uint8_t>(moved >> 8);
        }
        return true;
    }
    if (sourceFormat == 5 && destinationFormat == 4)
    {
        for (size_t i = 0; i < pixels; ++i)
        {
            destination[4 * i] = source[4 * i + 1];
            destination[4 * i + 1] = source[4 * i + 2];
            destination[4 * i + 2] = source[4 * i + 3];
            destination[4 * i + 3] = source[4 * i];
        }
        return true;
    }
    if (sourceFormat == 1 && destinationFormat == 4)
    {
        for (size_t i = 0; i < pixels; ++i)
        {
            destination[4 * i] = destination[4 * i + 1] = destination[4 * i + 2] = 255;
            destination[4 * i + 3] = source[i];
        }
        return true;
    }
    // Every other pair of the readback and image formats goes through one
    // pixel of floats.
    const uint32_t sourceBytes = ConvertibleBytesPerPixel(sourceFormat);
    const uint32_t destinationBytes = ConvertibleBytesPerPixel(destinationFormat);
    if (sourceBytes == 0 || destinationBytes == 0)
        return false;
    if (sourceFormat == destinationFormat)
    {
        std::memmove(destination, source, pixels * sourceBytes);
        return true;
    }
    for (size_t i = 0; i < pixels; ++i)
    {
        float rgba[4];
        DecodePixel(sourceFormat, source + i * sourceBytes, rgba);
        EncodePixel(destinationFormat, rgba, destination + i * destinationBytes);
    }
    return true;
}

bool TextureFormatServices::NeedsSoftwareDecompression(int32_t format)
{
    if (!IsCompressedTextureFormat(format))
        return false;
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps == nullptr || format >= kTextureFormatCount || !caps->supportsTextureFormat[format];
}

void TextureFormatServices::PrintSoftwareDecompressionWarning(int32_t format)
{
    if (format >= 10 && format <= 12)
        PrintConsole("WARNING: DXT texture format is not supported, decompressing texture\n");
    else if (format >= 30 && format <= 33)
        PrintConsole("WARNING: PVRTC texture format is not supported, decompressing texture\n");
    else if (format >= 48 && format <= 59)
        PrintConsole("WARNING: ASTC texture format is not supported, decompressing texture\n");
    else
        PrintConsole("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", format);
}

bool TextureFormatServices::DecompressNativeTextureFormat(int32_t, int32_t, int32_t, int32_t, const uint8_t*, int32_t, int32_t, uint8_t*)
{
    return false;
}

TextureFormatServices& GetTextureFormatServices()
{
    return s_TextureFormatServices != nullptr ? *s_TextureFormatServices : s_DefaultTextureFormatServices;
}

void SetTextureFormatServices(TextureFormatServices* services)
{
    s_TextureFormatServices = services;
}
