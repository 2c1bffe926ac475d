// The vertex kernels against a scalar reference on random strided streams,
// with guard bytes after every output, and the rows of their edge cases.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Geometry/VertexKernels.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// Output buffers are filled with this byte and made longer than the expected output, so a kernel
// that writes too far leaves a visible change.
constexpr uint8_t kGuard = 0xCD;

// All 16 elements are random, the last row included. The callers seed the generator with
// constants, so a failing case comes back on every run.
Matrix4x4f RandomMatrix(std::mt19937& random)
{
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    Matrix4x4f m;
    for (float& e : m.m_Data)
        e = value(random);
    return m;
}

// Matrices are stored by column: element (r, c) is at 4 * c + r. With w = 1 the translation in
// elements 12 to 14 is added, for positions; with w = 0 it drops out, for normals and tangents.
// Sums are made in double and rounded once, and only three floats are written, with no divide.
void ReferencePoint(const Matrix4x4f& m, const float* p, float* out, float w)
{
    for (int32_t r = 0; r < 3; ++r)
        out[r] = static_cast<float>(static_cast<double>(m.m_Data[r]) * p[0] + static_cast<double>(m.m_Data[4 + r]) * p[1] +
                                    static_cast<double>(m.m_Data[8 + r]) * p[2] + static_cast<double>(m.m_Data[12 + r]) * w);
}

// Within 2 units in the last place of the terms' scale (|m| x |p| sums reach 64
// here), since the sums of products cancel.
void ExpectClose(const float* a, const float* b, size_t count, const char* what)
{
    for (size_t i = 0; i < count; ++i)
    {
        // The scale never falls below 64, where one unit in the last place is 2^-17, so the
        // smallest tolerance is about 0.000015. Without this floor a sum that cancels to nearly
        // zero would be held to a far tighter limit than its terms allow.
        const float scale = std::max({std::fabs(a[i]), std::fabs(b[i]), 64.0f});
        const float ulp = std::nextafter(scale, INFINITY) - scale;
        EXPECT_LE(std::fabs(a[i] - b[i]), 2.0f * ulp) << what << " float " << i;
    }
}

// The assertion leaves only this helper at the first changed byte; the calling test goes on.
void ExpectGuard(const std::vector<uint8_t>& out, size_t written, const char* what)
{
    for (size_t i = written; i < out.size(); ++i)
        ASSERT_EQ(out[i], kGuard) << what << ": byte " << i << " past the output";
}

TEST(VertexKernelsTest, EveryStreamTransformMatchesTheReference)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    // Kind 0 is position alone, kind 1 adds a normal and kind 2 adds a tangent as well.
    for (int32_t kind = 0; kind < 3; ++kind)
    {
        for (uint32_t extra = 0; extra <= 20; extra += 4)
        {
            for (uint32_t count : {1u, 7u})
            {
                // The extra bytes start at 44 and number at most 20, so they end at 64 and fit the
                // smallest stride. The larger kinds leave padding, which shows whether the kernel
                // steps by the stride and not by the data's size.
                const size_t stride = 64 + 4 * static_cast<size_t>(kind);
                std::vector<uint8_t> source(stride * count);
                for (size_t i = 0; i + 4 <= source.size(); i += 4)
                {
                    const float f = value(random);
                    std::memcpy(&source[i], &f, 4);
                }
                const Matrix4x4f m = RandomMatrix(random);
                // The output is packed: 12, 24 or 40 bytes of transformed channels, then the extra
                // bytes. Kind 2 with 20 extra bytes gives 60 per vertex.
                const size_t outSize = (kind == 0 ? 12 : kind == 1 ? 24 : 40) + extra;
                std::vector<uint8_t> out(outSize * count + 32, kGuard);
                // An offset of -1 marks a channel as absent. The tangent is read from byte 28
                // though the normal ends at 24, so the kernel has to use the given offset.
                TransformVertices(out.data(), m, count, source.data(), kind >= 1 ? 12 : -1, kind == 2 ? 28 : -1, stride,
                                  extra != 0 ? source.data() + 44 : nullptr, extra, stride, 0);
                ExpectGuard(out, outSize * count, "stream");
                for (uint32_t v = 0; v < count; ++v)
                {
                    const float* in = reinterpret_cast<const float*>(source.data() + v * stride);
                    std::vector<float> expected(outSize / 4);
                    ReferencePoint(m, in, expected.data(), 1.0f);
                    // Counts the floats written so far, and so ends up as the place where the
                    // extra bytes begin.
                    size_t at = 3;
                    if (kind >= 1)
                        ReferencePoint(m, in + 3, expected.data() + 3, 0.0f), at = 6;
                    if (kind == 2)
                    {
                        ReferencePoint(m, in + 7, expected.data() + 6, 0.0f);
                        // The tangent's fourth component is copied, not transformed.
                        expected[9] = in[10];
                        at = 10;
                    }
                    std::memcpy(expected.data() + at, source.data() + v * stride + 44, extra);
                    std::vector<float> got(outSize / 4);
                    std::memcpy(got.data(), out.data() + v * outSize, outSize);
                    ExpectClose(got.data(), expected.data(), got.size(), "stream");
                    // The comparison above allows a small difference; the extra bytes must match
                    // exactly.
                    EXPECT_EQ(std::memcmp(out.data() + v * outSize + at * 4, source.data() + v * stride + 44, extra), 0)
                        << "extra bytes are copied as they are";
                }
            }
        }
    }
}

