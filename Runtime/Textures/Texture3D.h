#pragma once

#include <algorithm>
#include <cstdint>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Textures/Texture.h"

// A volume texture: one plain block holding the volume's mip chain, level by
// level, plus one pixel of padding; uploaded whole. Unless readable, the
// block goes after the upload. Main thread.
class Texture3D : public Texture
{
public:
    using Super = Texture;
    // Shared with the stand-in, as Texture2D's record is.
    static inline ClassRecord& s_ClassRecord = ObjectStandIns::Texture3D::s_ClassRecord;
    static const ClassRecord& GetClassRecordStatic() { return s_ClassRecord; }
    const ClassRecord& GetClassRecord() const override { return s_ClassRecord; }

    static constexpr int32_t kClassID = ClassID::kTexture3D;
    static constexpr int32_t kMaxSize = 2048;

    Texture3D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture3D() override;

    static void InitializeClass();
    static void PostInitializeClass() {}
    static void CleanupClass();
    static const char* GetTypeString() { return "Texture3D"; }

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void ResetToDefaults() override;
    int64_t GetMemorySize() const override { return m_DataSize; }

    bool CanReload() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetImageCount() const override { return m_Depth; }
    int32_t GetDimension() const override { return 3; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    // The first slice of the top level, whatever the index.
    bool ExtractImage(ImageReference& destination, ImageBlitMode mode, int32_t imageIndex) const override;

    // Refusals are logged and keep the texture as it was; the new block is
    // filled with 0xCD.
    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipMaps);
    void Apply(bool updateMipMaps);
    void RebuildMipMaps();
    void UploadTexture();

    int32_t GetDepth() const { return m_Depth; }
    int32_t GetTextureFormat() const { return m_Format; }
    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_Uploaded; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUnreloadable() const { return m_IsUnreloadable; }
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }

    // Stored form, class version 2; version 1 stored "m_MipMap" in place of
    // "m_MipCount" (converting read only).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void DeleteGPUTexture();
    uint8_t* ReadStoredBlock(int32_t byteCount);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    bool m_Uploaded = false;
    bool m_IsReadable = true;
    bool m_IsUnreloadable = false;
};

template <class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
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
    int32_t byteCount = static_cast<int32_t>(m_Data != nullptr ? m_DataSize : 0);
    transfer.TransferTypeless(&byteCount, "image data", kMetaFlagHidden);
    if constexpr (TransferFunction::kIsReading)
        transfer.TransferTypelessData(static_cast<uint32_t>(std::max(byteCount, 0)), ReadStoredBlock(byteCount));
    else
        transfer.TransferTypelessData(static_cast<uint32_t>(byteCount), m_Data);
}
