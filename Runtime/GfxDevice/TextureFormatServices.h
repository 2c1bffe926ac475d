#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Image/TextureFormat.h"

// What the graphics back ends need of the texture formats: sizes, the block
// size, conversion between uncompressed formats and the software decoders of
// compressed ones. The default answers through the image module
// (Runtime/Image); tests may install their own. Main thread.
class TextureFormatServices
{
public:
    virtual ~TextureFormatServices() = default;

    // The bytes of one image level; 0 for a format without a known size.
    virtual size_t CalculateImageSize(int32_t width, int32_t height, int32_t format);
    virtual size_t GetRowSize(int32_t width, int32_t format);
    // The smallest side of one level (the block side).
    virtual int32_t GetMinimumTextureSize(int32_t format);
    // Converts width x height pixels between uncompressed formats (the image
    // blit's convert mode); false when the pair has no conversion.
    virtual bool BlitImage(int32_t sourceFormat, const uint8_t* source, int32_t destinationFormat, uint8_t* destination, int32_t width,
                           int32_t height);
    // A compressed family's format (10 to 12, 24 to 36, 41 to 59) whose support byte is 0.
    virtual bool NeedsSoftwareDecompression(int32_t format);
    virtual void PrintSoftwareDecompressionWarning(int32_t format);
    // Decodes one level into the destination format (RGBA32 only); false
    // without a decoder.
    virtual bool DecompressNativeTextureFormat(int32_t sourceFormat, int32_t destinationFormat, int32_t width, int32_t height,
                                               const uint8_t* source, int32_t destinationWidth, int32_t destinationHeight,
                                               uint8_t* destination);
};

// The installed services or the default; null restores the default.
TextureFormatServices& GetTextureFormatServices();
void SetTextureFormatServices(TextureFormatServices* services);
