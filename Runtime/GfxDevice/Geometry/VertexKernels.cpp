#include "Runtime/GfxDevice/Geometry/VertexKernels.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Math/CpuFeatures.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// Four floats in one register (SSE2), or plain floats elsewhere; the kernels
// below are written once over these.
#if defined(__SSE2__)
using Lanes = __m128;

inline Lanes LoadLanes(const uint8_t* p)
{
    return _mm_loadu_ps(reinterpret_cast<const float*>(p));
}
inline void StoreLanes(uint8_t* p, Lanes v)
{
    _mm_storeu_ps(reinterpret_cast<float*>(p), v);
}
inline Lanes Add(Lanes a, Lanes b)
{
    return _mm_add_ps(a, b);
}
inline Lanes Scale(Lanes a, float s)
{
    return _mm_mul_ps(a, _mm_set1_ps(s));
}
template <int32_t Lane> inline Lanes Splat(Lanes v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}
inline Lanes Mul(Lanes a, Lanes b)
{
    return _mm_mul_ps(a, b);
}
// x, y, z of r and w of t.
inline Lanes WithW(Lanes r, Lanes t)
{
    return _mm_shuffle_ps(r, _mm_unpackhi_ps(r, t), _MM_SHUFFLE(3, 0, 1, 0));
}
// Exactly 12 bytes each way: 8 then 4.
inline Lanes LoadExactThree(const uint8_t* p)
{
    const __m128 xy = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p)));
    return _mm_movelh_ps(xy, _mm_load_ss(reinterpret_cast<const float*>(p + 8)));
}
inline void StoreExactThree(uint8_t* p, Lanes v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
    _mm_store_ss(reinterpret_cast<float*>(p + 8), _mm_movehl_ps(v, v));
}
#else
struct Lanes
{
    float f[4];
};

inline Lanes LoadLanes(const uint8_t* p)
{
    Lanes v;
    std::memcpy(v.f, p, sizeof(v.f));
    return v;
}
inline void StoreLanes(uint8_t* p, Lanes v)
{
    std::memcpy(p, v.f, sizeof(v.f));
}
inline Lanes Add(Lanes a, Lanes b)
{
    return {{a.f[0] + b.f[0], a.f[1] + b.f[1], a.f[2] + b.f[2], a.f[3] + b.f[3]}};
}
inline Lanes Scale(Lanes a, float s)
{
    return {{a.f[0] * s, a.f[1] * s, a.f[2] * s, a.f[3] * s}};
}
template <int32_t Lane> inline Lanes Splat(Lanes v)
{
    return {{v.f[Lane], v.f[Lane], v.f[Lane], v.f[Lane]}};
}
inline Lanes Mul(Lanes a, Lanes b)
{
    return {{a.f[0] * b.f[0], a.f[1] * b.f[1], a.f[2] * b.f[2], a.f[3] * b.f[3]}};
}
inline Lanes WithW(Lanes r, Lanes t)
{
    return {{r.f[0], r.f[1], r.f[2], t.f[3]}};
}
inline Lanes LoadExactThree(const uint8_t* p)
{
    Lanes v{};
    std::memcpy(v.f, p, 12);
    return v;
}
inline void StoreExactThree(uint8_t* p, Lanes v)
{
    std::memcpy(p, v.f, 12);
}
#endif

// The matrix's four columns.
struct Columns
{
    Lanes c[4];
};

inline Columns LoadColumns(const float* m)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m);
    return {{LoadLanes(bytes), LoadLanes(bytes + 16), LoadLanes(bytes + 32), LoadLanes(bytes + 48)}};
}

// Column 0 x lane X + column 1 x lane X + 1 + column 2 x lane X + 2 of v.
template <int32_t X> inline Lanes Rotate(const Columns& m, Lanes v)
{
    return Add(Add(Mul(m.c[0], Splat<X>(v)), Mul(m.c[1], Splat<X + 1>(v))), Mul(m.c[2], Splat<X + 2>(v)));
}

// Three floats at p: one 16-byte load where the fourth float is readable.
inline Lanes LoadThree(const uint8_t* p, bool wide)
{
    return wide ? LoadLanes(p) : LoadExactThree(p);
}

// Three floats at out: one 16-byte store where a later store of this vertex
// or the next one overwrites the fourth float, else exactly 12 bytes.
inline void StoreThree(uint8_t* out, Lanes v, bool wide)
{
    if (wide)
        StoreLanes(out, v);
    else
        StoreExactThree(out, v);
}

