#pragma once

#include <cstdint>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Textures/PlainTexture.h"

// A volume texture: one plain block holding the volume's mip chain, level by
// level, plus one pixel of padding; uploaded whole. Unless readable, the
// block goes after the upload. Main thread.
class Texture3D : public PlainTexture
{
public:
    using Super = PlainTexture;
    // Shared with the stand-in, as Texture2D's record is.
    static inline ClassRecord& s_ClassRecord = ObjectStandIns::Texture3D::s_ClassRecord;
    static const ClassRecord& GetClassRecordStatic() { return s_ClassRecord; }
    const ClassRecord& GetClassRecord() const override { return s_ClassRecord; }

    static constexpr int32_t kClassID = ClassID::kTexture3D;
    static constexpr int32_t kMaxSize = 2048;

    Texture3D(MemoryLabel label, ObjectCreationMode mode) : PlainTexture(label, mode) {}

    static void InitializeClass();
    static void PostInitializeClass() {}
    static void CleanupClass();
    static const char* GetTypeString() { return "Texture3D"; }

    int32_t GetImageCount() const override { return m_Depth; }
    int32_t GetDimension() const override { return 3; }

    // Refusals are logged and keep the texture as it was; the new block is
    // filled with 0xCD.
    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipMaps);
    void RebuildMipMaps() override;
    void UploadTexture() override;

    int32_t GetDepth() const { return m_Depth; }

    // Stored form, class version 2; version 1 stored "m_MipMap" in place of
    // "m_MipCount" (converting read only).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    uint8_t* ReadStoredBlock(int32_t byteCount) override;

    int32_t m_Depth = 0;
};

template <class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    transfer.SetVersion(2);
    constexpr uint32_t kStoredSizeFlags = 16;
    transfer.Transfer(m_Width, "m_Width", kStoredSizeFlags);
    transfer.Transfer(m_Height, "m_Height", kStoredSizeFlags);
    transfer.Transfer(m_Depth, "m_Depth", kStoredSizeFlags);
    transfer.Transfer(m_Format, "m_Format");
    bool hasMipMapFlag = false;
    if constexpr (requires { transfer.IsVersion(1); })
    {
        if (transfer.IsVersion(1))
        {
            hasMipMapFlag = true;
            bool storedMipMap = false;
            transfer.Transfer(storedMipMap, "m_MipMap");
            const bool sized = m_Width > 0 && m_Height > 0 && m_Depth > 0;
            m_MipCount = storedMipMap && sized ? CalculateMipMapCount(m_Width, m_Height, m_Depth) : 1;
        }
    }
    if (!hasMipMapFlag)
        transfer.Transfer(m_MipCount, "m_MipCount", kStoredSizeFlags);
    transfer.Align();
    transfer.Transfer(m_DataSize, "m_DataSize", kStoredSizeFlags);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();
    TransferImageData(transfer);
}
