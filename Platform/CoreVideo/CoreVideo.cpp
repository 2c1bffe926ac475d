/*
 * Creates pixel buffers in memory and uploads them as OpenGL ES textures through a cache. Both
 * sides recycle: a released buffer leaves its bytes, and a released texture its GL name, for a
 * later one of the same size. A texture and its cache point at each other, and whichever is
 * released first removes the link, so either order works. GL work runs in the cache's context, and
 * the caller's context is put back afterwards.
 */
#include "Platform/CoreVideo/CoreVideo.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/EAGL/EAGL.h"

namespace
{
constexpr uint32_t kGLTexture2D = 0x0DE1;
constexpr int32_t kGLRGBA = 0x1908;
constexpr uint32_t kGLBGRA = 0x80E1;
constexpr uint32_t kGLUnsignedByte = 0x1401;
constexpr int32_t kMaxSide = 16384;

// Counts objects handed out and not yet released; kept pixel blocks and kept texture names are not
// included.
CVLiveObjects s_Live;

// A released buffer's bytes wait for the next buffer of their size, as the
// platform's buffer pools recycle frames: a video frame's few megabytes are
// then neither unmapped nor faulted in again each frame.
constexpr size_t kKeptPixelBlocks = 2;
std::mutex s_KeptPixelsMutex;
std::vector<std::vector<uint8_t>> s_KeptPixels;

// Returns a zeroed block of exactly this size, recycled or new. Only the byte count matters, so a
// 640 x 480 buffer can take over the 1228800 bytes of a 480 x 640 one.
std::vector<uint8_t> TakePixelBlock(size_t size)
{
    std::lock_guard<std::mutex> lock(s_KeptPixelsMutex);
    for (size_t i = 0; i < s_KeptPixels.size(); ++i)
    {
        if (s_KeptPixels[i].size() != size)
            continue;
        std::vector<uint8_t> block = std::move(s_KeptPixels[i]);
        s_KeptPixels.erase(s_KeptPixels.begin() + static_cast<std::ptrdiff_t>(i));
        // Without this the new buffer would start with the pixels of an earlier frame.
        std::fill(block.begin(), block.end(), uint8_t(0));
        return block;
    }
    return std::vector<uint8_t>(size, 0);
}

void KeepPixelBlock(std::vector<uint8_t>&& block)
{
    std::lock_guard<std::mutex> lock(s_KeptPixelsMutex);
    // The oldest block is at the front and makes way: with A and B kept, releasing C leaves B and
    // C.
    if (s_KeptPixels.size() == kKeptPixelBlocks)
        s_KeptPixels.erase(s_KeptPixels.begin());
    s_KeptPixels.push_back(std::move(block));
}

// Runs in the context and puts the caller's back.
class InContext
{
public:
    explicit InContext(EAGL::Context* context) : m_Saved(EAGL::GetCurrentContext()), m_Context(context)
    {
        // Switching is skipped when the context is already current; the destructor makes the same
        // test, so it undoes just what was done here.
        if (m_Context != m_Saved)
            EAGL::SetCurrentContext(m_Context);
    }
    ~InContext()
    {
        if (m_Context != m_Saved)
            EAGL::SetCurrentContext(m_Saved);
    }
    InContext(const InContext&) = delete;
    InContext& operator=(const InContext&) = delete;

private:
    EAGL::Context* m_Saved;
    EAGL::Context* m_Context;
};
} // namespace

CVReturn CVPixelBufferCreate(int32_t width, int32_t height, uint32_t pixelFormat, CVPixelBuffer** out)
{
    // The limits also keep the sizes in range: a row is at most 16384 * 4 = 65536 bytes and a
    // buffer at most 1 GiB.
    if (out == nullptr || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return kCVReturnInvalidArgument;
    if (pixelFormat != kCVPixelFormatType_32BGRA)
        return kCVReturnInvalidPixelFormat;
    auto* buffer = new CVPixelBuffer();
    buffer->width = width;
    buffer->height = height;
    buffer->bytesPerRow = width * 4;
    buffer->pixelFormat = pixelFormat;
    buffer->bytes = TakePixelBlock(static_cast<size_t>(buffer->bytesPerRow) * static_cast<size_t>(height));
    ++s_Live.pixelBuffers;
    *out = buffer;
    return kCVReturnSuccess;
}

void CVPixelBufferRelease(CVPixelBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    --s_Live.pixelBuffers;
    // Moved out before the delete, so the memory survives the buffer object.
    KeepPixelBlock(std::move(buffer->bytes));
    delete buffer;
}

CVReturn CVOpenGLESTextureCacheCreate(EAGL::Context* context, CVOpenGLESTextureCache** out)
{
    if (out == nullptr || context == nullptr)
        return kCVReturnInvalidArgument;
    auto* cache = new CVOpenGLESTextureCache();
    cache->context = context;
    *out = cache;
    ++s_Live.caches;
    return kCVReturnSuccess;
}

void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCache*, uint64_t)
{
    // The kept names are the recycling the flush makes room for: they stay.
}