// Packed positions and position-normal streams may run on wider lanes where
// the processor has them; their bytes must equal the four-lane loop's, which
// a padded stride takes, for every count around the eight-group blocks, with
// -0 in the data (an identity matrix keeps a normal of three -0 as -0).
TEST(VertexKernelsTest, PackedStreamsMatchThePaddedStrideBitForBit)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    for (int32_t kind = 0; kind < 2; ++kind)
    {
        const size_t size = kind == 0 ? 12 : 24;
        // Eight bytes of padding make the stride differ from the packed size while the vertex data
        // stays the same.
        const size_t padded = size + 8;
        for (const bool identity : {false, true})
        {
            // The counts fall below, on and just past a block of eight; 35 is four blocks with
            // three vertices left over.
            for (uint32_t count : {1u, 3u, 4u, 7u, 8u, 9u, 17u, 35u})
            {
                std::vector<float> packed(size / 4 * count);
                for (size_t i = 0; i < packed.size(); ++i)
                    packed[i] = i % 5 == 0 ? -0.0f : value(random);
                // Floats 3 to 5 are the first vertex's normal. Adding even a zero translation term
                // would turn -0 into +0, which the byte comparison below would catch.
                if (kind == 1)
                    std::fill_n(&packed[3], 3, -0.0f);
                std::vector<uint8_t> spaced(padded * count, 0);
                for (uint32_t v = 0; v < count; ++v)
                    std::memcpy(&spaced[v * padded], &packed[size / 4 * v], size);
                const Matrix4x4f m = identity ? Matrix4x4f::identity : RandomMatrix(random);
                std::vector<uint8_t> fromPacked(size * count + 32, kGuard);
                std::vector<uint8_t> fromSpaced(size * count + 32, kGuard);
                const int32_t normal = kind == 1 ? 12 : -1;
                TransformVertices(fromPacked.data(), m, count, reinterpret_cast<const uint8_t*>(packed.data()), normal, -1, size, nullptr,
                                  0, 0, 0);
                // The same vertices go through the padded stride, and both outputs are packed, so
                // they can be compared as one block.
                TransformVertices(fromSpaced.data(), m, count, spaced.data(), normal, -1, padded, nullptr, 0, 0, 0);
                EXPECT_EQ(std::memcmp(fromPacked.data(), fromSpaced.data(), size * count), 0)
                    << "kind " << kind << ", " << count << " vertices";
                ExpectGuard(fromPacked, size * count, "packed");
            }
        }
    }
}

