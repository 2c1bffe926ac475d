#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

// Images with their mip chains laid out as a texture data block lays them, over
// bytes owned elsewhere (a block, or an upload request's staging space).
struct TextureImagesView
{
    uint8_t* data = nullptr;
    size_t dataSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t imageSize = 0;
    int32_t imageCount = 0;
    int32_t mipCount = 0;
};

// The CPU pixels of a 2D texture or cube map: all images, each with all its
// mip levels, one after the other, plus one pixel of padding for uncompressed
// formats. Reference-counted and copied on write: the upload path and the
// render thread hold references while the main thread edits a private copy,
// so a block with more than one reference is never written.
class SharedTextureData : public ThreadSharedObject
{
public:
    // Allocation flags: bit 8 allocates the block; with a non-zero low byte too
    // the bytes are filled with 0xCD. Callers pass 257, 256 or 1 (empty).
    static constexpr uint32_t kAllocateAndFill = 257;
    static constexpr uint32_t kAllocate = 256;
    static constexpr uint32_t kNoAllocation = 1;

    SharedTextureData(MemoryLabel label, int32_t width, int32_t height, int32_t format, int32_t imageSize, int32_t imageCount,
                      int32_t mipCount, uint32_t allocationFlags);
    // A private copy with reference count 1.
    SharedTextureData(MemoryLabel label, const SharedTextureData& source);

    // Blocks made since the process started, with their bytes: what uploads
    // and edits cost in copies (an upload that shares the block makes none).
    static uint64_t GetBlocksMade() { return s_BlocksMade.load(std::memory_order_relaxed); }

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetFormat() const { return m_Format; }
    int32_t GetImageSize() const { return m_ImageSize; }
    int32_t GetImageCount() const { return m_ImageCount; }
    int32_t GetMipCount() const { return m_MipCount; }
    bool IsEmpty() const { return m_Data.empty(); }
    size_t GetDataSize() const { return m_Data.size(); }
    uint8_t* GetData() { return m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.data(); }
    // The start of an image (its level 0).
    uint8_t* GetImageData(int32_t image) { return m_Data.data() + static_cast<size_t>(image) * static_cast<size_t>(m_ImageSize); }
    const uint8_t* GetImageData(int32_t image) const
    {
        return m_Data.data() + static_cast<size_t>(image) * static_cast<size_t>(m_ImageSize);
    }

    // False for an empty block or a compressed format.
    bool GetImageReference(ImageReference& image, int32_t imageIndex, int32_t mipLevel);
    // Copies a level out (the level nearest the destination's size with
    // chooseMip); compressed levels are decoded. False when decoding failed.
    bool ExtractImage(ImageReference& destination, ImageBlitMode mode, bool chooseMip, int32_t imageIndex) const;
    // Fills the target's level from this block: compressed blocks copied when
    // asked and the target is compressed, else the picture blitted (bilinear
    // or exact, edges extended).
    void CopyImageInto(SharedTextureData& target, int32_t imageIndex, int32_t mipLevel, bool blockCopy, bool bilinear) const;

    TextureImagesView GetView() const;

private:
    static inline std::atomic<uint64_t> s_BlocksMade{0};

    dynamic_array<uint8_t> m_Data;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Format = 0;
    int32_t m_ImageSize = 0;
    int32_t m_ImageCount = 0;
    int32_t m_MipCount = 0;
};

// An image reference into an upload request's image blocks (or any view),
// computed as the block's own GetImageReference without its emptiness and
// compression checks.
ImageReference GetUploadImageReference(const TextureImagesView& block, int32_t imageIndex, int32_t mipLevel);

// The block operations over a view: a level's reference (false for no bytes,
// a compressed format or a level outside the bytes), the level nearest a size,
// a level's extraction and the copy of a level into another view's level.
bool GetTextureImageReference(const TextureImagesView& view, ImageReference& image, int32_t imageIndex, int32_t mipLevel);
int32_t ChooseTextureMipLevel(const TextureImagesView& view, int32_t width, int32_t height);
bool ExtractTextureImage(const TextureImagesView& view, ImageReference& destination, ImageBlitMode mode, bool chooseMip,
                         int32_t imageIndex);
void CopyTextureImageInto(const TextureImagesView& source, const TextureImagesView& target, int32_t imageIndex, int32_t mipLevel,
                          bool blockCopy, bool bilinear);
