/*
 * Keeps a two-dimensional texture's pixels in a reference-counted CPU block and puts them on the
 * graphics device, either directly or through the asynchronous upload queue. InitTexture and
 * ReadStoredData check the size and format, then set up the block. UploadTexture prepares images
 * the device accepts, passes them to UploadBlock and UploadTextureData, and drops the block of a
 * non-readable texture. Outside keep-padded mode, a texture whose stored size differs from its GPU
 * size gets a second device texture, tracked by m_UnscaledUploaded. Streamed textures are queued
 * in AwakeAfterLoadThreaded and completed in AwakeAfterLoad. Pixel writers change only the CPU
 * block, so an upload must follow before the device shows the change.
 */
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/ImagePixels.h"
#include "Runtime/Image/MipMaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Textures/PlainTexture.h"

namespace
{
constexpr uint32_t kTexture2DUploadFlags = 1;
constexpr uint32_t kTexture2DReadableUploadFlags = 17;
// The master texture limit may not push either side of the first uploaded level below this many
// pixels.
constexpr int32_t kTexture2DMinimumSkippedSize = 8;

const ColorRGBAf kTexture2DWhite(1.0f, 1.0f, 1.0f, 1.0f);
} // namespace

Texture2D::Texture2D(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    // Only the ID is reserved here; a device texture comes into being under it at upload, and only
    // if the GPU size differs from the stored one. Without a device the ID stays 0.
    m_UnscaledTexID = IsGfxDevice() ? GetGfxDevice().CreateTextureID() : 0;
}

Texture2D::~Texture2D()
{
    // The destructor lets go of the CPU block only. Device textures and IDs belong to
    // CleanupBeforeDestroy, which has to run first.
    ReleaseTextureData();
}

void Texture2D::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Texture2D>::Get());
}

void Texture2D::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void Texture2D::CleanupBeforeDestroy()
{
    // The device textures go before their IDs, because DestroyGPUTextures still names them by ID.
    // The base call comes last since it frees m_TexID.
    DestroyGPUTextures();
    FreeTextureIDOf(m_UnscaledTexID);
    Super::CleanupBeforeDestroy();
}

void Texture2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_TextureSettings.Reset();
}

MemoryLabel Texture2D::GetTextureDataLabel() const
{
    // A texture made under the cache label keeps its pixels under that label too; every other
    // texture's pixels are counted as ordinary texture memory.
    return GetMemoryLabel() == MemLabel::TextureCache ? MemLabel::TextureCache : MemLabel::Texture;
}

void Texture2D::UpdatePowerOfTwo()
{
    // A side of 0 is not a power of two, so an empty texture gets false here.
    m_PowerOfTwo = Texture::IsPowerOfTwoSize(m_Width) && Texture::IsPowerOfTwoSize(m_Height);
}

void Texture2D::ReleaseTextureData()
{
    // Gives up this texture's one reference. Another holder, such as an upload still using the
    // block, keeps it alive, and a second call does nothing because the pointer is cleared.
    if (m_TexData != nullptr)
        m_TexData->Release();
    m_TexData = nullptr;
}

void Texture2D::DestroyGPUTextures()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if ((m_CreationFlags & kNativeTextureAttached) != 0)
        device.UnregisterNativeTexture(m_TexID);
    // The two flags record which device textures exist, so repeated calls delete each of them
    // once.
    if (m_Uploaded)
    {
        device.DeleteTexture(m_TexID);
        m_Uploaded = false;
    }
    if (m_UnscaledUploaded)
    {
        // GetTextureID() is asked while m_UnscaledUploaded is still set, the same state in which
        // the upload code asked for the ID.
        device.DeleteTexture(GetTextureID());
        m_UnscaledUploaded = false;
    }
}

void Texture2D::DestroyTexture(bool keepGPUTexture)
{
    ReleaseTextureData();
    if (!keepGPUTexture)
        DestroyGPUTextures();
}

void Texture2D::UnshareTextureData()
{
    // Copy on write: a block with a single reference is already private, otherwise this texture
    // moves to its own copy and the other holders keep the old bytes. Call it before writing, and
    // fetch data pointers only afterwards, since they may point into the old block.
    if (m_TexData == nullptr || m_TexData->GetRefCount() == 1)
        return;
    auto* copy = new SharedTextureData(GetTextureDataLabel(), *m_TexData);
    m_TexData->Release();
    m_TexData = copy;
}

void Texture2D::DropPixelBytes()
{
    if (m_TexData == nullptr)
        return;
    // The replacement keeps size, format, image count and mip count but owns no pixel memory, so
    // those queries still answer. A fresh block is made instead of emptying the old one because
    // other holders may still read that.
    auto* empty = new SharedTextureData(GetTextureDataLabel(), m_TexData->GetWidth(), m_TexData->GetHeight(), m_TexData->GetFormat(),
                                        m_TexData->GetImageSize(), m_TexData->GetImageCount(), m_TexData->GetMipCount(),
                                        SharedTextureData::kNoAllocation);
    m_TexData->Release();
    m_TexData = empty;
}

bool Texture2D::GetWriteImageReference(ImageReference& image, int32_t imageIndex, int32_t mipLevel)
{
    // Index and level are checked first, so a refused request never causes a copy.
    if (m_TexData == nullptr || imageIndex < 0 || imageIndex >= m_TexData->GetImageCount() || mipLevel < 0 ||
        mipLevel >= m_TexData->GetMipCount())
        return false;
    // The reference is taken after unsharing and so points into the private block. A reference
    // obtained earlier may still point into the block that was shared.
    UnshareTextureData();
    return m_TexData->GetImageReference(image, imageIndex, mipLevel);
}

