#pragma once

#include <cstdint>

// Textures of the running rendering API from CoreVideo pixel buffers, through
// a texture cache. Null results are "no texture this frame" for callers.

// A cache over the main display's context; null with
// "Error at CVOpenGLESTextureCacheCreate: %d" printed on failure.
void* CreateCVTextureCache();
void FlushCVTextureCache(void* cache);
void ReleaseCVTextureCache(void* cache);
// A texture of the pixel buffer's plane 0; null with
// "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d" printed on failure.
void* CreateTextureFromCVTextureCache(void* cache, void* pixelBuffer, int32_t width, int32_t height);
void ReleaseCVTexture(void* texture);
// The GL name; stops the program while Metal runs.
uint32_t GetGLTextureFromCVTextureCache(void* texture);
// The Metal texture; stops the program unless Metal runs.
void* GetMetalTextureFromCVTextureCache(void* texture);
// The running API's texture as a 64-bit handle.
uint64_t GetTextureFromCVTextureCache(void* texture);

// A BGRA pixel buffer of the size; null with "Error at CVPixelBufferCreate: %d"
// printed on failure.
void* CreateCachePixelBuffer(uint32_t width, uint32_t height);
// A BGRA pixel buffer of the size (kept in pixelBuffer) and its texture from
// the cache; null (and no buffer) on failure.
void* CreateCacheTextureForSize(void* cache, uint32_t width, uint32_t height, void** pixelBuffer);
void ReleaseCVPixelBuffer(void* pixelBuffer);
