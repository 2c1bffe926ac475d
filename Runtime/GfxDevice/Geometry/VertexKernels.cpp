#include "Runtime/GfxDevice/Geometry/VertexKernels.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Math/Matrix4x4.h"

namespace
{
// The matrix's columns, kept in registers.
struct KernelMatrix
{
    float c[4][4];
    explicit KernelMatrix(const float* m) { std::memcpy(c, m, sizeof(c)); }
    KernelMatrix() = default;
};

#if defined(__SSE2__)
inline float LoadFloat(const float* in)
{
    float value;
    std::memcpy(&value, in, sizeof(value));
    return value;
}

// Four lanes: column 0 x + column 1 y + column 2 z (+ column 3), lane 3 unused.
inline __m128 TransformLanes(const KernelMatrix& m, const float* in, bool point)
{
    __m128 r = _mm_mul_ps(_mm_loadu_ps(m.c[0]), _mm_set1_ps(LoadFloat(in)));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_loadu_ps(m.c[1]), _mm_set1_ps(LoadFloat(in + 1))));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_loadu_ps(m.c[2]), _mm_set1_ps(LoadFloat(in + 2))));
    return point ? _mm_add_ps(r, _mm_loadu_ps(m.c[3])) : r;
}

// Exactly 12 bytes: 8 then 4, so nothing past the three floats is written and
// later loads of them are served by whole stores.
inline void StoreThree(__m128 lanes, float* out)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(out), lanes);
    _mm_store_ss(out + 2, _mm_movehl_ps(lanes, lanes));
}

inline void TransformPoint(const KernelMatrix& m, const float* in, float* out)
{
    StoreThree(TransformLanes(m, in, true), out);
}

inline void TransformDirection(const KernelMatrix& m, const float* in, float* out)
{
    StoreThree(TransformLanes(m, in, false), out);
}
#else
inline void TransformPoint(const KernelMatrix& m, const float* in, float* out)
{
    for (int32_t r = 0; r < 3; ++r)
        out[r] = m.c[0][r] * in[0] + m.c[1][r] * in[1] + m.c[2][r] * in[2] + m.c[3][r];
}

inline void TransformDirection(const KernelMatrix& m, const float* in, float* out)
{
    for (int32_t r = 0; r < 3; ++r)
        out[r] = m.c[0][r] * in[0] + m.c[1][r] * in[1] + m.c[2][r] * in[2];
}
#endif

#if defined(__SSE2__)
// The matrix's four columns in registers.
struct Columns
{
    __m128 c[4];
};

inline Columns LoadColumns(const float* m)
{
    return {{_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)}};
}

template <int32_t Lane> inline __m128 Splat(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

// Column 0 x lane X + column 1 x lane X + 1 + column 2 x lane X + 2 of v.
template <int32_t X> inline __m128 Rotate(const Columns& m, __m128 v)
{
    __m128 r = _mm_mul_ps(m.c[0], Splat<X>(v));
    r = _mm_add_ps(r, _mm_mul_ps(m.c[1], Splat<X + 1>(v)));
    return _mm_add_ps(r, _mm_mul_ps(m.c[2], Splat<X + 2>(v)));
}

// Three floats at p: one 16-byte load where the fourth float is readable.
inline __m128 LoadThree(const uint8_t* p, bool wide)
{
    if (wide)
        return _mm_loadu_ps(reinterpret_cast<const float*>(p));
    const __m128 xy = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p)));
    return _mm_movelh_ps(xy, _mm_load_ss(reinterpret_cast<const float*>(p + 8)));
}

// Three floats at out: one 16-byte store where a later store of this vertex
// or the next one overwrites the fourth float, else exactly 12 bytes.
inline void StoreThree(uint8_t* out, __m128 v, bool wide)
{
    if (wide)
    {
        _mm_storeu_ps(reinterpret_cast<float*>(out), v);
        return;
    }
    _mm_storel_pi(reinterpret_cast<__m64*>(out), v);
    _mm_store_ss(reinterpret_cast<float*>(out + 8), _mm_movehl_ps(v, v));
}