Vector2f Texture2D::GetTexelSize() const
{
    // Once the second device texture exists, the texel size follows the stored size, while the
    // base fields hold the value for the GPU size.
    if (m_UnscaledUploaded)
        return Vector2f(TexelSizeOf(m_Width), TexelSizeOf(m_Height));
    return Super::GetTexelSize();
}

// All checks come before any change to the texture, so a call that returns false leaves the
// earlier size, pixels and device textures as they were.
bool Texture2D::InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t imageCount, int32_t mipCount,
                            intptr_t nativeTexture)
{
    if (width < 0 || height < 0 || width > kMaxSize || height > kMaxSize)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    // Only these formats are looked up in the device's support table: half formats, YUY2 and float
    // formats other than ARGBFloat and RGBFloat. Without capabilities nothing is refused here. The
    // table index is in range because the format was validated above.
    const bool refusable = (IsFloatTextureFormat(format) && format != kTexFormatARGBFloat && format != kTexFormatRGBFloat) ||
                           IsHalfTextureFormat(format) || format == kTexFormatYUY2;
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (refusable && caps != nullptr && !caps->supportsTextureFormat[format])
    {
        ErrorStringObject(Format("TextureFormat %d is not supported on this platform", format), GetInstanceID());
        return false;
    }

    const bool mips = (flags & kMipMaps) != 0;
    int64_t imageSize = 0;
    // A mip count of -1 asks for the count to be worked out. With an explicit count the size still
    // covers the full chain whenever mips are requested, so a shorter chain leaves spare room and
    // RebuildMipMap can write every level.
    if (mipCount != -1)
        imageSize = mips ? CalculateImageSizeWithFullMipChain(width, height, format) : CalculateImageSize(width, height, format);
    else if (mips)
    {
        mipCount = CalculateMipMapCount(GetGPUTextureSize(width, true, format), GetGPUTextureSize(height, true, format), 1);
        imageSize = CalculateImageSizeWithFullMipChain(width, height, format);
    }
    else
    {
        imageSize = CalculateImageSize(width, height, format);
        mipCount = 1;
    }
    // An image count below 1 holds nothing to address.
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    // The sums are done in 64 bits so they cannot wrap before the comparison. For example, 8
    // images of 268,435,456 bytes make 2,147,483,648, one above the limit, and are refused. The
    // padding must fit as well.
    if (imageCount < 1 || imageSize * imageCount > kLargest || imageSize * imageCount + GetTextureDataPaddingBytes(format) > kLargest)
        return false;

    if (nativeTexture != 0)
    {
        if (IsGfxDevice())
            GetGfxDevice().RegisterNativeTexture(m_TexID, nativeTexture, 2);
        flags |= kNativeTextureAttached;
    }

    DestroyTexture((flags & kKeepGPUTexture) != 0);
    m_CreationFlags = flags;
    m_Dimension = 2;
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_GPUWidth = GetGPUTextureSize(width, mips, format);
    m_GPUHeight = GetGPUTextureSize(height, mips, format);
    m_MipCount = 1;
    // An explicit count is taken only from 1 up to the full chain of the GPU size. At 256 x 256
    // that chain has 9 levels, so 9 is kept while 0 or 10 leaves the count at 1.
    if (mipCount > 0 && mipCount <= CalculateMipMapCount(m_GPUWidth, m_GPUHeight, 1))
        m_MipCount = mipCount;
    // A texture attached to a native one gets no CPU block, so m_TexData stays null and the pixel
    // readers report that there is no data.
    if ((flags & kNativeTextureAttached) == 0)
    {
        const uint32_t allocation = (flags & kDontFillNewMemory) != 0 ? SharedTextureData::kAllocate : SharedTextureData::kAllocateAndFill;
        // Narrowing the size to 32 bits loses nothing, because the limit check above has already
        // bounded it.
        m_TexData = new SharedTextureData(GetTextureDataLabel(), width, height, format, static_cast<int32_t>(imageSize), imageCount,
                                          m_MipCount, allocation);
    }
    m_TexelSizeX = TexelSizeOf(m_GPUWidth);
    m_TexelSizeY = TexelSizeOf(m_GPUHeight);
    UpdatePowerOfTwo();
    return true;
}

// Hands back two blocks, each with one reference that the caller must give up, even when both are
// the texture's own block. m_TexData must not be null.
void Texture2D::PrepareUploadImages(SharedTextureData*& main, SharedTextureData*& unscaled)
{
    if (m_Dimension == 1)
        m_Dimension = 2;
    const int32_t format = m_TexData->GetFormat();
    const int32_t blockSize = GetTextureFormatBlockSize(format);
    // The stored block can go up unchanged only if both sides are whole compression blocks and the
    // device takes the size. With 4 x 4 blocks a width of 100 passes, while 102 takes the path
    // below even with full non-power-of-two support.
    if (m_Width % blockSize == 0 && m_Height % blockSize == 0 && (m_PowerOfTwo || SupportsNPOT()))
    {
        // One reference for each output, so both can be given up independently while m_TexData
        // keeps its own.
        m_TexData->AddRef();
        m_TexData->AddRef();
        main = m_TexData;
        unscaled = m_TexData;
        // The data goes up at its own size, so the texel size no longer follows the GPU size
        // chosen earlier.
        m_TexelSizeX = TexelSizeOf(m_Width);
        m_TexelSizeY = TexelSizeOf(m_Height);
        return;
    }

    const bool mips = HasMipMap();
    const int32_t gpuWidth = GetGPUTextureSize(m_Width, mips, format);
    const int32_t gpuHeight = GetGPUTextureSize(m_Height, mips, format);
    const int32_t imageCount = m_TexData->GetImageCount();
    auto makeBlock = [&](int32_t blockFormat)
    {
        const int64_t imageSize = mips ? CalculateImageSizeWithFullMipChain(gpuWidth, gpuHeight, blockFormat)
                                       : CalculateImageSize(gpuWidth, gpuHeight, blockFormat);
        const int32_t mipCount = mips ? CalculateMipMapCount(gpuWidth, gpuHeight, 1) : 1;
        return new SharedTextureData(MemLabel::Texture, gpuWidth, gpuHeight, blockFormat, static_cast<int32_t>(imageSize), imageCount,
                                     mipCount, SharedTextureData::kAllocateAndFill);
    };
    const bool keepPadded = m_UsageMode == Texture2D::kUsageModeKeepPadded;
    // For a compressed source this block is RGBA32, while the corner block keeps the source
    // format. Keep-padded mode has no use for the block and skips it.
    SharedTextureData* scaled = keepPadded ? nullptr : makeBlock(IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format);
    SharedTextureData* corner = makeBlock(format);
    for (int32_t image = 0; image < imageCount; ++image)
    {
        // The stored chain and the new block's chain can differ in length; stopping at the shorter
        // one keeps the copy inside both.
        const int32_t levels = std::min(m_TexData->GetMipCount(), corner->GetMipCount());
        for (int32_t level = 0; level < levels; ++level)
        {
            if (scaled != nullptr)
                m_TexData->CopyImageInto(*scaled, image, level, false, true);
            m_TexData->CopyImageInto(*corner, image, level, true, false);
        }
    }
    if (keepPadded)
    {
        // In this mode the corner block is what gets uploaded. The second output is the stored
        // block with an extra reference, so the caller can release it as in the other cases.
        main = corner;
        m_TexData->AddRef();
        unscaled = m_TexData;
    }
    else
    {
        main = scaled;
        unscaled = corner;
    }
}

