#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Textures/Texture.h"

// What the texture shapes that own one plain pixel block share (cube-map
// arrays, 2D arrays, volumes): the block (32-byte aligned under the texture
// label, never shared, so no copy on write), its upload and unload, the awake
// step, extraction of the first image's top level and the reading rule of the
// stored block. Not a class of the class list: each shape's record names
// Texture as its base. Main thread.
class PlainTexture : public Texture
{
public:
    PlainTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {}
    ~PlainTexture() override;

    // Deletes the GPU texture, then the texture clean-up.
    void CleanupBeforeDestroy() override;
    // Uploads unless made from code (mode 0 or 4) without data.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void ResetToDefaults() override;
    int64_t GetMemorySize() const override { return m_DataSize; }

    bool CanReload() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    // Kept on the device (unreloadable): unloaded only when forced.
    void UnloadFromGfxDevice(bool force) override;
    // Nothing when kept on the device; a non-readable texture without data is
    // re-read from its file; otherwise UploadTexture.
    void UploadToGfxDevice() override;
    // The first image's top level, whatever the index; false without data.
    bool ExtractImage(ImageReference& destination, ImageBlitMode mode, int32_t imageIndex) const override;

    // Rebuilds the mips when asked, then uploads.
    void Apply(bool updateMipMaps);
    virtual void RebuildMipMaps() = 0;
    virtual void UploadTexture() = 0;

    int32_t GetTextureFormat() const { return m_Format; }
    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_Uploaded; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUnreloadable() const { return m_IsUnreloadable; }
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }

protected:
    // The stored block, last in every shape's stored form: "image data" with
    // the block's bytes; reading replaces the block (ReadStoredBlock).
    template <class TransferFunction> void TransferImageData(TransferFunction& transfer)
    {
        int32_t byteCount = static_cast<int32_t>(m_Data != nullptr ? m_DataSize : 0);
        transfer.TransferTypeless(&byteCount, "image data", kMetaFlagHidden);
        if constexpr (TransferFunction::kIsReading)
            transfer.TransferTypelessData(static_cast<uint32_t>(std::max(byteCount, 0)), ReadStoredBlock(byteCount));
        else
            transfer.TransferTypelessData(static_cast<uint32_t>(byteCount), m_Data);
    }
    // After "image data" was counted: the shape's reading rule, then
    // ReplaceStoredBlock; the block to read into, or null to skip the bytes.
    virtual uint8_t* ReadStoredBlock(int32_t byteCount) = 0;
    // Whether a mip rebuild may run: a chain and data, an uncompressed format
    // (else the message is logged) and the full chain the generator writes.
    bool CanRebuildMipMaps(const char* compressedMessage, int32_t fullMipCount) const;

    void DeleteGPUTexture();
    void FreeData();
    // A new block of bytes plus padding filled with the byte replaces the old
    // one and the GPU texture; false, the texture unchanged, when it cannot
    // be allocated.
    bool InstallNewBlock(size_t bytes, size_t padding, uint8_t fill);
    // After the device upload: the ID into the map, the settings, the name.
    void FinishUpload();
    // Reading a stored block: the old block and GPU texture go; a block of
    // the "image data" count (plus padding) comes only when that count is the
    // bytes the stored fields give (expected; negative when they are out of
    // range), else the texture keeps no data, logged with its name.
    uint8_t* ReplaceStoredBlock(const char* className, int32_t byteCount, int64_t expected, size_t padding);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Format = 5;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    bool m_Uploaded = false;
    bool m_IsReadable = true;
    bool m_IsUnreloadable = false;
};

// The bytes of a volume's chain: each level's bytes per pixel x its three
// sides (each at least 1), in 64 bits.
int64_t CalculateVolumeSizeWithMips(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount);

// One over a texture side, 1 for an empty side.
inline float TexelSizeOf(int32_t size)
{
    return size > 0 ? 1.0f / static_cast<float>(size) : 1.0f;
}
