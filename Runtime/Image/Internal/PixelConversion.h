#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Math/HalfFloat.h"

// Row converters of the blits: destination, source, pixel count. The integer
// formats meet in ARGB32 (bytes alpha, red, green, blue), the half and float
// formats in RGBAFloat; direct converters exist for the byte-order pairs and
// give what the two steps through ARGB32 give.
using PixelRowConverter = void (*)(uint8_t* destination, const uint8_t* source, int32_t count);

PixelRowConverter GetDirectPixelRowConverter(int32_t sourceFormat, int32_t destinationFormat);
PixelRowConverter GetToARGB32RowConverter(int32_t format);
PixelRowConverter GetFromARGB32RowConverter(int32_t format);
PixelRowConverter GetToRGBAFloatRowConverter(int32_t format);
PixelRowConverter GetFromRGBAFloatRowConverter(int32_t format);

// The scalar twin of the vectorised byte swap of the RGBA32/BGRA32 pair, which
// the tests compare against.
void SwapRedBlueRowScalar(uint8_t* destination, const uint8_t* source, int32_t count);

// One row sampler call (16.16 fixed point). sourceWidth bounds the column read
// beside the last one, which has weight zero there.
struct ScaleRowArgs
{
    uint8_t* destination;
    const uint8_t* source;
    const uint8_t* nextSource;
    int32_t count;
    uint32_t x;
    uint32_t xStep;
    uint32_t yFraction;
    int32_t sourceWidth;
};

// A pixel of 1 to 4 bytes as a little-endian word, and back.
inline uint32_t LoadPixelWord(const uint8_t* p, int32_t bytes)
{
    uint32_t word = 0;
    for (int32_t i = 0; i < bytes; ++i)
        word |= static_cast<uint32_t>(p[i]) << (8 * i);
    return word;
}
inline void StorePixelWord(uint8_t* p, int32_t bytes, uint32_t word)
{
    for (int32_t i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(word >> (8 * i));
}

// A half or float pixel's components as red, green, blue, alpha; those the
// format lacks read `missing`.
void LoadFloatingPixelRGBA(const uint8_t* pixel, int32_t format, float rgba[4], float missing);

// Float or half to 8 bits: negatives (and NaN) 0, above 1 taken as 1, else
// the truncation of v x 255 + 0.5.
inline uint8_t FloatToByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value > 1.0f)
        value = 1.0f;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

inline float ByteToFloat(uint8_t value)
{
    return static_cast<float>(value) * 0.003921569f;
}

// A float to half by dropping the low mantissa bits (no rounding).
uint16_t FloatToHalfTruncated(float value);

inline float LoadFloatComponent(const uint8_t* pixels, int32_t index)
{
    float value;
    std::memcpy(&value, pixels + 4 * index, 4);
    return value;
}
inline void StoreFloatComponent(uint8_t* pixels, int32_t index, float value)
{
    std::memcpy(pixels + 4 * index, &value, 4);
}
inline float LoadHalfComponent(const uint8_t* pixels, int32_t index)
{
    return HalfToFloat(static_cast<uint16_t>(pixels[2 * index] | (pixels[2 * index + 1] << 8)));
}
inline void StoreHalfBits(uint8_t* pixels, int32_t index, uint16_t half)
{
    pixels[2 * index] = static_cast<uint8_t>(half);
    pixels[2 * index + 1] = static_cast<uint8_t>(half >> 8);
}
inline void StoreHalfComponentTruncated(uint8_t* pixels, int32_t index, float value)
{
    StoreHalfBits(pixels, index, FloatToHalfTruncated(value));
}
