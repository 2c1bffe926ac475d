/*
 * Validates, mips and uploads a texture whose six square faces lie one after another in a single
 * shared pixel block. InitTexture checks the shape and leaves the rest to the base class,
 * RebuildMipMap fills each face's chain in place, and UploadTexture hands the block to the device
 * in one call, or PrepareAsyncUpload describes it in a request. The face count is read from the
 * block as well as from the class, because a stored block may hold another number.
 */
#include "Runtime/Textures/Cubemap.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/MipMaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

Cubemap::Cubemap(MemoryLabel label, ObjectCreationMode mode) : Texture2D(label, mode), m_SourceTextures(kFaceCount)
{
}

void Cubemap::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Cubemap>::Get());
}

void Cubemap::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

// The unnamed parameter is the caller's image count; it is ignored and the base class gets 6.
bool Cubemap::InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t, int32_t mipCount, intptr_t nativeTexture)
{
    if (!Texture::IsPowerOfTwoSize(width) || !Texture::IsPowerOfTwoSize(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Super::InitTexture(width, height, format, flags, kFaceCount, mipCount, nativeTexture);
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap() || m_TexData == nullptr || m_TexData->IsEmpty())
        return;
    const int32_t format = m_TexData->GetFormat();
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_TexData->GetImageCount() != kFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    // As for 2D textures: the generator writes the whole chain.
    if (m_TexData->GetImageSize() < CalculateImageSizeWithFullMipChain(m_Width, m_Height, format))
        return;
    // Generation writes in place, so the block must be this texture's own first. The face pointers
    // are fetched afterwards, since unsharing may replace m_TexData.
    UnshareTextureData();
    for (int32_t face = 0; face < kFaceCount; ++face)
        GenerateMipMaps(m_TexData->GetImageData(face), m_Width, m_Height, 1, format);
}

void Cubemap::UploadTexture()
{
    // With no block the cube counts as complete, so its missing pixels are not reported and it
    // still gets a device texture.
    const int32_t storedImages = m_TexData != nullptr ? m_TexData->GetImageCount() : kFaceCount;
    if (GetGPUWidth() != GetGPUHeight() || storedImages != kFaceCount)
        ErrorString("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6");
    if (!IsGfxDevice())
        return;
    UnshareTextureData();
    int32_t format = m_Format == -1 ? kTexFormatRGBA32 : m_Format;
    const uint8_t* faces = nullptr;
    size_t faceSize = 0;
    int32_t mipCount = CountMipmaps();
    SharedTextureData* block = nullptr;
    // A block of fewer than six faces (a stored one) would be read past its
    // end: the device gets the cube without pixels.
    if (m_TexData != nullptr && !m_TexData->IsEmpty() && storedImages == kFaceCount)
    {
        // This extra reference belongs to the upload and is given back through the device, so it
        // does not depend on the texture dropping its own pixels at the end.
        block = m_TexData;
        block->AddRef();
        format = block->GetFormat();
        faces = block->GetData();
        faceSize = static_cast<size_t>(block->GetImageSize());
        // Stops the device from reading levels the block does not hold: a 64-pixel cube counting 7
        // mips over a block with 1 uploads 1.
        mipCount = std::min(mipCount, block->GetMipCount());
    }
    else if (m_TexData != nullptr)
    {
        format = m_TexData->GetFormat();
    }
    GfxDevice& device = GetGfxDevice();
    const int32_t colorSpace = GetUploadColorSpace();
    // The colour space sits from bit 16 up, so colour space 1 gives 0x10001.
    const uint32_t uploadFlags = 1u | (static_cast<uint32_t>(colorSpace) << 16);
    device.UploadTextureCube(m_TexID, faces, faceSize * kFaceCount, faceSize, GetGPUWidth(), format, mipCount, uploadFlags, colorSpace);
    if (block != nullptr)
        device.ReleaseSharedTextureData(block);
    EnterTextureID(m_TexID);
    // Has to precede ApplySettings, so that a stored wrap mode is overwritten before the settings
    // are applied.
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_Uploaded = true;
    device.SetTextureName(m_TexID, GetName());
    if (!m_IsReadable)
        ReleaseTextureData();
}

void Cubemap::PrepareAsyncUpload(TextureUploadRequest& request)
{
    request.faceSize = m_TexData != nullptr ? static_cast<uint64_t>(m_TexData->GetImageSize()) : 0;
    // The faces travel as one image: six 4x4 RGBA32 faces without mips are 64 bytes each and 384
    // together. Without a block both sizes are 0.
    request.imageSize = request.faceSize * static_cast<uint64_t>(m_TexData != nullptr ? m_TexData->GetImageCount() : 0);
    request.imageCount = 1;
    request.width = GetGPUWidth();
    request.height = GetGPUHeight();
    request.SetWrapMode(1);
    request.packedSettings &= ~(TextureUploadRequest::kNeedsPreparation | TextureUploadRequest::kHasSecondImageSet);
    m_TextureSettings.m_WrapMode = 1;
}
