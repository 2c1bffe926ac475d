/*
 * Checks how Gradient stores, evaluates and reads its keys. Colour key i and alpha key i share the
 * slot GetKey(i) but have their own counts and times, so several tests set one kind and confirm
 * that the other is unchanged. Read copies the used slots into nested integer lists that compare
 * in one step. Stored times run from 0 to 65535 for 0 to 1.
 */
#include "Runtime/Curves/Gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
struct Stored
{
    std::vector<std::vector<int>> rgbTimes;   // {r, g, b, time} per colour key
    std::vector<std::vector<int>> alphaTimes; // {a, time} per alpha key
};

Stored Read(const Gradient& g)
{
    Stored s;
    for (int i = 0; i < g.GetNumColorKeys(); ++i)
        s.rgbTimes.push_back({g.GetKey(i).r, g.GetKey(i).g, g.GetKey(i).b, g.GetColorTime(i)});
    for (int i = 0; i < g.GetNumAlphaKeys(); ++i)
        s.alphaTimes.push_back({g.GetKey(i).a, g.GetAlphaTime(i)});
    return s;
}
} // namespace

TEST(Gradient, DefaultIsWhiteAndOpaqueAtBothEnds)
{
    const Gradient g;
    const Stored s = Read(g);
    EXPECT_EQ(s.rgbTimes, (std::vector<std::vector<int>>{{255, 255, 255, 0}, {255, 255, 255, 65535}}));
    EXPECT_EQ(s.alphaTimes, (std::vector<std::vector<int>>{{255, 0}, {255, 65535}}));
    EXPECT_EQ(g.GetMode(), 0);
    // Slots beyond the two used ones must be zero as well, not just ignored.
    for (int i = 2; i < Gradient::kMaxKeys; ++i)
    {
        EXPECT_EQ(g.GetKey(i), ColorRGBA32(0, 0, 0, 0));
        EXPECT_EQ(g.GetColorTime(i), 0);
        EXPECT_EQ(g.GetAlphaTime(i), 0);
    }
}

TEST(Gradient, ColorKeySetsAreClampedQuantisedAndSorted)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<GradientColorKey> keys;
        std::vector<std::vector<int>> expected;
    };
    // Channels and times are rounded to the nearest step: 0.5 * 255 = 127.5 becomes 128, and 0.25
    // * 65535 = 16383.75 becomes 16384. A NaN channel is expected as 255. The alpha given with a
    // colour key is ignored.
    const std::vector<Case> cases = {
        {"one key becomes a constant", {{{0.5f, 0.0f, 1.0f, 0.3f}, 0.4f}}, {{128, 0, 255, 0}, {128, 0, 255, 65535}}},
        {"clamped channels and times",
         {{{-1.0f, 2.0f, nan, 0.0f}, -0.5f}, {{0.25f, 0.75f, 1.0f, 0.0f}, 1.5f}},
         {{0, 255, 0, 0}, {64, 191, 255, 65535}}},
        {"sorted, equal times keep their order",
         {{{1, 0, 0, 0}, 0.75f}, {{0, 1, 0, 0}, 0.25f}, {{0, 0, 1, 0}, 0.75f}, {{1, 1, 1, 0}, 0.0f}},
         {{255, 255, 255, 0}, {0, 255, 0, 16384}, {255, 0, 0, 49151}, {0, 0, 255, 49151}}},
    };
    for (const Case& c : cases)
    {
        Gradient g;
        g.SetColorKeys(c.keys.data(), static_cast<int>(c.keys.size()));
        const Stored s = Read(g);
        EXPECT_EQ(s.rgbTimes, c.expected) << c.name;
        // Colour keys never touch the alpha keys.
        EXPECT_EQ(s.alphaTimes, (std::vector<std::vector<int>>{{255, 0}, {255, 65535}})) << c.name;
    }

    // Ten keys with falling times from 1.0 to 0.1. The set is cut to eight before sorting, so the
    // two earliest times, 0.2 and 0.1, are the ones lost.
    std::vector<GradientColorKey> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back({{i * 0.125f, 0, 0, 0}, 1.0f - i / 10.0f});
    Gradient g;
    g.SetColorKeys(ten.data(), 10);
    ASSERT_EQ(g.GetNumColorKeys(), 8);
    // The first eight, sorted by time: the eighth key (red 0.875) comes first.
    EXPECT_EQ(g.GetKey(0).r, 223);
    // The first key given has the latest time and so ends up last.
    EXPECT_EQ(g.GetKey(7).r, 0);
    EXPECT_EQ(g.GetColorTime(7), 65535);
}

