/*
 * Checks small numeric helpers against exact or closed-form values: the random generator, the
 * bit-to-word count, the float comparison in representable steps and the second-order spherical
 * harmonics. The tests share no state of their own, apart from the global generator that one of
 * them looks at. Where rounding can't enter, results are compared exactly, so a changed random
 * sequence or coefficient layout fails at once.
 */
#include "Runtime/Math/BitUtility.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
float StepsAway(float value, int steps)
{
    // Each step moves away from zero, so the magnitude grows for either sign: from 1.0 upwards,
    // from -3.5 downwards.
    for (int i = 0; i < steps; ++i)
        value = std::nextafter(value, value >= 0 ? INFINITY : -INFINITY);
    return value;
}
} // namespace

TEST(Random, SeedingAndTheXorshiftSequence)
{
    Rand seeded(0);
    // Each word is the previous one times 1812433253 plus 1, modulo 2^32. Seed 0 thus gives 1,
    // then 1812433254.
    EXPECT_EQ(seeded.x, 0u);
    EXPECT_EQ(seeded.y, 1u);
    EXPECT_EQ(seeded.z, 1812433254u);
    EXPECT_EQ(seeded.w, 1900727103u);

    // The published xorshift128 sequence for Marsaglia's example state.
    Rand r;
    r.x = 123456789u;
    r.y = 362436069u;
    r.z = 521288629u;
    r.w = 88675123u;
    for (uint32_t expected : {3701687786u, 458299110u, 2500872618u, 3633119408u, 516391518u})
        EXPECT_EQ(r.Get(), expected);

    const float f = r.GetFloat();
    // GetFloat advances the state first and then scales the low 23 bits of the new w. The largest
    // value, 0x7FFFFF = 8388607, scales to about 1, so the upper bound is inclusive.
    EXPECT_EQ(f, static_cast<float>(r.w & 0x7FFFFFu) * 1.192093e-7f);
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 1.0f);
}

TEST(Random, GlobalStateIsSeededOnce)
{
    Rand& global = GetGlobalRandom();
    EXPECT_EQ(&global, &GetGlobalRandom());
    // An all-zero xorshift state would only ever produce zeros.
    EXPECT_NE(global.x | global.y | global.z | global.w, 0u);
}

TEST(BitsToWords, RoundsUpWithoutWrapping)
{
    struct Case
    {
        uint32_t bits, words;
    };
    // Adding 31 before dividing would wrap 0xFFFFFFE1 to 0 and give no words at all; the right
    // answer is 2^27.
    for (const Case& c :
         {Case{0, 0}, Case{1, 1}, Case{32, 1}, Case{33, 2}, Case{64, 2}, Case{0xFFFFFFE1u, 0x8000000u}, Case{0xFFFFFFFFu, 0x8000000u}})
        EXPECT_EQ(BitsToWords(c.bits), c.words) << c.bits;
}

TEST(CompareApproximatelyULP, Cases)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case
    {
        float a, b;
        bool equal;
    };
    // The limit is 10 steps, inclusive. The float just below 1 is one step away from it, so nine
    // more steps above 1 make ten and still pass.
    const Case cases[] = {
        {1.0f, StepsAway(1.0f, 10), true},
        {1.0f, StepsAway(1.0f, 11), false},
        {-3.5f, StepsAway(-3.5f, 10), true},
        {-3.5f, StepsAway(-3.5f, 11), false},
        // Across a power of two the steps still count one by one.
        {std::nextafter(1.0f, 0.0f), StepsAway(1.0f, 9), true},
        {std::nextafter(1.0f, 0.0f), StepsAway(1.0f, 10), false},
        {0.0f, -0.0f, true},
        // Of different sign only equal values are equal, however close the patterns.
        {tiny, -tiny, false},
        {nan, nan, false},
        {FLT_MAX, nan, false},
        {INFINITY, INFINITY, true},
    };
    for (const Case& c : cases)
    {
        // Both argument orders are tried because the result must be symmetric.
        EXPECT_EQ(CompareApproximatelyULP(c.a, c.b, 10), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(CompareApproximatelyULP(c.b, c.a, 10), c.equal) << c.b << " " << c.a;
    }

    EXPECT_TRUE(CompareApproximatelyULP(Vector2f(1.0f, 2.0f), Vector2f(StepsAway(1.0f, 3), 2.0f), 10));
    EXPECT_FALSE(CompareApproximatelyULP(Vector2f(1.0f, 2.0f), Vector2f(1.0f, StepsAway(2.0f, 11)), 10));
    // The first components are one step apart and the second are zeros of opposite sign, so both
    // pass.
    EXPECT_TRUE(CompareApproximatelyULP(Vector2f(1.0f, 0.0f), Vector2f(1.0000001f, -0.0f), 10));
    EXPECT_FALSE(CompareApproximatelyULP(Vector2f(1.0f, 0.0f), Vector2f(-1.0f, 0.0f), 10));
}

TEST(SphericalHarmonicsL2, DirectionalLightGivesTheConvolvedBasis)
{
    // A unit light projected and convolved with the clamped cosine: band 0 gets
    // 4/17, band 1 8/17 along the axis, band 2 the closed forms in 1/68ths.
    struct Case
    {
        Vector3f direction;
        float expected[9];
    };
    const Case cases[] = {
        {{0, 0, 1}, {16 / 68.f, 0, 32 / 68.f, 0, 0, 0, 10 / 68.f, 0, 0}},
        {{1, 0, 0}, {16 / 68.f, 0, 0, 32 / 68.f, 0, 0, -5 / 68.f, 0, 15 / 68.f}},
        {{0, 1, 0}, {16 / 68.f, 32 / 68.f, 0, 0, 0, 0, -5 / 68.f, 0, -15 / 68.f}},
    };
    // Three different intensities, so that swapped channels would show.
    const float colour[3] = {1.0f, 0.5f, 0.25f};
    for (const Case& c : cases)
    {
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        sh.AddDirectionalLight(c.direction, colour[0], colour[1], colour[2]);
        for (int channel = 0; channel < 3; ++channel)
            for (int k = 0; k < 9; ++k)
                EXPECT_NEAR(sh.Get(channel, k), c.expected[k] * colour[channel], 2e-6f) << "channel " << channel << " k " << k;
    }
}

TEST(SphericalHarmonicsL2, Accumulation)
{
    SphericalHarmonicsL2 a, b;
    a.SetZero();
    b.SetZero();
    for (int i = 0; i < 27; ++i)
        b.m_Coefficients[i] = static_cast<float>(i);

    a.AddAmbient(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(a.Get(0, 0), 1.0f);
    EXPECT_EQ(a.Get(1, 0), 2.0f);
    EXPECT_EQ(a.Get(2, 0), 3.0f);
    a.Add(b);
    a.AddWeighted(b, 0.5f);
    for (int i = 0; i < 27; ++i)
    {
        // Coefficients are stored channel by channel, nine each, and ambient goes only to the
        // first of each channel. At i = 9 that is 2 + 9 + 4.5 = 15.5. The sums are exact in float,
        // so they are compared without tolerance.
        const float ambient = (i % 9 == 0) ? static_cast<float>(i / 9 + 1) : 0.0f;
        EXPECT_EQ(a.m_Coefficients[i], ambient + 1.5f * i) << i;
    }
}
