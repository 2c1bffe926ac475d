#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GLESApi;

// The upload modes of one call.
enum GLESUploadMode : int32_t
{
    kGLESUploadDirect = 0,
    kGLESUploadDecompress = 1,
    kGLESUploadConvert = 2,
};

// The format actually uploaded for a requested one and how it gets there.
int32_t GetGLESUploadFormat(const GLESApi& api, int32_t format, GLESUploadMode& mode);

struct GLESTextureUploadRequest
{
    TextureID texture = 0;
    uint32_t name = 0;
    int32_t dimension = 2;
    int32_t format = 4;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // The bytes from one face (cube) or slice (arrays) to the next; 0 for one face.
    size_t faceSize = 0;
    int32_t width = 1;
    int32_t height = 1;
    // The volume depth (3D), the slice count (2D arrays) or the face count (cube arrays).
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
    // The storage was allocated, its filters set to nearest.
    bool allocated = false;
};

// The bytes the faces and levels of a request read; 0 when a level of the
// format has no known size.
size_t GetGLESUploadNeededSize(const GLESTextureUploadRequest& request);

// Uploads every face, slice and level of the request into the texture bound
// on the active unit. False, after "Texture upload of %d: %u bytes given, %u
// needed", when the data is shorter than what the faces and levels read (or
// their size is unknown); nothing is uploaded then.
bool UploadTextureGLES(GLESApi& api, const GLESTextureUploadRequest& request, GLESTextureUploadResult& result);
// One rectangle of one 2D level, converted when the uploaded format differs;
// false after the size error when the data is short.
bool UploadTextureSubRectGLES(GLESApi& api, TextureID texture, uint32_t name, int32_t format, const uint8_t* data, size_t dataSize,
                              int32_t mipLevel, int32_t x, int32_t y, int32_t width, int32_t height, bool sRGB);
