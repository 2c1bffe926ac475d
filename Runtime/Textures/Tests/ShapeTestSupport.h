#pragma once

// The stored fields of a cube-map array, a 2D array or a volume as a writer
// lays them out, for tests that read forms our classes would not write.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Strings/EngineString.h"
#include "Runtime/Textures/Texture.h"

namespace texture_testing
{
struct StoredShape
{
    enum Kind
    {
        kCubemapArray,
        k2DArray,
        kVolume
    };

    // Depth is the cube count of a cube-map array; one level of RGBA32, the
    // pixels 0x11.
    StoredShape(Kind kind, int32_t width, int32_t height, int32_t depth, uint32_t bytes)
        : kind(kind), width(width), height(height), depth(depth), dataSize(bytes), pixels(bytes, 0x11)
    {
    }

    Kind kind;
    std::string name = "Stored";
    int32_t width, height, depth, format = 4, mipCount = 1;
    bool mipMap = false; // a version 1 volume's flag
    int32_t version = 2;
    uint32_t dataSize;
    GLTextureSettings settings;
    int32_t colorSpace = 1;
    bool readable = true;
    std::vector<uint8_t> pixels;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if (kind == kVolume)
            transfer.SetVersion(version);
        EngineString storedName(name.c_str());
        transfer.Transfer(storedName, "m_Name");
        transfer.Transfer(width, "m_Width");
        if (kind != kCubemapArray)
            transfer.Transfer(height, "m_Height");
        transfer.Transfer(depth, kind == kCubemapArray ? "m_CubemapCount" : "m_Depth");
        transfer.Transfer(format, "m_Format");
        if (kind == kVolume && version == 1)
            transfer.Transfer(mipMap, "m_MipMap");
        else
            transfer.Transfer(mipCount, "m_MipCount");
        if (kind == kVolume)
            transfer.Align();
        transfer.Transfer(dataSize, "m_DataSize");
        transfer.Transfer(settings, "m_TextureSettings");
        if (kind != kVolume)
            transfer.Transfer(colorSpace, "m_ColorSpace");
        transfer.Transfer(readable, "m_IsReadable");
        transfer.Align();
        int32_t count = static_cast<int32_t>(pixels.size());
        transfer.TransferTypeless(&count, "image data");
        transfer.TransferTypelessData(static_cast<uint32_t>(count), pixels.data());
    }
};
} // namespace texture_testing
