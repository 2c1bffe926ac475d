/*
 * Tests the 4x4 and 3x3 matrix operations against glm or against results worked out by hand. The
 * typed tests run the kernels once for each SIMD form, while the plain tests go through the public
 * functions. Random inputs come from fixed seeds, so a failing iteration number can be reproduced.
 * Comparisons with glm allow a tolerance, but two engine paths that must agree, such as in-place
 * and separate output, are compared bit for bit. The tests of the full inverse use the condition
 * number to choose their inputs or to set the permitted error.
 */
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/Internal/MatrixKernels.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd4.h"
#include "Runtime/Math/Tests/GlmReference.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Compares by value, so -0.0 counts as zero, while a NaN makes the result false.
bool IsZeroMatrix(const Matrix4x4f& m)
{
    for (float e : m.m_Data)
        if (e != 0.0f)
            return false;
    return true;
}

// Relative error of an inverse against the exact inverse of the same floats.
double RelativeInverseError(const Matrix4x4f& input, const Matrix4x4f& inverse)
{
    // Inverts the stored floats in double, so rounding that happened while building the input
    // isn't charged to the inverse under test.
    const glm::dmat4 reference = glm::inverse(ToGlmDouble(input));
    double maxRef = 0.0;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            maxRef = std::fmax(maxRef, std::fabs(reference[c][r]));
    // Divides by the largest reference element instead of element by element, so entries near zero
    // don't inflate the result. A difference of 0.001 with a largest element of 10 gives 1e-4.
    return MaxDifference(ToGlmDouble(inverse), reference) / maxRef;
}

// Infinity-norm condition number in double.
double ConditionNumber(const Matrix4x4f& m)
{
    // Largest sum of absolute values along a row. glm indexes the column first, so a fixed r with
    // varying first index walks one row.
    auto norm = [](const glm::dmat4& a)
    {
        double best = 0.0;
        for (int r = 0; r < 4; ++r)
            best = std::fmax(best, std::fabs(a[0][r]) + std::fabs(a[1][r]) + std::fabs(a[2][r]) + std::fabs(a[3][r]));
        return best;
    };
    const glm::dmat4 d = ToGlmDouble(m);
    // Shows how strongly an inverse magnifies relative errors in its input. For diag(1, 1, 1,
    // 0.01) the norms are 1 and 100, giving 100.
    return norm(d) * norm(glm::inverse(d));
}
} // namespace

// Holds no state; the type parameter S carries the SIMD form into the kernel templates as
// TypeParam.
template <class S> class MatrixKernelsTest : public ::testing::Test
{
};

#if KORVA_SIMD_HAS_SSE
using SimdForms = ::testing::Types<Simd4Scalar, Simd4Sse>;
#else
using SimdForms = ::testing::Types<Simd4Scalar>;
#endif
// Instantiates the suite's tests for each listed form, so a kernel that is right in scalar form
// but wrong in SSE fails under its own type.
TYPED_TEST_SUITE(MatrixKernelsTest, SimdForms);

TYPED_TEST(MatrixKernelsTest, ProductAgreesWithReferenceAndToleratesAliasing)
{
    RandomInputs random(11);
    for (int i = 0; i < 200; ++i)
    {
        const Matrix4x4f a = random.General(-10.0f, 10.0f);
        const Matrix4x4f b = random.General(-10.0f, 10.0f);
        Matrix4x4f out;
        MatrixKernels::Multiply4x4<TypeParam>(a.m_Data, b.m_Data, out.m_Data);
        // An element can reach 4 x 10 x 10 = 400, where neighbouring floats are about 3e-5 apart,
        // so this absolute limit leaves room for only a few roundings.
        EXPECT_LT(MaxDifference(out, ToGlm(a) * ToGlm(b)), 1e-4) << i;

        Matrix4x4f intoA = a;
        // The output overwrites the left operand here and the right one below. A kernel that
        // stored part of the result before it had finished reading that operand would differ from
        // the separate output.
        MatrixKernels::Multiply4x4<TypeParam>(intoA.m_Data, b.m_Data, intoA.m_Data);
        Matrix4x4f intoB = b;
        MatrixKernels::Multiply4x4<TypeParam>(a.m_Data, intoB.m_Data, intoB.m_Data);
        EXPECT_EQ(std::memcmp(&intoA, &out, sizeof(out)), 0) << i;
        EXPECT_EQ(std::memcmp(&intoB, &out, sizeof(out)), 0) << i;
    }
}

