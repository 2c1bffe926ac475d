#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace vorbelt
{
// Every vector of the runtime: four floats, 16-byte aligned. Translations carry
// w = 0 and scales w = 1; quaternions are (x, y, z, w), w the scalar part.
struct alignas(16) float4
{
    float x, y, z, w;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};
static_assert(sizeof(float4) == 16, "a vector is four floats");

namespace math
{
#if defined(__SSE2__)
using v4 = __m128;
inline v4 Load(const float4& a)
{
    return _mm_load_ps(&a.x);
}
inline void Store(float4& out, v4 a)
{
    _mm_store_ps(&out.x, a);
}
inline v4 Set(float x, float y, float z, float w)
{
    return _mm_setr_ps(x, y, z, w);
}
inline v4 Splat(float a)
{
    return _mm_set1_ps(a);
}
inline v4 Add(v4 a, v4 b)
{
    return _mm_add_ps(a, b);
}
inline v4 Sub(v4 a, v4 b)
{
    return _mm_sub_ps(a, b);
}
inline v4 Mul(v4 a, v4 b)
{
    return _mm_mul_ps(a, b);
}
template <int X, int Y, int Z, int W> inline v4 Swizzle(v4 a)
{
    return _mm_shuffle_ps(a, a, _MM_SHUFFLE(W, Z, Y, X));
}
inline v4 Dot(v4 a, v4 b)
{
    const v4 m = _mm_mul_ps(a, b);
    const v4 s = _mm_add_ps(m, Swizzle<1, 0, 3, 2>(m));
    return _mm_add_ps(s, Swizzle<2, 3, 0, 1>(s));
}
inline float First(v4 a)
{
    return _mm_cvtss_f32(a);
}
// Estimates refined by two Newton steps each: full float precision without a
// division or a square root.
inline v4 Rcp(v4 a)
{
    const v4 two = _mm_set1_ps(2.0f);
    v4 r = _mm_rcp_ps(a);
    r = _mm_mul_ps(r, _mm_sub_ps(two, _mm_mul_ps(a, r)));
    return _mm_mul_ps(r, _mm_sub_ps(two, _mm_mul_ps(a, r)));
}
inline v4 Rsqrt(v4 a)
{
    const v4 half = _mm_set1_ps(0.5f), threeHalves = _mm_set1_ps(1.5f);
    const v4 halfA = _mm_mul_ps(a, half);
    v4 r = _mm_rsqrt_ps(a);
    r = _mm_mul_ps(r, _mm_sub_ps(threeHalves, _mm_mul_ps(halfA, _mm_mul_ps(r, r))));
    return _mm_mul_ps(r, _mm_sub_ps(threeHalves, _mm_mul_ps(halfA, _mm_mul_ps(r, r))));
}
// Components whose magnitude is below 1e-9 become 1, so dividing by a scale of 0
// gives no infinity.
inline v4 SafeScale(v4 s)
{
    const v4 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), s);
    const v4 tiny = _mm_cmplt_ps(magnitude, _mm_set1_ps(1e-9f));
    return _mm_or_ps(_mm_and_ps(tiny, _mm_set1_ps(1.0f)), _mm_andnot_ps(tiny, s));
}
// Negates q when the dot product with r has its sign bit set.
inline v4 SignCorrect(v4 q, v4 r)
{
    const v4 sign = _mm_and_ps(Dot(r, q), _mm_set1_ps(-0.0f));
    return _mm_xor_ps(q, sign);
}
inline v4 Conjugate(v4 q)
{
    return _mm_xor_ps(q, _mm_setr_ps(-0.0f, -0.0f, -0.0f, 0.0f));
}
// Hamilton product a * b (b applied first).
inline v4 QuatMul(v4 a, v4 b)
{
    const v4 aw = Swizzle<3, 3, 3, 3>(a), ax = Swizzle<0, 0, 0, 0>(a), ay = Swizzle<1, 1, 1, 1>(a), az = Swizzle<2, 2, 2, 2>(a);
    v4 r = _mm_mul_ps(aw, b);
    r = _mm_add_ps(r, _mm_mul_ps(ax, _mm_xor_ps(Swizzle<3, 2, 1, 0>(b), _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f))));
    r = _mm_add_ps(r, _mm_mul_ps(ay, _mm_xor_ps(Swizzle<2, 3, 0, 1>(b), _mm_setr_ps(0.0f, 0.0f, -0.0f, -0.0f))));
    return _mm_add_ps(r, _mm_mul_ps(az, _mm_xor_ps(Swizzle<1, 0, 3, 2>(b), _mm_setr_ps(-0.0f, 0.0f, 0.0f, -0.0f))));
}
// Cross product of the xyz parts; w is 0.
inline v4 Cross(v4 a, v4 b)
{
    const v4 r = _mm_sub_ps(_mm_mul_ps(a, Swizzle<1, 2, 0, 3>(b)), _mm_mul_ps(Swizzle<1, 2, 0, 3>(a), b));
    return Swizzle<1, 2, 0, 3>(r);
}
inline v4 Select(v4 mask, v4 a, v4 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}
// All bits set in one lane, clear in the others.
inline v4 LaneMask(int lane)
{
    return _mm_castsi128_ps(_mm_setr_epi32(lane == 0 ? -1 : 0, lane == 1 ? -1 : 0, lane == 2 ? -1 : 0, lane == 3 ? -1 : 0));
}
inline bool IsZero(v4 a)
{
    return _mm_movemask_ps(_mm_cmpeq_ps(a, _mm_setzero_ps())) == 0xF;
}
#else
#error "the animation runtime's vector arithmetic needs SSE2"
#endif

// Rotates v (w = 0) by the unit quaternion q.
inline v4 QuatRotate(v4 q, v4 v)
{
    const v4 t = Cross(q, v);
    const v4 t2 = Add(t, t);
    return Add(v, Add(Mul(Swizzle<3, 3, 3, 3>(q), t2), Cross(q, t2)));
}

// q times the reciprocal square root of its squared length. A quaternion of
// zero length has no direction: it becomes the identity instead of non-finite
// components that would reach the transforms.
inline v4 QuatNormalize(v4 q)
{
    const v4 lengthSquared = Dot(q, q);
    if (IsZero(lengthSquared))
        return Set(0.0f, 0.0f, 0.0f, 1.0f);
    return Mul(q, Rsqrt(lengthSquared));
}
} // namespace math
} // namespace vorbelt
