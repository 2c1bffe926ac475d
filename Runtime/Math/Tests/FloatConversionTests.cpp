/*
 * Checks the saturating conversions to four integer types, and the narrowing from double to float,
 * against expectations written out by hand. One table of values drives two tests: the first passes
 * each double as it stands, the second passes it as a float and skips rows a float can't hold.
 * Narrowing has its own tests, which concentrate on rounding and overflow near the largest float.
 */
#include "Runtime/Math/FloatConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kTwo31 = 2147483648.0;
constexpr double kTwo63 = 9223372036854775808.0;

// One input with its expected result per target type: cut towards zero, then clamped to the range.
// So -2.75 gives -2 for the signed types and 0 for the unsigned ones, and 2^31 clamps only for
// int32_t.
struct ConversionRow
{
    double value;
    int32_t int32;
    int64_t int64;
    uint32_t uint32;
    uint64_t uint64;
};

// NaN, both infinities, the edges of each range and values just inside them.
const ConversionRow kConversionRows[] = {
    {kNaN, 0, 0, 0, 0},
    {kInfinity, INT32_MAX, INT64_MAX, UINT32_MAX, UINT64_MAX},
    {-kInfinity, INT32_MIN, INT64_MIN, 0, 0},
    {kTwo31, INT32_MAX, 2147483648ll, 2147483648u, 2147483648ull},
    {-kTwo31 - 1, INT32_MIN, -2147483649ll, 0, 0},
    {kTwo63, INT32_MAX, INT64_MAX, UINT32_MAX, 9223372036854775808ull},
    {-2.75, -2, -2, 0, 0},
    {2147483647.5, INT32_MAX, 2147483647ll, 2147483647u, 2147483647ull},
    {4294967296.0, INT32_MAX, 4294967296ll, UINT32_MAX, 4294967296ull},
    {18446744073709551616.0, INT32_MAX, INT64_MAX, UINT32_MAX, UINT64_MAX},
};

TEST(FloatConversion, DoublesSaturateAndNaNGivesZero)
{
    for (const ConversionRow& row : kConversionRows)
    {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(row.int32, korva::SaturateToInt32(row.value));
        EXPECT_EQ(row.int64, korva::SaturateToInt64(row.value));
        EXPECT_EQ(row.uint32, korva::SaturateToUInt32(row.value));
        EXPECT_EQ(row.uint64, korva::SaturateToUInt64(row.value));
    }
}

TEST(FloatConversion, DoubleToFloatIsInfiniteBeyondTheRange)
{
    constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(korva::NarrowToFloat(1e300), kFloatInfinity);
    EXPECT_EQ(korva::NarrowToFloat(-1e39), -kFloatInfinity);
    EXPECT_EQ(korva::NarrowToFloat(kInfinity), kFloatInfinity);
    EXPECT_EQ(korva::NarrowToFloat(double(std::numeric_limits<float>::max())), std::numeric_limits<float>::max());
    EXPECT_EQ(korva::NarrowToFloat(0.1), 0.1f);
    EXPECT_TRUE(std::isnan(korva::NarrowToFloat(kNaN)));
}

// IEEE rounding at the top of the range: within half an ulp of FLT_MAX the
// value rounds to it, the tie and beyond overflow.
TEST(FloatConversion, DoubleToFloatRoundsToTheLargestFloatWithinHalfAnUlp)
{
    constexpr float kFloatMax = std::numeric_limits<float>::max();
    constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();
    struct NarrowRow
    {
        double value;
        float expected;
    };
    // FLT_MAX is 0x1.fffffep127 and the tie above it 0x1.ffffffp127; the third row is the last
    // double below that tie. The final two rows are ordinary rounding: 0x1.fffffdp127 is a tie
    // that goes to the even mantissa, and 0x1.0000018p0 lies nearer its upper neighbour.
    const NarrowRow rows[] = {
        {3.4028235e38, kFloatMax},         {-3.4028235e38, -kFloatMax},        {0x1.fffffefffffffp127, kFloatMax},
        {0x1.ffffffp127, kFloatInfinity},  {-0x1.ffffffp127, -kFloatInfinity}, {3.4028236e38, kFloatInfinity},
        {0x1.fffffdp127, 0x1.fffffcp127f}, {0x1.0000018p0, 0x1.000002p0f},
    };
    for (const NarrowRow& row : rows)
    {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(korva::NarrowToFloat(row.value), row.expected);
    }
}

// The same rows as floats where the float holds the value exactly.
TEST(FloatConversion, FloatsSaturateAndNaNGivesZero)
{
    for (const ConversionRow& row : kConversionRows)
    {
        const float value = float(row.value);
        // 2147483647.5 becomes 2^31 as a float, so its expected integers no longer apply. NaN
        // needs the exemption because it differs from itself and would be skipped.
        if (!std::isnan(row.value) && double(value) != row.value)
            continue;
        SCOPED_TRACE(row.value);
        EXPECT_EQ(row.int32, korva::SaturateToInt32(value));
        EXPECT_EQ(row.int64, korva::SaturateToInt64(value));
        EXPECT_EQ(row.uint32, korva::SaturateToUInt32(value));
        EXPECT_EQ(row.uint64, korva::SaturateToUInt64(value));
    }
}

// Also requires both functions to be usable in constant expressions. Rounding down would give -1
// for -0.5.
static_assert(korva::SaturateToInt32(-0.5) == 0 && korva::SaturateToUInt64(0.999) == 0, "truncation toward zero");
} // namespace
