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

// The cosine of x turns, four at a time. Adding and subtracting 2^23 with x's
// sign rounds x to its nearest integer.
inline v4 CosT4(v4 x)
{
    const v4 signBit = Splat(-0.0f);
    const v4 big = _mm_or_ps(_mm_and_ps(x, signBit), Splat(8388608.0f));
    const v4 n = Sub(Add(x, big), big);
    const v4 y = Sub(Splat(0.25f), _mm_andnot_ps(signBit, Sub(x, n)));
    const v4 y2 = Mul(y, y);
    v4 p = Add(Splat(-76.56862f), Mul(y2, Splat(39.657032f)));
    p = Add(Splat(81.60182f), Mul(y2, p));
    p = Add(Splat(-41.34166f), Mul(y2, p));
    p = Add(Splat(6.283185f), Mul(y2, p));
    return Mul(y, p);
}

inline v4 SinT4(v4 x)
{
    return CosT4(Sub(x, Splat(0.25f)));
}

// The sine and the cosine of x turns from one polynomial evaluation: lane 0
// the sine (the cosine a quarter turn earlier), lane 1 the cosine.
inline v4 SinCosT(float x)
{
    return CosT4(Set(x - 0.25f, x, x, x));
}

inline float cosT(float x)
{
    return First(CosT4(Splat(x)));
}

inline float sinT(float x)
{
    return First(SinT4(Splat(x)));
}

// The arctangent polynomial on [-1, 1]; beyond it the complement of the
// arctangent of the reciprocal. Four at a time, without branches.
inline v4 Atan4(v4 x)
{
    const v4 signBit = Splat(-0.0f), one = Splat(1.0f);
    const v4 magnitude = _mm_andnot_ps(signBit, x);
    const v4 outside = _mm_cmpgt_ps(magnitude, one);
    // The reciprocal of a magnitude kept finite: an infinite argument gives pi/2.
    const v4 t = Select(outside, Rcp(_mm_min_ps(magnitude, Splat(1e30f))), magnitude);
    const v4 t2 = Mul(t, t);
    v4 p = Add(Splat(-0.037013143f), Mul(t2, Splat(0.007862508f)));
    p = Add(Splat(0.08387136f), Mul(t2, p));
    p = Add(Splat(-0.13487266f), Mul(t2, p));
    p = Add(Splat(0.19881524f), Mul(t2, p));
    p = Add(Splat(-0.3332646f), Mul(t2, p));
    p = Add(Splat(0.99999946f), Mul(t2, p));
    p = Mul(t, p);
    const v4 r = Select(outside, Sub(Splat(kHalfPi), p), p);
    return _mm_or_ps(r, _mm_and_ps(x, signBit));
}

inline float fastAtan(float x)
{
    return First(Atan4(Splat(x)));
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

// fastAcos four at a time, lane by lane the same operations.
inline v4 Acos4(v4 x)
{
    const v4 zero = _mm_setzero_ps();
    const v4 d = Sub(Splat(1.0f), Mul(x, x));
    const v4 root = _mm_and_ps(_mm_cmpgt_ps(d, zero), Mul(d, Rsqrt(d)));
    const v4 a = Atan4(Mul(root, Rcp(x)));
    const v4 turned = Select(_mm_cmplt_ps(x, zero), Add(a, Splat(kPi)), a);
    return Select(_mm_cmpeq_ps(x, zero), Splat(kHalfPi), turned);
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