TEST(VertexKernelsTest, IdentityReproducesTheStreamPackedAndGenericLoopsAddTheirWords)
{
    const float vertex[] = {1, 2, 3, 0, 0, 1, 7, 8}; // position, normal, 8 extra bytes
    std::vector<uint8_t> out(32 + 16, kGuard);
    TransformVertices(out.data(), Matrix4x4f::identity, 1, reinterpret_cast<const uint8_t*>(vertex), 12, -1, sizeof(vertex),
                      reinterpret_cast<const uint8_t*>(vertex + 6), 8, sizeof(vertex), 0);
    EXPECT_EQ(std::memcmp(out.data(), vertex, 32), 0);
    ExpectGuard(out, 32, "identity");

    // Per vertex: position and normal to byte 24, white colour to 28, zero texture coordinate to
    // 36, extra bytes to 44. The last 16 bytes are guards.
    std::vector<uint8_t> generic(24 + 12 + 8 + 16, kGuard);
    TransformVertices(generic.data(), Matrix4x4f::identity, 1, reinterpret_cast<const uint8_t*>(vertex), 12, -1, sizeof(vertex),
                      reinterpret_cast<const uint8_t*>(vertex + 6), 8, sizeof(vertex), kTransformAddWhiteColor | kTransformAddZeroTexCoord);
    EXPECT_EQ(std::memcmp(generic.data(), vertex, 24), 0);
    const uint32_t white = 0xFFFFFFFFu;
    EXPECT_EQ(std::memcmp(generic.data() + 24, &white, 4), 0);
    const float zeros[2] = {};
    EXPECT_EQ(std::memcmp(generic.data() + 28, zeros, 8), 0);
    // The added words go before the extra bytes, which therefore move from offset 24 to 36.
    EXPECT_EQ(std::memcmp(generic.data() + 36, vertex + 6, 8), 0);
    ExpectGuard(generic, 44, "generic");

    // A scaled matrix scales normals: they are not renormalised.
    Matrix4x4f scaled = Matrix4x4f::identity;
    scaled.m_Data[0] = scaled.m_Data[5] = scaled.m_Data[10] = 2.0f;
    // The first output buffer is reused; this call writes only its first 24 bytes, and the
    // normal's z becomes 1 x 2 = 2.
    TransformVertices(out.data(), scaled, 1, reinterpret_cast<const uint8_t*>(vertex), 12, -1, sizeof(vertex), nullptr, 0, 0, 0);
    float normal[3];
    std::memcpy(normal, out.data() + 12, 12);
    EXPECT_EQ(normal[2], 2.0f);
}

TEST(VertexKernelsTest, SpriteVerticesCarryTheNegatedThirdColumnAndTangentWMinus1)
{
    std::mt19937 random(5);
    const Matrix4x4f m = RandomMatrix(random);
    // Each sprite vertex is a position and a texture coordinate, 20 bytes in all.
    const float sprite[2][5] = {{1, 2, 3, 0.25f, 0.5f}, {-1, 0, 4, 1, 0}};
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(sprite);
    // Position, colour and texture coordinate take 12 + 4 + 8 = 24 bytes; a normal adds 12 and a
    // tangent 16.
    const struct
    {
        bool normal, tangent;
        size_t size;
    } rows[] = {{false, false, 24}, {true, false, 36}, {true, true, 52}};
    for (const auto& row : rows)
    {
        std::vector<uint8_t> out(2 * row.size + 16, kGuard);
        // No count is passed: the end pointer sets it, here 40 bytes for two vertices of 20.
        TransformSpriteVertices(out.data(), begin, begin + sizeof(sprite), m, 0x11223344u, row.normal, row.tangent);
        ExpectGuard(out, 2 * row.size, "sprite");
        for (int32_t v = 0; v < 2; ++v)
        {
            const uint8_t* at = out.data() + v * row.size;
            float expected[3];
            ReferencePoint(m, sprite[v], expected, 1.0f);
            ExpectClose(reinterpret_cast<const float*>(at), expected, 3, "sprite position");
            size_t colorAt = 12;
            if (row.normal)
            {
                // The normal comes from the matrix alone, so it is the same for both vertices.
                // Negation does not round, so the bytes can be compared.
                const float normal[3] = {-m.m_Data[8], -m.m_Data[9], -m.m_Data[10]};
                EXPECT_EQ(std::memcmp(at + 12, normal, 12), 0);
                // The normal sits between position and colour and pushes the colour from 12 to 24.
                colorAt = 24;
            }
            uint32_t color;
            std::memcpy(&color, at + colorAt, 4);
            EXPECT_EQ(color, 0x11223344u);
            EXPECT_EQ(std::memcmp(at + colorAt + 4, sprite[v] + 3, 8), 0);
            if (row.tangent)
            {
                // The first column, at byte 36: after position, normal, colour and texture
                // coordinate, 12 + 12 + 4 + 8.
                const float tangent[4] = {m.m_Data[0], m.m_Data[1], m.m_Data[2], -1.0f};
                EXPECT_EQ(std::memcmp(at + 36, tangent, 16), 0);
            }
        }
    }
}

