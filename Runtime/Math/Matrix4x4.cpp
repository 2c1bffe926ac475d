/*
 * Builds, multiplies, inverts and classifies 4x4 float matrices, stored column-major with the
 * translation in elements 12 to 14. Plain products end in the Simd4 kernel, while the chained
 * product goes through a function pointer that its first call sets to the AVX or the Simd4 form.
 * There are two inverses: a pivoting elimination for general matrices and a cheaper cofactor form
 * for matrices whose last row is (0, 0, 0, 1). Both write a zero matrix and return false when they
 * reject their input.
 */
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/CpuFeatures.h"
#include "Runtime/Math/Internal/MatrixKernels.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd4.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
constexpr float kIdentity4x4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

constinit const Matrix4x4f Matrix4x4f::identity(kIdentity4x4);

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    SetFromMatrix3x3(m);
}

// Takes p as having w = 1 and leaves the last row out, so there is no perspective divide.
Vector3f Matrix4x4f::MultiplyPoint3(const Vector3f& p) const
{
    return {m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
            m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
            m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]};
}

// The translation column is left out, which suits directions and offsets rather than positions.
Vector3f Matrix4x4f::MultiplyVector3(const Vector3f& v) const
{
    return {m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z, m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
            m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z};
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    Get(0, 3) = t.x;
    Get(1, 3) = t.y;
    Get(2, 3) = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    SetPositionAndOrthoNormalBasis(Vector3f(), a, b, c);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // The vectors become rows here, where SetBasis makes them columns. For an orthonormal basis
    // this gives the inverse rotation.
    SetIdentity();
    for (int col = 0; col < 3; ++col)
    {
        Get(0, col) = a[col];
        Get(1, col) = b[col];
        Get(2, col) = c[col];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    const Vector3f columns[4] = {x, y, z, position};
    for (int col = 0; col < 4; ++col)
    {
        Get(0, col) = columns[col].x;
        Get(1, col) = columns[col].y;
        Get(2, col) = columns[col].z;
        Get(3, col) = col == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    // The rotation has to come first: the position then replaces whatever the conversion left in
    // the last column.
    QuaternionToMatrix(rotation, *this);
    Get(0, 3) = position.x;
    Get(1, 3) = position.y;
    Get(2, 3) = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    SetTR(position, rotation);
    // Scaling the columns of the rotation makes the scale act before the rotation. Column 3 is not
    // touched, so the position is not scaled.
    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) *= scale.x;
        Get(row, 1) *= scale.y;
        Get(row, 2) *= scale.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromMatrix3x3(const Matrix3x3f& m)
{
    SetIdentity();
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            Get(row, col) = m.Get(row, col);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar)
{
    // The float operations in this order, so results match other code that builds
    // the same matrices bit for bit.
    const float angle = fieldOfViewDegrees * 0.5f / 360.0f * 2.0f * 3.1415927f;
    // The angle is half the vertical field of view in radians: 60 degrees gives a cotangent of
    // about 1.732.
    const float cotangent = std::cos(angle) / std::sin(angle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Must follow SetPerspectiveCotan, which clears the matrix and puts the undivided cotangent
    // here. Only x depends on the aspect.
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    std::fill(m_Data, m_Data + 16, 0.0f);
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    // With w = -z these two terms take z = -zNear to depth -1 and z = -zFar to 1. For near 1 and
    // far 3 they are -2 and -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3. Equal planes would
    // divide by zero.
    Get(2, 2) = (zNear + zFar) / (zNear - zFar);
    Get(2, 3) = 2.0f * zNear * zFar / (zNear - zFar);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::fill(m_Data, m_Data + 16, 0.0f);
    // Each axis gets a scale and an offset that map its range to -1..1. For left 0 and right 10
    // they are 0.2 and -1, so x = 0 gives -1 and x = 10 gives 1. The two bounds of an axis must
    // differ.
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

// Note the parameter order: top comes before bottom here, the reverse of SetOrtho.
Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    std::fill(m_Data, m_Data + 16, 0.0f);
    Get(0, 0) = 2.0f * zNear / (right - left);
    // These two terms in column 2 are zero for a symmetric frustum and shift the centre of an
    // off-centre one.
    Get(0, 2) = (left + right) / (right - left);
    Get(1, 1) = 2.0f * zNear / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(zNear + zFar) / (zFar - zNear);
    Get(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

// Replaces the near and far planes of an existing projection while keeping its view shape. oldNear
// must be the near plane the matrix was built with, because the side planes are recovered from it.
Matrix4x4f& Matrix4x4f::AdjustDepthRange(float oldNear, float newNear, float newFar)
{
    // A last row of (0, 0, 0, 1) marks an orthographic matrix, whose sides do not depend on the
    // near plane, so only the two depth terms change.
    if (Get(3, 0) == 0.0f && Get(3, 1) == 0.0f && Get(3, 2) == 0.0f && Get(3, 3) == 1.0f)
    {
        Get(2, 2) = -2.0f / (newFar - newNear);
        Get(2, 3) = -(newNear + newFar) / (newFar - newNear);
        return *this;
    }

    // Undoes SetFrustum. For left -1, right 3 and near 1, elements (0, 0) and (0, 2) are both 0.5:
    // the width is 4, right is 4 * 1.5 * 0.5 = 3 and left is 4 * (0.75 - 1) = -1.
    const float width = 2.0f * oldNear / Get(0, 0);
    const float height = 2.0f * oldNear / Get(1, 1);
    float right = width * (Get(0, 2) + 1.0f) * 0.5f;
    // The halving and the subtraction run in double because of the unsuffixed literals; float
    // literals could change the rounding.
    float left = width * static_cast<float>((Get(0, 2) + 1.0f) * 0.5 - 1.0);
    float top = height * (Get(1, 2) + 1.0f) * 0.5f;
    float bottom = height * static_cast<float>((Get(1, 2) + 1.0f) * 0.5 - 1.0);

    // The side planes lie on rays from the eye, so they grow with the near distance. Without this
    // step the field of view would change with the new near plane.
    const float ratio = newNear / oldNear;
    left *= ratio;
    right *= ratio;
    top *= ratio;
    bottom *= ratio;
    // The sides are already in locals, which matters because SetFrustum clears this matrix before
    // filling it.
    return SetFrustum(left, right, top, bottom, newNear, newFar);
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    // Computes this x b, so b acts on a vector first. The separate product also allows m *= m.
    Matrix4x4f product;
    MultiplyMatrices4x4(this, &b, &product);
    *this = product;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // All four rows are scaled, which makes this the full product with a scale matrix on the
    // right, valid for projections too.
    for (int row = 0; row < 4; ++row)
    {
        Get(row, 0) *= s.x;
        Get(row, 1) *= s.y;
        Get(row, 2) *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Starting at row + 1 visits each pair once; a full loop would swap every pair back.
    for (int row = 0; row < 4; ++row)
        for (int col = row + 1; col < 4; ++col)
            std::swap(Get(row, col), Get(col, row));
    return *this;
}

float Matrix4x4f::GetDeterminant() const
{
    // The work is done in double and rounded to float only at the end, which limits the loss when
    // large products cancel.
    double m[4][4];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            m[row][col] = Get(row, col);

    // Expansion along the first row with 2x2 minors of the lower two rows.
    const double s0 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    const double s1 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    const double s2 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    const double s3 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    const double s4 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    const double s5 = m[2][0] * m[3][1] - m[2][1] * m[3][0];

    // c0 to c3 are the 3x3 minors of the first row, and the alternating signs are applied in the
    // return. For a diagonal of 2, 3, 4, 1, s0 is 4, c0 is 12 and the result is 24.
    const double c0 = m[1][1] * s0 - m[1][2] * s1 + m[1][3] * s2;
    const double c1 = m[1][0] * s0 - m[1][2] * s3 + m[1][3] * s4;
    const double c2 = m[1][0] * s1 - m[1][1] * s3 + m[1][3] * s5;
    const double c3 = m[1][0] * s2 - m[1][1] * s4 + m[1][2] * s5;
    return static_cast<float>(m[0][0] * c0 - m[0][1] * c1 + m[0][2] * c2 - m[0][3] * c3);
}

void MultiplyMatrices4x4NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    // The kernel loads both inputs before it stores, so out may be the same matrix as a or b.
    MatrixKernels::Multiply4x4<Simd4>(a->m_Data, b->m_Data, out->m_Data);
}

void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    MultiplyMatrices4x4NEON(a, b, out);
}

void MultiplyMatrixArray4x4NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    // Pairs are finished one after another, so out may be exactly a or b. An output range shifted
    // forward over an input would overwrite matrices not yet read.
    for (size_t i = 0; i < count; ++i)
        MultiplyMatrices4x4NEON(&a[i], &b[i], &out[i]);
}

void MultiplyMatrixArrayWithBase4x4NEON(const Matrix4x4f* base, const Matrix4x4f* first, const Matrix4x4f* second, Matrix4x4f* out,
                                        size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // Grouped as (base x first) x second. Grouping the other way is equal in exact arithmetic
        // but can round differently.
        Matrix4x4f baseFirst;
        MultiplyMatrices4x4NEON(base, &first[i], &baseFirst);
        MultiplyMatrices4x4NEON(&baseFirst, &second[i], &out[i]);
    }
}

void Matrix4x4f::CopyTo(const float* source, float* destination)
{
    // memmove, so the two ranges may overlap.
    std::memmove(destination, source, 16 * sizeof(float));
}

void Matrix4x4f::TransposeTo(const float* source, float* destination)
{
    // Filled completely before destination is written, which allows transposing in place.
    float transposed[16];
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            transposed[column * 4 + row] = source[row * 4 + column];
    std::memcpy(destination, transposed, sizeof(transposed));
}

#if KORVA_SIMD_HAS_SSE && !defined(KORVA_SIMD_SCALAR) && defined(__x86_64__) && defined(__GNUC__)
// Where this is not defined, the #if in ResolveChain reads it as 0 and the Simd4 form is used.
#define KORVA_MATRIX_CHAIN_AVX 1
namespace
{
// m x two columns of v, each lane in Multiply4x4's order.
__attribute__((target("avx"), always_inline)) inline __m256 ColumnPairAvx(__m256 m0, __m256 m1, __m256 m2, __m256 m3, __m256 v)
{
    // Each permute constant repeats one element, 0 to 3, within each 128-bit half, so the two
    // columns in v are multiplied independently. The sum runs from m0 to m3; another order could
    // round differently from the SSE form.
    __m256 r = _mm256_mul_ps(m0, _mm256_permute_ps(v, 0x00));
    r = _mm256_add_ps(_mm256_mul_ps(m1, _mm256_permute_ps(v, 0x55)), r);
    r = _mm256_add_ps(_mm256_mul_ps(m2, _mm256_permute_ps(v, 0xAA)), r);
    return _mm256_add_ps(_mm256_mul_ps(m3, _mm256_permute_ps(v, 0xFF)), r);
}

// The chained product two columns at a time (lanes 0-3 one column, 4-7 the
// next), each lane with the multiplies and adds of Multiply4x4 in its order, so
// the floats are those of the SSE form. AVX without FMA: nothing is fused.
__attribute__((target("avx"))) void Multiply4x4ChainAvx(const float* a, const float* b, const float* c, float* bc, float* abc)
{
    // Each column of the left matrix is repeated in both halves, because the two result columns
    // formed together need the same left columns.
    const __m256 b0 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b + 0));
    const __m256 b1 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b + 4));
    const __m256 b2 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b + 8));
    const __m256 b3 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(b + 12));
    // Column by column: the right matrix is often just stored that way (a
    // copy of the world matrix), and a wider load would miss the stores.
    const __m256 c01 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(c + 0)), _mm_loadu_ps(c + 4), 1);
    const __m256 c23 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(c + 8)), _mm_loadu_ps(c + 12), 1);
    const __m256 a0 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(a + 0));
    const __m256 a1 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(a + 4));
    const __m256 a2 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(a + 8));
    const __m256 a3 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(a + 12));
    const __m256 m01 = ColumnPairAvx(b0, b1, b2, b3, c01);
    const __m256 m23 = ColumnPairAvx(b0, b1, b2, b3, c23);
    // Uses b x c straight from the registers. The stores come after every load and product, so an
    // output may overlap an input.
    const __m256 r01 = ColumnPairAvx(a0, a1, a2, a3, m01);
    const __m256 r23 = ColumnPairAvx(a0, a1, a2, a3, m23);
    _mm256_storeu_ps(bc + 0, m01);
    _mm256_storeu_ps(bc + 8, m23);
    _mm256_storeu_ps(abc + 0, r01);
    _mm256_storeu_ps(abc + 8, r23);
}
} // namespace
#endif

