#include "Classes/Korva/CVTextureCache.h"

#include <cstdio>

#include "Classes/Korva/DisplayManager.h"
#include "Classes/Korva/EAGLShellServices.h"
#include "Classes/Korva/ObjCRuntime.h"
#include "Platform/CoreVideo/CoreVideo.h"

namespace
{
constexpr const char* kSource = "Classes/Korva/CVTextureCache";

bool MetalRuns()
{
    return GetEAGLShellServices().GetSelectedRenderingAPI() == apiMetal;
}

void PrintStatus(const char* format, CVReturn status)
{
    std::printf(format, status);
    std::fflush(stdout);
}
} // namespace

void* CreateCVTextureCache()
{
    CVOpenGLESTextureCache* cache = nullptr;
    // No Metal texture cache exists on this platform: Metal is never selected.
    const CVReturn status = MetalRuns() ? kCVReturnInvalidArgument : CVOpenGLESTextureCacheCreate(KorvaGetMainDisplayContextGLES(), &cache);
    if (status != kCVReturnSuccess)
    {
        PrintStatus("Error at CVOpenGLESTextureCacheCreate: %d", status);
        return nullptr;
    }
    return cache;
}

void FlushCVTextureCache(void* cache)
{
    if (!MetalRuns())
        CVOpenGLESTextureCacheFlush(static_cast<CVOpenGLESTextureCache*>(cache), 0);
}

void ReleaseCVTextureCache(void* cache)
{
    CVOpenGLESTextureCacheRelease(static_cast<CVOpenGLESTextureCache*>(cache));
}

void* CreateTextureFromCVTextureCache(void* cache, void* pixelBuffer, int32_t width, int32_t height)
{
    constexpr uint32_t kTexture2D = 0x0DE1;
    constexpr int32_t kRGBA = 0x1908;
    constexpr uint32_t kBGRA = 0x80E1;
    constexpr uint32_t kUnsignedByte = 0x1401;
    CVOpenGLESTexture* texture = nullptr;
    const CVReturn status = MetalRuns()
                                ? kCVReturnInvalidArgument
                                : CVOpenGLESTextureCacheCreateTextureFromImage(static_cast<CVOpenGLESTextureCache*>(cache),
                                                                               static_cast<const CVPixelBuffer*>(pixelBuffer), kTexture2D,
                                                                               kRGBA, width, height, kBGRA, kUnsignedByte, 0, &texture);
    if (status != kCVReturnSuccess)
    {
        PrintStatus("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", status);
        return nullptr;
    }
    return texture;
}

void ReleaseCVTexture(void* texture)
{
    CVOpenGLESTextureRelease(static_cast<CVOpenGLESTexture*>(texture));
}

uint32_t GetGLTextureFromCVTextureCache(void* texture)
{
    if (MetalRuns())
        KorvaAssertionFailure("KorvaSelectedRenderingAPI() != apiMetal", kSource);
    return CVOpenGLESTextureGetName(static_cast<const CVOpenGLESTexture*>(texture));
}

void* GetMetalTextureFromCVTextureCache(void* texture)
{
    if (!MetalRuns())
        KorvaAssertionFailure("KorvaSelectedRenderingAPI() == apiMetal", kSource);
    return texture;
}

uint64_t GetTextureFromCVTextureCache(void* texture)
{
    if (MetalRuns())
        return reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(texture));
    return GetGLTextureFromCVTextureCache(texture);
}

void* CreateCachePixelBuffer(uint32_t width, uint32_t height)
{
    // The stand-in's buffers are host memory that every API may read: the
    // compatibility and IOSurface attributes have nothing to say here.
    CVPixelBuffer* buffer = nullptr;
    const CVReturn status =
        CVPixelBufferCreate(static_cast<int32_t>(width), static_cast<int32_t>(height), kCVPixelFormatType_32BGRA, &buffer);
    if (status != kCVReturnSuccess)
    {
        std::printf("Error at CVPixelBufferCreate: %d", status);
        std::fflush(stdout);
        return nullptr;
    }
    return buffer;
}

void* CreateCacheTextureForSize(void* cache, uint32_t width, uint32_t height, void** pixelBuffer)
{
    *pixelBuffer = nullptr;
    auto* buffer = static_cast<CVPixelBuffer*>(CreateCachePixelBuffer(width, height));
    if (buffer == nullptr)
        return nullptr;
    void* texture = CreateTextureFromCVTextureCache(cache, buffer, static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (texture == nullptr)
    {
        CVPixelBufferRelease(buffer);
        return nullptr;
    }
    *pixelBuffer = buffer;
    return texture;
}

void ReleaseCVPixelBuffer(void* pixelBuffer)
{
    CVPixelBufferRelease(static_cast<CVPixelBuffer*>(pixelBuffer));
}