TEST(VertexKernelsTest, EverySkinningKernelMatchesTheReference)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    std::vector<Matrix4x4f> bones;
    for (int32_t i = 0; i < 5; ++i)
        bones.push_back(RandomMatrix(random));
    for (int32_t boneCount : {1, 2, 4})
    {
        for (int32_t channels = 0; channels < 3; ++channels)
        {
            // Skinned vertices are packed, so the tangent follows the normal at byte 24, unlike in
            // the stream test above.
            const size_t size = channels == 0 ? 12 : channels == 1 ? 24 : 40;
            for (uint32_t count : {1u, 5u})
            {
                std::vector<float> source(size / 4 * count);
                for (float& f : source)
                    f = value(random);
                std::vector<uint8_t> influences;
                std::vector<std::vector<std::pair<float, int32_t>>> used(count);
                for (uint32_t v = 0; v < count; ++v)
                {
                    std::vector<float> w(boneCount);
                    std::vector<int32_t> b(boneCount);
                    // The weights are not made to sum to 1, and one vertex may draw the same bone
                    // twice; the reference adds up whatever was drawn, so both cases are covered.
                    for (int32_t j = 0; j < boneCount; ++j)
                        w[j] = boneCount == 1 ? 1.0f : weight(random), b[j] = static_cast<int32_t>(random() % 5);
                    // An influence record is all weights, then all indices: 16 bytes for two
                    // bones, 32 for four. A single bone has no weight in the stream, only its
                    // 4-byte index, so its weight must be 1 in the reference.
                    if (boneCount > 1)
                        influences.insert(influences.end(), reinterpret_cast<uint8_t*>(w.data()),
                                          reinterpret_cast<uint8_t*>(w.data() + boneCount));
                    influences.insert(influences.end(), reinterpret_cast<uint8_t*>(b.data()),
                                      reinterpret_cast<uint8_t*>(b.data() + boneCount));
                    for (int32_t j = 0; j < boneCount; ++j)
                        used[v].push_back({w[j], b[j]});
                }
                std::vector<uint8_t> out(size * count + 32, kGuard);
                const uint8_t* in = reinterpret_cast<const uint8_t*>(source.data());
                // The kernel is chosen by bone count and channel set, and runs until the source
                // pointer reaches the given end.
                GetSkinVerticesKernel(boneCount, channels)(bones.data(), in, in + size * count, influences.data(), out.data());
                ExpectGuard(out, size * count, "skin");
                for (uint32_t v = 0; v < count; ++v)
                {
                    // The reference blends the bone matrices first and then transforms once with
                    // the sum, for position, normal and tangent alike.
                    Matrix4x4f sum;
                    for (int32_t e = 0; e < 16; ++e)
                    {
                        double s = 0;
                        for (const auto& [w, b] : used[v])
                            s += static_cast<double>(w) * bones[static_cast<size_t>(b)].m_Data[e];
                        sum.m_Data[e] = static_cast<float>(s);
                    }
                    const float* p = source.data() + v * size / 4;
                    float expected[10];
                    ReferencePoint(sum, p, expected, 1.0f);
                    if (channels >= 1)
                        ReferencePoint(sum, p + 3, expected + 3, 0.0f);
                    if (channels == 2)
                        ReferencePoint(sum, p + 6, expected + 6, 0.0f), expected[9] = p[9];
                    std::vector<float> got(size / 4);
                    std::memcpy(got.data(), out.data() + v * size, size);
                    // The tolerance grows with the value: 0.0001 near zero, 0.001 for an expected
                    // 9. It is wider than ExpectClose because blending adds rounding of its own.
                    for (size_t i = 0; i < got.size(); ++i)
                        EXPECT_NEAR(got[i], expected[i], 1e-4f * (1.0f + std::fabs(expected[i]))) << boneCount << " bones, float " << i;
                }
            }
        }
    }
    // Two bones weighted (1, 0) are the first bone alone.
    const float position[3] = {1, -2, 3};
    // Laid out like a two-bone influence record: two weights, then two indices.
    const struct
    {
        float w[2];
        int32_t i[2];
    } two = {{1, 0}, {3, 1}};
    const int32_t one = 3;
    float a[3], b[3];
    const uint8_t* p = reinterpret_cast<const uint8_t*>(position);
    GetSkinVerticesKernel(2, 0)(bones.data(), p, p + 12, &two, reinterpret_cast<uint8_t*>(a));
    GetSkinVerticesKernel(1, 0)(bones.data(), p, p + 12, &one, reinterpret_cast<uint8_t*>(b));
    // A term with weight 0 adds nothing, so even the bytes must agree.
    EXPECT_EQ(std::memcmp(a, b, sizeof(a)), 0);
}

