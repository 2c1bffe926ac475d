/*
 * Builds, checks and uploads a texture made of equally sized 2D slices held in one CPU block. The
 * slices lie one after another, each with its own whole mip chain, so slice n starts at n times
 * m_SliceSize. The block comes either from InitTexture, which checks the arguments against the
 * device's limits, or from ReadStoredBlock, which checks stored fields against the stored byte
 * count. RebuildMipMaps and UploadTexture then walk the block by the size fields alone, so those
 * fields and the block must change together.
 */
#include "Runtime/Textures/Texture2DArray.h"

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

void Texture2DArray::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Texture2DArray>::Get());
}

void Texture2DArray::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

bool Texture2DArray::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipMaps)
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    const int32_t maxSize = caps != nullptr ? caps->maxTextureSize : 0;
    const int32_t maxSlices = caps != nullptr ? caps->maxTextureArraySlices : 0;
    // Logs against this object and returns false, so each failed check below ends the method with
    // a single message, the first that applies.
    const auto refuse = [this](const EngineString& message)
    {
        ErrorStringObject(message, GetInstanceID());
        return false;
    };
    if (caps == nullptr || !caps->has2DArrayTextures)
        return refuse(EngineString("Texture2DArray is not supported on this platform/GPU"));
    // Zero passes here so that the range checks below report it with the size and the limit.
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
    // The product is 64-bit, so it can pass the limit without wrapping. A 256 x 256 slice at 4
    // bytes a pixel without mips takes 262144 bytes: 8191 slices fit, 8192 make exactly 2^31 and
    // are refused.
    const int64_t total = sliceSize * depth;
    if (total >= (int64_t(1) << 31))
        return refuse(EngineString("Texture2DArray is too large; only support up to 2GB sizes"));
    if (!InstallNewBlock(static_cast<size_t>(total), 0, 0xFF))
        return false;
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    // The cast loses nothing: depth is at least 1 and the total is below 2^31.
    m_SliceSize = static_cast<int32_t>(sliceSize);
    m_TexelSizeX = TexelSizeOf(width);
    m_TexelSizeY = TexelSizeOf(height);
    return true;
}

void Texture2DArray::RebuildMipMaps()
{
    if (!CanRebuildMipMaps("Rebuilding mipmaps of compressed 2DArray textures is not supported",
                           CalculateMipMapCount(m_Width, m_Height, 1)))
        return;
    for (int32_t slice = 0; slice < m_Depth; ++slice)
        GenerateMipMaps(m_Data + static_cast<size_t>(slice) * static_cast<size_t>(m_SliceSize), m_Width, m_Height, 1, m_Format);
}

void Texture2DArray::UploadTexture()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    // A slice size of 0 is what a refused stored read leaves behind, so such a texture is not
    // uploaded.
    if (caps == nullptr || !caps->has2DArrayTextures || m_Data == nullptr || m_SliceSize == 0 || !IsGfxDevice())
        return;
    GetGfxDevice().UploadTexture2DArray(m_TexID, m_Data, static_cast<size_t>(m_SliceSize), m_Width, m_Height, m_Depth, m_Format, m_MipCount,
                                        1, GetUploadColorSpace());
    FinishUpload();
}

uint8_t* Texture2DArray::ReadStoredBlock(int32_t byteCount)
{
    // Cleared first, so that it stays 0 unless a block is obtained below.
    m_SliceSize = 0;
    m_TexelSizeX = TexelSizeOf(m_Width);
    m_TexelSizeY = TexelSizeOf(m_Height);
    // The stored fields must describe the block: a mip rebuild or upload walks it by them.
    const bool sane = m_Width > 0 && m_Height > 0 && m_Depth > 0 && m_Width <= 16384 && m_Height <= 16384 &&
                      IsValidTextureFormat(m_Format) && m_MipCount >= 1 && m_MipCount <= CalculateMipMapCount(m_Width, m_Height, 1);
    const int64_t sliceSize = sane ? CalculateImageSizeWithMips(m_Width, m_Height, m_Format, m_MipCount) : 0;
    // Dividing first keeps the product within byteCount. With slices of 1000 bytes and 4500 stored
    // bytes, a depth of 4 expects 4000, while 5 exceeds the quotient 4 and gives -1.
    const int64_t expected = sliceSize > 0 && byteCount > 0 && m_Depth <= byteCount / sliceSize ? sliceSize * m_Depth : -1;
    uint8_t* block = ReplaceStoredBlock("Texture2DArray", byteCount, expected, 0);
    if (block != nullptr)
        m_SliceSize = byteCount / m_Depth;
    return block;
}
