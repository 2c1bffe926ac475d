#include "Runtime/GfxDevice/TextureFormatServices.h"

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
    return false;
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
