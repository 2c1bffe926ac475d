#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Objects/StandInClasses.h"

// A 2D texture before pixel data and the device exist: it keeps the size,
// format and mipmap flag it was initialised with. It stays a kind of the
// stand-in so everything that holds or casts to that class keeps working.
// Main thread only.
class Texture2D : public ObjectStandIns::Texture2D
{
public:
    // Widths and heights above this are refused.
    static constexpr int32_t kMaxSize = 16384;

    Texture2D(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::Texture2D(label, mode) {}

    // False, keeping the earlier values, for a size outside 1..kMaxSize or a
    // format that is not positive.
    bool InitTexture(int32_t width, int32_t height, int32_t format, bool mipmap);

    int32_t GetDataWidth() const { return m_Width; }
    int32_t GetDataHeight() const { return m_Height; }
    int32_t GetTextureFormat() const { return m_Format; }
    bool HasMipMap() const { return m_MipMap; }
    // (1/width, 1/height); zero before initialisation.
    Vector2f GetTexelSize() const { return m_TexelSize; }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Format = 0;
    bool m_MipMap = false;
    Vector2f m_TexelSize;
};