// The chained product stands for two products whose floats are compared
// exactly downstream (pixel goldens): every bit must match, with signed
// zeros, infinities, NaNs and subnormals in the inputs too.
TYPED_TEST(MatrixKernelsTest, ChainedProductEqualsTwoProductsBitForBit)
{
    RandomInputs random(17);
    // These values expose a changed order of operations or a skipped term. The checks below use
    // memcmp because == would treat -0.0 and 0.0 as equal and reject two identical NaNs.
    const float specials[] = {-0.0f,
                              0.0f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              FLT_MIN / 4.0f,
                              -FLT_MAX,
                              1e-30f};
    for (int i = 0; i < 200; ++i)
    {
        Matrix4x4f m[3] = {random.General(-10.0f, 10.0f), random.General(-10.0f, 10.0f), random.General(-10.0f, 10.0f)};
        // Odd iterations plant one special value, moving through the matrices, positions and
        // specials. For i = 5 that is infinity in element 3 of m[2].
        if (i % 2 == 1)
            m[i % 3].m_Data[(i * 7) % 16] = specials[(i / 2) % 8];
        // An identity brings exact zeros and ones into the middle factor. With i = 5 its zeros
        // meet the infinity in m[2] and give NaNs, which a shortcut for identity matrices would
        // miss. It comes after the special value and replaces one placed in m[1], as for i = 25.
        if (i % 5 == 0)
            m[1].SetIdentity();
        Matrix4x4f bc;
        Matrix4x4f abc;
        // The grouping is a x (b x c). Float products aren't associative, so a chain that formed
        // (a x b) x c would fail the bit comparison even though it is mathematically equal.
        MatrixKernels::Multiply4x4<TypeParam>(m[1].m_Data, m[2].m_Data, bc.m_Data);
        MatrixKernels::Multiply4x4<TypeParam>(m[0].m_Data, bc.m_Data, abc.m_Data);
        Matrix4x4f chainBC;
        Matrix4x4f chainABC;
        MatrixKernels::Multiply4x4Chain<TypeParam>(m[0].m_Data, m[1].m_Data, m[2].m_Data, chainBC.m_Data, chainABC.m_Data);
        EXPECT_EQ(std::memcmp(&chainBC, &bc, sizeof(bc)), 0) << i;
        EXPECT_EQ(std::memcmp(&chainABC, &abc, sizeof(abc)), 0) << i;
        // The outputs may be the inputs.
        Matrix4x4f intoB = m[1];
        Matrix4x4f intoA = m[0];
        // bc replaces b and abc replaces a. This fails if the kernel reads b again after storing
        // bc over it, or stores abc over parts of a that it still needs.
        MatrixKernels::Multiply4x4Chain<TypeParam>(intoA.m_Data, intoB.m_Data, m[2].m_Data, intoB.m_Data, intoA.m_Data);
        EXPECT_EQ(std::memcmp(&intoB, &bc, sizeof(bc)), 0) << i;
        EXPECT_EQ(std::memcmp(&intoA, &abc, sizeof(abc)), 0) << i;
    }
}