// Uses up the caller's reference to the block, which must not be touched afterwards unless the
// caller holds another one.
void Texture2D::UploadBlock(TextureID texture, SharedTextureData& block, uint32_t uploadFlags)
{
    // The levels the block holds: a stored chain may be shorter than the full one.
    const int32_t mipCount = HasMipMap() ? std::min(CalculateMipMapCount(m_GPUWidth, m_GPUHeight, 1), block.GetMipCount()) : 1;
    TextureUploadRecord record;
    record.texture = texture;
    record.data = block.GetData();
    record.dataSize = block.GetDataSize();
    record.width = block.GetWidth();
    record.height = block.GetHeight();
    record.mipCount = mipCount;
    record.format = block.GetFormat();
    record.uploadFlags = uploadFlags;
    record.usageMode = m_UsageMode;
    record.colorSpace = GetUploadColorSpace();
    record.masterTextureLimit = GetMasterTextureLimit();
    UploadTextureData(record);
    // From here on FindTextureByID can lead from the device ID back to this texture.
    EnterTextureID(texture);
    // Judged on the uploaded block and not on m_PowerOfTwo, because a prepared block can have a
    // different size from the stored picture.
    const bool nonPowerOfTwo = !Texture::IsPowerOfTwoSize(block.GetWidth()) || !Texture::IsPowerOfTwoSize(block.GetHeight());
    m_TextureSettings.Apply(texture, GetDimension(), mipCount >= 2, GetUploadColorSpace(), GetShadowSamplingMode(), nonPowerOfTwo);
    // The reference is given up through the device, after the upload call that was handed a
    // pointer into the block.
    GetGfxDevice().ReleaseSharedTextureData(&block);
}

void Texture2D::UploadTexture()
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("No texture data available to upload", GetInstanceID());
        return;
    }
    // An empty picture or a missing device is not an error, so nothing is logged.
    if (m_Width == 0 || m_Height == 0 || m_TexData->IsEmpty() || !IsGfxDevice())
        return;

    SharedTextureData* main = nullptr;
    SharedTextureData* unscaled = nullptr;
    PrepareUploadImages(main, unscaled);
    // Here the padded block itself is the texture, so GPU size and texel size are taken from it.
    // This must precede the size comparison below and UploadBlock, which counts mips from the GPU
    // size.
    if (m_UsageMode == Texture2D::kUsageModeKeepPadded)
    {
        m_GPUWidth = main->GetWidth();
        m_GPUHeight = main->GetHeight();
        m_TexelSizeX = TexelSizeOf(m_GPUWidth);
        m_TexelSizeY = TexelSizeOf(m_GPUHeight);
    }
    UploadBlock(m_TexID, *main, m_IsReadable ? kTexture2DReadableUploadFlags : kTexture2DUploadFlags);
    m_Uploaded = true;

    if ((m_Width != m_GPUWidth || m_Height != m_GPUHeight) && m_UsageMode != Texture2D::kUsageModeKeepPadded)
    {
        // The flag is set before GetTextureID() is called, as PrepareAsyncUpload does too.
        m_UnscaledUploaded = true;
        UploadBlock(GetTextureID(), *unscaled, kTexture2DUploadFlags);
    }
    else
    {
        // With no second upload, the reference from PrepareUploadImages has to be given up here or
        // the block would leak.
        unscaled->Release();
    }
    GetGfxDevice().SetTextureName(m_TexID, GetName());
    // A non-readable texture keeps no CPU copy after its upload. Any later use of m_TexData must
    // expect null, and a new upload needs the pixels read from disk again.
    if (!m_IsReadable)
        ReleaseTextureData();
}