// One vertex: the position at source, the normal 12 bytes later, the tangent
// at tangent; written packed as position, normal, tangent (w copied).
// readable: 16 bytes may be read at the position; more: the caller writes
// after this vertex's output (later output overwrites the overhang).
template <int32_t Kind>
inline void TransformOne(const Columns& m, const uint8_t* source, const uint8_t* tangent, uint8_t* out, bool readable, bool more)
{
    const Lanes p = LoadThree(source, Kind >= 1 || readable);
    StoreThree(out, Add(Rotate<0>(m, p), m.c[3]), Kind >= 1 || more);
    if constexpr (Kind >= 1)
    {
        // z, nx, ny, nz: inside the vertex, unlike a load at the normal.
        StoreThree(out + 12, Rotate<1>(m, LoadLanes(source + 8)), Kind == 2 || more);
    }
    if constexpr (Kind == 2)
    {
        const Lanes t = LoadLanes(tangent);
        StoreLanes(out + 24, WithW(Rotate<0>(m, t), t));
    }
}

#if KORVA_HAS_WIDE_LANE_KERNELS
// Bytes of eight three-float groups: eight packed positions, or four packed
// position and normal pairs.
constexpr size_t kWideBlock = 96;

// One output row of the matrix over x, y, z lanes: the row's three factors
// splatted and its translation (t), summed in the order of Rotate, the
// translation added last. Loaded once, before the loop: the output may alias
// the matrix as far as the compiler knows.
struct WideRow
{
    __m256 cx, cy, cz, t;
};

__attribute__((target("avx"))) inline WideRow LoadWideRow(const float* m, int32_t row, __m256 t)
{
    return {_mm256_set1_ps(m[row]), _mm256_set1_ps(m[4 + row]), _mm256_set1_ps(m[8 + row]), t};
}

__attribute__((target("avx"))) inline __m256 ApplyWideRow(const WideRow& r, __m256 x, __m256 y, __m256 z)
{
    const __m256 sum = _mm256_add_ps(_mm256_mul_ps(r.cx, x), _mm256_mul_ps(r.cy, y));
    return _mm256_add_ps(_mm256_add_ps(sum, _mm256_mul_ps(r.cz, z)), r.t);
}

// Packed 12-byte (Kind 0) or 24-byte (Kind 1) vertices, blocks of 96 bytes in
// and out, exactly. Each 128-bit half holds four groups (of x, y, z), which
// blends gather into x, y and z lanes (y and z rotated into x's order of
// groups), which gives bit for bit the four-lane kernel's results: the same
// products and sums in the same order, no fused multiply-add. A normal's lane
// adds -0, which leaves every value as it was. Blends run on every vector
// pipe, shuffles on fewer: the gather uses four of these where a transpose
// takes eleven.
template <int32_t Kind>
__attribute__((target("avx"))) void TransformPackedWide(const float* m, const uint8_t* source, uint8_t* destination, size_t blocks)
{
    const float nz = -0.0f;
    const float tx = m[12], ty = m[13], tz = m[14];
    // Lane order of groups: 0, 3, 2, 1 in each half, so positions sit in the even lanes.
    const __m256 tX = Kind == 0 ? _mm256_set1_ps(tx) : _mm256_setr_ps(tx, nz, tx, nz, tx, nz, tx, nz);
    const __m256 tY = Kind == 0 ? _mm256_set1_ps(ty) : _mm256_setr_ps(ty, nz, ty, nz, ty, nz, ty, nz);
    const __m256 tZ = Kind == 0 ? _mm256_set1_ps(tz) : _mm256_setr_ps(tz, nz, tz, nz, tz, nz, tz, nz);
    const WideRow rowX = LoadWideRow(m, 0, tX);
    const WideRow rowY = LoadWideRow(m, 1, tY);
    const WideRow rowZ = LoadWideRow(m, 2, tZ);
    for (size_t b = 0; b < blocks; ++b, source += kWideBlock, destination += kWideBlock)
    {
        const float* in = reinterpret_cast<const float*>(source);
        // Groups 0-3 in the low halves, 4-7 in the high ones: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3.
        const __m256 a = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(in)), _mm_loadu_ps(in + 12), 1);
        const __m256 b4 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(in + 4)), _mm_loadu_ps(in + 16), 1);
        const __m256 c = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(in + 8)), _mm_loadu_ps(in + 20), 1);
        // x0 x3 x2 x1; y1 y0 y3 y2 and z2 z1 z0 z3 rotated into that order.
        const __m256 x = _mm256_blend_ps(_mm256_blend_ps(a, b4, 0x44), c, 0x22);
        const __m256 y = _mm256_permute_ps(_mm256_blend_ps(_mm256_blend_ps(a, b4, 0x99), c, 0x44), _MM_SHUFFLE(0, 3, 2, 1));
        const __m256 z = _mm256_permute_ps(_mm256_blend_ps(_mm256_blend_ps(a, b4, 0x22), c, 0x99), _MM_SHUFFLE(1, 0, 3, 2));
        const __m256 ox = ApplyWideRow(rowX, x, y, z);
        // And back: y and z rotated to where the packed groups want them.
        const __m256 oy = _mm256_permute_ps(ApplyWideRow(rowY, x, y, z), _MM_SHUFFLE(2, 1, 0, 3));
        const __m256 oz = _mm256_permute_ps(ApplyWideRow(rowZ, x, y, z), _MM_SHUFFLE(1, 0, 3, 2));
        const __m256 r03 = _mm256_blend_ps(_mm256_blend_ps(ox, oy, 0x22), oz, 0x44);
        const __m256 r14 = _mm256_blend_ps(_mm256_blend_ps(ox, oy, 0x99), oz, 0x22);
        const __m256 r25 = _mm256_blend_ps(_mm256_blend_ps(ox, oy, 0x44), oz, 0x99);
        float* out = reinterpret_cast<float*>(destination);
        _mm256_storeu_ps(out, _mm256_permute2f128_ps(r03, r14, 0x20));
        _mm256_storeu_ps(out + 8, _mm256_blend_ps(r25, r03, 0xF0));
        _mm256_storeu_ps(out + 16, _mm256_permute2f128_ps(r14, r25, 0x31));
    }
}
#endif

