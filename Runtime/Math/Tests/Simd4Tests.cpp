/*
 * Runs one set of lane checks over each available four-float implementation, so that the scalar
 * and SSE forms must give the same results. The typed suite supplies the implementation as S, and
 * its static functions load, combine and store values. A separate test checks which form the build
 * selects as Simd4.
 */
#include "Runtime/Math/Simd4.h"

#include <gtest/gtest.h>

#include <type_traits>

template <class S> class Simd4Test : public ::testing::Test
{
};

#if KORVA_SIMD_HAS_SSE
using Simd4Forms = ::testing::Types<Simd4Scalar, Simd4Sse>;
#else
using Simd4Forms = ::testing::Types<Simd4Scalar>;
#endif
TYPED_TEST_SUITE(Simd4Test, Simd4Forms);

TYPED_TEST(Simd4Test, LanesStayInPlace)
{
    using S = TypeParam;
    // Unaligned on purpose: interleaved vertex data is not 16-byte aligned.
    alignas(16) float storage[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // One float past a 16-byte boundary, so an aligned load could fault here.
    const float* a = storage + 1;
    const float b[4] = {10, 20, 30, 40};
    const float c[4] = {0.5f, -1, 2, -4};

    struct Case
    {
        const char* name;
        typename S::Float4 value;
        float expected[4];
    };
    const Case cases[] = {
        {"load", S::Load(a), {1, 2, 3, 4}},
        {"splat", S::Splat(2.5f), {2.5f, 2.5f, 2.5f, 2.5f}},
        {"splat lane 0", S::template SplatLane<0>(S::Load(a)), {1, 1, 1, 1}},
        {"splat lane 3", S::template SplatLane<3>(S::Load(a)), {4, 4, 4, 4}},
        {"add", S::Add(S::Load(a), S::Load(b)), {11, 22, 33, 44}},
        {"mul", S::Mul(S::Load(a), S::Load(c)), {0.5f, -2, 6, -16}},
        {"muladd", S::MulAdd(S::Load(a), S::Load(b), S::Load(c)), {10.5f, 39, 92, 156}},
    };
    for (const Case& k : cases)
    {
        // Store writes to the middle four floats; the -7 at each end shows any write outside them.
        float out[6] = {-7, -7, -7, -7, -7, -7};
        S::Store(out + 1, k.value);
        EXPECT_EQ(out[0], -7.0f) << k.name;
        EXPECT_EQ(out[5], -7.0f) << k.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[1 + i], k.expected[i]) << k.name << " lane " << i;
    }
}

TEST(Simd4, EngineFormFollowsTheTarget)
{
#if KORVA_SIMD_HAS_SSE && !defined(KORVA_SIMD_SCALAR)
    EXPECT_TRUE((std::is_same_v<Simd4, Simd4Sse>));
#else
    EXPECT_TRUE((std::is_same_v<Simd4, Simd4Scalar>));
#endif
}