// Chooses the first level to send, moves the offset past the larger ones and uploads the rest. For
// 256 x 64 RGBA32 with 9 levels and a master limit of 4, the skip drops to 3 because 64 >> 4 is 4.
// The upload then starts at 32 x 8, at byte 86,016, with 6 levels.
bool UploadTextureData(const TextureUploadRecord& record)
{
    int32_t width = record.width;
    int32_t height = record.height;
    size_t offset = 0;
    auto skipLevel = [&]()
    {
        // The offset grows by the current level's size before the sides are halved; the other
        // order would count the wrong level.
        offset += static_cast<size_t>(CalculateImageSize(width, height, record.format));
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    };
    // At least one level must remain, so the limit is capped at the mip count less one, and a
    // negative limit counts as 0.
    int32_t skip = std::max(0, std::min(record.masterTextureLimit, record.mipCount - 1));
    while (skip > 0 && ((width >> skip) < kTexture2DMinimumSkippedSize || (height >> skip) < kTexture2DMinimumSkippedSize))
        --skip;
    for (int32_t level = 0; level < skip; ++level)
        skipLevel();
    const GraphicsCaps* caps = GetGraphicsCaps();
    const int32_t maxSize = caps != nullptr ? caps->maxTextureSize : std::numeric_limits<int32_t>::max();
    // The device's maximum outranks the minimum size used above: levels are dropped until both
    // sides fit or only the last one is left. A 4096-wide chain on a device limited to 2048 loses
    // one level.
    while (skip < record.mipCount - 1 && (width > maxSize || height > maxSize))
    {
        skipLevel();
        ++skip;
    }
    GfxDevice& device = GetGfxDevice();
    // Reached when even the last level is too large or the skipped levels run past the data. A
    // single 1 x 1 pixel is uploaded so that the ID still has a texture, and the result is true
    // here as well.
    if (width > maxSize || height > maxSize || offset > record.dataSize)
    {
        static const uint8_t kStandInPixel[4] = {0xFF, 0x80, 0x80, 0xFF};
        device.UploadTexture2D(record.texture, 2, kStandInPixel, sizeof(kStandInPixel), 1, 1, kTexFormatARGB32, 1, record.uploadFlags,
                               record.usageMode, record.colorSpace);
        return true;
    }
    device.UploadTexture2D(record.texture, 2, record.data + offset, record.dataSize - offset, width, height, record.format,
                           record.mipCount - skip, record.uploadFlags, record.usageMode, record.colorSpace);
    return true;
}

void Texture2D::ApplySettings()
{
    // The filter is limited before the settings are applied, and the stored filter mode itself
    // changes. Once the block has been released, m_Format stands in for its format.
    m_TextureSettings.ClampFilterForTextureFormat(m_TexData != nullptr ? m_TexData->GetFormat() : m_Format);
    const int32_t colorSpace = GetUploadColorSpace();
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace, GetShadowSamplingMode(), !m_PowerOfTwo);
    // Both device textures must carry the same sampling settings, whichever of them gets bound.
    if (m_UnscaledUploaded)
        m_TextureSettings.Apply(GetTextureID(), GetDimension(), HasMipMap(), colorSpace, GetShadowSamplingMode(), !m_PowerOfTwo);
}

bool Texture2D::SupportsNPOT() const
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    const int32_t level = caps != nullptr ? caps->npotTextureSupport : 0;
    if (level == 0)
        return false;
    const int32_t format = m_TexData != nullptr ? m_TexData->GetFormat() : m_Format;
    // Level 1 is only possible when caps is not null, so the access is valid. At that level some
    // devices exclude compressed formats.
    if (level == 1 && caps->npotRestrictedFormatCheck && IsCompressedTextureFormat(format))
        return false;
    // Mipmapped textures need level 2, while level 1 is enough for a single-level texture.
    return HasMipMap() ? level == 2 : level > 0;
}

bool Texture2D::CanReload() const
{
    if (m_IsUnreloadable)
        return false;
    // Pixels in memory suffice for a new upload; otherwise the file has to be there to read them
    // again.
    if (m_TexData != nullptr || m_IsReadable)
        return true;
    return IsAvailableOnDisk();
}

void Texture2D::UnloadFromGfxDevice(bool force)
{
    // The pixels of such a texture may exist only on the device, so it is unloaded only when
    // forced.
    if (m_IsUnreloadable && !force)
        return;
    DestroyGPUTextures();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    // True means the disk path has dealt with the texture or had nothing to read, so only false
    // leads to an upload from memory.
    if (!TryReloadFromDisk(m_TexData, m_IsReadable))
        UploadTexture();
}

bool Texture2D::ExtractImage(ImageReference& destination, ImageBlitMode mode, int32_t imageIndex) const
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    return m_TexData->ExtractImage(destination, mode, true, imageIndex);
}

void Texture2D::UpdateImageData()
{
    RebuildMipMap();
    UploadTexture();
}

// Recomputes the smaller levels of each image from its top level, in CPU memory only. An image
// without room for the full chain is left alone without a message: a 256 x 256 RGBA32 image of
// 262,144 bytes has one level, while its full chain needs 349,524.
void Texture2D::RebuildMipMap()
{
    if (((m_CreationFlags & kMipMaps) == 0 && !HasMipMap()) || m_TexData == nullptr || m_TexData->IsEmpty())
        return;
    const int32_t format = m_TexData->GetFormat();
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // The generator writes the whole chain: an image sized for fewer levels
    // would be written past its end.
    if (m_TexData->GetImageSize() < CalculateImageSizeWithFullMipChain(m_Width, m_Height, format))
        return;
    // Unsharing waits until every refusal is past, so no copy is made for nothing, and it precedes
    // GetImageData so that the generator writes into the private block.
    UnshareTextureData();
    for (int32_t image = 0; image < m_TexData->GetImageCount(); ++image)
        GenerateMipMaps(m_TexData->GetImageData(image), m_Width, m_Height, 1, format);
}

void Texture2D::Apply(bool updateMipMaps, bool makeNoLongerReadable)
{
    // Both flags must change before the upload below: UploadTexture reads m_IsReadable to choose
    // its flags and to drop the CPU block, after which the pixels cannot be supplied again from
    // memory.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    const int32_t format = m_TexData != nullptr ? m_TexData->GetFormat() : m_Format;
    // Levels of compressed formats cannot be regenerated, so their existing mips are uploaded as
    // they are even when an update was asked for.
    if (IsCompressedTextureFormat(format) || !updateMipMaps || IsASTCTextureFormat(format))
        UpdateImageDataKeepMips();
    else
        UpdateImageData();
}

