/*
 * Answers texture format questions for the graphics back ends by forwarding to the image module's
 * free functions, with a few guards in front. Callers fetch the object through
 * GetTextureFormatServices, which picks the installed one or the static default. That choice is a
 * plain global pointer without a lock.
 */
#include "Runtime/GfxDevice/TextureFormatServices.h"

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureDecompression.h"

namespace
{
TextureFormatServices s_DefaultTextureFormatServices;
// Null selects the default. The pointer is not owned, so an installed object must stay alive until
// it is replaced or reset.
TextureFormatServices* s_TextureFormatServices = nullptr;
} // namespace

size_t TextureFormatServices::CalculateImageSize(int32_t width, int32_t height, int32_t format)
{
    // The leading :: is needed: without it the call would find this member again and recurse
    // without end.
    return static_cast<size_t>(::CalculateImageSize(width, height, format));
}

size_t TextureFormatServices::GetRowSize(int32_t width, int32_t format)
{
    // A width of zero or less gives 0 bytes without asking the image module.
    return width > 0 ? static_cast<size_t>(::GetRowSize(width, format)) : 0;
}

int32_t TextureFormatServices::GetMinimumTextureSize(int32_t format)
{
    return ::GetMinimumTextureSize(format);
}

bool TextureFormatServices::BlitImage(int32_t sourceFormat, const uint8_t* source, int32_t destinationFormat, uint8_t* destination,
                                      int32_t width, int32_t height)
{
    // Pairs the image blit converts: two image formats, YUY2 only to itself.
    if (width <= 0 || height <= 0 || !IsCPUImageFormat(sourceFormat) || !IsCPUImageFormat(destinationFormat) ||
        ((sourceFormat == kTexFormatYUY2) != (destinationFormat == kTexFormatYUY2)))
        return false;
    // Both images are described with rows of exactly width times bytes per pixel, so neither
    // buffer may have padding between rows. The target wraps the caller's memory, and the blit
    // writes straight into it.
    ImageReference target(width, height, width * GetImageBytesPerPixel(destinationFormat), destinationFormat, destination);
    target.BlitImage(ImageReference(width, height, width * GetImageBytesPerPixel(sourceFormat), sourceFormat, const_cast<uint8_t*>(source)),
                     ImageBlitMode::Exact);
    return target.data != nullptr;
}

bool TextureFormatServices::NeedsSoftwareDecompression(int32_t format)
{
    return ::NeedsSoftwareDecompression(format);
}

void TextureFormatServices::PrintSoftwareDecompressionWarning(int32_t format)
{
    ::PrintSoftwareDecompressionWarning(format);
}

bool TextureFormatServices::DecompressNativeTextureFormat(int32_t sourceFormat, int32_t destinationFormat, int32_t width, int32_t height,
                                                          const uint8_t* source, int32_t destinationWidth, int32_t destinationHeight,
                                                          uint8_t* destination)
{
    // The free decoder is not told a destination format, so any other request has to be refused
    // here.
    if (destinationFormat != kTexFormatRGBA32)
        return false;
    return ::DecompressNativeTextureFormat(sourceFormat, width, height, source, destinationWidth, destinationHeight, destination);
}

TextureFormatServices& GetTextureFormatServices()
{
    return s_TextureFormatServices != nullptr ? *s_TextureFormatServices : s_DefaultTextureFormatServices;
}

void SetTextureFormatServices(TextureFormatServices* services)
{
    s_TextureFormatServices = services;
}