namespace
{
using ChainFunction = void (*)(const float* a, const float* b, const float* c, float* bc, float* abc);

void Multiply4x4ChainSimd4(const float* a, const float* b, const float* c, float* bc, float* abc)
{
    MatrixKernels::Multiply4x4Chain<Simd4>(a, b, c, bc, abc);
}

// Declared ahead because s_Chain starts out pointing at it and its body stores to s_Chain.
void ResolveChain(const float* a, const float* b, const float* c, float* bc, float* abc);
// The form for this processor, picked at the first product: the draw path
// makes one for every draw, so the call stays a plain indirect one.
std::atomic<ChainFunction> s_Chain{&ResolveChain};

void ResolveChain(const float* a, const float* b, const float* c, float* bc, float* abc)
{
    ChainFunction chain = &Multiply4x4ChainSimd4;
#if KORVA_MATRIX_CHAIN_AVX
    if (HasWideFloatLanes())
        chain = &Multiply4x4ChainAvx;
#endif
    // Relaxed order is enough: threads racing through the first call pick the same function, and
    // the pointer publishes no other data.
    s_Chain.store(chain, std::memory_order_relaxed);
    // The first caller still needs its product, so the chosen form runs at once.
    chain(a, b, c, bc, abc);
}
} // namespace

void MultiplyMatrices4x4Chain(const Matrix4x4f* a, const Matrix4x4f* b, const Matrix4x4f* c, Matrix4x4f* bc, Matrix4x4f* abc)
{
    s_Chain.load(std::memory_order_relaxed)(a->m_Data, b->m_Data, c->m_Data, bc->m_Data, abc->m_Data);
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // Both inputs are taken to have a last row of (0, 0, 0, 1), which is never read. Collecting
    // into a local lets out be a or b.
    Matrix4x4f result;
    for (int col = 0; col < 4; ++col)
    {
        for (int row = 0; row < 3; ++row)
        {
            float sum = a.Get(row, 0) * b.Get(0, col) + a.Get(row, 1) * b.Get(1, col) + a.Get(row, 2) * b.Get(2, col);
            // Only the last column of b has an implied 1 in its fourth row, so only it picks up
            // a's translation. Translations of 5 and 2 along x give 1 * 2 + 5 = 7.
            if (col == 3)
                sum += a.Get(row, 3);
            result.Get(row, col) = sum;
        }
        result.Get(3, col) = col == 3 ? 1.0f : 0.0f;
    }
    out = result;
}

