#pragma once

// Conversion between 16-bit floats (IEEE 754 binary16, "half") and 32-bit
// floats. Both tables are built at compile time, so they are complete before
// any code, static initialisers included, can read them.

#include <array>
#include <bit>
#include <cstdint>

// Indexed by a half's bit pattern: the bit pattern of the equal float.
extern const std::array<uint32_t, 65536> HalfToFloatTable;

// Indexed by the top 9 bits of a float (sign and exponent): for float exponents
// 113 to 141 the half's sign and exponent bits, else 0, which tells the fast
// path to fall back to FloatToHalf.
extern const std::array<uint16_t, 512> FloatToHalfExponentTable;

// Exact conversion of a float's bit pattern, rounding to nearest with ties away
// from zero. Too large values give infinity; a NaN stays a NaN with the top 10
// bits of its payload, and gets the quiet bit when those are all zero.
uint16_t FloatToHalf(uint32_t floatBits);

inline uint16_t FloatToHalf(float value)
{
    return FloatToHalf(std::bit_cast<uint32_t>(value));
}

inline float HalfToFloat(uint16_t half)
{
    return std::bit_cast<float>(HalfToFloatTable[half]);
}

// The table path for bulk conversion (vertex data, textures): one lookup and a
// rounding add for the common exponents, FloatToHalf for the rest. A float that
// compares equal to zero gives 0.
inline uint16_t FloatToHalfFast(float value)
{
    if (value == 0.0f)
        return 0;
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint16_t exponent = FloatToHalfExponentTable[bits >> 23];
    if (exponent == 0)
        return FloatToHalf(bits);
    return static_cast<uint16_t>(exponent + (((bits & 0x7FFFFFu) + 0x1000u) >> 13));
}