TEST(Gradient, AlphaKeysWriteOnlyTheAlphaBytes)
{
    Gradient g;
    const GradientColorKey colors[] = {{{1, 0, 0, 0}, 0.0f}, {{0, 0, 1, 0}, 1.0f}, {{0, 1, 0, 0}, 0.5f}};
    g.SetColorKeys(colors, 3);
    // Four alpha keys against three colour keys: the counts are independent, and sorting the
    // alphas must not move the colours.
    const GradientAlphaKey alphas[] = {{0.5f, 1.0f}, {0.0f, 0.5f}, {1.0f, 0.0f}, {0.25f, 0.75f}};
    g.SetAlphaKeys(alphas, 4);
    const Stored s = Read(g);
    EXPECT_EQ(s.alphaTimes, (std::vector<std::vector<int>>{{255, 0}, {0, 32768}, {64, 49151}, {128, 65535}}));
    EXPECT_EQ(s.rgbTimes, (std::vector<std::vector<int>>{{255, 0, 0, 0}, {0, 255, 0, 32768}, {0, 0, 255, 65535}}));

    // As with colours, a single key is written at both ends and its own time is dropped.
    const GradientAlphaKey single = {0.25f, 0.5f};
    g.SetAlphaKeys(&single, 1);
    EXPECT_EQ(Read(g).alphaTimes, (std::vector<std::vector<int>>{{64, 0}, {64, 65535}}));
    // An empty set still leaves two keys, so the gradient never falls below a pair here.
    g.SetAlphaKeys(nullptr, 0);
    EXPECT_EQ(g.GetNumAlphaKeys(), 2);
}

namespace
{
// A read that stores only a colour-key count of 1, as a file might.
struct OneColorKeyRead
{
    static constexpr bool kIsReading = true;
    template <class T> void Transfer(T& value, const char* name)
    {
        // Fields of other types or names are left untouched, so the gradient keeps its earlier
        // keys and times and just the count changes.
        if constexpr (std::is_same_v<T, uint8_t>)
        {
            if (std::string(name) == "m_NumColorKeys")
                value = 1;
        }
    }
    void Align() {}
};

// Both ends are opaque; mode 0 blends between the keys and mode 1 holds fixed colours.
Gradient BlackToWhite(int32_t mode)
{
    Gradient g;
    const GradientColorKey colors[2] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    const GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    g.SetColorKeys(colors, 2);
    g.SetAlphaKeys(alphas, 2);
    g.SetMode(mode);
    return g;
}
} // namespace

TEST(Gradient, EvaluatesInBlendAndFixedMode)
{
    struct Case
    {
        const char* name;
        Gradient gradient;
        float t;
        uint32_t expected;
    };
    // Results are packed with alpha in the top byte and red in the lowest. Blending at t = 1 is
    // expected one step short of white, 0xFE per channel. Fixed mode takes the colour of the key
    // that ends the interval, hence white at 0.5. NaN answers like t = 0.
    const Case cases[] = {
        {"the default anywhere", Gradient(), 0.3f, 0xFFFFFFFFu},
        {"the default before it", Gradient(), -2.0f, 0xFFFFFFFFu},
        {"blend at the middle", BlackToWhite(0), 0.5f, 0xFF7F7F7Fu},
        {"blend at the start", BlackToWhite(0), 0.0f, 0xFF000000u},
        {"blend at the end", BlackToWhite(0), 1.0f, 0xFFFEFEFEu},
        {"fixed at the middle", BlackToWhite(1), 0.5f, 0xFFFFFFFFu},
        // The half-step rounding puts t = 0 after the first key's time.
        {"fixed at the start", BlackToWhite(1), 0.0f, 0xFFFFFFFFu},
        {"not a number", BlackToWhite(0), std::numeric_limits<float>::quiet_NaN(), 0xFF000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.gradient.Evaluate(c.t), c.expected) << c.name;

    // Four at once answer as four single evaluations.
    const Gradient g = BlackToWhite(0);
    // The last time lies beyond the end, so the four-wide path is checked for clamping too.
    const float times[4] = {0.1f, 0.5f, 0.75f, 2.0f};
    uint32_t four[4];
    g.EvaluateBlend(times, four);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(four[i], g.Evaluate(times[i])) << i;
}

TEST(Gradient, OneStoredColorKeyReadsAsTwo)
{
    Gradient g;
    const GradientColorKey colors[3] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 0.5f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    g.SetColorKeys(colors, 3);
    OneColorKeyRead read;
    g.Transfer(read);
    // The remaining key is spread over both ends, replacing the green key in slot 1; at 0.7 the
    // gradient is plain red.
    EXPECT_EQ(Read(g).rgbTimes, (std::vector<std::vector<int>>{{255, 0, 0, 0}, {255, 0, 0, 65535}}));
    EXPECT_EQ(g.Evaluate(0.7f), 0xFF0000FFu);
}
