#pragma once

#include <algorithm>
#include <cstdint>

#include "Runtime/Textures/Texture.h"

struct ObjectTransferFunctions;

// An array of cube maps in one plain block: cube 0's faces 0..5, then cube
// 1's, each face with its whole mip chain; uploaded as one cube-array texture
// where the device has them. Not in the class list: the built-in default cube
// array is its only instance, made from code. Main thread.
class CubemapArray : public Texture
{
public:
    using Super = Texture;
    static ClassRecord s_ClassRecord;
    static const ClassRecord& GetClassRecordStatic() { return s_ClassRecord; }
    const ClassRecord& GetClassRecord() const override { return s_ClassRecord; }

    CubemapArray(MemoryLabel label, ObjectCreationMode mode);
    ~CubemapArray() override;

    static const char* GetTypeString() { return "CubemapArray"; }
    // Its transfers, which no class-list entry registers: for readers that
    // load one directly.
    static const ObjectTransferFunctions& GetTransferFunctions();

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void ResetToDefaults() override;
    int64_t GetMemorySize() const override { return m_DataSize; }

    bool CanReload() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Width; }
    int32_t GetImageCount() const override { return m_CubemapCount * 6; }
    int32_t GetDimension() const override { return 6; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    // The first face's top level, whatever the index.
    bool ExtractImage(ImageReference& destination, ImageBlitMode mode, int32_t imageIndex) const override;

    // Refusals are logged and keep the texture as it was; the new block is
    // filled with 0xFF. Faces take the width; the height is only checked.
    bool InitTexture(int32_t width, int32_t height, int32_t cubemapCount, int32_t format, bool mipMaps);
    void Apply(bool updateMipMaps);
    void RebuildMipMaps();
    void UploadTexture();

    int32_t GetCubemapCount() const { return m_CubemapCount; }
    int32_t GetTextureFormat() const { return m_Format; }
    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint32_t GetFaceSize() const { return m_FaceSize; }
    bool IsUploaded() const { return m_Uploaded; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepOnDevice(bool keep) { m_KeepOnDevice = keep; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void DeleteGPUTexture();
    uint8_t* ReadStoredBlock(int32_t byteCount);

    int32_t m_Width = 0;
    int32_t m_CubemapCount = 0;
    int32_t m_Format = 5;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    uint32_t m_FaceSize = 0;
    bool m_Uploaded = false;
    bool m_IsReadable = true;
    bool m_KeepOnDevice = false;
};

template <class TransferFunction> void CubemapArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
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
    int32_t byteCount = static_cast<int32_t>(m_Data != nullptr ? m_DataSize : 0);
    transfer.TransferTypeless(&byteCount, "image data", kMetaFlagHidden);
    if constexpr (TransferFunction::kIsReading)
        transfer.TransferTypelessData(static_cast<uint32_t>(std::max(byteCount, 0)), ReadStoredBlock(byteCount));
    else
        transfer.TransferTypelessData(static_cast<uint32_t>(byteCount), m_Data);
}