// Gauss-Jordan inversion with row pivoting, making no assumption about the last row. Only a pivot
// of exactly zero counts as singular, so a nearly singular matrix still returns true with very
// large elements.
bool InvertMatrix4x4_Full(const float* in, float* out)
{
    // Rows of [in | identity]; rows are swapped by swapping the pointers.
    float storage[4][8];
    for (int row = 0; row < 4; ++row)
    {
        for (int col = 0; col < 4; ++col)
        {
            // Turns the column-major input into contiguous rows. It is also the copy that allows
            // in and out to be the same array.
            storage[row][col] = in[col * 4 + row];
            storage[row][col + 4] = row == col ? 1.0f : 0.0f;
        }
    }
    float* r0 = storage[0];
    float* r1 = storage[1];
    float* r2 = storage[2];
    float* r3 = storage[3];

    auto singular = [out]()
    {
        std::fill(out, out + 16, 0.0f);
        return false;
    };
    // Lower row wins only when strictly larger, so ties keep the upper row.
    auto pivot = [](float*& upper, float*& lower, int col)
    {
        if (std::fabs(lower[col]) > std::fabs(upper[col]))
            std::swap(upper, lower);
    };
    // Subtracts m x pivot row from row, over the left half from column from on
    // and over the right half where the pivot row's entry is not zero.
    auto eliminate = [](float* row, const float* pivotRow, float m, int from)
    {
        for (int col = from; col < 4; ++col)
            row[col] -= m * pivotRow[col];
        // Skipping a zero entry keeps row[col] unchanged even when m is infinite, where the
        // product would be NaN.
        for (int col = 4; col < 8; ++col)
            if (pivotRow[col] != 0.0f)
                row[col] -= m * pivotRow[col];
    };

    // Column 0.
    pivot(r2, r3, 0);
    // Comparing neighbours from the bottom up carries the largest entry to r0. Magnitudes 1, 2, 3,
    // 4 become 1, 2, 4, 3, then 1, 4, 2, 3, then 4, 1, 2, 3. A zero in r0 afterwards means the
    // whole column is zero.
    pivot(r1, r2, 0);
    pivot(r0, r1, 0);
    if (r0[0] == 0.0f)
        return singular();
    {
        const float m1 = r1[0] / r0[0], m2 = r2[0] / r0[0], m3 = r3[0] / r0[0];
        // Starts at column 1: the entries below a pivot are left stale, since later steps read
        // only the diagonal and what lies above it.
        eliminate(r1, r0, m1, 1);
        eliminate(r2, r0, m2, 1);
        eliminate(r3, r0, m3, 1);
    }

    // Column 1.
    pivot(r2, r3, 1);
    pivot(r1, r2, 1);
    if (r1[1] == 0.0f)
        return singular();
    {
        const float m2 = r2[1] / r1[1], m3 = r3[1] / r1[1];
        eliminate(r2, r1, m2, 2);
        eliminate(r3, r1, m3, 2);
    }

    // Column 2.
    pivot(r2, r3, 2);
    if (r2[2] == 0.0f)
        return singular();
    eliminate(r3, r2, r3[2] / r2[2], 3);
    if (r3[3] == 0.0f)
        return singular();

    // Back substitution: normalise each row's right half by its diagonal and
    // eliminate its column from the rows above.
    float* rows[4] = {r0, r1, r2, r3};
    // Runs from the last row up, because a row's right half must be final before it is subtracted
    // from the rows above. The checks above ensure that no diagonal is zero here.
    for (int k = 3; k >= 0; --k)
    {
        const float s = 1.0f / rows[k][k];
        for (int col = 4; col < 8; ++col)
            rows[k][col] *= s;
        for (int above = k - 1; above >= 0; --above)
        {
            const float m = rows[above][k];
            for (int col = 4; col < 8; ++col)
                rows[above][col] -= m * rows[k][col];
        }
    }

    // Reading through the swapped pointers needs no reordering: each swap moved the identity half
    // along with its row, so the right half is already the inverse.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            out[col * 4 + row] = rows[row][col + 4];
    return true;
}

