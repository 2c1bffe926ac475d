/*
 * Describes how each CPU pixel format lays out its channels, and allocates, clips, flips, clears
 * and reshapes images of those formats. ImageReference is a view with a row stride, while Image
 * adds storage that it allocates and frees through one pair of helpers. Most operations rely on
 * the view's data pointer being null when its size or format is unusable, and test that first. The
 * rest works on raw buffers: copying compressed blocks, rebuilding normals and computing the byte
 * sizes of levels and mip chains.
 */
#include "Runtime/Image/ImageReference.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Image/Internal/PixelConversion.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The records in the order luminance, alpha, red, green, blue.
constexpr PixelFormatChannel kNoChannel = {0, 0, 0};
// The mask covers the channel in place: 5 bits at shift 11 give 0xF800. The count must stay below
// 32 for the shift to be defined.
constexpr PixelFormatChannel IntChannel(uint32_t bits, uint32_t shift)
{
    return {bits, shift, ((1u << bits) - 1u) << shift};
}
// In the float formats the shift field carries a component index, not a bit position, and the mask
// has one bit per component, so these records cannot be used to pack pixel words.
constexpr PixelFormatChannel Component(uint32_t index)
{
    return {1, index, 1u << index};
}
// The three leading values are flags, of which exactly one is set: the first for integer formats,
// the second for float and the third for half.
constexpr PixelFormatDescriptor Integer(uint32_t bytes, PixelFormatChannel a, PixelFormatChannel r, PixelFormatChannel g,
                                        PixelFormatChannel b)
{
    return {1, 0, 0, bytes, kNoChannel, a, r, g, b};
}
constexpr PixelFormatDescriptor Floats(bool half, uint32_t bytes, PixelFormatChannel a, PixelFormatChannel r, PixelFormatChannel g,
                                       PixelFormatChannel b)
{
    return {0, static_cast<uint8_t>(half ? 0 : 1), static_cast<uint8_t>(half ? 1 : 0), bytes, kNoChannel, a, r, g, b};
}

// Integer shifts count from the low bit of the pixel word. RGB565 therefore keeps blue in bits 0
// to 4, green in 5 to 10 and red in 11 to 15.
constexpr PixelFormatDescriptor kDescriptorAlpha8 = Integer(1, IntChannel(8, 0), kNoChannel, kNoChannel, kNoChannel);
constexpr PixelFormatDescriptor kDescriptorARGB4444 = Integer(2, IntChannel(4, 12), IntChannel(4, 8), IntChannel(4, 4), IntChannel(4, 0));
constexpr PixelFormatDescriptor kDescriptorRGB24 = Integer(3, kNoChannel, IntChannel(8, 0), IntChannel(8, 8), IntChannel(8, 16));
constexpr PixelFormatDescriptor kDescriptorRGBA32 = Integer(4, IntChannel(8, 24), IntChannel(8, 0), IntChannel(8, 8), IntChannel(8, 16));
constexpr PixelFormatDescriptor kDescriptorARGB32 = Integer(4, IntChannel(8, 0), IntChannel(8, 8), IntChannel(8, 16), IntChannel(8, 24));
constexpr PixelFormatDescriptor kDescriptorARGBFloat = Floats(false, 16, Component(0), Component(1), Component(2), Component(3));
constexpr PixelFormatDescriptor kDescriptorRGB565 = Integer(2, kNoChannel, IntChannel(5, 11), IntChannel(6, 5), IntChannel(5, 0));
constexpr PixelFormatDescriptor kDescriptorBGR24 = Integer(3, kNoChannel, IntChannel(8, 16), IntChannel(8, 8), IntChannel(8, 0));
constexpr PixelFormatDescriptor kDescriptorRGBA4444 = Integer(2, IntChannel(4, 0), IntChannel(4, 12), IntChannel(4, 8), IntChannel(4, 4));
constexpr PixelFormatDescriptor kDescriptorBGRA32 = Integer(4, IntChannel(8, 24), IntChannel(8, 16), IntChannel(8, 8), IntChannel(8, 0));
constexpr PixelFormatDescriptor kDescriptorRHalf = Floats(true, 2, kNoChannel, Component(0), kNoChannel, kNoChannel);
constexpr PixelFormatDescriptor kDescriptorRGHalf = Floats(true, 4, kNoChannel, Component(0), Component(1), kNoChannel);
constexpr PixelFormatDescriptor kDescriptorRGBAHalf = Floats(true, 8, Component(3), Component(0), Component(1), Component(2));
constexpr PixelFormatDescriptor kDescriptorRFloat = Floats(false, 4, kNoChannel, Component(0), kNoChannel, kNoChannel);
constexpr PixelFormatDescriptor kDescriptorRGFloat = Floats(false, 8, kNoChannel, Component(0), Component(1), kNoChannel);
constexpr PixelFormatDescriptor kDescriptorRGBAFloat = Floats(false, 16, Component(3), Component(0), Component(1), Component(2));
constexpr PixelFormatDescriptor kDescriptorRGBFloat = Floats(false, 12, kNoChannel, Component(0), Component(1), Component(2));
constexpr PixelFormatDescriptor kDescriptorABGR32 = Integer(4, IntChannel(8, 0), IntChannel(8, 24), IntChannel(8, 16), IntChannel(8, 8));

