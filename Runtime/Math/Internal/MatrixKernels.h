#pragma once

// The vector kernels of the matrix code, written once over a Simd4 form so the
// scalar form can be tested against the same references as the SSE form.

#include <cstddef>
#include <cstring>

namespace MatrixKernels
{
// out = a x b, column-major. Both inputs are loaded before out is written.
template <class S> inline void Multiply4x4(const float* a, const float* b, float* out)
{
    using F = typename S::Float4;
    const F a0 = S::Load(a + 0), a1 = S::Load(a + 4), a2 = S::Load(a + 8), a3 = S::Load(a + 12);
    const F b0 = S::Load(b + 0), b1 = S::Load(b + 4), b2 = S::Load(b + 8), b3 = S::Load(b + 12);
    auto column = [&](F bc)
    {
        F r = S::Mul(a0, S::template SplatLane<0>(bc));
        r = S::MulAdd(a1, S::template SplatLane<1>(bc), r);
        r = S::MulAdd(a2, S::template SplatLane<2>(bc), r);
        return S::MulAdd(a3, S::template SplatLane<3>(bc), r);
    };
    const F r0 = column(b0), r1 = column(b1), r2 = column(b2), r3 = column(b3);
    S::Store(out + 0, r0);
    S::Store(out + 4, r1);
    S::Store(out + 8, r2);
    S::Store(out + 12, r3);
}

// bc = b x c and abc = a x bc, each product in Multiply4x4's operation order
// (so bit for bit the two calls), bc kept in registers between them. All inputs
// are loaded before either output is written.
template <class S> inline void Multiply4x4Chain(const float* a, const float* b, const float* c, float* bc, float* abc)
{
    using F = typename S::Float4;
    const F b0 = S::Load(b + 0), b1 = S::Load(b + 4), b2 = S::Load(b + 8), b3 = S::Load(b + 12);
    const F c0 = S::Load(c + 0), c1 = S::Load(c + 4), c2 = S::Load(c + 8), c3 = S::Load(c + 12);
    const F a0 = S::Load(a + 0), a1 = S::Load(a + 4), a2 = S::Load(a + 8), a3 = S::Load(a + 12);
    auto column = [](F m0, F m1, F m2, F m3, F v)
    {
        F r = S::Mul(m0, S::template SplatLane<0>(v));
        r = S::MulAdd(m1, S::template SplatLane<1>(v), r);
        r = S::MulAdd(m2, S::template SplatLane<2>(v), r);
        return S::MulAdd(m3, S::template SplatLane<3>(v), r);
    };
    const F m0 = column(b0, b1, b2, b3, c0), m1 = column(b0, b1, b2, b3, c1);
    const F m2 = column(b0, b1, b2, b3, c2), m3 = column(b0, b1, b2, b3, c3);
    const F r0 = column(a0, a1, a2, a3, m0), r1 = column(a0, a1, a2, a3, m1);
    const F r2 = column(a0, a1, a2, a3, m2), r3 = column(a0, a1, a2, a3, m3);
    S::Store(bc + 0, m0);
    S::Store(bc + 4, m1);
    S::Store(bc + 8, m2);
    S::Store(bc + 12, m3);
    S::Store(abc + 0, r0);
    S::Store(abc + 4, r1);
    S::Store(abc + 8, r2);
    S::Store(abc + 12, r3);
}

// Strided 3-float transform: c0 x + c1 y + c2 z, plus c3 when withTranslation.
// Elements are copied in and out byte-wise: interleaved vertex data need not be
// aligned for floats, and only 12 bytes of each destination element are written.
template <class S, bool withTranslation>
inline void TransformStrided(const float* m, const void* source, size_t sourceStride, void* destination, size_t destinationStride,
                             int count)
{
    using F = typename S::Float4;
    const F c0 = S::Load(m + 0), c1 = S::Load(m + 4), c2 = S::Load(m + 8), c3 = S::Load(m + 12);
    const unsigned char* src = static_cast<const unsigned char*>(source);
    unsigned char* dst = static_cast<unsigned char*>(destination);
    for (int i = 0; i < count; ++i)
    {
        float p[3];
        std::memcpy(p, src, sizeof(p));
        F r = withTranslation ? S::MulAdd(c0, S::Splat(p[0]), c3) : S::Mul(c0, S::Splat(p[0]));
        r = S::MulAdd(c1, S::Splat(p[1]), r);
        r = S::MulAdd(c2, S::Splat(p[2]), r);
        float out[4];
        S::Store(out, r);
        std::memcpy(dst, out, sizeof(float) * 3);
        src += sourceStride;
        dst += destinationStride;
    }
}
} // namespace MatrixKernels