// The public chained product (the form the processor runs) against the
// engine's two products, with the same special values.
TEST(Matrix4x4, ChainedProductEqualsTwoProductsBitForBit)
{
    RandomInputs random(19);
    const float specials[] = {-0.0f,
                              0.0f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              FLT_MIN / 4.0f,
                              -FLT_MAX,
                              1e-30f};
    for (int i = 0; i < 200; ++i)
    {
        // Every third iteration uses an affine last factor, whose bottom row is (0, 0, 0, 1); the
        // others use a general one.
        Matrix4x4f m[3] = {random.General(-10.0f, 10.0f), random.General(-10.0f, 10.0f),
                           i % 3 == 0 ? random.Affine() : random.General(-2.0f, 2.0f)};
        if (i % 2 == 1)
            m[i % 3].m_Data[(i * 5) % 16] = specials[(i / 2) % 8];
        Matrix4x4f bc, abc, chainBC, chainABC;
        MultiplyMatrices4x4(&m[1], &m[2], &bc);
        MultiplyMatrices4x4(&m[0], &bc, &abc);
        MultiplyMatrices4x4Chain(&m[0], &m[1], &m[2], &chainBC, &chainABC);
        EXPECT_EQ(std::memcmp(&chainBC, &bc, sizeof(bc)), 0) << i;
        EXPECT_EQ(std::memcmp(&chainABC, &abc, sizeof(abc)), 0) << i;
        // Must stay the last call of the iteration, because it overwrites the inputs m[1] and
        // m[0]. The references bc and abc were computed before.
        MultiplyMatrices4x4Chain(&m[0], &m[1], &m[2], &m[1], &m[0]);
        EXPECT_EQ(std::memcmp(&m[1], &bc, sizeof(bc)), 0) << i;
        EXPECT_EQ(std::memcmp(&m[0], &abc, sizeof(abc)), 0) << i;
    }
}

// Interleaved vertices with padding the transform must leave alone.
struct Vertex
{
    float position[3];
    // Follows the position directly, at bytes 12 to 19 of a 20-byte vertex. A 16-byte store of a
    // position would overwrite uv[0].
    float uv[2];
};

TYPED_TEST(MatrixKernelsTest, StridedTransformsAgreeWithReferenceAndWriteOnlyTwelveBytes)
{
    RandomInputs random(12);
    // Not a multiple of 2, 4 or 8, so a loop that worked in groups would have a remainder to
    // handle.
    const int count = 37;
    std::vector<Vertex> source(count);
    for (Vertex& v : source)
    {
        const Vector3f p = random.Vector(-50.0f, 50.0f);
        v = {{p.x, p.y, p.z}, {7.0f, 8.0f}};
    }
    const Matrix4x4f m = random.Affine();
    const glm::mat4 g = ToGlm(m);

    // Points take w = 1 and pick up the translation; vectors take w = 0 and don't.
    for (bool points : {true, false})
    {
        // Destination packed at 12 bytes: a 16-byte store would overrun the last element.
        std::vector<float> packed(count * 3);
        std::vector<Vertex> interleaved = source;
        // The kernel takes this choice as a template argument, which must be a constant, so the
        // runtime flag has to branch between two instantiations.
        if (points)
        {
            MatrixKernels::TransformStrided<TypeParam, true>(m.m_Data, source.data(), sizeof(Vertex), packed.data(), 12, count);
            // Source and destination are the same vertices with the same stride, so each position
            // must be read before it is overwritten.
            MatrixKernels::TransformStrided<TypeParam, true>(m.m_Data, interleaved.data(), sizeof(Vertex), interleaved.data(),
                                                             sizeof(Vertex), count);
        }
        else
        {
            MatrixKernels::TransformStrided<TypeParam, false>(m.m_Data, source.data(), sizeof(Vertex), packed.data(), 12, count);
            MatrixKernels::TransformStrided<TypeParam, false>(m.m_Data, interleaved.data(), sizeof(Vertex), interleaved.data(),
                                                              sizeof(Vertex), count);
        }
        for (int i = 0; i < count; ++i)
        {
            const glm::vec4 expected =
                g * glm::vec4(source[i].position[0], source[i].position[1], source[i].position[2], points ? 1.0f : 0.0f);
            for (int c = 0; c < 3; ++c)
            {
                EXPECT_NEAR(packed[i * 3 + c], expected[c], 1e-3f) << (points ? "point " : "vector ") << i;
                // Exact equality holds because both runs do the same arithmetic on the same input;
                // only the destination and its stride differ.
                EXPECT_EQ(interleaved[i].position[c], packed[i * 3 + c]) << "in place " << i;
            }
            // The 7 and 8 set at the start must survive the in-place run.
            EXPECT_EQ(interleaved[i].uv[0], 7.0f);
            EXPECT_EQ(interleaved[i].uv[1], 8.0f);
        }
    }
}