template <int32_t Kind, uint32_t Extra>
void TransformStream(const uint8_t* source, const uint8_t* end, const uint8_t* extra, const Matrix4x4f& matrix, uint8_t* destination,
                     size_t stride, const uint8_t* tangent)
{
    constexpr size_t kWritten = Kind == 0 ? 12 : Kind == 1 ? 24 : 40;
#if KORVA_HAS_WIDE_LANE_KERNELS
    if constexpr (Kind <= 1 && Extra == 0)
    {
        if (stride == kWritten && HasWideFloatLanes())
        {
            const size_t blocks = static_cast<size_t>(end - source) / kWideBlock;
            TransformPackedWide<Kind>(matrix.m_Data, source, destination, blocks);
            source += blocks * kWideBlock;
            destination += blocks * kWideBlock;
            if (source >= end)
                return;
        }
    }
#endif
    const Columns m = LoadColumns(matrix.m_Data);
    do
    {
        const bool last = source + stride >= end;
        TransformOne<Kind>(m, source, tangent, destination, stride >= 16 || !last, Extra != 0 || !last);
        if constexpr (Kind == 2)
            tangent += stride;
        if constexpr (Extra != 0)
        {
            std::memcpy(destination + kWritten, extra, Extra);
            extra += stride;
        }
        destination += kWritten + Extra;
        source += stride;
    } while (source < end);
}

template <int32_t Kind>
void SpriteVertices(const uint8_t* source, const uint8_t* end, const Matrix4x4f& matrix, uint8_t* destination, uint32_t color)
{
    const Columns m = LoadColumns(matrix.m_Data);
    const float* c = matrix.m_Data;
    const float normal[3] = {-c[8], -c[9], -c[10]};
    const float tangent[4] = {c[0], c[1], c[2], -1.0f};
    do
    {
        // x, y, z, u: inside the 20-byte vertex; the colour overwrites the fourth float.
        StoreLanes(destination, Add(Rotate<0>(m, LoadLanes(source)), m.c[3]));
        uint8_t* at = destination + 12;
        if constexpr (Kind >= 1)
        {
            std::memcpy(at, normal, 12);
            at += 12;
        }
        std::memcpy(at, &color, 4);
        std::memcpy(at + 4, source + 12, 8);
        at += 12;
        if constexpr (Kind == 2)
        {
            std::memcpy(at, tangent, 16);
            at += 16;
        }
        destination = at;
        source += 20;
    } while (source < end);
}

