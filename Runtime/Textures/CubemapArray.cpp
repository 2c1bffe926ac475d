#include "Runtime/Textures/CubemapArray.h"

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

KORVA_IMPLEMENT_OBJECT_CLASS(CubemapArray)

const ObjectTransferFunctions& CubemapArray::GetTransferFunctions()
{
    static const ObjectTransferFunctions kTransfers = ObjectTransfersOf<CubemapArray>::Get();
    return kTransfers;
}

CubemapArray::CubemapArray(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
}

CubemapArray::~CubemapArray()
{
    FreePlainTextureData(m_Data);
    DeleteGPUTexture();
}

void CubemapArray::DeleteGPUTexture()
{
    if (m_Uploaded && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void CubemapArray::CleanupBeforeDestroy()
{
    DeleteGPUTexture();
    Super::CleanupBeforeDestroy();
}

void CubemapArray::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    const uint32_t bits = static_cast<uint32_t>(mode);
    if ((bits != 0 && bits != 4) || m_Data != nullptr)
        UploadTexture();
}

void CubemapArray::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_TextureSettings.Reset();
}

bool CubemapArray::CanReload() const
{
    return m_Data != nullptr || IsAvailableOnDisk();
}

void CubemapArray::UnloadFromGfxDevice(bool force)
{
    if (m_KeepOnDevice && !force)
        return;
    DeleteGPUTexture();
}

void CubemapArray::UploadToGfxDevice()
{
    if (m_KeepOnDevice)
        return;
    if (!TryReloadFromDisk(nullptr, m_IsReadable))
        UploadTexture();
}

bool CubemapArray::ExtractImage(ImageReference& destination, ImageBlitMode mode, int32_t) const
{
    return ExtractFirstPlainImage(m_Data, m_Width, m_Width, m_Format, destination, mode);
}

bool CubemapArray::InitTexture(int32_t width, int32_t height, int32_t cubemapCount, int32_t format, bool mipMaps)
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    const int32_t maxSize = caps != nullptr ? caps->maxTextureSize : 0;
    const int32_t maxSlices = caps != nullptr ? caps->maxTextureArraySlices : 0;
    const auto refuse = [this](const EngineString& message)
    {
        ErrorStringObject(message, GetInstanceID());
        return false;
    };
    if (caps == nullptr || !caps->hasCubeArrayTextures)
        return refuse(EngineString("TextureCubeArray is not supported on this platform/GPU"));
    if (!Texture::IsPowerOfTwoSize(width) || !Texture::IsPowerOfTwoSize(height))
        return refuse(EngineString("TextureCubeArray has non-power of two size"));
    if (!IsValidTextureFormat(format))
        return refuse(Format("Invalid texture format (%i) for TextureCubeArray", format));
    if (width < 1 || width > maxSize)
        return refuse(Format("TextureCubeArray has out of range width (got %i max supported %i)", width, maxSize));
    if (height < 1 || height > maxSize)
        return refuse(Format("TextureCubeArray has out of range height (got %i max supported %i)", height, maxSize));
    if (cubemapCount < 1 || static_cast<int64_t>(cubemapCount) * 6 > maxSlices)
        return refuse(Format("TextureCubeArray has out of range cubemap count (got %i max supported %i)", cubemapCount, maxSlices / 6));

    const int32_t mipCount = mipMaps ? CalculateMipMapCount(width, width, 1) : 1;
    const int64_t faceSize = CalculateImageSizeWithMips(width, width, format, mipCount);
    const int64_t total = faceSize * cubemapCount * 6;
    if (total >= (int64_t(1) << 31))
        return refuse(EngineString("TextureCubeArray is too large; only support up to 2GB sizes"));
    uint8_t* block = AllocatePlainTextureData(static_cast<size_t>(total));
    if (block == nullptr)
        return false;
    std::memset(block, 0xFF, static_cast<size_t>(total));
    FreePlainTextureData(m_Data);
    DeleteGPUTexture();
    m_Width = width;
    m_CubemapCount = cubemapCount;
    m_Format = format;
    m_MipCount = mipCount;
    m_Data = block;
    m_DataSize = static_cast<uint32_t>(total);
    m_FaceSize = static_cast<uint32_t>(faceSize);
    m_TexelSizeX = m_TexelSizeY = TexelSizeOf(width);
    return true;
}

void CubemapArray::Apply(bool updateMipMaps)
{
    if (updateMipMaps)
        RebuildMipMaps();
    UploadTexture();
}

void CubemapArray::RebuildMipMaps()
{
    if (m_MipCount <= 1 || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed CubemapArray textures is not supported", GetInstanceID());
        return;
    }
    // The generator writes the whole chain of a face.
    if (m_MipCount != CalculateMipMapCount(m_Width, m_Width, 1))
        return;
    for (int32_t face = 0; face < m_CubemapCount * 6; ++face)
        GenerateMipMaps(m_Data + static_cast<size_t>(face) * m_FaceSize, m_Width, m_Width, 1, m_Format);
}

void CubemapArray::UploadTexture()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->hasCubeArrayTextures || m_Data == nullptr || m_FaceSize == 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.UploadTextureCubeArray(m_TexID, m_Data, m_FaceSize, m_Width, m_CubemapCount, m_Format, m_MipCount, 1, GetUploadColorSpace());
    EnterTextureID(m_TexID);
    ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
}

uint8_t* CubemapArray::ReadStoredBlock(int32_t byteCount)
{
    FreePlainTextureData(m_Data);
    DeleteGPUTexture();
    const uint32_t storedSize = m_DataSize;
    m_DataSize = 0;
    m_FaceSize = 0;
    m_TexelSizeX = m_TexelSizeY = TexelSizeOf(m_Width);
    if (byteCount <= 0)
        return nullptr;
    // The block must hold the faces the stored fields give, and "m_DataSize" agree.
    const bool sane = m_Width > 0 && m_Width <= 16384 && m_CubemapCount > 0 && IsValidTextureFormat(m_Format) && m_MipCount >= 1 &&
                      m_MipCount <= CalculateMipMapCount(m_Width, m_Width, 1) && storedSize == static_cast<uint32_t>(byteCount);
    const int64_t faceSize = sane ? CalculateImageSizeWithMips(m_Width, m_Width, m_Format, m_MipCount) : 0;
    const int64_t faces = static_cast<int64_t>(m_CubemapCount) * 6;
    const int64_t expected = faceSize > 0 && faces <= byteCount / faceSize ? faceSize * faces : -1;
    if (!CheckStoredPlainByteCount("CubemapArray", GetName(), GetInstanceID(), expected, byteCount))
        return nullptr;
    m_Data = AllocatePlainTextureData(static_cast<size_t>(byteCount));
    if (m_Data == nullptr)
        return nullptr;
    m_DataSize = static_cast<uint32_t>(byteCount);
    m_FaceSize = static_cast<uint32_t>(faceSize);
    return m_Data;
}