TEST(Matrix4x4, StridedTransformsDoNothingForNonPositiveCounts)
{
    const float source[3] = {1, 2, 3};
    float destination[3] = {9, 9, 9};
    // The negative count matters as well as zero: converted to an unsigned type it would become a
    // huge number of elements.
    for (int count : {0, -1})
    {
        TransformPointsStrided3x4(Matrix4x4f::identity, source, 12, destination, 12, count);
        TransformVectorsStrided3x3(Matrix4x4f::identity, source, 12, destination, 12, count);
    }
    EXPECT_EQ(destination[0], 9.0f);
    EXPECT_EQ(destination[2], 9.0f);
}

TEST(Matrix4x4, PublicProductsAgreeWithReference)
{
    RandomInputs random(13);
    for (int i = 0; i < 50; ++i)
    {
        const Matrix4x4f a = random.Affine();
        Matrix4x4f b = random.General(-2.0f, 2.0f);
        Matrix4x4f out;
        MultiplyMatrices4x4(&a, &b, &out);
        EXPECT_LT(MaxDifference(out, ToGlm(a) * ToGlm(b)), 1e-3);

        // The right-hand side of *= becomes the right factor, a x b. The order matters because
        // matrix products don't commute.
        Matrix4x4f product = a;
        product *= b;
        EXPECT_EQ(std::memcmp(&product, &out, sizeof(out)), 0);

        // The affine product ignores the bottom rows and writes (0, 0, 0, 1).
        const Matrix4x4f affineB = random.Affine();
        // Taken from affineB before the bottom row of b is altered, so it is the product the
        // affine routine must still deliver.
        glm::mat4 expected = ToGlm(a) * ToGlm(affineB);
        b = affineB;
        // If the routine read this element, it would add five times the translation of a to the
        // first column of the result.
        b.Get(3, 0) = 5.0f;
        b.Get(3, 3) = 2.0f;
        Matrix4x4f affineOut;
        MultiplyMatrices3x4(a, b, affineOut);
        EXPECT_LT(MaxDifference(affineOut, expected), 1e-2);
        MultiplyMatrices3x4(a, b, b);
        EXPECT_EQ(std::memcmp(&b, &affineOut, sizeof(b)), 0);
    }
}