void CVOpenGLESTextureCacheRelease(CVOpenGLESTextureCache* cache)
{
    if (cache == nullptr)
        return;
    if (!cache->kept.empty())
    {
        // A GL name can be deleted only where it is known, so the cache's context must be current,
        // and must still exist, at this point.
        InContext scope(cache->context);
        for (const CVOpenGLESTextureCache::Kept& kept : cache->kept)
            glDeleteTextures(1, &kept.name);
    }
    // Textures may outlive the cache. With the pointer cleared, their release deletes the GL name
    // itself instead of reaching into a freed cache.
    for (CVOpenGLESTexture* texture : cache->live)
        texture->cache = nullptr;
    --s_Live.caches;
    delete cache;
}

CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(CVOpenGLESTextureCache* cache, const CVPixelBuffer* buffer, uint32_t target,
                                                      int32_t internalFormat, int32_t width, int32_t height, uint32_t format, uint32_t type,
                                                      int32_t planeIndex, CVOpenGLESTexture** out)
{
    // The texture must cover the whole buffer, which has a single plane, since the upload passes
    // the buffer's bytes with no offset or row length.
    if (cache == nullptr || buffer == nullptr || out == nullptr || planeIndex != 0 || width != buffer->width || height != buffer->height)
        return kCVReturnInvalidArgument;
    if (target != kGLTexture2D || internalFormat != kGLRGBA || format != kGLBGRA || type != kGLUnsignedByte)
        return kCVReturnInvalidPixelFormat;
    InContext scope(cache->context);
    GLint previous = 0;
    GLint alignment = 4;
    // The binding and the unpack alignment are read here and restored at the end, so the caller's
    // GL state in this context survives the upload.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // The context is stored in the texture too, because its release may need it after the cache is
    // gone. The name stays 0 until one is chosen below.
    auto* texture = new CVOpenGLESTexture{target, 0, cache->context, cache, width, height};
    // Both sides must agree, because the kept texture's storage is reused as it is; unlike a pixel
    // block, a 480 x 640 texture cannot serve 640 x 480.
    auto kept = std::find_if(cache->kept.begin(), cache->kept.end(),
                             [&](const CVOpenGLESTextureCache::Kept& k) { return k.width == width && k.height == height; });
    // Rows lie back to back. An alignment of 8 left by the caller would make GL expect 16 bytes
    // for a row 3 pixels wide, which has only 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (kept != cache->kept.end())
    {
        // The name is copied before the erase invalidates the iterator. Taking it off the list
        // keeps two live textures from sharing it.
        texture->name = kept->name;
        cache->kept.erase(kept);
        glBindTexture(GL_TEXTURE_2D, texture->name);
        // Replaces the full image in the existing storage, so nothing of the earlier frame
        // remains.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, kGLBGRA, GL_UNSIGNED_BYTE, buffer->bytes.data());
    }
    else
    {
        glGenTextures(1, &texture->name);
        glBindTexture(GL_TEXTURE_2D, texture->name);
        // The BGRA bytes as they are: OpenGL ES's BGRA extension stores them
        // in a BGRA texture (its internal format must be the format), which
        // samples, renders and reads back as RGBA does.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(kGLBGRA), width, height, 0, kGLBGRA, GL_UNSIGNED_BYTE, buffer->bytes.data());
    }
    cache->live.push_back(texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    ++s_Live.textures;
    *out = texture;
    return kCVReturnSuccess;
}

uint32_t CVOpenGLESTextureGetName(const CVOpenGLESTexture* texture)
{
    // Zero is GL's name for no texture.
    return texture != nullptr ? texture->name : 0;
}

void CVOpenGLESTextureRelease(CVOpenGLESTexture* texture)
{
    if (texture == nullptr)
        return;
    CVOpenGLESTextureCache* cache = texture->cache;
    // Unlinked first, so a later release of the cache does not write to a deleted texture.
    if (cache != nullptr)
        cache->live.erase(std::remove(cache->live.begin(), cache->live.end(), texture), cache->live.end());
    // The name returns to the pool while the cache exists and has room. Otherwise it is deleted in
    // the texture's own context, which must still exist then.
    if (cache != nullptr && cache->kept.size() < kCVTexturePoolSize)
        cache->kept.push_back(CVOpenGLESTextureCache::Kept{texture->name, texture->width, texture->height});
    else
    {
        InContext scope(texture->context);
        glDeleteTextures(1, &texture->name);
    }
    --s_Live.textures;
    delete texture;
}

CVLiveObjects CVGetLiveObjects()
{
    return s_Live;
}