// Returns null for an empty size or a format that is not a CPU image format, so callers have to
// cope with a null result. The product is taken in size_t, because 32-bit arithmetic could
// overflow on large images.
uint8_t* AllocateImageStorage(int32_t width, int32_t height, int32_t format)
{
    const int32_t bytes = GetImageBytesPerPixel(format);
    if (width <= 0 || height <= 0 || bytes == 0)
        return nullptr;
    const size_t size = static_cast<size_t>(height) * static_cast<size_t>(width) * static_cast<size_t>(bytes);
    uint8_t* storage = static_cast<uint8_t*>(
        MallocWithLabel(size + GetImageAllocationPadding(), 16, MemLabel::NewDelete, kAllocateOptionsNone, __FILE__, __LINE__));
    // Only the padding behind the pixels is zeroed. The pixels themselves stay uninitialised until
    // something writes them.
    if (storage != nullptr)
        std::memset(storage + size, 0, GetImageAllocationPadding());
    return storage;
}

// Uses the same memory label as AllocateImageStorage; the two have to change together.
void FreeImageStorage(uint8_t* storage)
{
    if (storage != nullptr)
        FreeWithLabel(storage, MemLabel::NewDelete);
}

// Keeps the top bits of an 8-bit value: 200 in a 5-bit channel becomes 25, then moves to the
// channel's shift. Channels wider than 8 bits would make the shift count negative, so only integer
// records belong here. An absent channel contributes nothing.
uint32_t PackChannel(const PixelFormatChannel& channel, uint32_t value8)
{
    if (channel.bits == 0)
        return 0;
    return (value8 >> (8 - channel.bits)) << channel.shift;
}
} // namespace

// Gates the pixel code here: a format not listed gets 0 bytes per pixel, no storage and a null
// data pointer in ImageReference.
bool IsCPUImageFormat(int32_t format)
{
    switch (format)
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 23:
    case kTexFormatABGR32:
        return true;
    default:
        return false;
    }
}

// The 0 returned for other formats doubles as the sign that single pixels cannot be addressed.
int32_t GetImageBytesPerPixel(int32_t format)
{
    return IsCPUImageFormat(format) ? GetBytesPerPixel(format) : 0;
}

