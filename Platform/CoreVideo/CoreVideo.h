#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace EAGL
{
class Context;
}

// Stand-in for the platform's CoreVideo: pixel buffers of BGRA bytes and an
// OpenGL ES texture cache that makes a GL texture from a pixel buffer. Linux
// has no memory shared between the two, so the texture gets a copy of the
// buffer's pixels when it is made. Objects are counted while alive (tests).

using CVReturn = int32_t;
constexpr CVReturn kCVReturnSuccess = 0;
constexpr CVReturn kCVReturnInvalidArgument = -6661;
constexpr CVReturn kCVReturnInvalidPixelFormat = -6680;
// 'BGRA'
constexpr uint32_t kCVPixelFormatType_32BGRA = 0x42475241u;

struct CVPixelBuffer
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerRow = 0;
    uint32_t pixelFormat = 0;
    // Rows top first, BGRA.
    std::vector<uint8_t> bytes;
};

struct CVOpenGLESTexture;

// A released texture's GL name is kept for the next texture of its size (at
// most kCVTexturePoolSize of them), as the platform's cache recycles its
// textures; the cache deletes what it keeps when it goes.
constexpr size_t kCVTexturePoolSize = 2;
struct CVOpenGLESTextureCache
{
    struct Kept
    {
        uint32_t name = 0;
        int32_t width = 0;
        int32_t height = 0;
    };
    EAGL::Context* context = nullptr;
    std::vector<Kept> kept;
    // The textures made here that still live (they forget the cache when it goes).
    std::vector<CVOpenGLESTexture*> live;
};

struct CVOpenGLESTexture
{
    uint32_t target = 0;
    uint32_t name = 0;
    EAGL::Context* context = nullptr;
    CVOpenGLESTextureCache* cache = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

CVReturn CVPixelBufferCreate(int32_t width, int32_t height, uint32_t pixelFormat, CVPixelBuffer** out);
void CVPixelBufferRelease(CVPixelBuffer* buffer);

// The context must be a live one; the cache makes its textures there.
CVReturn CVOpenGLESTextureCacheCreate(EAGL::Context* context, CVOpenGLESTextureCache** out);
void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCache* cache, uint64_t options);
void CVOpenGLESTextureCacheRelease(CVOpenGLESTextureCache* cache);
// A 2D texture of the buffer's plane 0, asked for with internal format
// GL_RGBA, format GL_BGRA_EXT, unsigned bytes (the platform's call); the size
// must be the buffer's. The bytes go in as they are, into a BGRA texture.
CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(CVOpenGLESTextureCache* cache, const CVPixelBuffer* buffer, uint32_t target,
                                                      int32_t internalFormat, int32_t width, int32_t height, uint32_t format, uint32_t type,
                                                      int32_t planeIndex, CVOpenGLESTexture** out);
uint32_t CVOpenGLESTextureGetName(const CVOpenGLESTexture* texture);
// Deletes the GL texture in the cache's context.
void CVOpenGLESTextureRelease(CVOpenGLESTexture* texture);

// Live objects of each kind.
struct CVLiveObjects
{
    int32_t pixelBuffers = 0;
    int32_t caches = 0;
    int32_t textures = 0;
};
CVLiveObjects CVGetLiveObjects();
