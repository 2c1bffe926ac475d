#pragma once

#include <cstdint>

// How BlitImage maps the source onto the destination.
enum class ImageBlitMode : int32_t
{
    Exact = 0,         // the overlapping top-left rectangle, converting formats
    PointScale = 1,    // nearest pixel (half and float images: bilinear)
    BilinearScale = 2, // the fixed-point bilinear samplers
    FilteredScale = 3, // stb_image_resize's separable filters
};

// A non-owning view of CPU pixels in one of the image formats, rows stored
// bottom row first: row y starts at data + y x rowBytes. The pointer is kept
// only for a positive size and a CPU image format, so every operation tests
// data first and does nothing without it. A plain record, copied by value.
class ImageReference
{
public:
    ImageReference() = default;
    ImageReference(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data);

    // Used on owned images: reshapes and reallocates when the storage no longer
    // fits (or, with exactSize, is not the exact size). Pixels are not kept.
    void ReformatImage(int32_t width, int32_t height, int32_t format, bool exactSize);
    ImageReference ClipImage(int32_t x, int32_t y, int32_t width, int32_t height) const;
    void FlipImageY();
    // color holds red, green, blue, alpha in bytes 0 to 3; channelMask bit 0
    // selects red, green and blue, bit 1 alpha.
    void ClearImage(uint32_t color, uint32_t channelMask);
    void BlitImage(const ImageReference& source, ImageBlitMode mode = ImageBlitMode::Exact);
    void BlitImageRect(int32_t x, int32_t y, const ImageReference& source);

    int32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    uint8_t* data = nullptr;
};

// An image that owns its rows (unpadded) and GetImageAllocationPadding() zero
// bytes after them, under "NewDelete". Not shared between threads.
class Image : public ImageReference
{
public:
    Image() = default;
    Image(int32_t width, int32_t height, int32_t format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    void SetImage(const ImageReference& source, bool exactSize = false);
    void Reformat(int32_t width, int32_t height, int32_t format, ImageBlitMode mode);
};

// Whether an image may hold pixels in the format.
bool IsCPUImageFormat(int32_t format);
// Bytes of a pixel of a CPU image format (YUY2 two, ABGR32 four); 0 otherwise.
int32_t GetImageBytesPerPixel(int32_t format);

// The channel layout of one CPU format: integer formats give bit count, shift
// and mask per channel; half and float formats give presence, component index
// and component bit.
struct PixelFormatChannel
{
    uint32_t bits;
    uint32_t shift;
    uint32_t mask;
};
struct PixelFormatDescriptor
{
    uint8_t isInteger;
    uint8_t isFloat;
    uint8_t isHalf;
    uint32_t bytesPerPixel;
    PixelFormatChannel luminance;
    PixelFormatChannel alpha;
    PixelFormatChannel red;
    PixelFormatChannel green;
    PixelFormatChannel blue;
};
// Formats without a record of their own get RGBA32's.
const PixelFormatDescriptor& GetPixelFormatDescriptor(int32_t format);

void ExtendImageEdges(const ImageReference& image, int32_t usedWidth, int32_t usedHeight);
void CopyCompressedImageBlocks(int32_t format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                               int32_t destinationWidth, int32_t destinationHeight, bool clearRest);
void UnpackAlphaGreenNormalMap(const ImageReference& image);

int32_t CalculateMipMapCount(int32_t width, int32_t height, int32_t depth);
int64_t CalculateImageSize(int32_t width, int32_t height, int32_t format);
int64_t CalculateImageSizeWithMips(int32_t width, int32_t height, int32_t format, int32_t mipCount);
int64_t CalculateImageSizeWithFullMipChain(int32_t width, int32_t height, int32_t format);