// Formats 4 and 21 have no case and get the RGBA32 record, and so does any unknown value. The
// result therefore does not prove that a format is supported; IsCPUImageFormat does.
const PixelFormatDescriptor& GetPixelFormatDescriptor(int32_t format)
{
    switch (format)
    {
    case 1:
        return kDescriptorAlpha8;
    case 2:
        return kDescriptorARGB4444;
    case 3:
        return kDescriptorRGB24;
    case 5:
        return kDescriptorARGB32;
    case 6:
        return kDescriptorARGBFloat;
    case 7:
        return kDescriptorRGB565;
    case 8:
        return kDescriptorBGR24;
    case 13:
        return kDescriptorRGBA4444;
    case 14:
        return kDescriptorBGRA32;
    case 15:
        return kDescriptorRHalf;
    case 16:
        return kDescriptorRGHalf;
    case 17:
        return kDescriptorRGBAHalf;
    case 18:
        return kDescriptorRFloat;
    case 19:
        return kDescriptorRGFloat;
    case 20:
        return kDescriptorRGBAFloat;
    case 23:
        return kDescriptorRGBFloat;
    case kTexFormatABGR32:
        return kDescriptorABGR32;
    default:
        return kDescriptorRGBA32;
    }
}

// Width, height and format keep the values passed in even when the pointer is dropped, so a null
// data pointer is what marks an unusable reference.
ImageReference::ImageReference(int32_t width_, int32_t height_, int32_t rowBytes_, int32_t format_, void* data_)
    : format(format_), width(width_), height(height_), rowBytes(rowBytes_),
      data(data_ != nullptr && width_ > 0 && height_ > 0 && IsCPUImageFormat(format_) ? static_cast<uint8_t*>(data_) : nullptr)
{
}

// Changes the shape without converting pixels, so the old contents mean nothing afterwards.
// Storage is reused when the sizes match or, without exactSize, when the old one is at least as
// large: 4 x 4 RGBA32 counts 68 bytes and 2 x 2 counts 20, so shrinking keeps it. The data must
// come from AllocateImageStorage, since it may be freed here.
void ImageReference::ReformatImage(int32_t newWidth, int32_t newHeight, int32_t newFormat, bool exactSize)
{
    // Has to be computed before the fields below are overwritten. Both sizes include one extra
    // pixel, so they compare like with like.
    const int64_t oldSize = GetImageBytesPerPixel(format) + static_cast<int64_t>(height) * rowBytes;
    format = newFormat;
    width = newWidth;
    height = newHeight;
    rowBytes = newWidth * GetImageBytesPerPixel(newFormat);
    const int64_t newSize = GetImageBytesPerPixel(newFormat) + static_cast<int64_t>(newHeight) * rowBytes;
    const bool valid = newWidth > 0 && newHeight > 0 && IsCPUImageFormat(newFormat);
    const bool keep = data != nullptr && valid && (exactSize ? oldSize == newSize : oldSize >= newSize);
    if (keep)
        return;
    // Reached with an invalid new shape as well, in which case the old pixels are released and
    // data ends up null.
    FreeImageStorage(data);
    data = AllocateImageStorage(newWidth, newHeight, newFormat);
}

// Returns a view of the same pixels with the same stride, so writes through it change this image
// and it must not outlive the storage.
ImageReference ImageReference::ClipImage(int32_t x, int32_t y, int32_t clipWidth, int32_t clipHeight) const
{
    if (data == nullptr)
        return ImageReference(0, 0, 0, format, nullptr);
    // A negative x moves the start to 0 without shortening the clip: x = -2 with width 5 still
    // yields 5 columns if the image has them. The far edge does cut: x = 8 with width 5 in a
    // 10-wide image yields 2.
    const int32_t x0 = x < 0 ? 0 : std::min(x, width);
    const int32_t y0 = std::clamp(y, 0, height);
    // The sum is taken in 64 bits, so a very large clip size cannot overflow before it is limited.
    const int32_t w = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(x0) + clipWidth, width) - x0);
    const int32_t h = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(y0) + clipHeight, height) - y0);
    // An empty result is given size 0, for which the constructor also drops the pointer.
    return ImageReference(w >= 1 ? w : 0, h >= 1 ? h : 0, rowBytes, format,
                          data + static_cast<ptrdiff_t>(y0) * rowBytes + static_cast<ptrdiff_t>(x0) * GetImageBytesPerPixel(format));
}