// Inverse for matrices with a last row of (0, 0, 0, 1). That row is not checked, so a projection
// would give a wrong result and still return true.
bool InvertMatrix4x4_General3D(const float* in, float* out)
{
    float m[16];
    // The copy allows in and out to be the same array.
    std::memcpy(m, in, sizeof(m));
    auto at = [&m](int row, int col) { return m[col * 4 + row]; };

    // Summing the terms of each sign separately loses less to cancellation.
    const float terms[6] = {
        at(0, 0) * at(1, 1) * at(2, 2),  at(1, 0) * at(2, 1) * at(0, 2),  at(2, 0) * at(0, 1) * at(1, 2),
        -at(2, 0) * at(1, 1) * at(0, 2), -at(1, 0) * at(0, 1) * at(2, 2), -at(0, 0) * at(2, 1) * at(1, 2),
    };
    // Branch-free: the signs of the terms are data and would defeat prediction.
    float positive = 0.0f, negative = 0.0f;
    for (float term : terms)
    {
        positive += std::max(term, 0.0f);
        negative += std::min(term, 0.0f);
    }
    const float det = positive + negative;
    // Rejects determinants below about 3.2e-13 in magnitude, so very small scales count as
    // singular. A uniform scale of 1e-4 has determinant 1e-12 and passes; 5e-5 has 1.25e-13 and
    // fails.
    if (static_cast<double>(det) * static_cast<double>(det) < 1e-25)
    {
        std::fill(out, out + 16, 0.0f);
        return false;
    }

    const float inv = 1.0f / det;
    float r[16];
    // The nine calls below write the transposed cofactors divided by the determinant, which is the
    // inverse of the upper 3x3 part.
    auto set = [&r](int row, int col, float v) { r[col * 4 + row] = v; };
    set(0, 0, (at(1, 1) * at(2, 2) - at(2, 1) * at(1, 2)) * inv);
    set(1, 0, -(at(1, 0) * at(2, 2) - at(2, 0) * at(1, 2)) * inv);
    set(2, 0, (at(1, 0) * at(2, 1) - at(2, 0) * at(1, 1)) * inv);
    set(0, 1, -(at(0, 1) * at(2, 2) - at(2, 1) * at(0, 2)) * inv);
    set(1, 1, (at(0, 0) * at(2, 2) - at(2, 0) * at(0, 2)) * inv);
    set(2, 1, -(at(0, 0) * at(2, 1) - at(2, 0) * at(0, 1)) * inv);
    set(0, 2, (at(0, 1) * at(1, 2) - at(1, 1) * at(0, 2)) * inv);
    set(1, 2, -(at(0, 0) * at(1, 2) - at(1, 0) * at(0, 2)) * inv);
    set(2, 2, (at(0, 0) * at(1, 1) - at(1, 0) * at(0, 1)) * inv);
    // The new translation is the old one taken through the inverted 3x3 part and negated, so it
    // needs those nine elements first. Scale 2 with translation 6 gives 0.5 and -3, which takes 8
    // back to 1.
    for (int row = 0; row < 3; ++row)
        r[12 + row] = -(r[row] * at(0, 3) + r[4 + row] * at(1, 3) + r[8 + row] * at(2, 3));
    r[3] = r[7] = r[11] = 0.0f;
    r[15] = 1.0f;
    std::memcpy(out, r, sizeof(r));
    return true;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
    {
        // Written as a negated <= so that a NaN difference counts as unequal; a plain > would let
        // it pass.
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= epsilon))
            return false;
    }
    return true;
}

