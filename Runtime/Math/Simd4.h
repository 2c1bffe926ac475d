#pragma once

// Four-wide float arithmetic behind one seam. Each form is a struct of static
// operations on its own Float4, so kernels can be written once as templates and
// the scalar form stays testable on machines that have SSE. `Simd4` is the form
// the engine uses, picked at compile time; define KORVA_SIMD_SCALAR to force the
// scalar form.

#if defined(__SSE2__) || defined(_M_X64)
#include <immintrin.h>
#define KORVA_SIMD_HAS_SSE 1
#else
#define KORVA_SIMD_HAS_SSE 0
#endif

struct Simd4Scalar
{
    struct Float4
    {
        float v[4];
    };

    // Unaligned load and store of four floats.
    static Float4 Load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
    static void Store(float* p, Float4 a)
    {
        p[0] = a.v[0];
        p[1] = a.v[1];
        p[2] = a.v[2];
        p[3] = a.v[3];
    }
    static Float4 Splat(float s) { return {{s, s, s, s}}; }
    // Every lane set to lane L of a.
    template <int L> static Float4 SplatLane(Float4 a) { return {{a.v[L], a.v[L], a.v[L], a.v[L]}}; }
    static Float4 Add(Float4 a, Float4 b) { return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}}; }
    static Float4 Mul(Float4 a, Float4 b) { return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}}; }
    // a * b + c per lane.
    static Float4 MulAdd(Float4 a, Float4 b, Float4 c)
    {
        return {{a.v[0] * b.v[0] + c.v[0], a.v[1] * b.v[1] + c.v[1], a.v[2] * b.v[2] + c.v[2], a.v[3] * b.v[3] + c.v[3]}};
    }
};

#if KORVA_SIMD_HAS_SSE
struct Simd4Sse
{
    struct Float4
    {
        __m128 v;
    };

    static Float4 Load(const float* p) { return {_mm_loadu_ps(p)}; }
    static void Store(float* p, Float4 a) { _mm_storeu_ps(p, a.v); }
    static Float4 Splat(float s) { return {_mm_set1_ps(s)}; }
    template <int L> static Float4 SplatLane(Float4 a) { return {_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(L, L, L, L))}; }
    static Float4 Add(Float4 a, Float4 b) { return {_mm_add_ps(a.v, b.v)}; }
    static Float4 Mul(Float4 a, Float4 b) { return {_mm_mul_ps(a.v, b.v)}; }
    // Fused where the target has FMA; a multiply and an add otherwise.
    static Float4 MulAdd(Float4 a, Float4 b, Float4 c)
    {
#if defined(__FMA__)
        return {_mm_fmadd_ps(a.v, b.v, c.v)};
#else
        return {_mm_add_ps(_mm_mul_ps(a.v, b.v), c.v)};
#endif
    }
};
#endif

#if KORVA_SIMD_HAS_SSE && !defined(KORVA_SIMD_SCALAR)
using Simd4 = Simd4Sse;
#else
using Simd4 = Simd4Scalar;
#endif