TEST(Matrix4x4, SettersMatchReference)
{
    RandomInputs random(14);
    const Vector3f t = random.Vector(-10, 10), s = random.Vector(0.5f, 3.0f);
    const Quaternionf q = random.UnitQuaternion();
    const glm::mat4 translate = glm::translate(glm::mat4(1.0f), ToGlm(t));
    const glm::mat4 rotate = glm::mat4_cast(ToGlm(q));
    const glm::mat4 scale = glm::scale(glm::mat4(1.0f), ToGlm(s));

    // The same matrix passes from one setter to the next without a reset, so each must write all
    // 16 elements. A translation left over from SetTR, for example, would show up in the SetScale
    // check.
    Matrix4x4f m;
    // Read from right to left, a point is scaled first, then rotated, then moved.
    EXPECT_LT(MaxDifference(m.SetTRS(t, q, s), translate * rotate * scale), 1e-5);
    EXPECT_LT(MaxDifference(m.SetTR(t, q), translate * rotate), 1e-5);
    // These elements are plain copies, zeros and ones, so 1e-12 amounts to demanding equality. The
    // rotations above involve arithmetic and get 1e-5.
    EXPECT_LT(MaxDifference(m.SetScale(s), scale), 1e-12);
    EXPECT_LT(MaxDifference(m.SetTranslate(t), translate), 1e-12);

    const Vector3f a(1, 2, 3), b(4, 5, 6), c(7, 8, 9);
    // glm takes columns here, so a, b and c are the first three columns. The transposed setter
    // must place them in the rows.
    const glm::mat4 basis(glm::vec4(1, 2, 3, 0), glm::vec4(4, 5, 6, 0), glm::vec4(7, 8, 9, 0), glm::vec4(0, 0, 0, 1));
    EXPECT_LT(MaxDifference(m.SetBasis(a, b, c), basis), 1e-12);
    EXPECT_LT(MaxDifference(m.SetBasisTransposed(a, b, c), glm::transpose(basis)), 1e-12);
    glm::mat4 positioned = basis;
    positioned[3] = glm::vec4(ToGlm(t), 1.0f);
    // The three vectors aren't orthonormal; the setter is expected to copy them as given, without
    // normalizing.
    EXPECT_LT(MaxDifference(m.SetPositionAndOrthoNormalBasis(t, a, b, c), positioned), 1e-12);

    const Matrix3x3f three(Matrix4x4f().SetTRS(t, q, s));
    // Going through mat3 drops the translation, and widening again fills the last row and column
    // from the identity. Building a 4x4 from a 3x3 must do the same.
    glm::mat4 expected = glm::mat4(glm::mat3(translate * rotate * scale));
    EXPECT_LT(MaxDifference(m.SetFromMatrix3x3(three), expected), 1e-5);
    EXPECT_LT(MaxDifference(Matrix4x4f(three), expected), 1e-5);
}

TEST(Matrix4x4, ProjectionsMatchReference)
{
    Matrix4x4f m;
    // The engine takes the vertical field of view in degrees, glm in radians.
    EXPECT_LT(MaxDifference(m.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 1000.0f),
                            glm::perspectiveRH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 1000.0f)),
              1e-5);
    // The argument is the cotangent of half the field of view, about 2.414 for 45 degrees. There
    // is no aspect argument, hence the 1.0 passed to glm.
    const float cotangent = 1.0f / std::tan(glm::radians(45.0f) * 0.5f);
    EXPECT_LT(MaxDifference(m.SetPerspectiveCotan(cotangent, 0.1f, 50.0f), glm::perspectiveRH_NO(glm::radians(45.0f), 1.0f, 0.1f, 50.0f)),
              1e-5);
    EXPECT_LT(MaxDifference(m.SetOrtho(-3, 5, -2, 4, 0.5f, 20), glm::orthoRH_NO(-3.0f, 5.0f, -2.0f, 4.0f, 0.5f, 20.0f)), 1e-6);
    // The engine takes top before bottom; glm bottom before top.
    EXPECT_LT(MaxDifference(m.SetFrustum(-1, 2, 1.5f, -0.5f, 0.5f, 30), glm::frustumRH_NO(-1.0f, 2.0f, -0.5f, 1.5f, 0.5f, 30.0f)), 1e-6);
}

TEST(Matrix4x4, AdjustDepthRangeKeepsTheFrustumEdges)
{
    // Off-centre perspective: the edges at the old near plane scale to the new one.
    const float l = -1.0f, r = 2.0f, t = 1.5f, b = -0.5f, oldNear = 0.5f, newNear = 2.0f, newFar = 80.0f;
    Matrix4x4f m;
    // The old near plane is passed in, but not the old far plane of 30; the expected result
    // depends only on the new one.
    m.SetFrustum(l, r, t, b, oldNear, 30.0f).AdjustDepthRange(oldNear, newNear, newFar);
    // The side planes meet at the eye, so their edges grow in proportion to the near distance.
    // Here k = 4: left goes from -1 to -4, right from 2 to 8, bottom from -0.5 to -2 and top from
    // 1.5 to 6.
    const float k = newNear / oldNear;
    EXPECT_LT(MaxDifference(m, glm::frustumRH_NO(l * k, r * k, b * k, t * k, newNear, newFar)), 1e-5);

    // Orthographic: only the depth terms change.
    m.SetOrtho(-3, 5, -2, 4, 0.5f, 20).AdjustDepthRange(0.5f, 1.0f, 7.0f);
    EXPECT_LT(MaxDifference(m, glm::orthoRH_NO(-3.0f, 5.0f, -2.0f, 4.0f, 1.0f, 7.0f)), 1e-6);
}

