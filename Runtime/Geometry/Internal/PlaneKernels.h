#pragma once

// The packed-plane tests written once over a Simd4 form, so the scalar form is
// tested against the same cases as the vector form. The two operations Simd4 does
// not offer, absolute value and "any lane negative", are added here per form.

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Simd4.h"

#include <cmath>

namespace PlaneKernels
{
inline Simd4Scalar::Float4 Abs(Simd4Scalar::Float4 a)
{
    return {{std::fabs(a.v[0]), std::fabs(a.v[1]), std::fabs(a.v[2]), std::fabs(a.v[3])}};
}
inline bool AnyNegative(Simd4Scalar::Float4 a)
{
    return a.v[0] < 0.0f || a.v[1] < 0.0f || a.v[2] < 0.0f || a.v[3] < 0.0f;
}

#if KORVA_SIMD_HAS_SSE
inline Simd4Sse::Float4 Abs(Simd4Sse::Float4 a)
{
    return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)};
}
inline bool AnyNegative(Simd4Sse::Float4 a)
{
    return _mm_movemask_ps(_mm_cmplt_ps(a.v, _mm_setzero_ps())) != 0;
}
#endif

// normal . centre + d + |normal| . extent per plane of each group; stops at the
// first group where some plane has the whole box behind it.
template <class S> bool IntersectBox(const float* center, const float* extent, const PackedPlaneGroup* groups, int count)
{
    using F = typename S::Float4;
    const F cx = S::Splat(center[0]), cy = S::Splat(center[1]), cz = S::Splat(center[2]);
    const F ex = S::Splat(extent[0]), ey = S::Splat(extent[1]), ez = S::Splat(extent[2]);
    for (int g = 0; g < (count + 3) / 4; ++g)
    {
        const F nx = S::Load(groups[g].normalX), ny = S::Load(groups[g].normalY), nz = S::Load(groups[g].normalZ);
        const F distance = S::MulAdd(nz, cz, S::MulAdd(ny, cy, S::MulAdd(nx, cx, S::Load(groups[g].distance))));
        const F reach = S::MulAdd(Abs(nz), ez, S::MulAdd(Abs(ny), ey, S::Mul(Abs(nx), ex)));
        if (AnyNegative(S::Add(distance, reach)))
            return false;
    }
    return true;
}

template <class S> bool IntersectSphere(const float* center, float radius, const PackedPlaneGroup* groups, int count)
{
    using F = typename S::Float4;
    const F cx = S::Splat(center[0]), cy = S::Splat(center[1]), cz = S::Splat(center[2]);
    const F r = S::Splat(radius);
    for (int g = 0; g < (count + 3) / 4; ++g)
    {
        const F nx = S::Load(groups[g].normalX), ny = S::Load(groups[g].normalY), nz = S::Load(groups[g].normalZ);
        const F distance = S::MulAdd(nz, cz, S::MulAdd(ny, cy, S::MulAdd(nx, cx, S::Load(groups[g].distance))));
        if (AnyNegative(S::Add(distance, r)))
            return false;
    }
    return true;
}
} // namespace PlaneKernels