// One vertex: the position at source, the normal 12 bytes later, the tangent
// at tangent; written packed as position, normal, tangent (w copied).
// readable: 16 bytes may be read at the position; more: the caller writes
// after this vertex's output (later output overwrites the overhang).
template <int32_t Kind>
inline void TransformOne(const Columns& m, const uint8_t* source, const uint8_t* tangent, uint8_t* out, bool readable, bool more)
{
    const __m128 p = LoadThree(source, Kind >= 1 || readable);
    StoreThree(out, _mm_add_ps(Rotate<0>(m, p), m.c[3]), Kind >= 1 || more);
    if constexpr (Kind >= 1)
    {
        // z, nx, ny, nz: inside the vertex, unlike a load at the normal.
        const __m128 n = _mm_loadu_ps(reinterpret_cast<const float*>(source + 8));
        StoreThree(out + 12, Rotate<1>(m, n), Kind == 2 || more);
    }
    if constexpr (Kind == 2)
    {
        const __m128 t = _mm_loadu_ps(reinterpret_cast<const float*>(tangent));
        const __m128 r = Rotate<0>(m, t);
        // x, y, z of the rotation and the source's w.
        _mm_storeu_ps(reinterpret_cast<float*>(out + 24), _mm_shuffle_ps(r, _mm_unpackhi_ps(r, t), _MM_SHUFFLE(3, 0, 1, 0)));
    }
}