void Texture2D::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    if ((static_cast<uint32_t>(mode) & 32u) != 0)
        return;
    if (!m_StreamData.path.empty())
    {
        // The asynchronous path does not pass through UploadBlock, so the IDs are entered in the
        // map here. The second ID is entered under the same condition by which PrepareAsyncUpload
        // requests a second image set.
        EnterTextureID(m_TexID);
        if (m_UsageMode != Texture2D::kUsageModeKeepPadded && (m_Width != m_GPUWidth || m_Height != m_GPUHeight))
            EnterTextureID(GetTextureID());
        // The fence comes from AwakeAfterLoadThreaded, which therefore has to run first. A fence
        // of 0 means no upload was queued, and that is reported as missing data.
        if (m_AsyncUpload.fence != 0)
        {
            if (!AsyncUploadManager::IsUploadPending(m_AsyncUpload.request, m_AsyncUpload.fence) && IsGfxDevice())
                GetGfxDevice().SyncAsyncResourceUpload(m_AsyncUpload.fence, m_AsyncUpload.request, 2,
                                                       GetQualityServices().GetAsyncUploadBufferSize());
        }
        else
        {
            ErrorStringObject("No texture data available. Please mark the texture readable or don't instantiate it.", GetInstanceID());
        }
        // For a streamed texture the block's size and format have already gone into the request,
        // so it is given up here.
        ReleaseTextureData();
        return;
    }
    if (m_TexData != nullptr)
        UploadTexture();
}

void Texture2D::AwakeAfterLoadThreaded()
{
    AsyncUploadManager* manager = GetAsyncUploadManager();
    // Textures without a stream path are left to AwakeAfterLoad, which uploads them from memory.
    if (m_StreamData.path.empty() || manager == nullptr)
        return;
    TextureUploadRequest& request = *manager->AcquireRequest();
    request.data = nullptr;
    request.extraData = nullptr;
    request.firstImageSet = TextureUploadImageSet();
    request.secondImageSet = TextureUploadImageSet();
    request.secondTextureID = 0;
    // Without a block the stored format is used, and -1, the value of a texture that kept no
    // pixels, becomes RGBA32.
    request.format = m_TexData != nullptr ? m_TexData->GetFormat() : (m_Format == -1 ? kTexFormatRGBA32 : m_Format);
    request.secondImageSet.format = request.format;
    request.path = PathToAbsolute(m_StreamData.path.c_str());
    request.name = GetName();
    request.fileOffset = m_StreamData.offset;
    request.fileSize = m_StreamData.size;
    request.dataWidth = GetDataWidth();
    request.dataHeight = GetDataHeight();
    request.uploadFlags = 1;
    const bool blockMips = m_TexData != nullptr && m_TexData->GetMipCount() > 1;
    // The settings are packed before PrepareAsyncUpload, because that method reads the mipmap bit
    // from them and then rewrites the mip count and preparation bits.
    request.packedSettings =
        TextureUploadRequest::PackSettings(CountMipmaps(), 0, GetDimension(), m_UsageMode, 0, 0, GetUploadColorSpace(), blockMips);
    request.texture = this;
    PrepareAsyncUpload(request);
    // Filter and anisotropy are cleared before being set, since OR alone would mix old and new
    // bits. The masks leave 3 bits for the filter and 6 for the anisotropy, so a value of 70 is
    // stored as 6 and cannot spill into a neighbouring field.
    request.packedSettings &= ~((0x7u << TextureUploadRequest::kFilterModeShift) | (0x3Fu << TextureUploadRequest::kAnisoShift));
    request.packedSettings |= ((static_cast<uint32_t>(m_TextureSettings.m_FilterMode) & 0x7u) << TextureUploadRequest::kFilterModeShift) |
                              ((static_cast<uint32_t>(m_TextureSettings.m_Aniso) & 0x3Fu) << TextureUploadRequest::kAnisoShift);
    request.mipBias = m_TextureSettings.m_MipBias;
    // Marked at queueing time, before the upload has finished, so that DestroyGPUTextures will
    // delete the texture.
    m_Uploaded = true;
    request.textureID = m_TexID;
    m_AsyncUpload = manager->QueueRequest(&request);
}