template <int32_t Bones> inline Columns SkinColumns(const Matrix4x4f* bones, const uint8_t*& influence)
{
    if constexpr (Bones == 1)
    {
        int32_t index;
        std::memcpy(&index, influence, 4);
        influence += 4;
        return LoadColumns(bones[index].m_Data);
    }
    else
    {
        float weights[Bones];
        int32_t indices[Bones];
        std::memcpy(weights, influence, sizeof(weights));
        std::memcpy(indices, influence + sizeof(weights), sizeof(indices));
        influence += sizeof(weights) + sizeof(indices);
        Columns sum = LoadColumns(bones[indices[0]].m_Data);
        for (int32_t j = 0; j < 4; ++j)
            sum.c[j] = Scale(sum.c[j], weights[0]);
        for (int32_t b = 1; b < Bones; ++b)
        {
            const Columns bone = LoadColumns(bones[indices[b]].m_Data);
            for (int32_t j = 0; j < 4; ++j)
                sum.c[j] = Add(sum.c[j], Scale(bone.c[j], weights[b]));
        }
        return sum;
    }
}

template <int32_t Bones, int32_t Channels>
void SkinStream(const Matrix4x4f* bones, const uint8_t* source, const uint8_t* end, const void* influences, uint8_t* destination)
{
    constexpr size_t kSize = Channels == 0 ? 12 : Channels == 1 ? 24 : 40;
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    do
    {
        const Columns m = SkinColumns<Bones>(bones, influence);
        const bool last = source + kSize >= end;
        TransformOne<Channels>(m, source, source + 24, destination, !last, !last);
        source += kSize;
        destination += kSize;
    } while (source < end);
}
} // namespace

const TransformVerticesKernel kTransformVerticesKernels[3 * kTransformKernelExtraSteps] = {
    &TransformStream<0, 0>,  &TransformStream<0, 4>,  &TransformStream<0, 8>,  &TransformStream<0, 12>, &TransformStream<0, 16>,
    &TransformStream<0, 20>, &TransformStream<1, 0>,  &TransformStream<1, 4>,  &TransformStream<1, 8>,  &TransformStream<1, 12>,
    &TransformStream<1, 16>, &TransformStream<1, 20>, &TransformStream<2, 0>,  &TransformStream<2, 4>,  &TransformStream<2, 8>,
    &TransformStream<2, 12>, &TransformStream<2, 16>, &TransformStream<2, 20>,
};

TransformVerticesKernel GetTransformVerticesKernel(int32_t kind, uint32_t extraBytes)
{
    if (kind < 0 || kind > 2 || extraBytes > 20 || extraBytes % 4 != 0)
        return nullptr;
    return kTransformVerticesKernels[kind * kTransformKernelExtraSteps + static_cast<int32_t>(extraBytes / 4)];
}

void TransformSpriteVerticesNEON(const uint8_t* source, const uint8_t* end, const Matrix4x4f& matrix, uint8_t* destination, uint32_t color)
{
    SpriteVertices<0>(source, end, matrix, destination, color);
}

void TransformSpriteVerticesWithNormalNEON(const uint8_t* source, const uint8_t* end, const Matrix4x4f& matrix, uint8_t* destination,
                                           uint32_t color)
{
    SpriteVertices<1>(source, end, matrix, destination, color);
}

void TransformSpriteVerticesWithNormalAndTangentNEON(const uint8_t* source, const uint8_t* end, const Matrix4x4f& matrix,
                                                     uint8_t* destination, uint32_t color)
{
    SpriteVertices<2>(source, end, matrix, destination, color);
}

SkinVerticesKernel GetSkinVerticesKernel(int32_t bonesPerVertex, int32_t channels)
{
    static const SkinVerticesKernel s_Kernels[3][3] = {
        {&SkinStream<1, 0>, &SkinStream<1, 1>, &SkinStream<1, 2>},
        {&SkinStream<2, 0>, &SkinStream<2, 1>, &SkinStream<2, 2>},
        {&SkinStream<4, 0>, &SkinStream<4, 1>, &SkinStream<4, 2>},
    };
    const int32_t row = bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
    if (row < 0 || channels < 0 || channels > 2)
        return nullptr;
    return s_Kernels[row][channels];
}

