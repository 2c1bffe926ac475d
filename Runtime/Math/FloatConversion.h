#pragma once

// Float and double to integer conversions for the cases C# leaves to the
// platform: truncation toward zero, values past the range saturate and NaN
// gives 0 (what ARM64 does). Converted bodies, bindings and data transfers
// convert through these, never through a bare cast, whose result for such
// values is undefined in C++.

#include <cmath>
#include <cstdint>
#include <limits>

namespace korva
{
template <typename Int, typename Real> constexpr Int SaturatingTruncate(Real value)
{
    static_assert(std::numeric_limits<Int>::is_integer && !std::numeric_limits<Real>::is_integer);
    if (value != value)
        return 0;
    // Both bounds are powers of two (or zero), exact in every floating type:
    // the lowest value is -2^(n-1) or 0, one past the highest 2^(n-1) or 2^n.
    constexpr Real kLowest = Real(std::numeric_limits<Int>::lowest());
    constexpr Real kPastHighest = Real(std::numeric_limits<Int>::max() / 2 + 1) * Real(2);
    if (value <= kLowest)
        return std::numeric_limits<Int>::lowest();
    if (value >= kPastHighest)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

constexpr int32_t SaturateToInt32(double value)
{
    return SaturatingTruncate<int32_t>(value);
}
constexpr int64_t SaturateToInt64(double value)
{
    return SaturatingTruncate<int64_t>(value);
}
constexpr uint32_t SaturateToUInt32(double value)
{
    return SaturatingTruncate<uint32_t>(value);
}
constexpr uint64_t SaturateToUInt64(double value)
{
    return SaturatingTruncate<uint64_t>(value);
}
constexpr int32_t SaturateToInt32(float value)
{
    return SaturatingTruncate<int32_t>(value);
}
constexpr int64_t SaturateToInt64(float value)
{
    return SaturatingTruncate<int64_t>(value);
}
constexpr uint32_t SaturateToUInt32(float value)
{
    return SaturatingTruncate<uint32_t>(value);
}
constexpr uint64_t SaturateToUInt64(float value)
{
    return SaturatingTruncate<uint64_t>(value);
}
// Double to float with IEEE rounding to nearest, ties to even: values past the
// largest float by less than half its ulp round to it (the usual shortest text
// of FLT_MAX, 3.4028235e38, is one), the rest of the way they overflow to the
// infinity of their sign. The bare cast is undefined outside the float range,
// so both ends are decided here; NaN stays NaN.
constexpr float NarrowToFloat(double value)
{
    constexpr double kFloatMax = double(std::numeric_limits<float>::max());
    // FLT_MAX plus half an ulp: the tie, which rounds to the even neighbour 2^128.
    constexpr double kFloatOverflow = 0x1.ffffffp127;
    if (value >= kFloatOverflow)
        return std::numeric_limits<float>::infinity();
    if (value <= -kFloatOverflow)
        return -std::numeric_limits<float>::infinity();
    if (value > kFloatMax)
        return std::numeric_limits<float>::max();
    if (value < -kFloatMax)
        return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}
} // namespace korva
