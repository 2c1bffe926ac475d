#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GLESApi;

// The sizes and conversions of the engine's uncompressed texture formats that
// the upload rule reads and writes; compressed formats have no size here until
// their decoders exist, so their uploads are refused.
namespace GLESTextureFormats
{
// Bytes per pixel, 0 for a format this table does not know.
uint32_t GetBytesPerPixel(int32_t format);
// The bytes of one level of width x height; 0 for an unknown format.
size_t CalculateImageSize(int32_t width, int32_t height, int32_t format);
// Whether a format counts as compressed for the upload rule.
bool IsCompressed(int32_t format);
// The format actually uploaded for a requested one.
int32_t GetUploadFormat(int32_t format, bool desktop);
// Converts width x height pixels; false when the pair has no conversion.
bool ConvertTextureData(int32_t sourceFormat, int32_t destinationFormat, int32_t width, int32_t height, const uint8_t* source,
                        uint8_t* destination);
} // namespace GLESTextureFormats

struct GLESTextureUploadRequest
{
    TextureID texture = 0;
    uint32_t name = 0;
    int32_t dimension = 2;
    int32_t format = 4;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // 0 for one face; else the bytes between faces (cube) or slices.
    size_t faceSize = 0;
    int32_t width = 1;
    int32_t height = 1;
    int32_t depth = 1;
    int32_t mipCount = 1;
    bool sRGB = false;
};
struct GLESTextureUploadResult
{
    uint32_t formatIndex = 0;
    uint32_t internalFormat = 0;
    int32_t mipCount = 1;
    size_t uploadedBytes = 0;
};

// Uploads every face and level of the request into the texture bound on the
// active unit. False, after "Texture upload of %d: %u bytes given, %u needed",
// when the data is shorter than what the faces and levels read; nothing is
// uploaded then.
bool UploadTextureGLES(GLESApi& api, const GLESTextureUploadRequest& request, GLESTextureUploadResult& result);
// One rectangle of a level, converted when the uploaded format differs.
bool UploadTextureSubRectGLES(GLESApi& api, TextureID texture, uint32_t name, int32_t format, const uint8_t* data, size_t dataSize,
                              int32_t mipLevel, int32_t x, int32_t y, int32_t width, int32_t height, bool sRGB);
