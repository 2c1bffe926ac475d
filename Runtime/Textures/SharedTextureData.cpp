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
    return CalculateMipMapCount(value, 1, 1) - 1;
}

// The byte offset of a level inside an image.
size_t SharedTextureMipOffset(int32_t width, int32_t height, int32_t format, int32_t mipLevel)
{
    return static_cast<size_t>(CalculateImageSizeWithMips(width, height, format, mipLevel));
}
} // namespace

SharedTextureData::SharedTextureData(MemoryLabel label, int32_t width, int32_t height, int32_t format, int32_t imageSize,
                                     int32_t imageCount, int32_t mipCount, uint32_t allocationFlags)
    : m_Data(label), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize), m_ImageCount(imageCount),
      m_MipCount(mipCount)
{
    s_BlocksMade.fetch_add(1, std::memory_order_relaxed);
    if ((allocationFlags & 0x100u) == 0)
        return;
    const size_t size = static_cast<size_t>(imageSize) * static_cast<size_t>(std::max(imageCount, 0)) +
                        static_cast<size_t>(GetTextureDataPaddingBytes(format));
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
    if (!source.m_Data.empty() && m_Data.resize_uninitialized(source.m_Data.size()))
        std::memcpy(m_Data.data(), source.m_Data.data(), source.m_Data.size());
}

bool SharedTextureData::GetImageReference(ImageReference& image, int32_t imageIndex, int32_t mipLevel)
{
    if (m_Data.empty() || IsCompressedTextureFormat(m_Format) || imageIndex < 0 || imageIndex >= m_ImageCount || mipLevel < 0)
        return false;
    UploadImageBlock block{m_Data.data(), m_ImageSize, m_Width, m_Height, m_Format};
    image = GetUploadImageReference(block, imageIndex, mipLevel);
    // Every level a caller reaches lies inside the block.
    return image.data + static_cast<size_t>(image.rowBytes) * static_cast<size_t>(image.height) <= m_Data.data() + m_Data.size();
}

int32_t SharedTextureData::ChooseMipLevel(int32_t width, int32_t height) const
{
    const int32_t halvings =
        std::max({0, FloorLog2OfSize(m_Width) - FloorLog2OfSize(width), FloorLog2OfSize(m_Height) - FloorLog2OfSize(height)});
    return std::min(halvings, std::max(m_MipCount - 1, 0));
}

bool SharedTextureData::ExtractImage(ImageReference& destination, ImageBlitMode mode, bool chooseMip, int32_t imageIndex) const
{
    if (m_Data.empty() || imageIndex < 0 || imageIndex >= m_ImageCount)
        return false;
    const int32_t level = chooseMip ? ChooseMipLevel(destination.width, destination.height) : 0;
    const int32_t levelWidth = std::max(1, m_Width >> level);
    const int32_t levelHeight = std::max(1, m_Height >> level);
    const size_t offset =
        static_cast<size_t>(imageIndex) * static_cast<size_t>(m_ImageSize) + SharedTextureMipOffset(m_Width, m_Height, m_Format, level);
    if (offset + static_cast<size_t>(CalculateImageSize(levelWidth, levelHeight, m_Format)) > m_Data.size())
        return false;
    const uint8_t* start = m_Data.data() + offset;

    Image decoded;
    ImageReference source;
    if (!IsCompressedTextureFormat(m_Format))
    {
        source = ImageReference(levelWidth, levelHeight, GetRowSize(levelWidth, m_Format), m_Format, const_cast<uint8_t*>(start));
    }
    else
    {
        const int32_t paddedWidth = (levelWidth + 3) & ~3;
        const int32_t paddedHeight = (levelHeight + 3) & ~3;
        const GraphicsCaps* caps = GetGraphicsCaps();
        const bool halfTarget = m_Format == kTexFormatBC6H && caps != nullptr && caps->supportsTextureFormat[kTexFormatRGBAHalf];
        decoded.ReformatImage(paddedWidth, paddedHeight, halfTarget ? kTexFormatRGBAHalf : kTexFormatRGBA32, true);
        if (!DecompressNativeTextureFormat(m_Format, levelWidth, levelHeight, start, paddedWidth, paddedHeight, decoded.data))
            return false;
        source = decoded.ClipImage(0, 0, levelWidth, levelHeight);
    }

    if (mode != ImageBlitMode::Exact)
    {
        destination.BlitImage(source, mode);
        return true;
    }
    destination.BlitImage(source, ImageBlitMode::Exact);
    ExtendImageEdges(destination, levelWidth, levelHeight);
    return true;
}

void SharedTextureData::CopyImageInto(SharedTextureData& target, int32_t imageIndex, int32_t mipLevel, bool blockCopy, bool bilinear) const
{
    if (m_Width == 0 || m_Height == 0)
        return;
    if (blockCopy && IsCompressedTextureFormat(target.m_Format))
    {
        if (m_Data.empty() || target.m_Data.empty())
            return;
        const int32_t targetWidth = std::max(1, target.m_Width >> mipLevel);
        const int32_t targetHeight = std::max(1, target.m_Height >> mipLevel);
        const int32_t level = ChooseMipLevel(targetWidth, targetHeight);
        const size_t sourceOffset =
            static_cast<size_t>(imageIndex) * static_cast<size_t>(m_ImageSize) + SharedTextureMipOffset(m_Width, m_Height, m_Format, level);
        const size_t targetOffset = static_cast<size_t>(imageIndex) * static_cast<size_t>(target.m_ImageSize) +
                                    SharedTextureMipOffset(target.m_Width, target.m_Height, target.m_Format, mipLevel);
        if (sourceOffset +
                    static_cast<size_t>(CalculateImageSize(std::max(1, m_Width >> level), std::max(1, m_Height >> level), m_Format)) >
                m_Data.size() ||
            targetOffset + static_cast<size_t>(CalculateImageSize(targetWidth, targetHeight, target.m_Format)) > target.m_Data.size())
            return;
        const uint8_t* source = m_Data.data() + sourceOffset;
        uint8_t* destination = target.m_Data.data() + targetOffset;
        CopyCompressedImageBlocks(m_Format, source, std::max(1, m_Width >> level), std::max(1, m_Height >> level), destination, targetWidth,
                                  targetHeight, true);
        return;
    }
    ImageReference level;
    if (!target.GetImageReference(level, imageIndex, mipLevel))
        return;
    ExtractImage(level, bilinear ? ImageBlitMode::BilinearScale : ImageBlitMode::Exact, true, imageIndex);
}

ImageReference GetUploadImageReference(const UploadImageBlock& block, int32_t imageIndex, int32_t mipLevel)
{
    const int32_t width = std::max(1, block.width >> mipLevel);
    const int32_t height = std::max(1, block.height >> mipLevel);
    uint8_t* start = block.data + static_cast<size_t>(imageIndex) * static_cast<size_t>(block.imageSize) +
                     SharedTextureMipOffset(block.width, block.height, block.format, mipLevel);
    return ImageReference(width, height, GetRowSize(width, block.format), block.format, start);
}
