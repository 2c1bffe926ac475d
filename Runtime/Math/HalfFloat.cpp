#include "Runtime/Math/HalfFloat.h"

namespace
{
constexpr uint32_t HalfBitsToFloatBits(uint32_t h)
{
    const uint32_t sign = (h & 0x8000u) << 16;
    const uint32_t exponent = (h >> 10) & 0x1Fu;
    const uint32_t mantissa = h & 0x3FFu;
    if (exponent == 31)
        return sign | 0x7F800000u | (mantissa << 13);
    if (exponent != 0)
        return sign | ((exponent + 112) << 23) | (mantissa << 13);
    if (mantissa == 0)
        return sign;
    // Subnormal half: normalise so the leading bit becomes the implicit one.
    uint32_t shifts = 0;
    while (((mantissa << shifts) & 0x200u) == 0)
        ++shifts;
    return sign | ((112 - shifts) << 23) | (((mantissa << shifts) & 0x1FFu) << 14);
}

constexpr std::array<uint32_t, 65536> BuildHalfToFloatTable()
{
    std::array<uint32_t, 65536> table{};
    for (uint32_t h = 0; h < 65536; ++h)
        table[h] = HalfBitsToFloatBits(h);
    return table;
}

constexpr std::array<uint16_t, 512> BuildFloatToHalfExponentTable()
{
    std::array<uint16_t, 512> table{};
    for (uint32_t e = 113; e <= 141; ++e)
    {
        table[e] = static_cast<uint16_t>((e - 112) << 10);
        table[e + 256] = static_cast<uint16_t>(((e - 112) << 10) + 0x8000u);
    }
    return table;
}
} // namespace

extern constexpr std::array<uint32_t, 65536> HalfToFloatTable = BuildHalfToFloatTable();
extern constexpr std::array<uint16_t, 512> FloatToHalfExponentTable = BuildFloatToHalfExponentTable();

uint16_t FloatToHalf(uint32_t a)
{
    const uint32_t sign = (a >> 16) & 0x8000u;
    uint32_t exponent = (a >> 23) & 0xFFu;
    uint32_t mantissa = a & 0x7FFFFFu;

    if (exponent < 113)
    {
        // Subnormal half or zero; below 2^-25 nothing rounds up to the smallest half.
        if (exponent < 102)
            return static_cast<uint16_t>(sign);
        const uint32_t shifted = (mantissa | 0x800000u) >> (113 - exponent);
        // A carry out of the mantissa gives the smallest normal half, as it should.
        return static_cast<uint16_t>(sign | ((shifted >> 13) + ((shifted >> 12) & 1u)));
    }

    if (exponent < 255)
    {
        if (mantissa & 0x1000u)
        {
            if (mantissa < 0x7FE000u)
            {
                mantissa += 0x2000u;
            }
            else
            {
                mantissa = 0;
                ++exponent;
            }
        }
        if (exponent - 112 < 31)
            return static_cast<uint16_t>(sign | ((exponent - 112) << 10) | (mantissa >> 13));
        return static_cast<uint16_t>(sign | 0x7C00u);
    }

    if (mantissa == 0)
        return static_cast<uint16_t>(sign | 0x7C00u);
    // A payload only in the low bits would leave the pattern of infinity.
    uint32_t payload = mantissa >> 13;
    if (payload == 0)
        payload = 0x200u;
    return static_cast<uint16_t>(sign | 0x7C00u | payload);
}
