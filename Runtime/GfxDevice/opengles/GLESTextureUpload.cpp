/*
 * Turns texture data held in memory into OpenGL ES uploads, for a whole texture or for one
 * rectangle of a level. The upload format is picked first, together with whether the CPU must
 * convert or decompress the pixels. A whole upload then settles storage and swizzle and walks
 * faces and levels, handing GLESApi either the source bytes or a scratch copy. The data size is
 * checked before the first GL call, so refused data leaves the texture as it was. Formats and
 * dimensions are plain numbers, which GLESTranslationTables maps to GL records.
 */
#include "Runtime/GfxDevice/opengles/GLESTextureUpload.h"

#include <algorithm>
#include <vector>

#include "Runtime/GfxDevice/TextureFormatServices.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Strings/Format.h"

namespace
{
// Halves the side once per level and stops at 1, so a 256x64 texture at level 7 is 2x1.
int32_t UploadLevelSide(int32_t side, int32_t level)
{
    return std::max(side >> level, 1);
}

// The range test comes first because the format number indexes the caps array directly.
bool FormatSupported(const GraphicsCaps& caps, int32_t format)
{
    return format >= 0 && format < kTextureFormatCount && caps.supportsTextureFormat[format];
}

// How many separate images the upload loop visits. A cube has 6 whatever its depth says, while
// both array kinds take the count from depth, held to at least 1.
int32_t FaceCount(const GLESTextureUploadRequest& request)
{
    switch (request.dimension)
    {
    case 4:
        return 6;
    case 5:
    case 6:
        return std::max(request.depth, 1);
    default:
        return 1;
    }
}

// Just a volume loses depth with each level: depth 16 at level 2 is 4. Array slices are counted by
// FaceCount instead, so here they have depth 1 and are not counted twice.
int32_t LevelDepth(const GLESTextureUploadRequest& request, int32_t level)
{
    return request.dimension == 3 ? UploadLevelSide(request.depth, level) : 1;
}

void ReportShortUpload(TextureID texture, size_t given, size_t needed)
{
    ErrorString(Format("Texture upload of %d: %u bytes given, %u needed", static_cast<int>(texture), static_cast<unsigned>(given),
                       static_cast<unsigned>(needed)));
}
} // namespace

// Software decompression is decided before the per-format cases, so a format the device can't
// sample never reaches them. The result depends on the caps and the GL level, and the whole upload
// and the rectangle upload both ask here, so they agree on the format.
int32_t GetGLESUploadFormat(const GLESApi& api, int32_t format, GLESUploadMode& mode)
{
    const GraphicsCaps& caps = *api.GetCaps();
    if (GetTextureFormatServices().NeedsSoftwareDecompression(format))
    {
        mode = kGLESUploadDecompress;
        // Format 24 keeps its range in format 17, a half float record, where the device has it;
        // the other decompressed formats become format 4, 8-bit RGBA.
        return format == 24 && FormatSupported(caps, 17) ? 17 : 4;
    }
    int32_t uploaded = format;
    switch (format)
    {
    // Stays as it is where a swizzle can move red into alpha (mode 2) or below the desktop levels;
    // otherwise it is widened to format 4.
    case 1:
        uploaded = caps.gles.textureSwizzleMode != 2 && IsGLLevelDesktop(api.GetLevel()) ? 4 : 1;
        break;
    case 2:
        uploaded = 13;
        break;
    case 5:
        uploaded = 4;
        break;
    // Tries its own format, then 20, and gives up float precision for format 4 when the caps have
    // neither.
    case 6:
        uploaded = FormatSupported(caps, 6) ? 6 : (FormatSupported(caps, 20) ? 20 : 4);
        break;
    case 8:
        uploaded = 3;
        break;
    // Needs either BGRA uploads or a swizzle; with mode 0 the CPU reorders the channels into
    // format 4.
    case 14:
        uploaded = caps.gles.textureSwizzleMode != 0 ? 14 : 4;
        break;
    default:
        break;
    }
    // The mode follows from the comparison, so a new case above just has to set the format: 8
    // becomes 3 and is converted, 3 stays 3 and goes direct.
    mode = uploaded == format ? kGLESUploadDirect : kGLESUploadConvert;
    return uploaded;
}

