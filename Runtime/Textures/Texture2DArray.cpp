#include "Runtime/Textures/Texture2DArray.h"

#include <cstring>
#include <limits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/MipMaps.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Textures/PlainTextureData.h"

Texture2DArray::Texture2DArray(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
}

Texture2DArray::~Texture2DArray()
{
    FreePlainTextureData(m_Data);
    DeleteGPUTexture();
}

void Texture2DArray::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Texture2DArray>::Get());
}

void Texture2DArray::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void Texture2DArray::DeleteGPUTexture()
{
    if (m_Uploaded && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void Texture2DArray::CleanupBeforeDestroy()
{
    DeleteGPUTexture();
    Super::CleanupBeforeDestroy();
}

void Texture2DArray::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    if ((static_cast<uint32_t>(mode) & ~4u) != 0 || m_Data != nullptr)
        UploadTexture();
}

void Texture2DArray::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_UsageMode = 0;
    m_ColorSpace = 0;
    m_TextureSettings.Reset();
}

bool Texture2DArray::CanReload() const
{
    return m_Data != nullptr || IsAvailableOnDisk();
}

void Texture2DArray::UnloadFromGfxDevice(bool force)
{
    if (m_IsUnreloadable && !force)
        return;
    DeleteGPUTexture();
}

void Texture2DArray::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    if (!TryReloadFromDisk(nullptr, m_IsReadable))
        UploadTexture();
}

bool Texture2DArray::ExtractImage(ImageReference& destination, ImageBlitMode mode, int32_t) const
{
    return ExtractFirstPlainImage(m_Data, m_Width, m_Height, m_Format, destination, mode);
}

bool Texture2DArray::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipMaps)
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    const int32_t maxSize = caps != nullptr ? caps->maxTextureSize : 0;
    const int32_t maxSlices = caps != nullptr ? caps->maxTextureArraySlices : 0;
    const auto refuse = [this](const EngineString& message)
    {
        ErrorStringObject(message, GetInstanceID());
        return false;
    };
    if (caps == nullptr || !caps->has2DArrayTextures)
        return refuse(EngineString("Texture2DArray is not supported on this platform/GPU"));
    const auto powerOfTwoOrZero = [](int32_t side) { return side == 0 || Texture::IsPowerOfTwoSize(side); };
    if (!powerOfTwoOrZero(width) || !powerOfTwoOrZero(height))
        return refuse(EngineString("Texture2DArray has non-power of two size"));
    if (!IsValidTextureFormat(format))
        return refuse(Format("Invalid texture format (%i) for Texture2DArray", format));
    if (width <= 0 || width > maxSize)
        return refuse(Format("Texture2DArray has out of range width (got %i max supported %i)", width, maxSize));
    if (height <= 0 || height > maxSize)
        return refuse(Format("Texture2DArray has out of range height (got %i max supported %i)", height, maxSize));
    if (depth <= 0 || depth > maxSlices)
        return refuse(Format("Texture2DArray has out of range depth (got %i max supported %i)", depth, maxSlices));

    // Checked before anything is stored, so a refusal keeps sizes and block together.
    const int32_t mipCount = mipMaps ? CalculateMipMapCount(width, height, 1) : 1;
    const int64_t sliceSize = CalculateImageSizeWithMips(width, height, format, mipCount);
    const int64_t total = sliceSize * depth;
    if (total >= (int64_t(1) << 31))
        return refuse(EngineString("Texture2DArray is too large; only support up to 2GB sizes"));
    uint8_t* block = AllocatePlainTextureData(static_cast<size_t>(total));
    if (block == nullptr)
        return false;
    std::memset(block, 0xFF, static_cast<size_t>(total));
    FreePlainTextureData(m_Data);
    DeleteGPUTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    m_Data = block;
    m_DataSize = static_cast<uint32_t>(total);
    m_SliceSize = static_cast<int32_t>(sliceSize);
    m_TexelSizeX = TexelSizeOf(width);
    m_TexelSizeY = TexelSizeOf(height);
    return true;
}

void Texture2DArray::Apply(bool updateMipMaps)
{
    if (updateMipMaps)
        RebuildMipMaps();
    UploadTexture();
}

void Texture2DArray::RebuildMipMaps()
{
    if (m_MipCount <= 1 || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed 2DArray textures is not supported", GetInstanceID());
        return;
    }
    // The generator writes the whole chain of a slice.
    if (m_MipCount != CalculateMipMapCount(m_Width, m_Height, 1))
        return;
    for (int32_t slice = 0; slice < m_Depth; ++slice)
        GenerateMipMaps(m_Data + static_cast<size_t>(slice) * static_cast<size_t>(m_SliceSize), m_Width, m_Height, 1, m_Format);
}

void Texture2DArray::UploadTexture()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->has2DArrayTextures || m_Data == nullptr || m_SliceSize == 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.UploadTexture2DArray(m_TexID, m_Data, static_cast<size_t>(m_SliceSize), m_Width, m_Height, m_Depth, m_Format, m_MipCount, 1,
                                GetUploadColorSpace());
    EnterTextureID(m_TexID);
    ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
}

uint8_t* Texture2DArray::ReadStoredBlock(int32_t byteCount)
{
    FreePlainTextureData(m_Data);
    DeleteGPUTexture();
    m_DataSize = 0;
    m_SliceSize = 0;
    m_TexelSizeX = TexelSizeOf(m_Width);
    m_TexelSizeY = TexelSizeOf(m_Height);
    if (byteCount <= 0)
        return nullptr;
    // The stored fields must describe the block: a mip rebuild or upload
    // walks it by them.
    const bool sane = m_Width > 0 && m_Height > 0 && m_Depth > 0 && m_Width <= 16384 && m_Height <= 16384 &&
                      IsValidTextureFormat(m_Format) && m_MipCount >= 1 && m_MipCount <= CalculateMipMapCount(m_Width, m_Height, 1);
    const int64_t sliceSize = sane ? CalculateImageSizeWithMips(m_Width, m_Height, m_Format, m_MipCount) : 0;
    const int64_t expected = sliceSize > 0 && m_Depth <= byteCount / sliceSize ? sliceSize * m_Depth : -1;
    if (!CheckStoredPlainByteCount("Texture2DArray", GetName(), GetInstanceID(), expected, byteCount))
        return nullptr;
    m_Data = AllocatePlainTextureData(static_cast<size_t>(byteCount));
    if (m_Data == nullptr)
        return nullptr;
    m_DataSize = static_cast<uint32_t>(byteCount);
    m_SliceSize = byteCount / m_Depth;
    return m_Data;
}