TEST(Matrix4x4, FullInverseAgreesWithReference)
{
    RandomInputs random(15);
    for (int i = 0; i < 200; ++i)
    {
        const Matrix4x4f m = random.General(-10.0f, 10.0f);
        // Skips inputs on which even a good float inverse loses too many digits. At a condition
        // number of 1e3, a rounding error of 6e-8 can grow to about 6e-5, just within the limit
        // below.
        if (ConditionNumber(m) > 1e3)
            continue;
        Matrix4x4f inverse;
        ASSERT_TRUE(InvertMatrix4x4_Full(m, inverse));
        EXPECT_LT(RelativeInverseError(m, inverse), 1e-4) << i;
    }
}

TEST(Matrix4x4, FullInverseOfNearSingularMatricesStaysWithinConditioning)
{
    // U diag(1, 1, 1, s) V: condition number 1/s, so float elimination can lose
    // about log10(1/s) digits but no more.
    RandomInputs random(16);
    for (double s : {1e-2, 1e-3, 1e-4})
    {
        for (int i = 0; i < 50; ++i)
        {
            glm::dmat4 d(1.0);
            d[3][3] = s;
            // Multiplying by orthonormal matrices leaves the singular values alone, so the product
            // keeps 1, 1, 1 and s but has no zeros or simple structure to make elimination easy.
            const glm::dmat4 product = random.Orthonormal() * d * random.Orthonormal();
            Matrix4x4f m;
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    m.Get(r, c) = static_cast<float>(product[c][r]);

            Matrix4x4f inverse;
            ASSERT_TRUE(InvertMatrix4x4_Full(m, inverse));
            // Measured on the rounded floats instead of assuming 1/s, since rounding to float
            // shifts the smallest singular value slightly. A condition number of 1e4 gives 4 x 1e4
            // x 1.2e-7, about 5e-3.
            const double bound = 4.0 * ConditionNumber(m) * FLT_EPSILON;
            EXPECT_LT(RelativeInverseError(m, inverse), bound) << "s " << s << " case " << i;
        }
    }
}

TEST(Matrix4x4, FullInverseHandlesPivotingSingularityAndAliasing)
{
    // Zero on the diagonal: only row exchanges make this invertible.
    const float permutationData[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 0};
    // Each column has a single nonzero entry, 1, 1, 3 and 2, so the inverse holds 1, 1, 1/3 and
    // 1/2 in the transposed positions.
    const Matrix4x4f permutation(permutationData);
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4_Full(permutation, inverse));
    EXPECT_LT(MaxDifference(inverse, glm::inverse(ToGlm(permutation))), 1e-7);

    // A rotation's inverse is its transpose.
    Matrix4x4f rotation;
    // The quaternion has to be normalized, because only a pure rotation has its transpose as
    // inverse.
    rotation.SetTR(Vector3f(), Normalize(Quaternionf(0.3f, -0.5f, 0.1f, 0.8f)));
    ASSERT_TRUE(InvertMatrix4x4_Full(rotation, inverse));
    Matrix4x4f transposed = rotation;
    EXPECT_TRUE(CompareApproximately(inverse, transposed.Transpose(), 1e-6f));

    // Same matrix as input and output.
    Matrix4x4f inPlace = permutation;
    ASSERT_TRUE(InvertMatrix4x4_Full(inPlace, inPlace));
    Matrix4x4f separate;
    InvertMatrix4x4_Full(permutation, separate);
    EXPECT_EQ(std::memcmp(&inPlace, &separate, sizeof(separate)), 0);

    // Singular inputs (exact in float, so elimination meets an exact zero pivot).
    const float zeroColumn[16] = {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3};
    // The data runs column by column, so the first and third number of each group of four belong
    // to rows 0 and 2, which are both (1, 2, 3, 4).
    const float equalRows[16] = {1, 5, 1, 2, 2, 6, 2, 3, 3, 7, 3, 4, 4, 8, 4, 1};
    const float zero[16] = {};
    for (const float* data : {zeroColumn, equalRows, zero})
    {
        // Starts with nonzero contents, so the zero check below passes only if the failing call
        // clears the output itself.
        Matrix4x4f out = permutation;
        EXPECT_FALSE(InvertMatrix4x4_Full(data, out.m_Data));
        EXPECT_TRUE(IsZeroMatrix(out));
    }
}

