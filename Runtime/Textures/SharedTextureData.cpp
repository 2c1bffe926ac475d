/*
 * Locates, extracts and copies single mip levels inside one flat buffer that holds several images
 * at a fixed stride. The block's methods turn it into a TextureImagesView and forward to the free
 * functions, so blocks and upload staging memory share one set of offset arithmetic. A level
 * starts at image index times imageSize plus the bytes of the levels before it. Extraction chooses
 * a level, decodes it if it is compressed and blits it; a copy between views either moves
 * compressed blocks or extracts straight into the target's bytes.
 */
#include "Runtime/Textures/SharedTextureData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
// floor(log2(value)): the halvings down to 1, one less than its mip count.
int32_t FloorLog2OfSize(int32_t value)
{
    // A size of 100 runs through 100, 50, 25, 12, 6, 3, 1, so seven levels give 6.
    return CalculateMipMapCount(value, 1, 1) - 1;
}

// The byte offset of a level inside an image.
size_t SharedTextureMipOffset(int32_t width, int32_t height, int32_t format, int32_t mipLevel)
{
    // The level number is passed as a mip count, since the levels before it are what precede it.
    // For 8 x 8 RGBA32, level 0 gives 0, level 1 gives 256 and level 2 gives 320.
    return static_cast<size_t>(CalculateImageSizeWithMips(width, height, format, mipLevel));
}
} // namespace

SharedTextureData::SharedTextureData(MemoryLabel label, int32_t width, int32_t height, int32_t format, int32_t imageSize,
                                     int32_t imageCount, int32_t mipCount, uint32_t allocationFlags)
    : m_Data(label), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize), m_ImageCount(imageCount),
      m_MipCount(mipCount)
{
    // Counted ahead of the flag test, so a block made without bytes counts too. Relaxed order is
    // enough because the counter guards no other memory.
    s_BlocksMade.fetch_add(1, std::memory_order_relaxed);
    if ((allocationFlags & 0x100u) == 0)
        return;
    // The padding is added once after the last image, not per image. A negative count is raised to
    // 0 first, as the cast would turn it into a huge size.
    const size_t size = static_cast<size_t>(imageSize) * static_cast<size_t>(std::max(imageCount, 0)) +
                        static_cast<size_t>(GetTextureDataPaddingBytes(format));
    // 257 has a low byte of 1 and fills; 256 has a low byte of 0 and leaves the bytes undefined
    // until they are written.
    if ((allocationFlags & 0xFFu) != 0)
        m_Data.resize_initialized(size, 0xCD, true);
    else
        m_Data.resize_uninitialized(size);
}

SharedTextureData::SharedTextureData(MemoryLabel label, const SharedTextureData& source)
    : m_Data(label), m_Width(source.m_Width), m_Height(source.m_Height), m_Format(source.m_Format), m_ImageSize(source.m_ImageSize),
      m_ImageCount(source.m_ImageCount), m_MipCount(source.m_MipCount)
{
    s_BlocksMade.fetch_add(1, std::memory_order_relaxed);
    // An empty source gives a copy with the same dimensions and no bytes. The copied size includes
    // the padding.
    if (!source.m_Data.empty() && m_Data.resize_uninitialized(source.m_Data.size()))
        std::memcpy(m_Data.data(), source.m_Data.data(), source.m_Data.size());
}

TextureImagesView SharedTextureData::GetView() const
{
    // One view type serves reading and writing, hence the cast. The view holds no reference, so it
    // must not outlive the block, and writing through it needs an unshared block.
    return {const_cast<uint8_t*>(m_Data.data()), m_Data.size(), m_Width, m_Height, m_Format, m_ImageSize, m_ImageCount, m_MipCount};
}

bool SharedTextureData::GetImageReference(ImageReference& image, int32_t imageIndex, int32_t mipLevel)
{
    return GetTextureImageReference(GetView(), image, imageIndex, mipLevel);
}

bool SharedTextureData::ExtractImage(ImageReference& destination, ImageBlitMode mode, bool chooseMip, int32_t imageIndex) const
{
    return ExtractTextureImage(GetView(), destination, mode, chooseMip, imageIndex);
}

void SharedTextureData::CopyImageInto(SharedTextureData& target, int32_t imageIndex, int32_t mipLevel, bool blockCopy, bool bilinear) const
{
    CopyTextureImageInto(GetView(), target.GetView(), imageIndex, mipLevel, blockCopy, bilinear);
}

bool GetTextureImageReference(const TextureImagesView& view, ImageReference& image, int32_t imageIndex, int32_t mipLevel)
{
    // These tests come first because GetUploadImageReference makes none, and a negative level
    // would be an undefined shift. Past this point image is overwritten even if the range test
    // fails, so use it only on true.
    if (view.dataSize == 0 || IsCompressedTextureFormat(view.format) || imageIndex < 0 || imageIndex >= view.imageCount || mipLevel < 0)
        return false;
    image = GetUploadImageReference(view, imageIndex, mipLevel);
    // Every level a caller reaches lies inside the block.
    return image.data + static_cast<size_t>(image.rowBytes) * static_cast<size_t>(image.height) <= view.data + view.dataSize;
}

int32_t ChooseTextureMipLevel(const TextureImagesView& view, int32_t width, int32_t height)
{
    // The axis needing more halvings decides. From 1024 x 512 to 200 x 200 the differences are 10
    // - 7 = 3 and 9 - 7 = 2, so level 3 (128 x 64) is taken, which can be smaller than the
    // request. A larger request stays at level 0.
    const int32_t halvings =
        std::max({0, FloorLog2OfSize(view.width) - FloorLog2OfSize(width), FloorLog2OfSize(view.height) - FloorLog2OfSize(height)});
    return std::min(halvings, std::max(view.mipCount - 1, 0));
}