size_t GetGLESUploadNeededSize(const GLESTextureUploadRequest& request)
{
    TextureFormatServices& formats = GetTextureFormatServices();
    size_t faceBytes = 0;
    for (int32_t level = 0; level < std::max(request.mipCount, 1); ++level)
    {
        const size_t size =
            formats.CalculateImageSize(UploadLevelSide(request.width, level), UploadLevelSide(request.height, level), request.format);
        // One level of unknown size makes the whole sum meaningless, so 0 is passed up and the
        // upload is refused.
        if (size == 0)
            return 0;
        faceBytes += size * static_cast<size_t>(LevelDepth(request, level));
    }
    const int32_t faces = FaceCount(request);
    if (faces == 1)
        return faceBytes;
    // Faces are read at their stride, which must hold a whole face.
    if (request.faceSize < faceBytes)
        return request.faceSize == 0 ? faceBytes * static_cast<size_t>(faces) : SIZE_MAX;
    // The last face needs no padding after it: 6 faces of 900 bytes at a stride of 1000 need 5 *
    // 1000 + 900 = 5900 bytes.
    return request.faceSize * static_cast<size_t>(faces - 1) + faceBytes;
}

bool UploadTextureGLES(GLESApi& api, const GLESTextureUploadRequest& request, GLESTextureUploadResult& result)
{
    TextureFormatServices& formats = GetTextureFormatServices();
    // A side or depth of zero or less skips the size sum and counts as unknown. Null data likewise
    // counts as 0 bytes given.
    const size_t needed = request.width > 0 && request.height > 0 && request.depth > 0 ? GetGLESUploadNeededSize(request) : 0;
    const size_t given = request.data != nullptr ? request.dataSize : 0;
    // SIZE_MAX marks a stride too short for one face; the message shows it as 0 needed.
    if (needed == 0 || needed == SIZE_MAX || given < needed)
    {
        ReportShortUpload(request.texture, given, needed == SIZE_MAX ? 0 : needed);
        return false;
    }

    GLESUploadMode mode = kGLESUploadDirect;
    const int32_t uploaded = GetGLESUploadFormat(api, request.format, mode);
    if (mode == kGLESUploadDecompress)
        formats.PrintSoftwareDecompressionWarning(request.format);
    const GLESTranslationTables& tables = api.GetTables();
    result.formatIndex = tables.GetTextureFormatIndex(uploaded, request.sRGB);
    const GLESFormatRecord& record = tables.GetFormat(result.formatIndex);
    result.internalFormat = record.internalFormat;
    result.mipCount = std::max(request.mipCount, 1);
    // Array layers are written with sub-image calls, which need existing storage, and so do
    // records with the immutable flag. Other textures get each level defined by its own upload.
    result.allocated = request.dimension == 5 || request.dimension == 6 || (record.flags & kGLESFormatImmutable) != 0;
    // The allocation may return fewer levels than asked for, and the loop below must stop there.
    if (result.allocated)
        result.mipCount = api.AllocateTexture(request.name, request.dimension, result.formatIndex, result.mipCount, request.width,
                                              request.height, request.depth);
    // The swizzle of the record the texture is made with: a format converted
    // on the CPU (BGR24 into RGB24) already has its channels in order, and its
    // requested format's swizzle would swap them back.
    const int32_t requested = request.format;
    // Format 1, for example, lands in a red-only record whose swizzle returns 0, 0, 0, red, so
    // shaders still read alpha.
    if (api.GetCaps()->gles.textureSwizzleMode == 2 && (requested == 1 || requested == 8 || requested == 9 || requested == 14))
        api.SetTextureSwizzle(request.name, request.dimension, record.swizzle);

    // One scratch level serves every face and level.
    std::vector<uint8_t> scratch;
    if (mode != kGLESUploadDirect)
    {
        const int32_t minimum = std::max(formats.GetMinimumTextureSize(uploaded), 1);
        // Sized for level 0, the largest, with its sides raised to the uploaded format's minimum.
        // A volume needs room for its slices together, since they go up in one call.
        scratch.resize(formats.CalculateImageSize(std::max(request.width, minimum), std::max(request.height, minimum), uploaded) *
                       static_cast<size_t>(request.dimension == 3 ? request.depth : 1));
    }
    const int32_t faces = FaceCount(request);
    const size_t stride = request.faceSize;
    // Rows are tightly packed. With GL's default alignment of 4, a 5 pixel wide RGB row of 15
    // bytes would be read as 16 and the image would shear.
    api.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int32_t face = 0; face < faces; ++face)
    {
        // Each face starts from its stride, so levels left out at the end of one face don't shift
        // the next.
        const uint8_t* source = request.data + static_cast<size_t>(face) * stride;
        for (int32_t level = 0; level < result.mipCount; ++level)
        {
            const int32_t width = UploadLevelSide(request.width, level), height = UploadLevelSide(request.height, level);
            const int32_t depth = LevelDepth(request, level);
            // Both sizes are for one slice; source and scratch step by different amounts when the
            // formats differ.
            const size_t sourceSize = formats.CalculateImageSize(width, height, request.format);
            const size_t uploadSize = formats.CalculateImageSize(width, height, uploaded);
            const uint8_t* pixels = source;
            if (mode == kGLESUploadConvert)
            {
                for (int32_t slice = 0; slice < depth; ++slice)
                    formats.BlitImage(request.format, source + sourceSize * static_cast<size_t>(slice), uploaded,
                                      scratch.data() + uploadSize * static_cast<size_t>(slice), width, height);
                pixels = scratch.data();
            }
            else if (mode == kGLESUploadDecompress)
            {
                for (int32_t slice = 0; slice < depth; ++slice)
                    formats.DecompressNativeTextureFormat(request.format, uploaded, width, height,
                                                          source + sourceSize * static_cast<size_t>(slice), width, height,
                                                          scratch.data() + uploadSize * static_cast<size_t>(slice));
                // These two decode with their bytes the other way round.
                if (request.format == 11 || request.format == 12)
                {
                    // Reverses each group of four bytes, so 1 2 3 4 becomes 4 3 2 1, over the
                    // slices together.
                    for (size_t i = 0; i + 3 < uploadSize * static_cast<size_t>(depth); i += 4)
                        std::reverse(scratch.begin() + static_cast<std::ptrdiff_t>(i),
                                     scratch.begin() + static_cast<std::ptrdiff_t>(i + 4));
                }
                pixels = scratch.data();
            }
            api.UploadTextureLevel(request.name, request.dimension, face, result.formatIndex, level, width, height, depth,
                                   uploadSize * static_cast<size_t>(depth), pixels);
            // Advances by the source format's size, not the uploaded one.
            source += sourceSize * static_cast<size_t>(depth);
            // Adds to what the caller passed in, so the result should start fresh for each upload.
            result.uploadedBytes += uploadSize * static_cast<size_t>(depth);
        }
    }
    return true;
}