void ImageReference::FlipImageY()
{
    if (data == nullptr || width <= 0 || height <= 0)
        return;
    // Only the pixels of a row are swapped, not the whole stride, so flipping a clipped view
    // leaves its neighbours alone. With an odd height the middle row stays put.
    const size_t rowSize = static_cast<size_t>(width) * static_cast<size_t>(GetImageBytesPerPixel(format));
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(data + static_cast<ptrdiff_t>(top) * rowBytes, data + static_cast<ptrdiff_t>(top) * rowBytes + rowSize,
                         data + static_cast<ptrdiff_t>(bottom) * rowBytes);
}

// The colour holds red in its low byte and alpha in its high byte. Bit 0 of channelMask selects
// the three colour channels and bit 1 alpha.
void ImageReference::ClearImage(uint32_t color, uint32_t channelMask)
{
    if (data == nullptr)
        return;
    if (IsHalfTextureFormat(format) || IsFloatTextureFormat(format))
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    if (format == kTexFormatYUY2)
    {
        ErrorString("YUY2 images cannot be cleared");
        return;
    }
    const PixelFormatDescriptor& d = GetPixelFormatDescriptor(format);
    const uint32_t value = PackChannel(d.red, color & 0xFF) | PackChannel(d.green, (color >> 8) & 0xFF) |
                           PackChannel(d.blue, (color >> 16) & 0xFF) | PackChannel(d.alpha, color >> 24);
    // Bits outside the mask are read back and kept. Clearing only alpha in RGBA32 uses 0xFF000000,
    // and a channelMask of 0 rewrites every pixel unchanged.
    uint32_t mask = 0;
    if ((channelMask & 1) != 0)
        mask |= d.red.mask | d.green.mask | d.blue.mask;
    if ((channelMask & 2) != 0)
        mask |= d.alpha.mask;
    const int32_t bytes = static_cast<int32_t>(d.bytesPerPixel);
    for (int32_t y = 0; y < height; ++y)
    {
        uint8_t* row = data + static_cast<ptrdiff_t>(y) * rowBytes;
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = row + x * bytes;
            StorePixelWord(p, bytes, (value & mask) | (LoadPixelWord(p, bytes) & ~mask));
        }
    }
}

// The base starts with a null pointer, and the body then fills it in with storage that this object
// owns. The pointer stays null for a size or format that cannot be stored.
Image::Image(int32_t width_, int32_t height_, int32_t format_)
    : ImageReference(width_, height_, width_ * GetImageBytesPerPixel(format_), format_, nullptr)
{
    data = AllocateImageStorage(width_, height_, format_);
}

Image::~Image()
{
    FreeImageStorage(data);
}

// The self test is needed because ReformatImage may free the very pixels the blit would read. For
// the same reason the source must not be a view into this image's storage.
void Image::SetImage(const ImageReference& source, bool exactSize)
{
    if (&source == this)
        return;
    ReformatImage(source.width, source.height, source.format, exactSize);
    BlitImage(source, ImageBlitMode::Exact);
}

// Unlike ReformatImage this converts the contents, so the new storage is allocated and filled
// before the old one is released.
void Image::Reformat(int32_t newWidth, int32_t newHeight, int32_t newFormat, ImageBlitMode mode)
{
    if (newWidth == width && newHeight == height && newFormat == format)
        return;
    // The target only refers to its storage. Copying its pointer into this image at the end hands
    // over ownership, and the destructor frees it later.
    ImageReference target(newWidth, newHeight, newWidth * GetImageBytesPerPixel(newFormat), newFormat,
                          AllocateImageStorage(newWidth, newHeight, newFormat));
    target.BlitImage(*this, mode);
    FreeImageStorage(data);
    format = newFormat;
    width = newWidth;
    height = newHeight;
    rowBytes = target.rowBytes;
    data = target.data;
}

