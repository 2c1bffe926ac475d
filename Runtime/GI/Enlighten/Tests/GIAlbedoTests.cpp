// The albedo and emission updates without a device: the dilation and halving
// of rendered texels, with and without a chart map, and emission from a
// colour.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GI/Enlighten/GIAlbedoEmission.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"

namespace
{
struct Texel
{
    uint8_t r, g, b, a;
};

std::vector<uint8_t> Bytes(const std::vector<Texel>& texels)
{
    std::vector<uint8_t> bytes;
    for (const Texel& t : texels)
        bytes.insert(bytes.end(), {t.r, t.g, t.b, t.a});
    return bytes;
}

struct DilateCase
{
    const char* name;
    int32_t width, height, downsample, dilation;
    std::vector<Texel> image;
    std::vector<uint32_t> charts; // empty: no chart map
    int32_t chartWidth, chartHeight;
    std::vector<Texel> expected;
};

constexpr Texel O{0, 0, 0, 0};

class GIDilateTest : public ::testing::TestWithParam<DilateCase>
{
};

TEST_P(GIDilateTest, MatchesTheRule)
{
    const DilateCase& c = GetParam();
    const std::vector<uint8_t> image = Bytes(c.image);
    std::vector<uint32_t> charts = c.charts;
    GITexelMap map;
    map.m_Texels = charts.empty() ? nullptr : charts.data();
    map.m_Width = c.chartWidth;
    map.m_Height = c.chartHeight;
    std::vector<uint8_t> out(c.expected.size() * 4, 0xcd);
    DilateAndDownsample(image.data(), c.width, c.height, c.downsample, c.dilation, out.data(), charts.empty() ? nullptr : &map);
    EXPECT_EQ(out, Bytes(c.expected)) << c.name;
}

// A 3 × 3 image: covered texel (200, 100, 50, 255) in a corner, (0, 0, 255, 85)
// in the middle of the bottom row; each empty texel takes the alpha-weighted
// mean of the covered ones around it.
const Texel A{200, 100, 50, 255};
const Texel B{0, 0, 255, 85};
// A and B together: colour sum(v × a) / sum(a), alpha sum(a) / 2.
const Texel AB{150, 75, 101, 170};

INSTANTIATE_TEST_SUITE_P(Cases, GIDilateTest,
                         ::testing::Values(
                             // An empty texel whose block holds no covered one stays empty.
                             DilateCase{"isolated", 4, 1, 0, 1, {A, O, O, O}, {}, 0, 0, {A, A, O, O}},
                             DilateCase{"weighted", 3, 3, 0, 1, {A, B, O, O, O, O, O, O, O}, {}, 0, 0, {A, B, B, AB, AB, B, O, O, O}},
                             // Charts 1 | 2: the border texel of chart 1 takes only A, where without
                             // the map it would mix in B.
                             DilateCase{"chart keeps its colour", 3, 1, 0, 1, {A, O, B}, {1, 1, 2}, 3, 1, {A, A, B}},
                             // The same chart map, but of another size than the image: not used.
                             DilateCase{"chart of another size", 3, 1, 0, 1, {A, O, B}, {1, 1, 2}, 1, 3, {A, AB, B}},
                             // A 2 × 2 render of a 1 × 1 albedo: the rounded-down mean of the four.
                             DilateCase{"halved",
                                        2,
                                        2,
                                        1,
                                        1,
                                        {{10, 20, 30, 255}, {11, 21, 31, 255}, {12, 22, 32, 255}, {14, 24, 34, 254}},
                                        {},
                                        0,
                                        0,
                                        {{11, 21, 31, 254}}},
                             // Dilation first, then the halving: the empty texels count as filled.
                             DilateCase{"dilated then halved", 2, 2, 1, 1, {A, O, O, O}, {}, 0, 0, {A}},
                             DilateCase{"two passes", 5, 1, 0, 2, {A, O, O, O, O}, {}, 0, 0, {A, A, A, O, O}}),
                         [](const ::testing::TestParamInfo<DilateCase>& info)
                         {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(GIAlbedoEmission, EmissionFromAColourNeedsTheMaterialData)
{
    RadiosityData data; // no core, no material data, no workspaces
    EXPECT_FALSE(SetEmissiveFromColour(Hash128(), data, ColorRGBAf(1, 0.5f, 0.25f, 1)));
    EXPECT_EQ(data.m_DynamicMaterialWorkspace, nullptr);
    EXPECT_EQ(data.m_EmissiveBuffer, nullptr);
}
} // namespace
