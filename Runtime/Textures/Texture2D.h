#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Curves/Color.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture.h"

// The texture the game's sprites, the UI, fonts and lightmaps draw with. Its
// pixels live in a copy-on-write SharedTextureData block and are uploaded at
// awake or by Apply; unless readable, the CPU copy goes after the upload.
// When the device cannot take the data's size, a GPU-sized scaled copy is
// uploaded under the texture ID and the picture at its own size, in the
// corner of a GPU-sized texture, under the second ID. Main thread, except the
// loading thread's read of the stored form.
class StreamReadSwappedTransfer;

class Texture2D : public Texture
{
public:
    using Super = Texture;
    // Shared with the stand-in, as Texture's record is.
    static inline ClassRecord& s_ClassRecord = ObjectStandIns::Texture2D::s_ClassRecord;
    static const ClassRecord& GetClassRecordStatic() { return s_ClassRecord; }
    const ClassRecord& GetClassRecord() const override { return s_ClassRecord; }

    static constexpr int32_t kClassID = ClassID::kTexture2D;
    // Widths and heights above this are refused.
    static constexpr int32_t kMaxSize = 16384;
    // The usage mode whose texture keeps its padded picture as its only GPU
    // texture.
    static constexpr int32_t kUsageModeKeepPadded = 6;

    // Creation flags.
    static constexpr uint32_t kMipMaps = 1u << 0;
    static constexpr uint32_t kDontFillNewMemory = 1u << 2;
    static constexpr uint32_t kKeepGPUTexture = 1u << 3;
    static constexpr uint32_t kNativeTextureAttached = 1u << 4;
    // The stored-form transfer flag that allocates a block for empty data.
    static constexpr uint32_t kTransferAllocateEmptyData = 0x1000000;

    Texture2D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture2D() override;

    // Registers the transfers.
    static void InitializeClass();
    static void PostInitializeClass() {}
    static void CleanupClass();
    static const char* GetTypeString() { return "Texture2D"; }

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    // A streamed texture queues its upload here, on the loading thread.
    void AwakeAfterLoadThreaded() override;
    void ResetToDefaults() override;
    int64_t GetMemorySize() const override { return static_cast<int64_t>(sizeof(Texture2D)); }

    void ApplySettings() override;
    TextureID GetTextureID() const override { return m_UnscaledUploaded ? m_UnscaledTexID : m_TexID; }
    int32_t GetGPUWidth() const override { return m_GPUWidth; }
    int32_t GetGPUHeight() const override { return m_GPUHeight; }
    Vector2f GetTexelSize() const override;
    bool SupportsNPOT() const override;
    bool CanReload() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetImageCount() const override { return m_TexData != nullptr ? m_TexData->GetImageCount() : 1; }
    int32_t GetDimension() const override { return m_Dimension; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference& destination, ImageBlitMode mode, int32_t imageIndex) const override;