bool ExtractTextureImage(const TextureImagesView& view, ImageReference& destination, ImageBlitMode mode, bool chooseMip, int32_t imageIndex)
{
    if (view.dataSize == 0 || imageIndex < 0 || imageIndex >= view.imageCount)
        return false;
    const int32_t level = chooseMip ? ChooseTextureMipLevel(view, destination.width, destination.height) : 0;
    // A narrow side reaches 0 before the other does: 8 x 2 at level 2 would be 2 x 0 without the
    // clamp.
    const int32_t levelWidth = std::max(1, view.width >> level);
    const int32_t levelHeight = std::max(1, view.height >> level);
    const size_t offset = static_cast<size_t>(imageIndex) * static_cast<size_t>(view.imageSize) +
                          SharedTextureMipOffset(view.width, view.height, view.format, level);
    if (offset + static_cast<size_t>(CalculateImageSize(levelWidth, levelHeight, view.format)) > view.dataSize)
        return false;
    const uint8_t* start = view.data + offset;

    // Declared outside the branch because source may point into its pixels until the blit is over.
    Image decoded;
    ImageReference source;
    if (!IsCompressedTextureFormat(view.format))
    {
        source = ImageReference(levelWidth, levelHeight, GetRowSize(levelWidth, view.format), view.format, const_cast<uint8_t*>(start));
    }
    else
    {
        // Blocks cover 4 x 4 texels, so the decode size is rounded up to a multiple of four: 6
        // becomes 8 and 1 becomes 4.
        const int32_t paddedWidth = (levelWidth + 3) & ~3;
        const int32_t paddedHeight = (levelHeight + 3) & ~3;
        const GraphicsCaps* caps = GetGraphicsCaps();
        // BC6H holds half-float colours, which RGBA32 cannot keep; without device caps the decode
        // falls back to RGBA32.
        const bool halfTarget = view.format == kTexFormatBC6H && caps != nullptr && caps->supportsTextureFormat[kTexFormatRGBAHalf];
        decoded.ReformatImage(paddedWidth, paddedHeight, halfTarget ? kTexFormatRGBAHalf : kTexFormatRGBA32, true);
        if (!DecompressNativeTextureFormat(view.format, levelWidth, levelHeight, start, paddedWidth, paddedHeight, decoded.data))
            return false;
        // Clipping hides the padding texels, which would otherwise bleed into a scaled blit.
        source = decoded.ClipImage(0, 0, levelWidth, levelHeight);
    }

    if (mode != ImageBlitMode::Exact)
    {
        destination.BlitImage(source, mode);
        return true;
    }
    destination.BlitImage(source, ImageBlitMode::Exact);
    // An exact blit does not scale, so the area beyond the level's size is filled from its edges.
    ExtendImageEdges(destination, levelWidth, levelHeight);
    return true;
}

void CopyTextureImageInto(const TextureImagesView& source, const TextureImagesView& target, int32_t imageIndex, int32_t mipLevel,
                          bool blockCopy, bool bilinear)
{
    if (source.width == 0 || source.height == 0)
        return;
    if (blockCopy && IsCompressedTextureFormat(target.format))
    {
        if (source.dataSize == 0 || target.dataSize == 0)
            return;
        const int32_t targetWidth = std::max(1, target.width >> mipLevel);
        const int32_t targetHeight = std::max(1, target.height >> mipLevel);
        const int32_t level = ChooseTextureMipLevel(source, targetWidth, targetHeight);
        const int32_t levelWidth = std::max(1, source.width >> level);
        const int32_t levelHeight = std::max(1, source.height >> level);
        const size_t sourceOffset = static_cast<size_t>(imageIndex) * static_cast<size_t>(source.imageSize) +
                                    SharedTextureMipOffset(source.width, source.height, source.format, level);
        const size_t targetOffset = static_cast<size_t>(imageIndex) * static_cast<size_t>(target.imageSize) +
                                    SharedTextureMipOffset(target.width, target.height, target.format, mipLevel);
        // Both ranges are tested before the copy, so a failure on either side leaves the target as
        // it was.
        if (sourceOffset + static_cast<size_t>(CalculateImageSize(levelWidth, levelHeight, source.format)) > source.dataSize ||
            targetOffset + static_cast<size_t>(CalculateImageSize(targetWidth, targetHeight, target.format)) > target.dataSize)
            return;
        CopyCompressedImageBlocks(source.format, source.data + sourceOffset, levelWidth, levelHeight, target.data + targetOffset,
                                  targetWidth, targetHeight, true);
        return;
    }
    ImageReference level;
    // A compressed target without blockCopy ends here unchanged, because it has no row-based
    // reference to blit into.
    if (!GetTextureImageReference(target, level, imageIndex, mipLevel))
        return;
    ExtractTextureImage(source, level, bilinear ? ImageBlitMode::BilinearScale : ImageBlitMode::Exact, true, imageIndex);
}

ImageReference GetUploadImageReference(const TextureImagesView& block, int32_t imageIndex, int32_t mipLevel)
{
    const int32_t width = std::max(1, block.width >> mipLevel);
    const int32_t height = std::max(1, block.height >> mipLevel);
    // In 8 x 8 RGBA32 images of 340 bytes, image 2 at level 1 starts at 2 * 340 + 256 = 936.
    uint8_t* start = block.data + static_cast<size_t>(imageIndex) * static_cast<size_t>(block.imageSize) +
                     SharedTextureMipOffset(block.width, block.height, block.format, mipLevel);
    return ImageReference(width, height, GetRowSize(width, block.format), block.format, start);
}