TEST(Matrix4x4, AffineInverseAgreesWithReference)
{
    RandomInputs random(17);
    for (int i = 0; i < 200; ++i)
    {
        // The random scales lie between 0.1 and 10, so the determinant is at least about 0.001,
        // far from the singular threshold, and each inversion must succeed.
        const Matrix4x4f m = random.Affine();
        Matrix4x4f inverse;
        ASSERT_TRUE(InvertMatrix4x4_General3D(m, inverse));
        EXPECT_LT(RelativeInverseError(m, inverse), 1e-4) << i;
        // Exact comparison: the bottom row of an affine inverse is constant and must carry no
        // rounding error.
        EXPECT_EQ(inverse.Get(3, 0), 0.0f);
        EXPECT_EQ(inverse.Get(3, 3), 1.0f);

        Matrix4x4f inPlace = m;
        ASSERT_TRUE(InvertMatrix4x4_General3D(inPlace, inPlace));
        EXPECT_EQ(std::memcmp(&inPlace, &inverse, sizeof(inverse)), 0);
    }
}

TEST(Matrix4x4, AffineInverseSingularThreshold)
{
    // A scale of 1e-5 gives a determinant of 1e-15 and a square of 1e-30, which is refused; 1e-3
    // gives 1e-9 and 1e-18, which is accepted. Squaring removes the sign, so the mirroring scale
    // -2 is accepted too.
    struct Case
    {
        float scale;
        bool invertible;
    };
    // det = scale^3; the test is det^2 < 1e-25.
    for (const Case& c : {Case{1e-5f, false}, Case{1e-3f, true}, Case{0.0f, false}, Case{-2.0f, true}})
    {
        Matrix4x4f m;
        m.SetScale(Vector3f(c.scale, c.scale, c.scale));
        // A translation along x, so that the inverse must also give -4 / scale in that place:
        // -4000 for a scale of 1e-3.
        m.Get(0, 3) = 4.0f;
        Matrix4x4f out;
        EXPECT_EQ(InvertMatrix4x4_General3D(m, out), c.invertible) << c.scale;
        if (c.invertible)
        {
            // The tolerance follows the size of the result: it is 1 around the value 1000 for a
            // scale of 1e-3, and 2.5e-7 around -0.5 for a scale of -2.
            EXPECT_NEAR(out.Get(0, 0), 1.0f / c.scale, 1e-6f / (c.scale * c.scale));
            EXPECT_NEAR(out.Get(0, 3), -4.0f / c.scale, 1e-3f);
        }
        else
        {
            EXPECT_TRUE(IsZeroMatrix(out));
        }
    }
}