    // Mip count -1: the full chain with kMipMaps, else 1. A native texture of
    // 0 is none. False, logged, for a size above kMaxSize, an invalid format or
    // a half or float format the device lacks; false without a message when
    // the size overflows 32 bits.
    virtual bool InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t imageCount, int32_t mipCount,
                             intptr_t nativeTexture);
    bool InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags)
    {
        return InitTexture(width, height, format, flags, 1, -1, 0);
    }
    virtual void UploadTexture();
    // The sizes, settings and image sets of a streamed upload request.
    virtual void PrepareAsyncUpload(TextureUploadRequest& request);
    virtual TextureUploadFence GetAsyncUploadFence() const { return m_AsyncUpload; }
    virtual int32_t GetTextureFormat() const { return m_Format; }
    // RebuildMipMap, then UploadTexture; the other keeps the levels.
    virtual void UpdateImageData();
    virtual void UpdateImageDataKeepMips() { UploadTexture(); }
    virtual void RebuildMipMap();

    // Copy on write: a block held elsewhere is copied before it is written.
    void UnshareTextureData();
    bool GetWriteImageReference(ImageReference& image, int32_t imageIndex, int32_t mipLevel);

    ColorRGBAf GetPixelBilinear(int32_t imageIndex, float u, float v);
    bool GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mipLevel, ColorRGBA32* colors, int32_t imageIndex);
    // The whole mip level as RGBA32 rows into size pixels; false without CPU
    // data, for a degenerate image or small buffer (with an error) and for
    // formats no reader decodes.
    bool GetPixels32(int32_t mipLevel, ColorRGBA32* destination, int32_t size) const;
    void SetPixels32(int32_t mipLevel, const ColorRGBA32* colors, int32_t count);
    void ReadPixels(int32_t imageIndex, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height, int32_t destinationX,
                    int32_t destinationY, bool flip, bool rebuildMipMaps);
    void Apply(bool updateMipMaps, bool makeNoLongerReadable);

    // Fills the texture from PNG or JPEG bytes, told apart by the first byte
    // (0x89 PNG into ARGB32, 0xFF JPEG into RGB24), row 0 the picture's
    // bottom row; anything else, or a picture that fails to decode, gives the
    // 8 x 8 placeholder picture and still true. compress is ignored: there is
    // no compressor. False only when the texture cannot be re-initialised.
    static bool LoadImage(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress, bool markNonReadable);

    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUnreloadable() const { return m_IsUnreloadable; }
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }
    bool IsUploaded() const { return m_Uploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledUploaded; }
    TextureID GetMainTextureID() const { return m_TexID; }
    TextureID GetUnscaledTextureID() const { return m_UnscaledTexID; }
    uint32_t GetCreationFlags() const { return m_CreationFlags; }
    const SharedTextureData* GetTextureData() const { return m_TexData; }
    SharedTextureData* GetTextureData() { return m_TexData; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    // Where the pixels lie in a stream file, for writers of streamed textures.
    void SetStreamData(const StreamingInfo& streamData) { m_StreamData = streamData; }
    // Keeps the block's sizes and drops its bytes, as a streamed texture is
    // stored (an empty "image data").
    void DropPixelBytes();

    // Stored form, class version 2; version 1 stored "m_MipMap" in place of
    // "m_MipCount" (converting read only).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    // Releases the data block and, unless only the block goes, the GPU textures.
    void DestroyTexture(bool keepGPUTexture);
    void DestroyGPUTextures();
    void ReleaseTextureData();
    MemoryLabel GetTextureDataLabel() const;
    void UpdatePowerOfTwo();
    // The main block (for the texture ID) and the unscaled one, each a
    // reference the caller releases.
    void PrepareUploadImages(SharedTextureData*& main, SharedTextureData*& unscaled);
    void UploadBlock(TextureID texture, SharedTextureData& block, uint32_t uploadFlags);
    bool CheckReadable() const;
    // The stored fields read: a new block, or none (logged) when they are
    // refused. mipMapFlag is version 1's "m_MipMap" (0 or 1), else -1.
    void ReadStoredData(int32_t width, int32_t height, int32_t imageSize, int32_t format, int32_t mipCount, int32_t mipMapFlag,
                        int32_t imageCount, int32_t byteCount, uint32_t transferFlags);

    int32_t m_Dimension = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Format = -1;
    int32_t m_GPUWidth = 0;
    int32_t m_GPUHeight = 0;
    uint32_t m_CreationFlags = 0;
    bool m_PowerOfTwo = true;
    bool m_Uploaded = false;
    bool m_UnscaledUploaded = false;
    bool m_IsReadable = true;
    bool m_IsUnreloadable = false;
    TextureID m_UnscaledTexID = 0;
    SharedTextureData* m_TexData = nullptr;
    StreamingInfo m_StreamData;
    TextureUploadFence m_AsyncUpload;
};