// Repeats the last used column to the right and the last used row downwards. With 5 x 3 used of 8
// x 4, columns 5 to 7 copy column 4 and row 3 copies row 2.
void ExtendImageEdges(const ImageReference& image, int32_t usedWidth, int32_t usedHeight)
{
    if (image.data == nullptr || usedWidth <= 0 || usedHeight <= 0)
        return;
    // Without these limits the edge pixel could be read from beyond the image.
    usedWidth = std::min(usedWidth, image.width);
    usedHeight = std::min(usedHeight, image.height);
    const int32_t bytes = GetImageBytesPerPixel(image.format);
    for (int32_t y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = image.data + static_cast<ptrdiff_t>(y) * image.rowBytes;
        const uint8_t* edge = row + (usedWidth - 1) * bytes;
        for (int32_t x = usedWidth; x < image.width; ++x)
            std::memcpy(row + x * bytes, edge, bytes);
    }
    const uint8_t* lastRow = image.data + static_cast<ptrdiff_t>(usedHeight - 1) * image.rowBytes;
    for (int32_t y = usedHeight; y < image.height; ++y)
    {
        uint8_t* row = image.data + static_cast<ptrdiff_t>(y) * image.rowBytes;
        std::memcpy(row, lastRow, static_cast<size_t>(usedWidth) * bytes);
        for (int32_t x = usedWidth; x < image.width; ++x)
            std::memcpy(row + x * bytes, lastRow + (usedWidth - 1) * bytes, bytes);
    }
}

// Copies the block rows and columns both images share, starting at the first block, without
// decoding anything. Both buffers must therefore use the same format and have tightly packed block
// rows.
void CopyCompressedImageBlocks(int32_t format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                               int32_t destinationWidth, int32_t destinationHeight, bool clearRest)
{
    if (source == nullptr || destination == nullptr || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    const int32_t side = IsASTCTextureFormat(format) ? GetASTCBlockSide(format) : 4;
    int32_t blockBytes = 16;
    // The listed formats use 8-byte blocks, and everything else is taken as 16.
    switch (format)
    {
    case 10:
    case 26:
    case 34:
    case 35:
    case 41:
    case 42:
    case 45:
    case 46:
        blockBytes = 8;
        break;
    default:
        break;
    }
    const size_t sourceRow = static_cast<size_t>((sourceWidth + side - 1) / side) * blockBytes;
    // A negative destination size counts as 0 blocks, so nothing is written.
    const size_t destinationRow = static_cast<size_t>((std::max(destinationWidth, 0) + side - 1) / side) * blockBytes;
    const int32_t sourceRows = (sourceHeight + side - 1) / side;
    const int32_t destinationRows = (std::max(destinationHeight, 0) + side - 1) / side;
    // A source 10 wide with 4 x 4 blocks of 8 bytes has 24-byte rows, and a destination 16 wide
    // has 32. So 24 bytes are copied, and the last 8 are zeroed only if clearRest is set.
    const size_t copied = std::min(sourceRow, destinationRow);
    for (int32_t row = 0; row < std::min(sourceRows, destinationRows); ++row)
    {
        uint8_t* out = destination + row * destinationRow;
        std::memcpy(out, source + row * sourceRow, copied);
        if (clearRest)
            std::memset(out + copied, 0, destinationRow - copied);
    }
    if (clearRest)
        for (int32_t row = sourceRows; row < destinationRows; ++row)
            std::memset(destination + row * destinationRow, 0, destinationRow);
}

// Expects x in the alpha byte and y in the green byte, and derives the third component from the
// unit length. Pixels are walked as one run, so rows must be packed without gaps.
void UnpackAlphaGreenNormalMap(const ImageReference& image)
{
    if (image.data == nullptr || GetImageBytesPerPixel(image.format) != 4)
        return;
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < pixels; ++i)
    {
        uint8_t* p = image.data + 4 * i;
        // Alpha has to be read before it is overwritten with 255 below.
        const uint8_t x = p[3];
        const uint8_t y = p[1];
        p[0] = x;
        const float nx = 2.0f * x / 255.0f - 1.0f;
        const float ny = 2.0f * y / 255.0f - 1.0f;
        // Rounded or filtered inputs can give x and y a length above 1, which makes this negative;
        // z then becomes 0 instead of the root of a negative number.
        const float squared = 1.0f - nx * nx - ny * ny;
        const float z = squared > 0.0f ? std::sqrt(squared) * 255.0f : 0.0f;
        p[2] = static_cast<uint8_t>(std::min<uint32_t>(static_cast<uint32_t>(z), 255));
        p[3] = 255;
    }
}

