#include "Runtime/Textures/Texture3D.h"

#include <cstring>
#include "Runtime/Strings/EngineString.h"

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

Texture3D::Texture3D(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
}

Texture3D::~Texture3D()
{
    FreePlainTextureData(m_Data);
    DeleteGPUTexture();
}

void Texture3D::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Texture3D>::Get());
}

void Texture3D::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void Texture3D::DeleteGPUTexture()
{
    if (m_Uploaded && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void Texture3D::CleanupBeforeDestroy()
{
    DeleteGPUTexture();
    Super::CleanupBeforeDestroy();
}

void Texture3D::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    if ((static_cast<uint32_t>(mode) & ~4u) != 0 || m_Data != nullptr)
        UploadTexture();
}

void Texture3D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_UsageMode = 0;
    m_ColorSpace = 0;
    m_TextureSettings.Reset();
}

bool Texture3D::CanReload() const
{
    return m_Data != nullptr || IsAvailableOnDisk();
}

void Texture3D::UnloadFromGfxDevice(bool force)
{
    if (m_IsUnreloadable && !force)
        return;
    DeleteGPUTexture();
}

void Texture3D::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    if (!TryReloadFromDisk(nullptr, m_IsReadable))
        UploadTexture();
}

bool Texture3D::ExtractImage(ImageReference& destination, ImageBlitMode mode, int32_t) const
{
    return ExtractFirstPlainImage(m_Data, m_Width, m_Height, m_Format, destination, mode);
}

bool Texture3D::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipMaps)
{
    const auto refuse = [this](const EngineString& message)
    {
        ErrorStringObject(message, GetInstanceID());
        return false;
    };
    if (!Texture::IsPowerOfTwoSize(width) || !Texture::IsPowerOfTwoSize(height) || !Texture::IsPowerOfTwoSize(depth))
        return refuse(Format("Texture3D has non-power of two size (%dx%dx%d)", width, height, depth));
    if (!IsValidTextureFormat(format))
        return refuse(Format("Invalid texture format (%d) for Texture3D", format));
    if (IsCompressedTextureFormat(format))
        return refuse(Format("Texture3D does not support compressed formats (format %d)", format));
    if (width > kMaxSize || height > kMaxSize || depth > kMaxSize)
        return refuse(
            Format("Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", width, height, depth, kMaxSize));

    // Checked before anything is stored, so a refusal keeps sizes and block together.
    const int32_t mipCount = mipMaps ? CalculateMipMapCount(width, height, depth) : 1;
    const int64_t size = CalculateVolumeSizeWithMips(width, height, depth, format, mipCount);
    if (size >= (int64_t(1) << 31))
        return refuse(Format("Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed", width, height, depth));
    const size_t padding = static_cast<size_t>(GetBytesPerPixel(format));
    uint8_t* block = AllocatePlainTextureData(static_cast<size_t>(size) + padding);
    if (block == nullptr)
        return false;
    std::memset(block, 0xCD, static_cast<size_t>(size) + padding);
    FreePlainTextureData(m_Data);
    DeleteGPUTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    m_Data = block;
    m_DataSize = static_cast<uint32_t>(size);
    m_TexelSizeX = TexelSizeOf(width);
    m_TexelSizeY = TexelSizeOf(height);
    return true;
}

void Texture3D::Apply(bool updateMipMaps)
{
    if (updateMipMaps)
        RebuildMipMaps();
    UploadTexture();
}

void Texture3D::RebuildMipMaps()
{
    if (m_MipCount <= 1 || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // The generator writes the whole chain.
    if (m_MipCount != CalculateMipMapCount(m_Width, m_Height, m_Depth))
        return;
    GenerateMipMaps(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::UploadTexture()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->has3DTextures || m_Data == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.UploadTexture3D(m_TexID, m_Data, m_DataSize, m_Width, m_Height, m_Depth, m_Format, CountMipmaps(), 1);
    EnterTextureID(m_TexID);
    ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
    if (!m_IsReadable)
    {
        FreePlainTextureData(m_Data);
        m_DataSize = 0;
    }
}

uint8_t* Texture3D::ReadStoredBlock(int32_t byteCount)
{
    FreePlainTextureData(m_Data);
    DeleteGPUTexture();
    m_DataSize = 0;
    m_TexelSizeX = TexelSizeOf(m_Width);
    m_TexelSizeY = TexelSizeOf(m_Height);
    if (byteCount <= 0)
        return nullptr;
    // The stored fields must describe the block: a mip rebuild or upload
    // walks the chain by them.
    const bool sane = m_Width > 0 && m_Height > 0 && m_Depth > 0 && m_Width <= kMaxSize && m_Height <= kMaxSize && m_Depth <= kMaxSize &&
                      IsValidTextureFormat(m_Format) && !IsCompressedTextureFormat(m_Format) && m_MipCount >= 1 &&
                      m_MipCount <= CalculateMipMapCount(m_Width, m_Height, m_Depth);
    const int64_t expected = sane ? CalculateVolumeSizeWithMips(m_Width, m_Height, m_Depth, m_Format, m_MipCount) : -1;
    if (!CheckStoredPlainByteCount("Texture3D", GetName(), GetInstanceID(), expected, byteCount))
        return nullptr;
    const size_t padding = static_cast<size_t>(GetBytesPerPixel(m_Format));
    m_Data = AllocatePlainTextureData(static_cast<size_t>(byteCount) + padding);
    if (m_Data == nullptr)
        return nullptr;
    m_DataSize = static_cast<uint32_t>(byteCount);
    return m_Data;
}