// The asynchronous counterpart of PrepareUploadImages: it converts nothing and only describes the
// images to be made, while updating this texture's GPU size, texel size and second-texture flag to
// match. Without a block, image size, count and sides are 0.
void Texture2D::PrepareAsyncUpload(TextureUploadRequest& request)
{
    request.imageSize = m_TexData != nullptr ? static_cast<uint64_t>(m_TexData->GetImageSize()) : 0;
    request.imageCount = m_TexData != nullptr ? m_TexData->GetImageCount() : 0;
    request.width = m_TexData != nullptr ? m_TexData->GetWidth() : 0;
    request.height = m_TexData != nullptr ? m_TexData->GetHeight() : 0;
    request.SetWrapMode(m_TextureSettings.m_WrapMode);
    const int32_t format = m_TexData != nullptr ? m_TexData->GetFormat() : (m_Format == -1 ? kTexFormatRGBA32 : m_Format);
    const int32_t blockSize = GetTextureFormatBlockSize(format);
    // The same decision as in PrepareUploadImages: sides that are not whole compression blocks
    // always need preparation, and aligned ones only if the size is neither a power of two nor
    // supported as it is.
    bool prepare = true;
    if (m_Width % blockSize == 0 && m_Height % blockSize == 0)
        prepare = !m_PowerOfTwo && !SupportsNPOT();
    const bool mips = (request.packedSettings & TextureUploadRequest::kHasMipMaps) != 0;
    if (prepare)
    {
        request.packedSettings |= TextureUploadRequest::kNeedsPreparation;
        // A compressed source becomes RGBA32 in the first set and keeps its own format in the
        // second, like the two blocks of the direct path.
        request.firstImageSet.format = IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format;
        request.secondImageSet.format = request.format;
        for (TextureUploadImageSet* set : {&request.firstImageSet, &request.secondImageSet})
        {
            // Sizes are computed for each set's own format, as the two formats can differ.
            set->width = GetGPUTextureSize(m_Width, mips, set->format);
            set->height = GetGPUTextureSize(m_Height, mips, set->format);
            set->imageSize = static_cast<uint64_t>(mips ? CalculateImageSizeWithFullMipChain(set->width, set->height, set->format)
                                                        : CalculateImageSize(set->width, set->height, set->format));
            set->imageCount = request.imageCount;
        }
        if (m_UsageMode == Texture2D::kUsageModeKeepPadded)
        {
            m_GPUWidth = request.firstImageSet.width;
            m_GPUHeight = request.firstImageSet.height;
        }
    }
    else
    {
        request.packedSettings &= ~TextureUploadRequest::kNeedsPreparation;
        m_TexelSizeX = TexelSizeOf(m_Width);
        m_TexelSizeY = TexelSizeOf(m_Height);
    }
    // Counted after the keep-padded branch may have changed the GPU size, so that the chain
    // matches what is uploaded.
    const int32_t mipCount = HasMipMap() ? CalculateMipMapCount(m_GPUWidth, m_GPUHeight, 1) : 1;
    request.firstImageSet.mipCount = request.secondImageSet.mipCount = mipCount;
    request.packedSettings = (request.packedSettings & ~TextureUploadRequest::kMipCountMask) | (static_cast<uint32_t>(mipCount) & 0xFFu);
    if ((m_Width == m_GPUWidth && m_Height == m_GPUHeight) || m_UsageMode == Texture2D::kUsageModeKeepPadded)
    {
        request.packedSettings &= ~TextureUploadRequest::kHasSecondImageSet;
    }
    else
    {
        request.packedSettings |= TextureUploadRequest::kHasSecondImageSet;
        // As in UploadTexture, the flag is set before the second ID is asked for.
        m_UnscaledUploaded = true;
        request.secondTextureID = GetTextureID();
    }
    // This comes last because the branch without preparation has just written texel sizes from the
    // stored size, which this mode replaces with those of the GPU size.
    if (m_UsageMode == Texture2D::kUsageModeKeepPadded)
    {
        m_TexelSizeX = TexelSizeOf(m_GPUWidth);
        m_TexelSizeY = TexelSizeOf(m_GPUHeight);
    }
}

// True guarantees a block with non-zero sides, so callers may dereference m_TexData. It does not
// promise pixel memory, which is why they test IsEmpty() as well. Each failure is logged through
// LogMessageOnce to avoid flooding the log.
bool Texture2D::CheckReadable() const
{
    if (m_TexData != nullptr)
    {
        if (m_TexData->GetWidth() != 0 && m_TexData->GetHeight() != 0)
            return true;
        LogMessageOnce(Format("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_TexData->GetWidth(), m_TexData->GetHeight()),
                       kLogError, GetInstanceID());
        return false;
    }
    if (m_IsReadable)
        LogMessageOnce(Format("Texture '%s' has no data", GetName()), kLogError, GetInstanceID());
    else
        LogMessageOnce(Format("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture "
                              "readable in the Texture Import Settings.",
                              GetName()),
                       kLogError, GetInstanceID());
    return false;
}

ColorRGBAf Texture2D::GetPixelBilinear(int32_t imageIndex, float u, float v)
{
    // White is the answer for every failure, so the caller cannot tell it from a white pixel
    // except by the log.
    if (!CheckReadable() || m_TexData->IsEmpty())
        return kTexture2DWhite;
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        ErrorStringObject(Format("GetPixelBilinear called on an undefined image (valid values are 0 - %d", m_TexData->GetImageCount() - 1),
                          GetInstanceID());
        return kTexture2DWhite;
    }
    return GetImagePixelBilinear(m_TexData->GetImageData(imageIndex), m_TexData->GetWidth(), m_TexData->GetHeight(), m_TexData->GetFormat(),
                                 m_TextureSettings.m_WrapMode == 1, u, v);
}

bool Texture2D::GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mipLevel, ColorRGBA32* colors, int32_t imageIndex)
{
    // An empty rectangle succeeds before any other check, even on a texture that is not readable.
    if (width == 0 || height == 0)
        return true;
    if (!CheckReadable() || m_TexData->IsEmpty())
        return false;
    if (mipLevel < 0 || mipLevel >= m_TexData->GetMipCount())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        ErrorStringObject(Format("GetPixels called on an undefined image (valid values are 0 - %d", m_TexData->GetImageCount() - 1),
                          GetInstanceID());
        return false;
    }
    const int32_t format = m_TexData->GetFormat();
    // Each level halves the sides but never goes below 1: level 7 of a 256 x 64 picture is 2 x 1.
    const int32_t levelWidth = std::max(1, m_TexData->GetWidth() >> mipLevel);
    const int32_t levelHeight = std::max(1, m_TexData->GetHeight() >> mipLevel);
    // The offset is the size of all levels before the requested one. For level 2 of a 64 x 64
    // RGBA32 image that is 16,384 + 4,096 = 20,480 bytes.
    const uint8_t* level = m_TexData->GetImageData(imageIndex) +
                           static_cast<size_t>(CalculateImageSizeWithMips(m_TexData->GetWidth(), m_TexData->GetHeight(), format, mipLevel));
    return GetImagePixels32(level, levelWidth, levelHeight, format, x, y, width, height, colors);
}

