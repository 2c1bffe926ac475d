#include "Runtime/Textures/Texture3D.h"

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

void Texture3D::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Texture3D>::Get());
}

void Texture3D::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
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
    if (!InstallNewBlock(static_cast<size_t>(size), static_cast<size_t>(GetBytesPerPixel(format)), 0xCD))
        return false;
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    m_TexelSizeX = TexelSizeOf(width);
    m_TexelSizeY = TexelSizeOf(height);
    return true;
}

void Texture3D::RebuildMipMaps()
{
    if (!CanRebuildMipMaps("Rebuilding mipmaps of compressed textures is not supported", CalculateMipMapCount(m_Width, m_Height, m_Depth)))
        return;
    GenerateMipMaps(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::UploadTexture()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->has3DTextures || m_Data == nullptr || !IsGfxDevice())
        return;
    GetGfxDevice().UploadTexture3D(m_TexID, m_Data, m_DataSize, m_Width, m_Height, m_Depth, m_Format, CountMipmaps(), 1);
    FinishUpload();
    if (!m_IsReadable)
        FreeData();
}

uint8_t* Texture3D::ReadStoredBlock(int32_t byteCount)
{
    m_TexelSizeX = TexelSizeOf(m_Width);
    m_TexelSizeY = TexelSizeOf(m_Height);
    // The stored fields must describe the block: a mip rebuild or upload walks the chain by them.
    const bool sane = m_Width > 0 && m_Height > 0 && m_Depth > 0 && m_Width <= kMaxSize && m_Height <= kMaxSize && m_Depth <= kMaxSize &&
                      IsValidTextureFormat(m_Format) && !IsCompressedTextureFormat(m_Format) && m_MipCount >= 1 &&
                      m_MipCount <= CalculateMipMapCount(m_Width, m_Height, m_Depth);
    const int64_t expected = sane ? CalculateVolumeSizeWithMips(m_Width, m_Height, m_Depth, m_Format, m_MipCount) : -1;
    return ReplaceStoredBlock("Texture3D", byteCount, expected, sane ? static_cast<size_t>(GetBytesPerPixel(m_Format)) : 0);
}
