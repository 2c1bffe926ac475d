#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"

// For the texture entries' scripted GL data calls: they read every byte GL
// would read, so that a read past the caller's data is caught.

// Bytes GL reads per pixel of an uncompressed format and type.
inline size_t GlesFuzzPixelBytes(GLenum format, GLenum type)
{
    size_t channels = 4;
    switch (format)
    {
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_RED:
        channels = 1;
        break;
    case GL_RG:
    case GL_LUMINANCE_ALPHA:
        channels = 2;
        break;
    case GL_RGB:
        channels = 3;
        break;
    default:
        break;
    }
    switch (type)
    {
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_5_5_5_1:
        return 2;
    case GL_HALF_FLOAT:
    case GL_HALF_FLOAT_OES:
        return channels * 2;
    case GL_FLOAT:
        return channels * 4;
    default:
        return channels;
    }
}

// Reads every byte; the sum goes to a volatile sink so the reads stay.
inline uint8_t GlesFuzzSumBytes(const void* data, size_t bytes)
{
    if (data == nullptr)
        return 0;
    const auto* begin = static_cast<const uint8_t*>(data);
    uint8_t sum = 0;
    for (size_t i = 0; i < bytes; ++i)
        sum = static_cast<uint8_t>(sum + begin[i]);
    return sum;
}

// Reads the pixels of an uncompressed image as GL would; 0 for no image.
inline uint8_t GlesFuzzReadPixels(const void* pixels, GLsizei width, GLsizei height, GLenum format, GLenum type)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return 0;
    return GlesFuzzSumBytes(pixels, static_cast<size_t>(width) * static_cast<size_t>(height) * GlesFuzzPixelBytes(format, type));
}
