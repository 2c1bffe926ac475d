#pragma once

#include <cstdint>

// A view of CPU pixels in one of the image formats: row y starts at
// data + y x rowBytes. It owns nothing. The pointer is kept only for a
// positive size and a format an image can hold, so every reader tests data
// first. Conversions between formats go through TextureFormatServices::BlitImage.
class ImageReference
{
public:
    ImageReference() = default;
    ImageReference(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data)
        : format(format), width(width), height(height), rowBytes(rowBytes),
          data(data != nullptr && width > 0 && height > 0 && GetBytesPerPixel(format) != 0 ? static_cast<uint8_t*>(data) : nullptr)
    {
    }

    // Bytes per pixel of the image formats; 0 for others (compressed ones).
    static int32_t GetBytesPerPixel(int32_t format)
    {
        switch (format)
        {
        case 1: // Alpha8
            return 1;
        case 2:  // ARGB4444
        case 7:  // RGB565
        case 13: // RGBA4444
        case 15: // RHalf
            return 2;
        case 3: // RGB24
        case 8: // BGR24
            return 3;
        case 4:    // RGBA32
        case 5:    // ARGB32
        case 14:   // BGRA32
        case 16:   // RGHalf
        case 18:   // RFloat
        case 21:   // YUY2
        case 1000: // ABGR32
            return 4;
        case 17: // RGBAHalf
        case 19: // RGFloat
            return 8;
        case 23: // RGBFloat
            return 12;
        case 6:  // ARGBFloat
        case 20: // RGBAFloat
            return 16;
        default:
            return 0;
        }
    }

    int32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    uint8_t* data = nullptr;
};