namespace
{
// The normals' matrix of the generic loops: the 3x3 part, or its inverse
// transpose (a singular part gives the part itself).
Columns NormalMatrix(const Matrix4x4f& matrix, bool inverseTranspose)
{
    if (!inverseTranspose)
        return LoadColumns(matrix.m_Data);
    // a[column][row]; cofactors of the 3x3 part are the inverse transpose times the determinant.
    float a[4][4];
    std::memcpy(a, matrix.m_Data, sizeof(a));
    const double det = static_cast<double>(a[0][0]) * (a[1][1] * a[2][2] - a[2][1] * a[1][2]) -
                       static_cast<double>(a[1][0]) * (a[0][1] * a[2][2] - a[2][1] * a[0][2]) +
                       static_cast<double>(a[2][0]) * (a[0][1] * a[1][2] - a[1][1] * a[0][2]);
    if (det == 0.0)
        return LoadColumns(matrix.m_Data);
    const float inv = static_cast<float>(1.0 / det);
    float out[4][4];
    std::memcpy(out, a, sizeof(out));
    for (int32_t col = 0; col < 3; ++col)
    {
        for (int32_t row = 0; row < 3; ++row)
        {
            const int32_t c1 = (col + 1) % 3, c2 = (col + 2) % 3, r1 = (row + 1) % 3, r2 = (row + 2) % 3;
            out[col][row] = (a[c1][r1] * a[c2][r2] - a[c2][r1] * a[c1][r2]) * inv;
        }
    }
    return LoadColumns(&out[0][0]);
}
} // namespace

void TransformVertices(uint8_t* destination, const Matrix4x4f& matrix, uint32_t count, const uint8_t* source, int32_t normalOffset,
                       int32_t tangentOffset, size_t stride, const uint8_t* extraSource, uint32_t extraBytes, size_t extraStride,
                       uint32_t flags)
{
    if (count == 0)
        return;
    const bool hasNormal = normalOffset >= 0;
    const bool hasTangent = tangentOffset >= 0;
    const uint32_t extraWords = extraSource != nullptr ? extraBytes / 4 : 0;
    const bool fast = flags == 0 && (extraSource == nullptr || (extraStride == stride && extraBytes <= 20 && extraBytes % 4 == 0)) &&
                      (!hasNormal || normalOffset == 12) && (!hasTangent || hasNormal);
    if (fast)
    {
        const int32_t kind = hasTangent ? 2 : hasNormal ? 1 : 0;
        const TransformVerticesKernel kernel = GetTransformVerticesKernel(kind, extraSource != nullptr ? extraBytes : 0);
        kernel(source, source + static_cast<size_t>(count) * stride, extraSource, matrix, destination, stride,
               hasTangent ? source + tangentOffset : nullptr);
        return;
    }
    // Reads and writes of exactly the channels' bytes: the layout is the caller's.
    const Columns m = LoadColumns(matrix.m_Data);
    const Columns n = NormalMatrix(matrix, (flags & kTransformInverseTransposeNormals) != 0);
    const uint32_t white = 0xFFFFFFFFu;
    for (uint32_t v = 0; v < count; ++v, source += stride)
    {
        StoreExactThree(destination, Add(Rotate<0>(m, LoadExactThree(source)), m.c[3]));
        destination += 12;
        if (hasNormal)
        {
            StoreExactThree(destination, Rotate<0>(n, LoadExactThree(source + normalOffset)));
            destination += 12;
        }
        if ((flags & kTransformAddWhiteColor) != 0)
        {
            std::memcpy(destination, &white, 4);
            destination += 4;
        }
        if ((flags & kTransformAddZeroTexCoord) != 0)
        {
            std::memset(destination, 0, 8);
            destination += 8;
        }
        if (extraWords != 0)
        {
            std::memcpy(destination, extraSource + v * extraStride, extraWords * 4);
            destination += extraWords * 4;
        }
        if (hasTangent)
        {
            const Lanes t = LoadLanes(source + tangentOffset);
            StoreLanes(destination, WithW(Rotate<0>(m, t), t));
            destination += 16;
        }
    }
}

void TransformSpriteVertices(uint8_t* destination, const uint8_t* source, const uint8_t* end, const Matrix4x4f& matrix, uint32_t color,
                             bool withNormal, bool withTangent)
{
    if (source >= end)
        return;
    if (withNormal && withTangent)
        TransformSpriteVerticesWithNormalAndTangentNEON(source, end, matrix, destination, color);
    else if (withNormal)
        TransformSpriteVerticesWithNormalNEON(source, end, matrix, destination, color);
    else
        TransformSpriteVerticesNEON(source, end, matrix, destination, color);
}
