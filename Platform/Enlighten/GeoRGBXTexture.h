#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Enlighten/GeoCore.h"

namespace Geo
{
// An RGBX texture of 8-bit texels (red lowest), the albedo of a system as the
// precompute saw it. Made empty by Create, filled by its stream read, given
// back with Release.
class GeoRGBXTexture : public IGeoReleasable
{
public:
    static GeoRGBXTexture* Create();
    void Release() override;

    // Reads a texture block of that many bytes (-1: to the end of the stream).
    // False for a short, cut or foreign block; the texture is then empty.
    bool ReadFromStream(IGeoStream& stream, int32_t length);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    // Width × height texels, rows bottom first; null while empty.
    const uint32_t* GetTexels() const { return m_Texels; }

    // The texture block (README.md), for writers of precomputed data.
    static std::vector<uint8_t> Write(int32_t width, int32_t height, const uint32_t* texels);

private:
    GeoRGBXTexture() = default;
    ~GeoRGBXTexture() override;
    void Clear();
    template <class T, class... Args> friend T* GeoNew(const char* tag, Args&&... args);
    template <class T> friend void GeoDelete(T* object, const char* tag);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint32_t* m_Texels = nullptr;
};
} // namespace Geo