MatrixScaleClass ClassifyMatrixScale(const Matrix4x4f& m, float epsilon)
{
    // Squared lengths carry no sign, so mirrored axes are classed like unmirrored ones.
    const float lengths[3] = {SqrMagnitude(m.GetAxisX()), SqrMagnitude(m.GetAxisY()), SqrMagnitude(m.GetAxisZ())};
    const float minimum = std::min({lengths[0], lengths[1], lengths[2]});
    const float maximum = std::max({lengths[0], lengths[1], lengths[2]});
    // Epsilon bounds the squared lengths here. With 0.01, a length of 1.004 (square 1.008) passes
    // and 1.006 (square 1.012) does not.
    if (minimum >= 1.0f - epsilon && maximum <= 1.0f + epsilon)
        return kMatrixNoScale;
    // This test compares real lengths, hence the roots. The zero check avoids a division by zero
    // and sends a matrix with a collapsed axis to the non-uniform class.
    if (minimum != 0.0f && std::sqrt(maximum) / std::sqrt(minimum) < 1.0f + epsilon)
        return kMatrixUniformScale;
    return kMatrixNonUniformScale;
}

void TransformVectorsStrided3x3(const Matrix4x4f& m, const void* source, size_t sourceStride, void* destination, size_t destinationStride,
                                int count)
{
    // The false argument drops the translation. Source and destination may be the same buffer with
    // equal strides, as each element is read before it is written.
    MatrixKernels::TransformStrided<Simd4, false>(m.m_Data, source, sourceStride, destination, destinationStride, count);
}

void TransformPointsStrided3x4(const Matrix4x4f& m, const void* source, size_t sourceStride, void* destination, size_t destinationStride,
                               int count)
{
    // Adds the translation but ignores the last row, so projected points get no divide by w. A
    // count of zero or less writes nothing.
    MatrixKernels::TransformStrided<Simd4, true>(m.m_Data, source, sourceStride, destination, destinationStride, count);
}