// Shares the format choice with the whole upload, so the rectangle matches the format the texture
// was made with when it was converted.
bool UploadTextureSubRectGLES(GLESApi& api, TextureID texture, uint32_t name, int32_t format, const uint8_t* data, size_t dataSize,
                              int32_t mipLevel, int32_t x, int32_t y, int32_t width, int32_t height, bool sRGB)
{
    TextureFormatServices& formats = GetTextureFormatServices();
    const size_t needed = formats.CalculateImageSize(width, height, format);
    const size_t given = data != nullptr ? dataSize : 0;
    if (needed == 0 || given < needed || mipLevel < 0 || x < 0 || y < 0)
    {
        ReportShortUpload(texture, given, needed);
        return false;
    }
    GLESUploadMode mode = kGLESUploadDirect;
    int32_t uploaded = GetGLESUploadFormat(api, format, mode);
    // A rectangle is converted, never decompressed: a compressed one goes as it is.
    if (mode == kGLESUploadDecompress)
        uploaded = format;
    // The index comes from the final format, after the decompress case has been put back to the
    // original.
    const uint32_t formatIndex = api.GetTables().GetTextureFormatIndex(uploaded, sRGB);
    std::vector<uint8_t> converted;
    const uint8_t* pixels = data;
    size_t size = needed;
    if (uploaded != format)
    {
        size = formats.CalculateImageSize(width, height, uploaded);
        converted.resize(size);
        // A failed conversion returns before GL is touched.
        if (!formats.BlitImage(format, data, uploaded, converted.data(), width, height))
            return false;
        pixels = converted.data();
    }
    api.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    api.UploadTextureSubRect(name, 2, formatIndex, mipLevel, x, y, 0, width, height, 1, size, pixels);
    return true;
}