TEST(VertexKernelsTest, MatrixCopyTransposeAndArrayProducts)
{
    std::mt19937 random(9);
    const Matrix4x4f a = RandomMatrix(random), b = RandomMatrix(random), base = RandomMatrix(random);
    Matrix4x4f copy, transposed;
    Matrix4x4f::CopyTo(a.m_Data, copy.m_Data);
    EXPECT_EQ(std::memcmp(copy.m_Data, a.m_Data, 64), 0);
    Matrix4x4f::TransposeTo(a.m_Data, transposed.m_Data);
    // Index 4 * c + r becomes 4 * r + c: 1 and 4 trade places, as do 14 and 11.
    EXPECT_EQ(transposed.m_Data[1], a.m_Data[4]);
    EXPECT_EQ(transposed.m_Data[14], a.m_Data[11]);
    // Source and destination are the same memory, so the transpose must not overwrite an element
    // it has yet to read.
    Matrix4x4f::TransposeTo(copy.m_Data, copy.m_Data);
    EXPECT_EQ(std::memcmp(copy.m_Data, transposed.m_Data, 64), 0) << "in place";

    Matrix4x4f product, viaArray[2], withBase[2], expected;
    MultiplyMatrices4x4(&a, &b, &product);
    const Matrix4x4f lefts[2] = {a, b}, rights[2] = {b, a};
    MultiplyMatrixArray4x4NEON(lefts, rights, viaArray, 2);
    EXPECT_EQ(std::memcmp(viaArray[0].m_Data, product.m_Data, 64), 0);
    MultiplyMatrixArrayWithBase4x4NEON(&base, lefts, rights, withBase, 2);
    Matrix4x4f baseA;
    // The product is grouped as (base x a) x b. Float rounding depends on the grouping, so base x
    // (a x b) could differ in the last bits and fail the byte comparison.
    MultiplyMatrices4x4(&base, &a, &baseA);
    MultiplyMatrices4x4(&baseA, &b, &expected);
    EXPECT_EQ(std::memcmp(withBase[0].m_Data, expected.m_Data, 64), 0) << "base x first x second";
    // Column j of the product is a applied to column j of b.
    float column[3];
    // Column 1 of b is elements 4 to 7, and the last of them serves as w, scaling a's translation.
    // The reference yields rows 0 to 2, so only elements 4 to 6 of the product are checked.
    ReferencePoint(a, &b.m_Data[4], column, b.m_Data[7]);
    ExpectClose(&product.m_Data[4], column, 3, "product column 1");
}
} // namespace