// Reads one whole level of image 0; size counts pixels, not bytes. Missing data, a bad level or an
// unreadable format returns false silently, while a degenerate picture or a short buffer is also
// logged.
bool Texture2D::GetPixels32(int32_t mipLevel, ColorRGBA32* destination, int32_t size) const
{
    if (m_TexData == nullptr || m_TexData->IsEmpty())
        return false;
    const int32_t width = m_TexData->GetWidth(), height = m_TexData->GetHeight();
    if (width == 0 || height == 0)
    {
        ErrorStringObject(Format("GetPixels32 called on a degenerate image (dimensions %dx%d)", width, height), GetInstanceID());
        return false;
    }
    if (mipLevel < 0 || mipLevel >= m_TexData->GetMipCount())
        return false;
    const int32_t format = m_TexData->GetFormat();
    if (!CanReadWholeLevel(format))
        return false;
    const int32_t levelWidth = std::max(1, width >> mipLevel);
    const int32_t levelHeight = std::max(1, height >> mipLevel);
    // The product is taken in 64 bits so that it cannot overflow. Level 1 of a 256 x 128 picture
    // is 128 x 64 and needs room for 8,192 pixels; a larger buffer is accepted.
    if (static_cast<int64_t>(size) < static_cast<int64_t>(levelWidth) * levelHeight)
    {
        ErrorStringObject(
            Format("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d", size, levelWidth, levelHeight),
            GetInstanceID());
        return false;
    }
    const uint8_t* level = m_TexData->GetImageData(0) + static_cast<size_t>(CalculateImageSizeWithMips(width, height, format, mipLevel));
    // The readers decode whole blocks and copy the level's rectangle out.
    return GetImagePixels32(level, levelWidth, levelHeight, format, 0, 0, levelWidth, levelHeight, destination);
}

void Texture2D::SetPixels32(int32_t mipLevel, const ColorRGBA32* colors, int32_t count)
{
    ImageReference level;
    // The count must match the level exactly, 2,048 for a 64 x 32 level, or nothing is written.
    // The null test stands first so that a missing array does not cause an unshared copy.
    if (colors == nullptr || !GetWriteImageReference(level, 0, mipLevel) || count != level.width * level.height)
        return;
    // The const is cast away only because ImageReference takes a writable pointer; the colours
    // serve as the blit's source.
    const ImageReference source(level.width, level.height, level.width * 4, kTexFormatRGBA32, const_cast<ColorRGBA32*>(colors));
    level.BlitImage(source, ImageBlitMode::Exact);
}

bool IsReadPixelsFormatSupported(int32_t format)
{
    switch (format)
    {
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatARGBFloat:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
        return true;
    case kTexFormatAlpha8:
    {
        // Alpha8 depends on the renderer, so without a device the answer is no.
        if (!IsGfxDevice())
            return false;
        const int32_t renderer = GetGfxDevice().GetRenderer();
        return renderer == kGfxRendererOpenGLES2 || renderer == kGfxRendererOpenGLES3 || renderer == kGfxRendererMetal;
    }
    default:
        return false;
    }
}

