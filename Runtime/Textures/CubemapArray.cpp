/*
 * Sizes, fills and uploads one block of cubemapCount * 6 square faces, in which m_FaceSize is the
 * step from one face to the next. InitTexture derives that step from checked arguments;
 * ReadStoredBlock derives it again from loaded fields, which may disagree with the bytes that came
 * with them. A step of 0 marks a block that cannot be used, and UploadTexture sends nothing for
 * it.
 */
#include "Runtime/Textures/CubemapArray.h"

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

KORVA_IMPLEMENT_OBJECT_CLASS(CubemapArray)

const ObjectTransferFunctions& CubemapArray::GetTransferFunctions()
{
    static const ObjectTransferFunctions kTransfers = ObjectTransfersOf<CubemapArray>::Get();
    return kTransfers;
}

bool CubemapArray::InitTexture(int32_t width, int32_t height, int32_t cubemapCount, int32_t format, bool mipMaps)
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    const int32_t maxSize = caps != nullptr ? caps->maxTextureSize : 0;
    const int32_t maxSlices = caps != nullptr ? caps->maxTextureArraySlices : 0;
    // Returns false in every case, so each check below logs and leaves in one statement.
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
    // The device limit counts faces, not cubes: 2048 slices allow 341 cubes (2046 faces). The
    // product is taken in 64 bits because 715827883 cubes would wrap to 2 in 32 bits and pass.
    if (cubemapCount < 1 || static_cast<int64_t>(cubemapCount) * 6 > maxSlices)
        return refuse(Format("TextureCubeArray has out of range cubemap count (got %i max supported %i)", cubemapCount, maxSlices / 6));

    const int32_t mipCount = mipMaps ? CalculateMipMapCount(width, width, 1) : 1;
    const int64_t faceSize = CalculateImageSizeWithMips(width, width, format, mipCount);
    // Also in 64 bits, ahead of the limit: 2048-pixel RGBA32 faces without mips take 16 MiB, so 21
    // cubes (2016 MiB) pass and 22 (2112 MiB) are refused. Exactly 2 GiB is refused too, which
    // keeps the size within a signed 32-bit count.
    const int64_t total = faceSize * cubemapCount * 6;
    if (total >= (int64_t(1) << 31))
        return refuse(EngineString("TextureCubeArray is too large; only support up to 2GB sizes"));
    if (!InstallNewBlock(static_cast<size_t>(total), 0, 0xFF))
        return false;
    // The fields change only once the new block is in place; set earlier, they would describe a
    // block that a failed allocation never delivered.
    m_Width = m_Height = width;
    m_CubemapCount = cubemapCount;
    m_Format = format;
    m_MipCount = mipCount;
    m_FaceSize = static_cast<uint32_t>(faceSize);
    m_TexelSizeX = m_TexelSizeY = TexelSizeOf(width);
    return true;
}

void CubemapArray::RebuildMipMaps()
{
    if (!CanRebuildMipMaps("Rebuilding mipmaps of compressed CubemapArray textures is not supported",
                           CalculateMipMapCount(m_Width, m_Width, 1)))
        return;
    // Faces are numbered across cubes, so face 8 is face 2 of cube 1.
    for (int32_t face = 0; face < m_CubemapCount * 6; ++face)
        GenerateMipMaps(m_Data + static_cast<size_t>(face) * m_FaceSize, m_Width, m_Width, 1, m_Format);
}

void CubemapArray::UploadTexture()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->hasCubeArrayTextures || m_Data == nullptr || m_FaceSize == 0 || !IsGfxDevice())
        return;
    GetGfxDevice().UploadTextureCubeArray(m_TexID, m_Data, m_FaceSize, m_Width, m_CubemapCount, m_Format, m_MipCount, 1,
                                          GetUploadColorSpace());
    FinishUpload();
}

uint8_t* CubemapArray::ReadStoredBlock(int32_t byteCount)
{
    // Read before ReplaceStoredBlock runs, since it may change m_DataSize.
    const uint32_t storedSize = m_DataSize;
    // The height is not among the transferred fields, so it is restored from the width.
    m_Height = m_Width;
    // Cleared first, so that any failure below leaves the step at 0 and the upload does nothing.
    m_FaceSize = 0;
    m_TexelSizeX = m_TexelSizeY = TexelSizeOf(m_Width);
    // The block must hold the faces the stored fields give, and "m_DataSize" agree.
    const bool sane = m_Width > 0 && m_Width <= 16384 && m_CubemapCount > 0 && IsValidTextureFormat(m_Format) && m_MipCount >= 1 &&
                      m_MipCount <= CalculateMipMapCount(m_Width, m_Width, 1) && storedSize == static_cast<uint32_t>(byteCount);
    // Sizes are computed only from fields that passed the checks, never from a wild width or
    // format.
    const int64_t faceSize = sane ? CalculateImageSizeWithMips(m_Width, m_Width, m_Format, m_MipCount) : 0;
    const int64_t faces = static_cast<int64_t>(m_CubemapCount) * 6;
    // Dividing bounds the face count before anything is multiplied, so the product cannot exceed
    // byteCount. With 64-byte faces and 2 cubes, 12 faces need 768 bytes: given 700, 700 / 64 is
    // 10 and the result is -1, meaning no valid size.
    const int64_t expected = faceSize > 0 && byteCount > 0 && faces <= byteCount / faceSize ? faceSize * faces : -1;
    uint8_t* block = ReplaceStoredBlock("CubemapArray", byteCount, expected, 0);
    if (block != nullptr)
        m_FaceSize = static_cast<uint32_t>(faceSize);
    return block;
}
