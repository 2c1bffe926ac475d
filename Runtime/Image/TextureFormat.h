#pragma once

#include <cstdint>

// Texture format numbers: a signed 32-bit number naming a pixel layout, stored
// in serialized data, so the numbers never change. Formats 0 to 61 have table
// entries; 1000 (ABGR32) is a CPU image layout only.
enum TextureFormat : int32_t
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatYUY2 = 21,
    kTexFormatRGBFloat = 23,
    kTexFormatBC6H = 24,
    kTexFormatBC7 = 25,
    kTexFormatBC4 = 26,
    kTexFormatBC5 = 27,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatTableCount = 62,
    kTexFormatABGR32 = 1000,
};

int32_t GetBytesPerPixel(int32_t format);
int32_t GetRowSize(int32_t width, int32_t format);
bool IsValidTextureFormat(int32_t format);
// 4 for the 4x4-block formats (sizes round up to multiples of 4), else 1.
int32_t GetTextureFormatBlockSize(int32_t format);
int32_t GetMinimumTextureSize(int32_t format);
bool IsCompressedTextureFormat(int32_t format);
bool IsHalfTextureFormat(int32_t format);
bool IsFloatTextureFormat(int32_t format);
bool IsHDRTextureFormat(int32_t format);
bool HasAlphaTextureFormat(int32_t format);
bool IsASTCTextureFormat(int32_t format);
// The side of an ASTC format's square block (4 to 12); 0 for other formats.
int32_t GetASTCBlockSide(int32_t format);
bool IsPVRTCTextureFormat(int32_t format);
// Render texture formats (a numbering of their own): 1 and 3 are depth.
bool IsDepthRTFormat(int32_t renderTextureFormat);
int32_t GetTextureDataPaddingBytes(int32_t format);
// Zero bytes an owned image keeps after its last row, so the bilinear samplers
// may read one pixel past the last row with zero weight.
constexpr int32_t GetImageAllocationPadding()
{
    return 16;
}
// The width or height a texture of that data size gets on the GPU, from the
// caps' non-power-of-two level.
int32_t GetGPUTextureSize(int32_t size, bool hasMips, int32_t format);
