#include "Runtime/GfxDevice/opengles/GLESTextureUpload.h"

#include <algorithm>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Strings/Format.h"

namespace GLESTextureFormats
{
uint32_t GetBytesPerPixel(int32_t format)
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

size_t CalculateImageSize(int32_t width, int32_t height, int32_t format)
{
    if (width <= 0 || height <= 0)
        return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height) * GetBytesPerPixel(format);
}

bool IsCompressed(int32_t format)
{
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 36) || (format >= 41 && format <= 59);
}

int32_t GetUploadFormat(int32_t format, bool desktop)
{
    switch (format)
    {
    case 1:
        return desktop ? 4 : 1;
    case 2:
        return 13;
    case 5:
        return 4;
    default:
        return format;
    }
}

bool ConvertTextureData(int32_t sourceFormat, int32_t destinationFormat, int32_t width, int32_t height, const uint8_t* source,
                        uint8_t* destination)
{
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (sourceFormat == 2 && destinationFormat == 13)
    {
        // A in the top nibble becomes A in the bottom one.
        for (size_t i = 0; i < pixels; ++i)
        {
            const uint16_t value = static_cast<uint16_t>(source[2 * i] | (source[2 * i + 1] << 8));
            const uint16_t moved = static_cast<uint16_t>((value << 4) | (value >> 12));
            destination[2 * i] = static_cast<uint8_t>(moved & 0xFF);
            destination[2 * i + 1] = static_cast<uint8_t>(moved >> 8);
        }
        return true;
    }
    if ((sourceFormat == 5 && destinationFormat == 4) || (sourceFormat == 1 && destinationFormat == 4))
    {
        for (size_t i = 0; i < pixels; ++i)
        {
            if (sourceFormat == 1)
            {
                destination[4 * i] = destination[4 * i + 1] = destination[4 * i + 2] = 255;
                destination[4 * i + 3] = source[i];
                continue;
            }
            destination[4 * i] = source[4 * i + 1];
            destination[4 * i + 1] = source[4 * i + 2];
            destination[4 * i + 2] = source[4 * i + 3];
            destination[4 * i + 3] = source[4 * i];
        }
        return true;
    }
    return false;
}
} // namespace GLESTextureFormats

namespace
{
int32_t LevelSide(int32_t side, int32_t level)
{
    return std::max(side >> level, 1);
}

void UploadLevel(GLESApi& api, const GLESFormatRecord& record, GLenum target, int32_t level, int32_t width, int32_t height,
                 const uint8_t* data, bool immutable)
{
    if (immutable)
        api.glTexSubImage2D(target, level, 0, 0, width, height, record.externalFormat, record.type, data);
    else
    {
        const GLint internal = static_cast<GLint>(api.GetLevel() == kGLLevelES2 ? record.externalFormat : record.internalFormat);
        api.glTexImage2D(target, level, internal, width, height, 0, record.externalFormat, record.type, data);
    }
}
} // namespace