void Texture2D::ReadPixels(int32_t imageIndex, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height, int32_t destinationX,
                           int32_t destinationY, bool flip, bool rebuildMipMaps)
{
    // Only the destination corner has to lie inside the texture; a rectangle reaching past the far
    // edges is shortened further down.
    if (destinationX < 0 || destinationY < 0 || destinationX >= m_Width || destinationY >= m_Height)
    {
        ErrorStringObject("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringObject("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // This only logs; the read still goes ahead.
    if (!device.IsInsideFrame() && device.GetActiveRenderColorSurface(0) == device.GetBackBufferColorSurface())
        ErrorStringObject("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
                          GetInstanceID());
    // A missing block counts as 0 images, so every index is refused and m_TexData can be used
    // without a null test below.
    const int32_t imageCount = m_TexData != nullptr ? m_TexData->GetImageCount() : 0;
    if (imageIndex < 0 || imageIndex >= imageCount)
    {
        ErrorStringObject(Format("ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex, imageCount - 1),
                          GetInstanceID());
        return;
    }
    if (!IsReadPixelsFormatSupported(m_TexData->GetFormat()))
    {
        ErrorStringObject("Unsupported texture format for ReadPixels - needs to be RGBA32, ARGB32, RGB24, RGBAFloat or RGBAHalf",
                          GetInstanceID());
        return;
    }
    ImageReference image;
    if (!GetWriteImageReference(image, imageIndex, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    // A negative source start shortens the rectangle, and reading then begins at 0 while the
    // destination stays put. A start of -10 with width 100 reads 90 columns; with destination 200
    // in a 256-wide texture, the next step cuts that to 56.
    if (sourceX < 0)
        width += sourceX;
    if (sourceY < 0)
        height += sourceY;
    width = std::min(width, m_Width - destinationX);
    height = std::min(height, m_Height - destinationY);
    if (width <= 0 || height <= 0)
        return;
    device.ReadbackImage(image, std::max(sourceX, 0), std::max(sourceY, 0), width, height, destinationX, destinationY);
    if (flip)
    {
        // Only the rectangle just written is flipped, so the pixels around it stay as they were.
        ImageReference written = image.ClipImage(destinationX, destinationY, width, height);
        written.FlipImageY();
    }
    // The result is in CPU memory only; the caller still has to upload it.
    if (rebuildMipMaps && ((m_CreationFlags & kMipMaps) != 0 || HasMipMap()))
        RebuildMipMap();
}

// Reverses the byte order within each unit in place: 2-byte units for the three 16-bit formats,
// 4-byte units for ARGBFloat. Other formats are left unchanged.
void SwapTexturePixelUnits(SharedTextureData& data, int32_t byteCount)
{
    uint8_t* bytes = data.GetData();
    // A negative count becomes 0, and a count beyond the block is cut to its size.
    const size_t count = std::min(static_cast<size_t>(std::max(byteCount, 0)), data.GetDataSize());
    switch (data.GetFormat())
    {
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case kTexFormatRGBA4444:
        // The loop needs a full pair, so an odd last byte stays put: with 7 bytes, the pairs at 0,
        // 2 and 4 are swapped and byte 6 is not.
        for (size_t at = 0; at + 1 < count; at += 2)
            std::swap(bytes[at], bytes[at + 1]);
        break;
    case kTexFormatARGBFloat:
        for (size_t at = 0; at + 3 < count; at += 4)
        {
            std::swap(bytes[at], bytes[at + 3]);
            std::swap(bytes[at + 1], bytes[at + 2]);
        }
        break;
    default:
        break;
    }
}

// Checks the stored description and makes a block for it; the pixel bytes themselves are not read
// here. m_IsReadable must already hold its stored value, since it decides whether memory is
// allocated.
void Texture2D::ReadStoredData(int32_t width, int32_t height, int32_t imageSize, int32_t format, int32_t mipCount, int32_t mipMapFlag,
                               int32_t imageCount, int32_t byteCount, uint32_t transferFlags)
{
    // The old contents go first, so a refused description does not leave the earlier picture in
    // place.
    DestroyTexture(false);
    const char* refusal = nullptr;
    const bool hasPixels = width > 0 && height > 0;
    if (width < 0 || height < 0 || width > kMaxSize || height > kMaxSize)
        refusal = "its width or height is out of range";
    else if (hasPixels && !IsValidTextureFormat(format))
        refusal = "its format is not valid";
    // A flag of 0 or more replaces the stored count: 1 means the full chain and any other value a
    // single level. A negative flag leaves the count as given.
    if (refusal == nullptr && mipMapFlag >= 0)
    {
        mipCount = 1;
        if (mipMapFlag == 1 && hasPixels)
            mipCount = CalculateMipMapCount(GetGPUTextureSize(width, true, format), GetGPUTextureSize(height, true, format), 1);
    }
    const bool mips = mipCount > 1;
    // Sizes only of a picture that passed the range and format checks.
    const int32_t gpuWidth = hasPixels && refusal == nullptr ? GetGPUTextureSize(width, mips, format) : 0;
    const int32_t gpuHeight = hasPixels && refusal == nullptr ? GetGPUTextureSize(height, mips, format) : 0;
    // The size may lie between the bytes of the stated levels and those of the GPU size's full
    // chain. For 64 x 64 RGBA32 with 3 levels and the same GPU size, that is 21,504 to 21,844
    // bytes.
    if (refusal == nullptr && hasPixels)
    {
        if (mipCount < 1 || mipCount > CalculateMipMapCount(gpuWidth, gpuHeight, 1))
            refusal = "its mip count is out of range";
        // Levels past the data's own chain (a chain counted at a larger GPU
        // size) are 1 x 1 and lie in the block's padding.
        else if (imageSize < CalculateImageSizeWithMips(width, height, format, std::min(mipCount, CalculateMipMapCount(width, height, 1))))
            refusal = "its image size is below the bytes of its levels";
        else if (imageSize > CalculateImageSizeWithFullMipChain(gpuWidth, gpuHeight, format))
            refusal = "its image size is above the bytes of its levels";
    }
    else if (refusal == nullptr && imageSize > 0)
        refusal = "its image size is above the bytes of its levels"; // a picture without pixels has none

    // Multiplied in 64 bits, so that two large stored values cannot wrap round to a small total
    // and pass the checks below.
    const int64_t blockBytes = static_cast<int64_t>(imageSize) * imageCount;
    if (refusal == nullptr && (imageSize < 0 || imageCount < 0 || blockBytes > std::numeric_limits<int32_t>::max()))
        refusal = "its image size or count is out of range";
    // A stored block holds one image, or six for a cube map; a larger count would
    // have a readable texture allocate gigabytes for a file of a few bytes.
    if (refusal == nullptr && imageCount != 0 && imageCount != 1 && imageCount != 6)
        refusal = "its image count is not 1 or 6";
    // Fewer bytes than the images need are accepted, including 0 for a texture whose pixels are
    // not stored inline.
    if (refusal == nullptr && byteCount > blockBytes)
        refusal = "its image data is larger than its images";
    if (refusal != nullptr)
    {
        ErrorStringObject(Format("Texture '%s' keeps no pixels: %s", GetName(), refusal), GetInstanceID());
        // A refused texture becomes an empty one of size 0 x 0 with a null block, so
        // AwakeAfterLoad does not try to upload it from memory.
        m_Width = m_Height = m_GPUWidth = m_GPUHeight = 0;
        m_Format = -1;
        m_MipCount = 1;
        m_TexelSizeX = m_TexelSizeY = 1.0f;
        UpdatePowerOfTwo();
        return;
    }

    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_GPUWidth = gpuWidth;
    m_GPUHeight = gpuHeight;
    m_MipCount = mipCount;
    // Memory is set aside when bytes follow, when the texture is readable or when the transfer
    // asks for it. Otherwise the block carries only size and format, which is enough to fill in a
    // streamed upload request.
    const bool allocate = byteCount != 0 || m_IsReadable || (transferFlags & kTransferAllocateEmptyData) != 0;
    m_TexData = new SharedTextureData(GetTextureDataLabel(), width, height, format, imageSize, imageCount, mipCount,
                                      allocate ? SharedTextureData::kAllocateAndFill : SharedTextureData::kNoAllocation);
    // Provisional values for the GPU size; the upload paths replace them if the data goes up at
    // its stored size.
    m_TexelSizeX = TexelSizeOf(gpuWidth);
    m_TexelSizeY = TexelSizeOf(gpuHeight);
    UpdatePowerOfTwo();
}
