#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Vorbelt/Float4.h"

// The approximations every solver of the runtime computes with. Their constants
// and order of operations are fixed so that results agree between builds; they
// agree with exact arithmetic to float precision, not bit for bit across
// processors (the hardware estimates differ).
namespace vorbelt
{
namespace math
{
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.57079633f;
// Radians to turns.
constexpr float kTurnsPerRadian = 0.15915494f;

inline float fastRcp(float a)
{
    return First(Rcp(Splat(a)));
}

inline float fastRsqrt(float a)
{
    return First(Rsqrt(Splat(a)));
}

// d * rsqrt(d), with d = 0 giving 0.
inline float fastSqrt(float d)
{
    return d > 0.0f ? d * fastRsqrt(d) : 0.0f;
}

// The cosine of x turns. Adding and subtracting 2^23 with x's sign rounds x to
// its nearest integer.
inline float cosT(float x)
{
    const float big = x < 0.0f ? -8388608.0f : 8388608.0f;
    volatile float sum = x + big;
    const float n = sum - big;
    const float d = x - n;
    const float y = 0.25f - (d < 0.0f ? -d : d);
    const float y2 = y * y;
    return y * (6.283185f + y2 * (-41.34166f + y2 * (81.60182f + y2 * (-76.56862f + y2 * 39.657032f))));
}

inline float sinT(float x)
{
    return cosT(x - 0.25f);
}

// The arctangent polynomial on [-1, 1]; beyond it the complement of the
// arctangent of the reciprocal.
inline float fastAtan(float x)
{
    const float magnitude = x < 0.0f ? -x : x;
    if (magnitude <= 1.0f)
    {
        const float x2 = x * x;
        return x * (0.99999946f +
                    x2 * (-0.3332646f + x2 * (0.19881524f + x2 * (-0.13487266f + x2 * (0.08387136f + x2 * (-0.037013143f + x2 * 0.007862508f))))));
    }
    const float r = fastRcp(magnitude);
    const float r2 = r * r;
    const float inner =
        r * (0.99999946f + r2 * (-0.3332646f + r2 * (0.19881524f + r2 * (-0.13487266f + r2 * (0.08387136f + r2 * (-0.037013143f + r2 * 0.007862508f))))));
    const float outer = kHalfPi - inner;
    return x < 0.0f ? -outer : outer;
}

inline float fastAtan2(float y, float x)
{
    if (x > 0.0f)
        return fastAtan(y * fastRcp(x));
    if (x < 0.0f)
        return fastAtan(y * fastRcp(x)) + (y < 0.0f ? -kPi : kPi);
    if (y > 0.0f)
        return kHalfPi;
    return y < 0.0f ? -kHalfPi : 0.0f;
}

// atan(d / sqrt(1 - d^2)), as an arctangent of two arguments so that d = ±1
// gives ±pi/2.
inline float fastAsin(float d)
{
    return fastAtan2(d, fastSqrt(1.0f - d * d));
}

// acos(x) = atan(sqrt(1 - x^2) / x), plus pi for x < 0.
inline float fastAcos(float x)
{
    if (x == 0.0f)
        return kHalfPi;
    const float a = fastAtan(fastSqrt(1.0f - x * x) * fastRcp(x));
    return x < 0.0f ? a + kPi : a;
}

// b^4 as 2^(4 log2 b) with the runtime's polynomial logarithm and exponential.
inline float fastPow4(float b)
{
    uint32_t bits;
    std::memcpy(&bits, &b, sizeof(bits));
    const float e = static_cast<float>(static_cast<int32_t>((bits >> 23) & 0xFFu) - 127);
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float onePlusM;
    std::memcpy(&onePlusM, &mantissaBits, sizeof(onePlusM));
    const float m = onePlusM - 1.0f;
    const float log2b = e + m * (1.4379071f + m * (0.19438113f * m - 0.6322882f));
    float y = 4.0f * log2b;
    if (y < -127.0f)
        y = -127.0f;
    const float i = static_cast<float>(static_cast<int32_t>(y) - (y < static_cast<float>(static_cast<int32_t>(y)) ? 1 : 0));
    const float f = y - i;
    const int32_t exponent = static_cast<int32_t>(i) + 127;
    if (exponent <= 0)
        return 0.0f;
    if (exponent >= 255)
        return 3.40282347e38f;
    const uint32_t powerBits = static_cast<uint32_t>(exponent) << 23;
    float power;
    std::memcpy(&power, &powerBits, sizeof(power));
    return (0.31772992f * f * f + 0.6822701f * f + 1.0f) * power;
}

inline float4 ToFloat4(v4 a)
{
    float4 out;
    Store(out, a);
    return out;
}

inline float Clamp(float v, float low, float high)
{
    return v < low ? low : (v > high ? high : v);
}

// Normalises a vector's xyz by the reciprocal square root estimate; a zero
// vector is not guarded.
inline v4 Normalize3(v4 v)
{
    const v4 xyz = Select(_mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)), v, _mm_setzero_ps());
    return Mul(xyz, Rsqrt(Dot(xyz, xyz)));
}

inline float Length3(v4 v)
{
    const v4 xyz = Select(_mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)), v, _mm_setzero_ps());
    return fastSqrt(First(Dot(xyz, xyz)));
}

inline float Dot3(v4 a, v4 b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The shortest-arc rotation from a toward b, normalised:
// (cross(a, b), dot(a, b) + sqrt(|a|^2 |b|^2)).
inline v4 ShortestArc(v4 a, v4 b)
{
    const float w = Dot3(a, b) + fastSqrt(Dot3(a, a) * Dot3(b, b));
    const v4 c = Cross(a, b);
    return QuatNormalize(Set(c[0], c[1], c[2], w));
}
} // namespace math
} // namespace vorbelt
