#pragma once

#include <cstdint>

#include "Runtime/Textures/PlainTexture.h"

struct ObjectTransferFunctions;

// An array of cube maps in one plain block: cube 0's faces 0..5, then cube
// 1's, each face with its whole mip chain; uploaded as one cube-array texture
// where the device has them. Not in the class list: the built-in default cube
// array is its only instance, made from code. Faces are square: the height is
// the width. Main thread.
class CubemapArray : public PlainTexture
{
public:
    using Super = PlainTexture;
    static ClassRecord s_ClassRecord;
    static const ClassRecord& GetClassRecordStatic() { return s_ClassRecord; }
    const ClassRecord& GetClassRecord() const override { return s_ClassRecord; }

    CubemapArray(MemoryLabel label, ObjectCreationMode mode) : PlainTexture(label, mode) {}

    static const char* GetTypeString() { return "CubemapArray"; }
    // Its transfers, which no class-list entry registers: for readers that
    // load one directly.
    static const ObjectTransferFunctions& GetTransferFunctions();

    int32_t GetImageCount() const override { return m_CubemapCount * 6; }
    int32_t GetDimension() const override { return 6; }

    // Refusals are logged and keep the texture as it was; the new block is
    // filled with 0xFF. Faces take the width; the height is only checked.
    bool InitTexture(int32_t width, int32_t height, int32_t cubemapCount, int32_t format, bool mipMaps);
    void RebuildMipMaps() override;
    void UploadTexture() override;

    int32_t GetCubemapCount() const { return m_CubemapCount; }
    uint32_t GetFaceSize() const { return m_FaceSize; }
    // Kept on the device: never unloaded unless forced, uploads do nothing.
    void SetKeepOnDevice(bool keep) { m_IsUnreloadable = keep; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    uint8_t* ReadStoredBlock(int32_t byteCount) override;

    int32_t m_CubemapCount = 0;
    uint32_t m_FaceSize = 0;
};

template <class TransferFunction> void CubemapArray::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    constexpr uint32_t kStoredSizeFlags = 16;
    transfer.Transfer(m_Width, "m_Width", kStoredSizeFlags);
    transfer.Transfer(m_CubemapCount, "m_CubemapCount", kStoredSizeFlags);
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_MipCount, "m_MipCount", kStoredSizeFlags);
    transfer.Transfer(m_DataSize, "m_DataSize", kStoredSizeFlags);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();
    TransferImageData(transfer);
}