bool UploadTextureGLES(GLESApi& api, const GLESTextureUploadRequest& request, GLESTextureUploadResult& result)
{
    using namespace GLESTextureFormats;
    const int32_t faces = request.dimension == 4 ? 6 : 1;
    const int32_t mipCount = std::max(request.mipCount, 1);
    if (request.width <= 0 || request.height <= 0 || request.depth <= 0 || GetBytesPerPixel(request.format) == 0 ||
        request.dimension == 3 || request.dimension == 5 || request.dimension == 6)
    {
        ErrorString(Format("Texture upload of %d: format %d of %d x %d x %d is not supported", static_cast<int>(request.texture),
                           request.format, request.width, request.height, request.depth));
        return false;
    }
    // What the faces and levels read; a shortfall uploads nothing.
    size_t faceBytes = 0;
    for (int32_t level = 0; level < mipCount; ++level)
        faceBytes += CalculateImageSize(LevelSide(request.width, level), LevelSide(request.height, level), request.format);
    const size_t stride = request.faceSize != 0 ? request.faceSize : faceBytes;
    const size_t needed = faces > 1 ? stride * static_cast<size_t>(faces - 1) + faceBytes : faceBytes;
    if (request.data == nullptr || request.dataSize < needed || (faces > 1 && request.faceSize < faceBytes))
    {
        ErrorString(Format("Texture upload of %d: %u bytes given, %u needed", static_cast<int>(request.texture),
                           static_cast<unsigned>(request.data != nullptr ? request.dataSize : 0), static_cast<unsigned>(needed)));
        return false;
    }

    const GraphicsCaps& caps = *api.GetCaps();
    const int32_t uploadFormat = GetUploadFormat(request.format, IsGLLevelDesktop(api.GetLevel()));
    const GLESTranslationTables& tables = api.GetTables();
    result.formatIndex = tables.GetTextureFormatIndex(uploadFormat, request.sRGB);
    const GLESFormatRecord& record = tables.GetFormat(result.formatIndex);
    result.internalFormat = record.internalFormat;
    const bool immutable = (record.flags & kGLESFormatImmutable) != 0 && caps.gles.hasTextureStorage;
    const GLenum baseTarget = tables.GetTextureTarget(request.dimension);
    api.glTexParameteri(baseTarget, GL_TEXTURE_MIN_FILTER, mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    api.glTexParameteri(baseTarget, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (api.GetLevel() != kGLLevelES2)
    {
        api.glTexParameteri(baseTarget, GL_TEXTURE_BASE_LEVEL, 0);
        api.glTexParameteri(baseTarget, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    }
    GLint already = 0;
    if (immutable)
    {
        api.glGetTexParameteriv(baseTarget, GL_TEXTURE_IMMUTABLE_FORMAT, &already);
        if (already == 0)
            api.glTexStorage2D(baseTarget, mipCount, record.internalFormat, request.width, request.height);
    }
    result.mipCount = mipCount;

    std::vector<uint8_t> converted;
    if (uploadFormat != request.format)
        converted.resize(CalculateImageSize(request.width, request.height, uploadFormat));
    api.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int32_t face = 0; face < faces; ++face)
    {
        const uint8_t* source = request.data + static_cast<size_t>(face) * stride;
        const GLenum target = request.dimension == 4 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face) : baseTarget;
        for (int32_t level = 0; level < mipCount; ++level)
        {
            const int32_t width = LevelSide(request.width, level), height = LevelSide(request.height, level);
            const uint8_t* pixels = source;
            if (uploadFormat != request.format)
            {
                ConvertTextureData(request.format, uploadFormat, width, height, source, converted.data());
                pixels = converted.data();
            }
            UploadLevel(api, record, target, level, width, height, pixels, immutable);
            source += CalculateImageSize(width, height, request.format);
            result.uploadedBytes += CalculateImageSize(width, height, uploadFormat);
        }
    }
    return true;
}

bool UploadTextureSubRectGLES(GLESApi& api, TextureID texture, uint32_t, int32_t format, const uint8_t* data, size_t dataSize,
                              int32_t mipLevel, int32_t x, int32_t y, int32_t width, int32_t height, bool sRGB)
{
    using namespace GLESTextureFormats;
    const size_t needed = CalculateImageSize(width, height, format);
    if (needed == 0 || data == nullptr || dataSize < needed || mipLevel < 0 || x < 0 || y < 0)
    {
        ErrorString(Format("Texture upload of %d: %u bytes given, %u needed", static_cast<int>(texture),
                           static_cast<unsigned>(data != nullptr ? dataSize : 0), static_cast<unsigned>(needed)));
        return false;
    }
    const int32_t uploadFormat = GetUploadFormat(format, IsGLLevelDesktop(api.GetLevel()));
    const GLESFormatRecord& record = api.GetTables().GetTextureFormat(uploadFormat, sRGB);
    std::vector<uint8_t> converted;
    const uint8_t* pixels = data;
    if (uploadFormat != format)
    {
        converted.resize(CalculateImageSize(width, height, uploadFormat));
        ConvertTextureData(format, uploadFormat, width, height, data, converted.data());
        pixels = converted.data();
    }
    api.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    api.glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, record.externalFormat, record.type, pixels);
    return true;
}
