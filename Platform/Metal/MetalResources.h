#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Metal/MetalObject.h"

// The platform's pixel format numbers the back end uses.
enum MTLPixelFormat : uint32_t
{
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatA8Unorm = 1,
    MTLPixelFormatR8Unorm = 10,
    MTLPixelFormatR16Unorm = 20,
    MTLPixelFormatR16Float = 25,
    MTLPixelFormatRG8Unorm = 30,
    MTLPixelFormatB5G6R5Unorm = 40,
    MTLPixelFormatA1BGR5Unorm = 41,
    MTLPixelFormatABGR4Unorm = 42,
    MTLPixelFormatBGR5A1Unorm = 43,
    MTLPixelFormatR32Float = 55,
    MTLPixelFormatRG16Float = 65,
    MTLPixelFormatRGBA8Unorm = 70,
    MTLPixelFormatRGBA8Unorm_sRGB = 71,
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatBGRA8Unorm_sRGB = 81,
    MTLPixelFormatRGB10A2Unorm = 90,
    MTLPixelFormatRG11B10Float = 92,
    MTLPixelFormatRG32Float = 105,
    MTLPixelFormatRGBA16Float = 115,
    MTLPixelFormatRGBA32Float = 125,
    MTLPixelFormatPVRTC_RGB_2BPP = 160,
    MTLPixelFormatPVRTC_RGBA_4BPP_sRGB = 167,
    MTLPixelFormatEAC_R11Unorm = 170,
    MTLPixelFormatETC2_RGB8A1_sRGB = 183,
    MTLPixelFormatASTC_4x4_sRGB = 186,
    MTLPixelFormatASTC_12x12_LDR = 218,
    MTLPixelFormatDepth16Unorm = 250,
    MTLPixelFormatDepth32Float = 252,
    MTLPixelFormatStencil8 = 253,
    MTLPixelFormatDepth24Unorm_Stencil8 = 255,
    MTLPixelFormatDepth32Float_Stencil8 = 260,
};

// How the stand-in stores a pixel format: a block of blockWidth × blockHeight
// pixels in blockBytes (1 × 1 for uncompressed formats), and how the GPU thread
// clears, averages and filters it.
enum class MTLChannelKind : uint8_t
{
    None,     // compressed or packed: cleared with the marker, never averaged
    Unorm8,   // 8-bit unsigned normalised channels
    Float16,  // half channels
    Float32,  // float channels
    Packed16, // 16-bit packed unorm (565, 4444, 5551)
    Depth,    // depth, with or without stencil
    Stencil,  // stencil only
};

struct MTLPixelFormatInfo
{
    bool valid = false;
    uint8_t blockWidth = 1;
    uint8_t blockHeight = 1;
    uint8_t blockBytes = 0;
    uint8_t channels = 0;
    MTLChannelKind kind = MTLChannelKind::None;
    bool sRGB = false;
    bool renderable = false;
    bool depth = false;
    bool stencil = false;
};
MTLPixelFormatInfo MTLGetPixelFormatInfo(uint32_t format);

// The byte the GPU thread writes for "don't care" loads and stores, so that a
// test sees what the platform leaves undefined.
constexpr uint8_t kMetalMarkerByte = 0xDC;

struct MTLOrigin
{
    uint64_t x = 0, y = 0, z = 0;
};
struct MTLSize
{
    uint64_t width = 0, height = 0, depth = 0;
};
struct MTLRegion
{
    MTLOrigin origin;
    MTLSize size;
};
inline MTLRegion MTLRegionMake2D(uint64_t x, uint64_t y, uint64_t width, uint64_t height)
{
    return MTLRegion{{x, y, 0}, {width, height, 1}};
}
struct MTLClearColor
{
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 0.0;
};

class MTLDevice;

// Shared host memory.
class MTLBuffer : public MTLObject
{
public:
    MTLBuffer(uint64_t length, uint64_t options);
    uint64_t length() const { return m_Bytes.size(); }
    uint64_t options() const { return m_Options; }
    void setLabel(const std::string& label);
    const std::string& label() const { return m_Label; }
    // The bytes, for the CPU; traced as a cpu-only read.
    void* contents();
    // The bytes without a trace line, for the GPU thread and the tests.
    uint8_t* Storage() { return m_Bytes.data(); }

private:
    std::vector<uint8_t> m_Bytes;
    uint64_t m_Options;
    std::string m_Label;
};

enum MTLTextureType : uint32_t
{
    MTLTextureType1D = 0,
    MTLTextureType1DArray = 1,
    MTLTextureType2D = 2,
    MTLTextureType2DArray = 3,
    MTLTextureType2DMultisample = 4,
    MTLTextureTypeCube = 5,
    MTLTextureTypeCubeArray = 6,
    MTLTextureType3D = 7,
};

