/*
 * Checks how BuildForwardLightBlock splits one node's lights into a main light, pixel lights,
 * vertex lights and spherical harmonics, along with the falloff and importance bias helpers. The
 * block tests fill a Fixture, which keeps a light set and a matching list of importances, adjust
 * it where needed and call Build. The block that comes back lies in the fixture's buffer and
 * points at records in the fixture's set, so the tests turn those pointers back into indices to
 * compare them. The set must therefore stay unchanged between building a block and reading it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Lights/LightAssignment.h"
#include "Runtime/Camera/Lights/LightProbeInterpolation.h"

namespace
{
// The fixture adds no render mode bias to importance, so a row that wants it writes it in: 2 with
// mode 1 becomes 1002, and 1 with mode 2 becomes -999.
struct LightSetup
{
    int32_t type;
    int32_t renderMode;
    float importance;
    uint8_t cookie = 0;
};

// A set of one record per light, in order, and the node's list over it.
struct Fixture
{
    explicit Fixture(const std::vector<LightSetup>& setups, bool hasMain = false)
    {
        for (const LightSetup& setup : setups)
        {
            CulledLight& record = *set.lights.emplace_back();
            record.light = new LightData();
            record.light->type = setup.type;
            record.type = setup.type;
            record.renderMode = setup.renderMode;
            record.hasCookie = setup.cookie;
            record.cullingMask = ~0u;
            // Two units above the node's centre with a range of 10, so every local light reaches
            // the node's box.
            record.position = Vector3f(0.0f, 2.0f, 0.0f);
            record.range = 10.0f;
            // The size is read before the push, so the entry's index is that of the record just
            // added. Entries keep the order of the setups; nothing here sorts them.
            list.push_back(PerObjectLightEntry{int32_t(list.size()), setup.importance});
        }
        set.hasMainLight = hasMain ? 1 : 0;
        node.worldBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
        probes.ambientSH.SetZero();
        // A non-zero ambient tells three results apart: 0.25 is the ambient alone, more means a
        // light was added, and 0 means even the ambient was left out.
        probes.ambientSH.m_Coefficients[0] = 0.25f;
        // This points into the fixture itself, so a copied Fixture would still use the probes of
        // the one it came from.
        settings.probes = &probes;
    }
    // The reference points into the buffer, to which a later call adds another block, so read one
    // block before building the next.
    const ForwardLightBlock& Build(bool excludeOffScreen = false)
    {
        const uint32_t offset = BuildForwardLightBlock(buffer, list.data(), uint32_t(list.size()), set, node, excludeOffScreen, settings);
        return GetForwardLightBlock(buffer, offset);
    }
    int32_t IndexOf(const CulledLight* light) const { return int32_t(light - set.lights.data()); }

    CulledLightSet set;
    std::vector<PerObjectLightEntry> list;
    RenderNode node{};
    LightProbeContext probes;
    ForwardLightSettings settings;
    dynamic_array<uint8_t> buffer;
};

TEST(LightAssignment, Falloff)
{
    // The curve is 1 / (1 + 25 * x), cut to 0 at x = 1: 0.64 gives 1 / 17.
    EXPECT_FLOAT_EQ(LightAttenuateNormalized(0.64f), 1.0f / 17.0f);
    EXPECT_FLOAT_EQ(LightAttenuateNormalized(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(LightAttenuateNormalized(0.5f), 1.0f / 13.5f);
    // The four-wide form divides the first vector by the second and has no cut at the range: 4 /
    // 100 gives 0.5, 100 / 100 still gives 1 / 26, and 25 / 1 gives 1 / 626.
    const Vector4f a = LightAttenuate4(Vector4f(0.0f, 4.0f, 100.0f, 25.0f), Vector4f(1.0f, 100.0f, 100.0f, 1.0f));
    EXPECT_FLOAT_EQ(a.x, 1.0f);
    EXPECT_FLOAT_EQ(a.y, 0.5f);
    EXPECT_FLOAT_EQ(a.z, 1.0f / 26.0f);
    EXPECT_FLOAT_EQ(a.w, 1.0f / 626.0f);
    EXPECT_EQ(GetRenderModeImportanceBias(0), 0.0f);
    EXPECT_EQ(GetRenderModeImportanceBias(1), 1000.0f);
    EXPECT_EQ(GetRenderModeImportanceBias(2), -1000.0f);
}

TEST(LightAssignment, Tiers)
{
    struct Row
    {
        const char* name;
        std::vector<LightSetup> lights;
        bool hasMain;
        int32_t limit;
        uint8_t flags;
        int32_t main; // index in the set, -1 none
        std::vector<int32_t> pixel;
        std::vector<int32_t> vertex;
        float pixelFade;
    };
    // The gap between the last pixel light and the first one left out, over the gap between the
    // strongest and that same light: 0.1 / 1.101, about 0.09.
    const float limitFade = (4.0f - 3.9f) / (5.0f - 3.9f + 0.001f);
    // The main light takes no pixel slot: in the main light row the limit is 1, yet light 1 is
    // still a pixel light beside main light 0.
    const Row rows[] = {
        {"an important light beyond the limit is a pixel light",
         {{kLightPoint, 1, 1002.0f}, {kLightPoint, 1, 1001.0f}, {kLightPoint, 0, 5.0f}},
         false,
         1,
         0,
         -1,
         {0, 1},
         {2},
         1.0f},
        {"a not-important light is never pixel or main",
         {{kLightDirectional, 2, -999.0f}, {kLightPoint, 2, -998.0f}},
         false,
         4,
         0,
         -1,
         {},
         {1},
         1.0f},
        {"limit 2 with 5, 4, 3.9: the fade, and the light again as first vertex light",
         {{kLightPoint, 0, 5.0f}, {kLightPoint, 0, 4.0f}, {kLightPoint, 0, 3.9f}},
         false,
         2,
         0,
         -1,
         {0, 1},
         {1, 2},
         limitFade},
        {"a 1000 difference gives no fade",
         {{kLightPoint, 1, 1005.0f}, {kLightPoint, 0, 4.0f}, {kLightPoint, 0, 3.9f}},
         false,
         2,
         0,
         -1,
         {0, 1},
         {2},
         1.0f},
        {"a cookie directional is never main",
         {{kLightDirectional, 0, 5.0f, 1}, {kLightDirectional, 0, 4.0f}},
         true,
         1,
         0,
         1,
         {0},
         {},
         1.0f},
        {"the set's main light", {{kLightDirectional, 0, 5.0f}, {kLightPoint, 0, 4.0f}}, true, 1, 0, 0, {1}, {}, 1.0f},
        {"lightmapped: no vertex or SH lights",
         {{kLightPoint, 0, 5.0f}, {kLightDirectional, 2, 4.0f}, {kLightPoint, 2, 3.0f}},
         false,
         0,
         kForwardLightsLightmapped,
         -1,
         {},
         {},
         1.0f},
        {"only the main light",
         {{kLightPoint, 1, 1005.0f}, {kLightPoint, 0, 4.0f}},
         false,
         4,
         kForwardLightsMainLightOnly,
         -1,
         {},
         {},
         1.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Fixture fixture(row.lights, row.hasMain);
        fixture.settings.pixelLightLimit = row.limit;
        fixture.settings.flags = row.flags;
        const ForwardLightBlock& block = fixture.Build();
        EXPECT_EQ(block.mainLight != nullptr ? fixture.IndexOf(block.mainLight) : -1, row.main);
        std::vector<int32_t> pixel, vertex;
        for (int32_t i = 0; i < block.pixelLightCount; ++i)
            pixel.push_back(fixture.IndexOf(block.GetLights()[i]));
        // Vertex lights follow the pixel lights in the same array. A light can be in both parts:
        // 5, 4, 3.9 with limit 2 gives pixel 0, 1 and vertex 1, 2.
        for (int32_t i = 0; i < block.vertexLightCount; ++i)
            vertex.push_back(fixture.IndexOf(block.GetLights()[block.pixelLightCount + i]));
        EXPECT_EQ(pixel, row.pixel);
        EXPECT_EQ(vertex, row.vertex);
        EXPECT_FLOAT_EQ(block.pixelFade, row.pixelFade);
        if ((row.flags & kForwardLightsLightmapped) != 0)
        {
            EXPECT_EQ(block.sh.m_Coefficients[0], 0.25f) << "the ambient alone";
        }
    }
}

TEST(LightAssignment, DirectionalsBeyondTheTiersGoToSH)
{
    Fixture fixture({{kLightDirectional, 2, -990.0f}});
    fixture.set.lights[0].light->shColor = Vector4f(1.0f, 0.0f, 0.0f, 1.0f);
    fixture.set.lights[0].light->localToWorld.SetIdentity();
    const ForwardLightBlock& block = fixture.Build();
    EXPECT_EQ(block.vertexLightCount, 0);
    EXPECT_GT(block.sh.m_Coefficients[0], 0.25f);
    // Each colour has nine coefficients, red first, so index 9 is green's first one. The ambient
    // set only index 0, so it must still be zero.
    EXPECT_EQ(block.sh.m_Coefficients[9], 0.0f) << "green got nothing";
}

TEST(LightAssignment, VertexLitKeepsTheFirstEight)
{
    std::vector<LightSetup> lights;
    for (int i = 0; i < 10; ++i)
        lights.push_back({kLightPoint, 0, 10.0f - float(i)});
    Fixture fixture(lights);
    fixture.settings.flags = kForwardLightsVertexLit;
    const ForwardLightBlock& block = fixture.Build();
    EXPECT_EQ(block.pixelLightCount, 0);
    ASSERT_EQ(block.vertexLightCount, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(fixture.IndexOf(block.GetLights()[i]), i);
    // The ambient of 0.25 is missing too: a vertex-lit block leaves SH at zero, and the ninth and
    // tenth lights are not folded into it.
    EXPECT_EQ(block.sh.m_Coefficients[0], 0.0f);
}

TEST(LightAssignment, OffScreenLightsLeftOut)
{
    Fixture fixture({{kLightPoint, 0, 5.0f}, {kLightPoint, 0, 4.0f}});
    fixture.set.lights[0].offScreen = 1;
    // The limit is above the light count, so only the off-screen flag can remove a light.
    fixture.settings.pixelLightLimit = 4;
    const ForwardLightBlock& block = fixture.Build(true);
    ASSERT_EQ(block.pixelLightCount, 1);
    EXPECT_EQ(fixture.IndexOf(block.GetLights()[0]), 1);
    // Two blocks in one buffer keep their own lights.
    const ForwardLightBlock& second = fixture.Build(false);
    EXPECT_EQ(second.pixelLightCount, 2);
}
} // namespace