TEST(Matrix4x4, DeterminantScaleAndTransposeMatchReference)
{
    RandomInputs random(18);
    for (int i = 0; i < 50; ++i)
    {
        const Matrix4x4f m = random.General(-3.0f, 3.0f);
        EXPECT_NEAR(m.GetDeterminant(), glm::determinant(ToGlmDouble(m)), 1e-4) << i;

        Matrix4x4f transposed = m;
        // Transposing only moves floats, so the tolerance is in effect equality.
        EXPECT_LT(MaxDifference(transposed.Transpose(), glm::transpose(ToGlm(m))), 1e-12);

        // Scale multiplies whole columns, bottom row included: m x diag(s, 1).
        const Vector3f s = random.Vector(-2, 2);
        Matrix4x4f scaled = m;
        EXPECT_LT(MaxDifference(scaled.Scale(s), ToGlm(m) * glm::scale(glm::mat4(1.0f), ToGlm(s))), 1e-6);
    }
}

TEST(Matrix4x4, ClassifyMatrixScale)
{
    struct Case
    {
        Vector3f scale;
        float epsilon;
        // Signs don't count, so (-3, 3, -3) is uniform. A zero scale is expected to be non-uniform
        // although its three factors are equal.
        MatrixScaleClass expected;
    };
    const Case cases[] = {
        {{1, 1, 1}, 1e-5f, kMatrixNoScale},
        // Squared length 1.0008 lies within 1 + 0.001, though the length 1.0004 is closer to the edge.
        {{1.0004f, 1.0004f, 1.0004f}, 1e-3f, kMatrixNoScale},
        {{2, 2, 2}, 1e-5f, kMatrixUniformScale},
        {{-3, 3, -3}, 1e-5f, kMatrixUniformScale},
        {{1, 2, 1}, 1e-5f, kMatrixNonUniformScale},
        {{0, 0, 0}, 1e-5f, kMatrixNonUniformScale},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        // The rotation spreads each scale factor over a whole column, so looking at the diagonal
        // alone would give the wrong class. The translation must have no influence.
        m.SetTRS(Vector3f(5, 6, 7), Normalize(Quaternionf(0.2f, 0.4f, -0.1f, 0.9f)), c.scale);
        EXPECT_EQ(ClassifyMatrixScale(m, c.epsilon), c.expected) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST(Matrix4x4, CompareApproximately)
{
    Matrix4x4f a = Matrix4x4f::identity;
    Matrix4x4f b = a;
    b.Get(2, 3) = 0.001f;
    // The limit is inclusive: the difference is exactly 0.001f and still passes.
    EXPECT_TRUE(CompareApproximately(a, b, 0.001f));
    EXPECT_FALSE(CompareApproximately(a, b, 0.0009f));
    // Comparisons such as > and < are false for NaN, so a check that only rejected differences
    // above epsilon would let this through. The expected answer is false, however large the
    // epsilon.
    b.Get(2, 3) = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(CompareApproximately(a, b, 1.0f));
}

TEST(Matrix3x3, InverseAgreesWithReferenceAndRefusesSingular)
{
    RandomInputs random(19);
    const Matrix3x3f m(random.Affine());
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    const glm::mat3 reference = glm::inverse(glm::mat3(glm::make_mat3(m.m_Data)));
    Matrix3x3f transposedInverse = m;
    // Gives the transpose of the inverse, which is why the second comparison in the loop swaps the
    // indices of the reference.
    ASSERT_TRUE(transposedInverse.InvertTranspose());
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            EXPECT_NEAR(inverse.Get(r, c), reference[c][r], 1e-4f);
            EXPECT_NEAR(transposedInverse.Get(r, c), reference[r][c], 1e-4f);
        }
    }

    // The second group of three is twice the first, so the determinant is zero, and with such
    // small integers float arithmetic finds it exactly.
    const float singularData[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
    Matrix3x3f singular(singularData);
    EXPECT_FALSE(singular.Invert());
    // Invert works in place, so after a refusal the original values are gone and the matrix holds
    // zeros.
    for (float e : singular.m_Data)
        EXPECT_EQ(e, 0.0f);
}
