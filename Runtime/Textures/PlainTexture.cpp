/*
 * Looks after one CPU pixel block and one GPU texture for the shapes derived from it. A block
 * comes in through InstallNewBlock or ReplaceStoredBlock, and both drop the old block and the GPU
 * texture together, so no texture outlives the pixels it was replaced with. m_Uploaded links
 * FinishUpload to DeleteGPUTexture: only a finished upload is deleted on the device.
 */
#include "Runtime/Textures/PlainTexture.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

PlainTexture::~PlainTexture()
{
    FreeData();
    DeleteGPUTexture();
}

// Called from clean-up, unloading, block replacement and the destructor; the flag turns repeats
// into no-ops. The device check covers a texture destroyed when no device exists.
void PlainTexture::DeleteGPUTexture()
{
    if (m_Uploaded && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void PlainTexture::FreeData()
{
    if (m_Data != nullptr)
        KORVA_FREE(MemLabel::Texture, m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
}

void PlainTexture::CleanupBeforeDestroy()
{
    DeleteGPUTexture();
    Texture::CleanupBeforeDestroy();
}

void PlainTexture::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Texture::AwakeAfterLoad(mode);
    // Clearing bit 4 leaves 0 just for modes 0 and 4: mode 5 gives 1 and uploads even without
    // data.
    if ((static_cast<uint32_t>(mode) & ~4u) != 0 || m_Data != nullptr)
        UploadTexture();
}

void PlainTexture::ResetToDefaults()
{
    Texture::ResetToDefaults();
    m_TextureSettings.Reset();
}

bool PlainTexture::CanReload() const
{
    return m_Data != nullptr || IsAvailableOnDisk();
}

void PlainTexture::UnloadFromGfxDevice(bool force)
{
    if (m_IsUnreloadable && !force)
        return;
    DeleteGPUTexture();
}

void PlainTexture::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    if (!TryReloadFromDisk(nullptr, m_IsReadable))
        UploadTexture();
}

bool PlainTexture::ExtractImage(ImageReference& destination, ImageBlitMode mode, int32_t) const
{
    if (m_Data == nullptr)
        return false;
    const ImageReference source(m_Width, m_Height, m_Width * GetBytesPerPixel(m_Format), m_Format, m_Data);
    destination.BlitImage(source, mode);
    return true;
}

void PlainTexture::Apply(bool updateMipMaps)
{
    if (updateMipMaps)
        RebuildMipMaps();
    UploadTexture();
}

bool PlainTexture::CanRebuildMipMaps(const char* compressedMessage, int32_t fullMipCount) const
{
    if (m_MipCount <= 1 || m_Data == nullptr)
        return false;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject(compressedMessage, GetInstanceID());
        return false;
    }
    // An 8 x 8 texture has a full chain of 4 levels; one holding 3 is refused, as its block has no
    // room for the fourth.
    return m_MipCount == fullMipCount;
}

bool PlainTexture::InstallNewBlock(size_t bytes, size_t padding, uint8_t fill)
{
    // Allocated before the old block is freed, so a failure can leave the texture as it was. At
    // least 1 byte is requested even for an empty block.
    auto* block = static_cast<uint8_t*>(KORVA_MALLOC_ALIGNED(MemLabel::Texture, std::max<size_t>(bytes + padding, 1), 32));
    if (block == nullptr)
        return false;
    std::memset(block, fill, bytes + padding);
    FreeData();
    DeleteGPUTexture();
    m_Data = block;
    // Padding is left out, so size and stored data count pixel bytes alone.
    m_DataSize = static_cast<uint32_t>(bytes);
    return true;
}

void PlainTexture::FinishUpload()
{
    EnterTextureID(m_TexID);
    ApplySettings();
    GetGfxDevice().SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
}

uint8_t* PlainTexture::ReplaceStoredBlock(const char* className, int32_t byteCount, int64_t expected, size_t padding)
{
    // The old data goes before any check, so a refused block leaves the texture empty. A count of
    // zero or less does so without a message.
    FreeData();
    DeleteGPUTexture();
    if (byteCount <= 0)
        return nullptr;
    if (expected < 0)
    {
        ErrorStringObject(Format("%s '%s' keeps no pixels: its stored sizes, format or mip count are out of range", className, GetName()),
                          GetInstanceID());
        return nullptr;
    }
    if (expected != byteCount)
    {
        ErrorStringObject(Format("%s '%s' keeps no pixels: its image data holds %d bytes where its sizes give %lld", className, GetName(),
                                 byteCount, static_cast<long long>(expected)),
                          GetInstanceID());
        return nullptr;
    }
    m_Data = static_cast<uint8_t*>(KORVA_MALLOC_ALIGNED(MemLabel::Texture, static_cast<size_t>(byteCount) + padding, 32));
    if (m_Data != nullptr)
        m_DataSize = static_cast<uint32_t>(byteCount);
    return m_Data;
}

int64_t CalculateVolumeSizeWithMips(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount)
{
    int64_t size = 0;
    const int64_t bytesPerPixel = GetBytesPerPixel(format);
    // A 4 x 2 x 1 volume of 4-byte pixels with 3 levels gives 32 + 8 + 4 = 44. The 64-bit factor
    // comes first, so the whole product is computed in 64 bits.
    for (int32_t level = 0; level < mipCount; ++level)
        size += bytesPerPixel * std::max(1, width >> level) * std::max(1, height >> level) * std::max(1, depth >> level);
    return size;
}
