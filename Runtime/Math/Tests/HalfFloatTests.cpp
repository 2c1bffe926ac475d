#include "Runtime/Math/HalfFloat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// The value of a half pattern, computed from the binary16 definition.
double HalfValue(uint16_t h)
{
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    const double sign = (h & 0x8000) ? -1.0 : 1.0;
    if (exponent == 31)
        return mantissa ? NAN : sign * INFINITY;
    if (exponent == 0)
        return sign * std::ldexp(mantissa, -24);
    return sign * std::ldexp(1024 + mantissa, exponent - 25);
}

// Rounding to nearest with ties away from zero, by search over the sorted
// non-negative halves. 0x7C00 stands for 65536 as far as ties are concerned, so
// 65520 and above round to infinity.
uint16_t ReferenceFloatToHalf(float value)
{
    const uint16_t sign = std::signbit(value) ? 0x8000 : 0;
    const double magnitude = std::fabs(static_cast<double>(value));
    auto magnitudeOf = [](uint16_t h) { return h == 0x7C00 ? 65536.0 : HalfValue(h); };
    if (magnitude >= 65536.0)
        return sign | 0x7C00;
    // First pattern whose value exceeds the magnitude.
    uint16_t lo = 0, hi = 0x7C00;
    while (lo < hi)
    {
        const uint16_t mid = static_cast<uint16_t>((lo + hi) / 2);
        if (magnitudeOf(mid) > magnitude)
            hi = mid;
        else
            lo = static_cast<uint16_t>(mid + 1);
    }
    const uint16_t above = lo, below = static_cast<uint16_t>(lo - 1);
    const bool roundUp = magnitude - magnitudeOf(below) >= magnitudeOf(above) - magnitude;
    return sign | (roundUp ? above : below);
}

bool IsHalfNaN(uint16_t h)
{
    return (h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0;
}
} // namespace

TEST(HalfFloat, EveryPatternConvertsExactlyAndBack)
{
    for (uint32_t h = 0; h < 65536; ++h)
    {
        const uint16_t half = static_cast<uint16_t>(h);
        const float f = HalfToFloat(half);
        const double expected = HalfValue(half);
        if (std::isnan(expected))
            ASSERT_TRUE(std::isnan(f)) << std::hex << h;
        else
            ASSERT_EQ(static_cast<double>(f), expected) << std::hex << h;
        ASSERT_EQ(std::signbit(f), (h & 0x8000) != 0) << std::hex << h;
        // NaNs keep their payload, so every pattern comes back bit for bit.
        ASSERT_EQ(FloatToHalf(f), half) << std::hex << h;
    }
    EXPECT_EQ(HalfToFloat(1), std::ldexp(1.0f, -24));
}

TEST(HalfFloat, RoundingCases)
{
    struct Case
    {
        float value;
        uint16_t expected;
    };
    const float smallestSubnormal = std::ldexp(1.0f, -24);
    const Case cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65519.996f, 0x7BFF},
        {65520.0f, 0x7C00},
        {-65520.0f, 0xFC00},
        {1e10f, 0x7C00},
        {INFINITY, 0x7C00},
        {-INFINITY, 0xFC00},
        // Halfway between 1 and the next half rounds away from zero.
        {1.0f + std::ldexp(1.0f, -11), 0x3C01},
        {1.0f + std::ldexp(1.0f, -11) - std::ldexp(1.0f, -23), 0x3C00},
        // A mantissa carry moves to the next exponent.
        {2.0f - std::ldexp(1.0f, -12), 0x4000},
        {smallestSubnormal, 0x0001},
        {std::ldexp(1.0f, -25), 0x0001},
        {std::nextafter(std::ldexp(1.0f, -25), 0.0f), 0x0000},
        {-std::ldexp(1.0f, -26), 0x8000},
        // The largest subnormal rounding up to the smallest normal.
        {std::ldexp(1.0f, -14) - std::ldexp(1.0f, -25), 0x0400},
        {std::ldexp(1.0f, -14), 0x0400},
        {std::ldexp(1.0f, -14) * 1.5f, 0x0600},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FloatToHalf(c.value), c.expected) << c.value;
        EXPECT_EQ(ReferenceFloatToHalf(c.value), c.expected) << "reference " << c.value;
    }
}

TEST(HalfFloat, RoundingAgreesWithReferenceOverRandomFloats)
{
    std::mt19937 engine(31);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 200000; ++i)
    {
        // Exponents spread over the whole half range and a little beyond.
        uint32_t pattern = bits(engine);
        const uint32_t exponent = 95 + (pattern >> 23) % 56;
        pattern = (pattern & 0x807FFFFFu) | (exponent << 23);
        const float value = std::bit_cast<float>(pattern);
        ASSERT_EQ(FloatToHalf(value), ReferenceFloatToHalf(value)) << std::hex << pattern;
    }
}

TEST(HalfFloat, NaNsStayNaNs)
{
    const uint32_t nans[] = {0x7F800001u, 0x7F801FFFu, 0xFF800001u, 0x7FC00000u, 0x7F802000u, 0xFFFFFFFFu};
    for (uint32_t pattern : nans)
    {
        const uint16_t half = FloatToHalf(pattern);
        EXPECT_TRUE(IsHalfNaN(half)) << std::hex << pattern << " gave " << half;
        EXPECT_EQ((half & 0x8000) != 0, (pattern & 0x80000000u) != 0);
        EXPECT_TRUE(IsHalfNaN(FloatToHalfFast(std::bit_cast<float>(pattern))));
    }
    // A payload in the top mantissa bits is kept as it is.
    EXPECT_EQ(FloatToHalf(0x7F802000u), 0x7C01);
}

TEST(HalfFloat, ExponentTableAndFastPath)
{
    for (uint32_t index = 0; index < 512; ++index)
    {
        const uint32_t e = index & 0xFF;
        const uint16_t expected = (e >= 113 && e <= 141) ? static_cast<uint16_t>(((e - 112) << 10) | ((index & 0x100) ? 0x8000 : 0)) : 0;
        EXPECT_EQ(FloatToHalfExponentTable[index], expected) << index;
    }

    // The fast path equals the exact conversion wherever it applies; the low
    // mantissa bits are swept around the rounding boundary.
    const uint32_t lowBits[] = {0x0000, 0x0001, 0x0FFF, 0x1000, 0x1001, 0x1FFF};
    for (uint32_t sign : {0u, 0x80000000u})
        for (uint32_t e = 100; e <= 160; ++e)
            for (uint32_t high = 0; high < 1024; ++high)
                for (uint32_t low : lowBits)
                {
                    const uint32_t pattern = sign | (e << 23) | (high << 13) | low;
                    ASSERT_EQ(FloatToHalfFast(std::bit_cast<float>(pattern)), FloatToHalf(pattern)) << std::hex << pattern;
                }
    EXPECT_EQ(FloatToHalfFast(0.0f), 0);
    EXPECT_EQ(FloatToHalfFast(40000.0f), FloatToHalf(40000.0f));
}