// Uploads one level chain at an offset past the master limit's levels (never
// below 8 pixels a side) and past levels above the device's maximum size; a
// chain still too large becomes one pixel FF 80 80 FF. The record's fields as
// UploadTexture passes them.
struct TextureUploadRecord
{
    TextureID texture = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipCount = 1;
    int32_t format = 0;
    uint32_t uploadFlags = 1;
    int32_t usageMode = 0;
    int32_t colorSpace = 0;
    int32_t masterTextureLimit = 0;
};
bool UploadTextureData(const TextureUploadRecord& record);

// Whether ReadPixels can write the format on the main device.
bool IsReadPixelsFormatSupported(int32_t format);

// Byte-swapped reads reverse the pixel units: formats 2, 7 and 13 in 16 bits,
// 6 in 32 bits; others are left as read.
void SwapTexturePixelUnits(SharedTextureData& data, int32_t byteCount);
template <class TransferFunction> bool TransferReadsSwappedPixels(const TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, StreamReadSwappedTransfer>)
        return true;
    else if constexpr (requires { transfer.IsSwapped(); })
        return transfer.IsSwapped();
    else
        return false;
}

template <class TransferFunction> void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    UnshareTextureData();
    transfer.SetVersion(2);

    constexpr uint32_t kStoredSizeFlags = 16;
    int32_t width = 0, height = 0, imageSize = 0, format = 0, mipCount = 1, imageCount = 0;
    if (m_TexData != nullptr)
    {
        width = m_TexData->GetWidth();
        height = m_TexData->GetHeight();
        imageSize = m_TexData->GetImageSize();
        format = m_TexData->GetFormat();
        mipCount = m_TexData->GetMipCount();
        imageCount = m_TexData->GetImageCount();
    }
    transfer.Transfer(width, "m_Width", kStoredSizeFlags);
    transfer.Transfer(height, "m_Height", kStoredSizeFlags);
    transfer.Transfer(imageSize, "m_CompleteImageSize", kStoredSizeFlags);
    transfer.Transfer(format, "m_TextureFormat", kMetaFlagHidden);
    bool storedMipMap = false;
    bool hasMipMapFlag = false;
    if constexpr (requires { transfer.IsVersion(1); })
    {
        if (transfer.IsVersion(1))
        {
            hasMipMapFlag = true;
            transfer.Transfer(storedMipMap, "m_MipMap");
        }
    }
    if (!hasMipMapFlag)
        transfer.Transfer(mipCount, "m_MipCount", kStoredSizeFlags);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", kStoredSizeFlags);
    transfer.Transfer(m_Dimension, "m_TextureDimension", kMetaFlagHidden);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    int32_t byteCount = 0;
    if constexpr (!TransferFunction::kIsReading)
        byteCount = m_TexData != nullptr && !m_TexData->IsEmpty() ? static_cast<int32_t>(static_cast<int64_t>(imageSize) * imageCount) : 0;
    transfer.TransferTypeless(&byteCount, "image data", kMetaFlagHidden);
    if constexpr (TransferFunction::kIsReading)
    {
        const int32_t mipMapFlag = hasMipMapFlag ? (storedMipMap ? 1 : 0) : -1;
        ReadStoredData(width, height, imageSize, format, mipCount, mipMapFlag, imageCount, byteCount, transfer.GetFlags());
        uint8_t* destination = m_TexData != nullptr && !m_TexData->IsEmpty() ? m_TexData->GetData() : nullptr;
        transfer.TransferTypelessData(static_cast<uint32_t>(byteCount), destination);
        if (destination != nullptr && TransferReadsSwappedPixels(transfer))
            SwapTexturePixelUnits(*m_TexData, byteCount);
    }
    else
    {
        transfer.TransferTypelessData(static_cast<uint32_t>(byteCount), m_TexData != nullptr ? m_TexData->GetData() : nullptr);
    }
    transfer.Transfer(m_StreamData, "m_StreamData");
}
