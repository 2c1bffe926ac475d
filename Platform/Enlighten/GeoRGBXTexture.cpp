/*
 * Loads and writes a texture block whose texels sit in one section behind the width and height.
 * Reading pulls the bytes into memory, checks the header, walks the sections and copies the texels
 * into an aligned buffer the texture owns. The size members are set last, once the whole block has
 * been accepted.
 */
#include "Platform/Enlighten/GeoRGBXTexture.h"

#include <cstring>

#include "Platform/Enlighten/Internal/BlockFormat.h"

namespace Geo
{
namespace
{
constexpr uint32_t kTextureMagic = BlockFormat::Magic('K', 'R', 'G', 'B');
constexpr int32_t kTextureTexels = 1;
} // namespace

GeoRGBXTexture* GeoRGBXTexture::Create()
{
    return GeoNew<GeoRGBXTexture>("GeoRGBXTexture");
}

void GeoRGBXTexture::Release()
{
    GeoDelete(this, "GeoRGBXTexture");
}

GeoRGBXTexture::~GeoRGBXTexture()
{
    Clear();
}

void GeoRGBXTexture::Clear()
{
    GeoAlignedFree(m_Texels, "GeoRGBXTexture texels");
    m_Texels = nullptr;
    m_Width = 0;
    m_Height = 0;
}

bool GeoRGBXTexture::ReadFromStream(IGeoStream& stream, int32_t length)
{
    Clear();
    std::vector<uint8_t> bytes;
    if (!ReadStreamBytes(stream, length, bytes))
        return false;
    BlockFormat::Reader reader(bytes);
    int32_t width = 0, height = 0;
    if (!reader.Header(kTextureMagic) || !reader.I32(width) || !reader.I32(height) || width < 0 || height < 0)
        return false;
    // Multiplied in 64 bits, since 65536 by 65536 already overflows 32. A 2 by 2 texture calls for
    // a section of 16 bytes.
    const uint64_t texels = uint64_t(width) * uint64_t(height);
    bool seen = false;
    uint32_t bit = 0, size = 0;
    const uint8_t* payload = nullptr;
    // Chunks of other kinds are skipped.
    while (reader.NextSection(bit, payload, size))
    {
        if (bit != kTextureTexels)
            continue;
        if (seen || !BlockFormat::SizeMatches(texels, 4, size))
            return false;
        seen = true;
        // An empty texture is valid: its section must be present, but the texel pointer stays
        // null.
        if (texels == 0)
            continue;
        m_Texels = static_cast<uint32_t*>(GeoAlignedMalloc(size, 16, "GeoRGBXTexture texels"));
        if (m_Texels == nullptr)
            return false;
        std::memcpy(m_Texels, payload, size);
    }
    // NextSection returns false both at the end and at a cut section; Ok tells the two apart.
    if (!reader.Ok() || !seen)
    {
        Clear();
        return false;
    }
    m_Width = width;
    m_Height = height;
    return true;
}

std::vector<uint8_t> GeoRGBXTexture::Write(int32_t width, int32_t height, const uint32_t* texels)
{
    BlockFormat::Writer writer(kTextureMagic);
    writer.I32(width);
    writer.I32(height);
    writer.Section(kTextureTexels, texels, size_t(width) * size_t(height) * 4);
    // Result returns a reference, so the move hands over the buffer instead of copying it.
    return std::move(writer.Result());
}
} // namespace Geo