class MTLTextureDescriptor : public MTLObject
{
public:
    MTLTextureDescriptor() : MTLObject("MTLTextureDescriptor") {}
    uint32_t textureType = MTLTextureType2D;
    uint32_t pixelFormat = MTLPixelFormatRGBA8Unorm;
    uint64_t width = 1;
    uint64_t height = 1;
    uint64_t depth = 1;
    uint64_t mipmapLevelCount = 1;
    uint64_t sampleCount = 1;
    uint64_t arrayLength = 1;
    uint64_t usage = 1;
    uint64_t storageMode = 0;
};

// Host memory per slice and level. Slices are array elements times faces
// (6 for cubes); a level holds its depth's images; samples of a pixel are
// adjacent.
class MTLTexture : public MTLObject
{
public:
    explicit MTLTexture(const MTLTextureDescriptor& descriptor);

    uint32_t textureType() const { return m_Type; }
    uint32_t pixelFormat() const { return m_Format; }
    uint64_t width() const { return m_Width; }
    uint64_t height() const { return m_Height; }
    uint64_t depth() const { return m_Depth; }
    uint64_t mipmapLevelCount() const { return m_Levels; }
    uint64_t sampleCount() const { return m_Samples; }
    uint64_t arrayLength() const { return m_ArrayLength; }
    uint64_t usage() const { return m_Usage; }
    void setLabel(const std::string& label);
    const std::string& label() const { return m_Label; }

    void replaceRegion_mipmapLevel_withBytes_bytesPerRow(const MTLRegion& region, uint64_t level, const void* bytes, uint64_t bytesPerRow);
    void replaceRegion_mipmapLevel_slice_withBytes_bytesPerRow_bytesPerImage(const MTLRegion& region, uint64_t level, uint64_t slice,
                                                                             const void* bytes, uint64_t bytesPerRow,
                                                                             uint64_t bytesPerImage);
    void getBytes_bytesPerRow_fromRegion_mipmapLevel(void* bytes, uint64_t bytesPerRow, const MTLRegion& region, uint64_t level);
    void getBytes_bytesPerRow_bytesPerImage_fromRegion_mipmapLevel_slice(void* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage,
                                                                         const MTLRegion& region, uint64_t level, uint64_t slice);

    // For the GPU thread and the tests: the storage of a slice and level, its
    // pixel size and the slice count.
    std::vector<uint8_t>& Storage(uint64_t slice, uint64_t level);
    uint64_t LevelWidth(uint64_t level) const;
    uint64_t LevelHeight(uint64_t level) const;
    uint64_t LevelDepth(uint64_t level) const;
    uint64_t SliceCount() const { return m_Slices; }
    // Bytes of one row of blocks (times samples) at the level.
    uint64_t RowBytes(uint64_t level) const;
    uint64_t BlockRows(uint64_t level) const;

private:
    // Copies between caller bytes and storage; false (validated) when the
    // region leaves the level.
    bool CopyRegion(const MTLRegion& region, uint64_t level, uint64_t slice, uint8_t* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage,
                    bool toTexture, const char* call);

    uint32_t m_Type;
    uint32_t m_Format;
    uint64_t m_Width, m_Height, m_Depth, m_Levels, m_Samples, m_ArrayLength, m_Usage, m_Slices;
    std::vector<std::vector<uint8_t>> m_Storage;
    std::string m_Label;
};

// What the GPU thread computes on textures: clears of a slice and level (the
// colour or depth and stencil encoded in the format, a depth plane of a 3D
// texture or all of it), marker fills, the resolve of a multisampled texture
// into another (the average of the samples) and 2 × 2 box mipmaps.
void MetalClearTexture(MTLTexture& texture, uint64_t level, uint64_t slice, const MTLClearColor& color);
void MetalClearDepthStencil(MTLTexture& texture, uint64_t level, uint64_t slice, double depth, bool clearDepth, uint32_t stencil,
                            bool clearStencil);
void MetalMarkTexture(MTLTexture& texture, uint64_t level, uint64_t slice);
void MetalResolveTexture(MTLTexture& source, uint64_t sourceLevel, uint64_t sourceSlice, MTLTexture& destination, uint64_t destinationLevel,
                         uint64_t destinationSlice);
void MetalGenerateMipmaps(MTLTexture& texture);

// One pixel of a colour in an uncompressed format (sRGB formats encoded,
// unorm channels clamped and rounded to nearest), and back to RGBA floats
// (sRGB decoded; missing channels 0, alpha 1; depth formats give their depth
// in red). False for a format without such an encoding.
bool MetalEncodeColor(uint32_t format, const MTLClearColor& color, uint8_t* out);
bool MetalDecodeColor(uint32_t format, const uint8_t* pixel, float* rgba);

// Half precision through the standard rounding, for the stand-in's own use.
uint16_t MetalFloatToHalf(float value);
float MetalHalfToFloat(uint16_t half);