// Counts halvings of the largest side down to 1: 256 gives 9 levels, 5 gives 3 (5, 2, 1). Sizes of
// 1 or less still count as one level.
int32_t CalculateMipMapCount(int32_t width, int32_t height, int32_t depth)
{
    const int32_t largest = std::max({width, height, depth});
    int32_t count = 1;
    for (int32_t size = largest; size > 1; size >>= 1)
        ++count;
    return count;
}

// Works in 64 bits, so large sizes do not overflow, and gives 0 for an empty or negative size.
int64_t CalculateImageSize(int32_t width, int32_t height, int32_t format)
{
    if (width <= 0 || height <= 0)
        return 0;
    const int64_t w = width;
    const int64_t h = height;
    const int64_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
    switch (format)
    {
    case 11:
    case 12:
    case 24:
    case 25:
    case 27:
    case 36:
        return 16 * blocks;
    case 10:
    case 26:
    case 35:
        return 8 * blocks;
    case 30:
    case 31:
        // Small levels are charged a minimum size: 4 x 4 counts as 16 x 8 at 2 bits per pixel, 32
        // bytes. Adding 7 rounds the bits up to whole bytes.
        return (std::max<int64_t>(w, 16) * std::max<int64_t>(h, 8) * 2 + 7) / 8;
    case 32:
    case 33:
        return (std::max<int64_t>(w, 8) * std::max<int64_t>(h, 8) * 4 + 7) / 8;
    case 34:
    case 41:
    case 42:
    case 45:
    case 46:
    case 60:
        return (std::max<int64_t>(w, 4) * std::max<int64_t>(h, 4) * 4 + 7) / 8;
    case 43:
    case 44:
    case 47:
    case 61:
        return std::max<int64_t>(w, 4) * std::max<int64_t>(h, 4);
    default:
        break;
    }
    if (IsASTCTextureFormat(format))
    {
        const int64_t n = GetASTCBlockSide(format);
        // Each side rounds up to whole blocks: 10 x 10 with 6 x 6 blocks takes 2 x 2 of them, 64
        // bytes.
        return 16 * ((w + n - 1) / n) * ((h + n - 1) / n);
    }
    return h * w * GetBytesPerPixel(format);
}

int64_t CalculateImageSizeWithMips(int32_t width, int32_t height, int32_t format, int32_t mipCount)
{
    if (width == 0 || height == 0)
        return 0;
    int64_t total = 0;
    // Each side halves on its own and stops at 1, so 4 x 1 RGBA32 with three levels takes 16 + 8 +
    // 4 = 28 bytes. The test against 31 keeps the shift count below the width of the type.
    for (int32_t i = 0; i < mipCount; ++i)
        total += CalculateImageSize(std::max(i < 31 ? width >> i : 0, 1), std::max(i < 31 ? height >> i : 0, 1), format);
    return total;
}

int64_t CalculateImageSizeWithFullMipChain(int32_t width, int32_t height, int32_t format)
{
    return CalculateImageSizeWithMips(width, height, format, CalculateMipMapCount(width, height, 1));
}