template <int32_t Kind, uint32_t Extra>
void TransformStream(const uint8_t* source, const uint8_t* end, const uint8_t* extra, const Matrix4x4f& matrix, uint8_t* destination,
                     size_t stride, const uint8_t* tangent)
{
    constexpr size_t kWritten = Kind == 0 ? 12 : Kind == 1 ? 24 : 40;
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
        const __m128 p = _mm_loadu_ps(reinterpret_cast<const float*>(source));
        _mm_storeu_ps(reinterpret_cast<float*>(destination), _mm_add_ps(Rotate<0>(m, p), m.c[3]));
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
        Columns sum;
        const float* first = bones[indices[0]].m_Data;
        const __m128 w0 = _mm_set1_ps(weights[0]);
        for (int32_t j = 0; j < 4; ++j)
            sum.c[j] = _mm_mul_ps(_mm_loadu_ps(first + 4 * j), w0);
        for (int32_t b = 1; b < Bones; ++b)
        {
            const float* bone = bones[indices[b]].m_Data;
            const __m128 w = _mm_set1_ps(weights[b]);
            for (int32_t j = 0; j < 4; ++j)
                sum.c[j] = _mm_add_ps(sum.c[j], _mm_mul_ps(_mm_loadu_ps(bone + 4 * j), w));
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
#else
template <int32_t Kind, uint32_t Extra>
void TransformStream(const uint8_t* source, const uint8_t* end, const uint8_t* extra, const Matrix4x4f& matrix, uint8_t* destination,
                     size_t stride, const uint8_t* tangent)
{
    constexpr size_t kWritten = Kind == 0 ? 12 : Kind == 1 ? 24 : 40;
    const KernelMatrix m(matrix.m_Data);
    do
    {
        // Straight from the source into the destination: no staging copies
        // whose partial reloads would stall.
        float* out = reinterpret_cast<float*>(destination);
        TransformPoint(m, reinterpret_cast<const float*>(source), out);
        if constexpr (Kind >= 1)
            TransformDirection(m, reinterpret_cast<const float*>(source + 12), out + 3);
        if constexpr (Kind == 2)
        {
            TransformDirection(m, reinterpret_cast<const float*>(tangent), out + 6);
            std::memcpy(out + 9, tangent + 12, 4);
            tangent += stride;
        }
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
    const KernelMatrix m(matrix.m_Data);
    const float normal[3] = {-m.c[2][0], -m.c[2][1], -m.c[2][2]};
    const float tangent[4] = {m.c[0][0], m.c[0][1], m.c[0][2], -1.0f};
    do
    {
        float in[5];
        std::memcpy(in, source, 20);
        float position[3];
        TransformPoint(m, in, position);
        std::memcpy(destination, position, 12);
        uint8_t* at = destination + 12;
        if constexpr (Kind >= 1)
        {
            std::memcpy(at, normal, 12);
            at += 12;
        }
        std::memcpy(at, &color, 4);
        std::memcpy(at + 4, in + 3, 8);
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

template <int32_t Bones> KernelMatrix SkinMatrix(const Matrix4x4f* bones, const uint8_t*& influence)
{
    if constexpr (Bones == 1)
    {
        int32_t index;
        std::memcpy(&index, influence, 4);
        influence += 4;
        return KernelMatrix(bones[index].m_Data);
    }
    else
    {
        float weights[Bones];
        int32_t indices[Bones];
        std::memcpy(weights, influence, sizeof(weights));
        std::memcpy(indices, influence + sizeof(weights), sizeof(indices));
        influence += sizeof(weights) + sizeof(indices);
        KernelMatrix sum;
        const float* first = bones[indices[0]].m_Data;
        for (int32_t e = 0; e < 16; ++e)
            sum.c[e / 4][e % 4] = first[e] * weights[0];
        for (int32_t b = 1; b < Bones; ++b)
        {
            const float* bone = bones[indices[b]].m_Data;
            for (int32_t e = 0; e < 16; ++e)
                sum.c[e / 4][e % 4] += bone[e] * weights[b];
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
        const KernelMatrix m = SkinMatrix<Bones>(bones, influence);
        float in[10];
        float out[10];
        std::memcpy(in, source, kSize);
        TransformPoint(m, in, out);
        if constexpr (Channels >= 1)
            TransformDirection(m, in + 3, out + 3);
        if constexpr (Channels == 2)
        {
            TransformDirection(m, in + 6, out + 6);
            out[9] = in[9];
        }
        std::memcpy(destination, out, kSize);
        source += kSize;
        destination += kSize;
    } while (source < end);
}
#endif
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
KernelMatrix NormalMatrix(const Matrix4x4f& matrix, bool inverseTranspose)
{
    KernelMatrix m(matrix.m_Data);
    if (!inverseTranspose)
        return m;
    const float(&a)[4][4] = m.c;
    // a[column][row]; cofactors of the 3x3 part are the inverse transpose times the determinant.
    KernelMatrix out = m;
    const double det = static_cast<double>(a[0][0]) * (a[1][1] * a[2][2] - a[2][1] * a[1][2]) -
                       static_cast<double>(a[1][0]) * (a[0][1] * a[2][2] - a[2][1] * a[0][2]) +
                       static_cast<double>(a[2][0]) * (a[0][1] * a[1][2] - a[1][1] * a[0][2]);
    if (det == 0.0)
        return m;
    const float inv = static_cast<float>(1.0 / det);
    for (int32_t col = 0; col < 3; ++col)
    {
        for (int32_t row = 0; row < 3; ++row)
        {
            const int32_t c1 = (col + 1) % 3, c2 = (col + 2) % 3, r1 = (row + 1) % 3, r2 = (row + 2) % 3;
            out.c[col][row] = (a[c1][r1] * a[c2][r2] - a[c2][r1] * a[c1][r2]) * inv;
        }
    }
    return out;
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
    const KernelMatrix m(matrix.m_Data);
    const KernelMatrix n = NormalMatrix(matrix, (flags & kTransformInverseTransposeNormals) != 0);
    const float white = []
    {
        const uint32_t bits = 0xFFFFFFFFu;
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }();
    for (uint32_t v = 0; v < count; ++v, source += stride)
    {
        float in[4];
        float out[4];
        std::memcpy(in, source, 12);
        TransformPoint(m, in, out);
        std::memcpy(destination, out, 12);
        destination += 12;
        if (hasNormal)
        {
            std::memcpy(in, source + normalOffset, 12);
            TransformDirection(n, in, out);
            std::memcpy(destination, out, 12);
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
            std::memcpy(in, source + tangentOffset, 16);
            TransformDirection(m, in, out);
            out[3] = in[3];
            std::memcpy(destination, out, 16);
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
