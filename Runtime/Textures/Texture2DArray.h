#pragma once

#include <cstdint>

#include "Runtime/Textures/PlainTexture.h"

// Equally sized 2D slices in one plain block, slice after slice, each with its
// whole mip chain; uploaded whole with one device call. The block stays after
// the upload whatever the readable flag says. Main thread.
class Texture2DArray : public PlainTexture
{
public:
    using Super = PlainTexture;
    // Shared with the stand-in, as Texture2D's record is.
    static inline ClassRecord& s_ClassRecord = ObjectStandIns::Texture2DArray::s_ClassRecord;
    static const ClassRecord& GetClassRecordStatic() { return s_ClassRecord; }
    const ClassRecord& GetClassRecord() const override { return s_ClassRecord; }

    static constexpr int32_t kClassID = ClassID::kTexture2DArray;

    Texture2DArray(MemoryLabel label, ObjectCreationMode mode) : PlainTexture(label, mode) {}

    static void InitializeClass();
    static void PostInitializeClass() {}
    static void CleanupClass();
    static const char* GetTypeString() { return "Texture2DArray"; }

    int32_t GetImageCount() const override { return m_Depth; }
    int32_t GetDimension() const override { return 5; }

    // Refusals are logged and keep the texture as it was; the new block is
    // filled with 0xFF.
    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipMaps);
    void RebuildMipMaps() override;
    void UploadTexture() override;

    int32_t GetDepth() const { return m_Depth; }
    int32_t GetSliceSize() const { return m_SliceSize; }

    // Stored form, class version 1.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    uint8_t* ReadStoredBlock(int32_t byteCount) override;

    int32_t m_Depth = 0;
    int32_t m_SliceSize = 0;
};

template <class TransferFunction> void Texture2DArray::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    transfer.SetVersion(1);
    constexpr uint32_t kStoredSizeFlags = 16;
    transfer.Transfer(m_Width, "m_Width", kStoredSizeFlags);
    transfer.Transfer(m_Height, "m_Height", kStoredSizeFlags);
    transfer.Transfer(m_Depth, "m_Depth", kStoredSizeFlags);
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_MipCount, "m_MipCount", kStoredSizeFlags);
    transfer.Transfer(m_DataSize, "m_DataSize", kStoredSizeFlags);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();
    TransferImageData(transfer);
}
