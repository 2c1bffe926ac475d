// The light and environment inputs: their hashes, the environment fills, the
// light collection and what reaches the kit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/GI/Enlighten/EnvironmentFace.h"
#include "Runtime/GI/Enlighten/Tests/GIRuntimeFixture.h"
#include "Runtime/Hashing/SpookyHash.h"
#include "Runtime/Math/LightAttenuation.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "cmake/TestMain/TestEnvironment.h"

using namespace gi_runtime_testing;

namespace
{
// Drives the light and environment inputs at two levels. The plain tests call the hash, fill and
// collection functions on values built by hand and compare the results with hashes rebuilt through
// Chain, with exact numbers or with a changed copy. The fixture tests that count commands load the
// scene first, because the load makes the kit, then pass inputs to the manager and measure how far
// the kit's running command count grows. Their steps share one light list, so a step starts from
// what the one before it left.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

// Seeds SpookyHash with the hash so far and writes the result back over it, so the order of the
// calls is part of the result. It reads the value's raw bytes, so T must have no padding. An array
// binds by reference and goes in whole: 16 bytes for four floats.
template <class T> void Chain(Hash128& hash, const T& value)
{
    SpookyHash::Hash128(&value, sizeof(value), &hash.u64[0], &hash.u64[1]);
}

// The hash comes in by value, so one sky hash can be the start for several modes.
Hash128 ModeAndConstant(Hash128 hash, int32_t mode)
{
    Chain(hash, mode);
    Chain(hash, 0x0C02D526u);
    return hash;
}

TEST(GIInputs, HashValuesAreThousandthsSaturatedAtTheLimits)
{
    struct Row
    {
        float value;
        int32_t quantized;
    };
    // The rows fit value * 1000 + 0.5 cut toward zero: 10.6 + 0.5 = 11.1 gives 11, and -2000 + 0.5
    // = -1999.5 gives -1999, not -2000. Values beyond int32_t take its nearer limit, and NaN takes
    // 0.
    const Row rows[] = {{0.0101f, 10},
                        {0.0104f, 10},
                        {0.0106f, 11},
                        {-0.0004f, 0},
                        {-2.0f, -1999},
                        {1e10f, std::numeric_limits<int32_t>::max()},
                        {-1e10f, std::numeric_limits<int32_t>::min()},
                        {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
                        {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Row& row : rows)
        EXPECT_EQ(QuantizeGIHashValue(row.value), row.quantized) << row.value;
}

TEST(GIInputs, EnvironmentHashesAndFills)
{
    constexpr int32_t r = 2;
    // Six faces of 2 × 2 texels with four floats make 96 values. They start at -1, which no
    // expected colour contains, so a texel the first fill leaves out fails the comparison.
    std::vector<float> buffer(6 * r * r * 4, -1.0f);

    // Skybox mode without a material is flat mode with the sky colour.
    GIEnvironmentInputs flat = FixtureSky();
    GIEnvironmentInputs skybox = flat;
    skybox.ambientMode = 0;
    Hash128 sky;
    // The sky is hashed and filled as linear values with alpha 1, so the expected colour is
    // converted from its gamma values first.
    const float linear[4] = {GammaToLinearSpace(0.2f), GammaToLinearSpace(0.3f), GammaToLinearSpace(0.5f), 1.0f};
    Chain(sky, linear);
    EXPECT_EQ(ComputeEnvironmentHash(skybox), ModeAndConstant(sky, 0));
    EXPECT_EQ(ComputeEnvironmentHash(flat), ModeAndConstant(sky, 3));
    ASSERT_TRUE(RenderEnvironment(skybox, r, buffer.data()));
    for (size_t i = 0; i < buffer.size(); i += 4)
        ASSERT_EQ(std::vector<float>(buffer.begin() + i, buffer.begin() + i + 4), std::vector<float>(linear, linear + 4)) << i;

    // A black flat sky: the mode and the constant alone, a black buffer.
    GIEnvironmentInputs black;
    black.ambientMode = 2;
    // The expected chain starts from an empty hash: a black colour is left out, not hashed as
    // zeros.
    EXPECT_EQ(ComputeEnvironmentHash(black), ModeAndConstant(Hash128(), 2));
    ASSERT_TRUE(RenderEnvironment(black, r, buffer.data()));
    for (size_t i = 0; i < buffer.size(); i += 4)
        ASSERT_EQ(buffer[i] + buffer[i + 1] + buffer[i + 2], 0.0f) << i;

    // Trilight: equator, equator, sky, ground, equator, equator.
    GIEnvironmentInputs trilight;
    trilight.ambientMode = 1;
    // One full channel per colour tells the three apart, and 0 and 1 are the same in gamma and
    // linear space, so the fill can be compared exactly.
    trilight.skyColour[0] = 1.0f;
    trilight.equatorColour[1] = 1.0f;
    trilight.groundColour[2] = 1.0f;
    ASSERT_TRUE(RenderEnvironment(trilight, r, buffer.data()));
    const int channelOfFace[6] = {1, 1, 0, 2, 1, 1};
    for (int face = 0; face < 6; ++face)
    {
        // A face takes 2 * 2 * 4 = 16 floats, so face 3 starts at float 48. Its first texel stands
        // for the whole face.
        const float* texel = buffer.data() + static_cast<size_t>(face) * r * r * 4;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(texel[k], k == channelOfFace[face] ? 1.0f : 0.0f) << face << " " << k;
    }
    EXPECT_NE(ComputeEnvironmentHash(trilight), ComputeEnvironmentHash(black));

    // Without real-time environment lighting nothing is read.
    GIEnvironmentInputs off = flat;
    // The copy keeps the sky colour that gave a hash above, so the empty hash comes from this flag
    // alone.
    off.usesRealtimeEnvironment = false;
    EXPECT_EQ(ComputeEnvironmentHash(off), Hash128());
    // Skybox mode with a material needs the device.
    skybox.hasSkyboxMaterial = true;
    EXPECT_FALSE(RenderEnvironment(skybox, r, buffer.data()));
}

TEST(GIInputs, MaterialHashesFollowTheSavedValuesNotTheirOrder)
{
    EXPECT_EQ(ComputeMaterialHash(nullptr), Hash128());
    auto make = []
    {
        // The materials are engine objects made from their class record, so the test ends them
        // through DestroyObjectHighLevel and not with delete.
        return static_cast<Material*>(
            CreateObjectFromClassRecord(FindClassByClassID(Material::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    };
    Material* a = make();
    Material* b = make();
    FastPropertyName tint;
    tint.Init("_Tint");
    FastPropertyName exposure;
    exposure.Init("_Exposure");
    // One material gets its float first and the other its colour first, so equal hashes mean that
    // the order of insertion has no effect.
    a->GetSavedProperties().m_Floats[exposure.index] = 1.3f;
    a->GetSavedProperties().m_Colors[tint.index] = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    b->GetSavedProperties().m_Colors[tint.index] = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    b->GetSavedProperties().m_Floats[exposure.index] = 1.3f;
    EXPECT_EQ(ComputeMaterialHash(a), ComputeMaterialHash(b));
    EXPECT_NE(ComputeMaterialHash(a), Hash128());
    b->GetSavedProperties().m_Floats[exposure.index] = 1.4f;
    EXPECT_NE(ComputeMaterialHash(a), ComputeMaterialHash(b));
    // Back to the shared value, so that the flags alone make the next difference.
    b->GetSavedProperties().m_Floats[exposure.index] = 1.3f;
    b->SetLightmapFlags(a->GetLightmapFlags() + 1);
    EXPECT_NE(ComputeMaterialHash(a), ComputeMaterialHash(b));
    DestroyObjectHighLevel(a, false);
    DestroyObjectHighLevel(b, false);
}

TEST(GIInputs, LightHashes)
{
    const GILight base = FixtureLight();
    GILight nudged = base;
    // Element 12 is the x translation. 0.0101 and 0.0104 both quantise to 10, while 0.0106 further
    // down becomes 11 and changes the hash.
    nudged.localToWorld[12] = 0.0101f;
    GILight moved = nudged;
    moved.localToWorld[12] = 0.0104f;
    EXPECT_EQ(ComputeLightHash(nudged), ComputeLightHash(moved));
    moved.localToWorld[12] = 0.0106f;
    EXPECT_NE(ComputeLightHash(nudged), ComputeLightHash(moved));

    // A directional light's translation does not count.
    GILight sun = base;
    sun.type = 1;
    GILight farSun = sun;
    farSun.localToWorld[13] = 500.0f;
    EXPECT_EQ(ComputeLightHash(sun), ComputeLightHash(farSun));

    // Far away, the matrix saturates instead of overflowing.
    GILight far = base;
    // 1e10 and 3e10 times 1000 both lie past the int32_t maximum, so both quantise to 2147483647
    // and the two hashes agree.
    far.localToWorld[12] = far.position[0] = 1e10f;
    GILight farther = far;
    farther.localToWorld[12] = farther.position[0] = 3e10f;
    EXPECT_EQ(ComputeLightHash(far), ComputeLightHash(farther));
    EXPECT_NE(ComputeLightHash(far), ComputeLightHash(base));

    GILight red = base;
    red.colour[1] = 0.0f;
    EXPECT_NE(ComputeLightHash(red), ComputeLightHash(base));
}

TEST(GIInputs, CollectionKeepsEnabledActiveSceneLightsOfTheMask)
{
    // Light 0 stays as the fixture makes it, and the other five get one reason each to be left
    // out.
    std::vector<GILight> lights(6, FixtureLight());
    lights[1].persistent = true;
    lights[2].enabled = false;
    lights[3].activeInHierarchy = false;
    lights[4].type = 3; // area: bake bits 2
    lights[4].bakeType = 4;
    lights[5].bakeType = 2; // baked only
    // Mask 4 shares no bit with the 2 of lights 4 and 5, so both drop out.
    const dynamic_array<const GILight*> realtime = CollectRealtimeLights(lights.data(), lights.size(), 4);
    ASSERT_EQ(realtime.size(), 1u);
    // The result holds pointers into the caller's array, not copies, so it is good only while that
    // array stays in place.
    EXPECT_EQ(realtime[0], &lights[0]);
    // Mask 0 keeps only lights whose bits are 0.
    lights[0].bakeType = 0;
    EXPECT_EQ(CollectRealtimeLights(lights.data(), lights.size(), 0).size(), 1u);
}

using GIInputsTest = GIRuntimeTest;

TEST_F(GIInputsTest, OnlyChangedLightsReachTheKit)
{
    m_Manager->LoadSceneData(m_Folder.c_str());
    // The load makes the kit, so the reference is taken after it.
    HLRTManager& kit = *m_Manager->GetUpdateManager();
    struct Step
    {
        const char* what;
        void (*change)(GILight&);
        uint64_t commands; // kit commands the update sends
        size_t tracked;
    };
    // The changes add up on one light. A new light costs one command and a changed one two.
    // Dropping the bounce to 0 costs one and keeps the light tracked, while turning it into an
    // area light ends the tracking.
    const Step steps[] = {
        {"first", [](GILight&) {}, 1, 1},
        {"unchanged", [](GILight&) {}, 0, 1},
        {"moved within a thousandth", [](GILight& l) { l.localToWorld[12] += 0.0002f; }, 0, 1},
        {"spot", [](GILight& l) { l.type = 0; }, 2, 1},
        {"spot colour", [](GILight& l) { l.colour[0] = 0.5f; }, 2, 1},
        {"bounce 0", [](GILight& l) { l.bounceIntensity = 0; }, 1, 1},
        {"area", [](GILight& l) { l.type = 3; }, 1, 0},
        {"far away",
         [](GILight& l)
         {
             // The type and the bounce go back to values that are tracked, so the light counts as
             // new and reaches the kit even though its position saturates in the hash.
             l.type = 2;
             l.bounceIntensity = 1;
             l.localToWorld[12] = l.position[0] = 1e10f;
         },
         1, 1},
    };
    for (const Step& step : steps)
    {
        step.change(m_Lights[0]);
        // The count runs on from step to step, so the difference belongs to this update alone.
        const uint64_t before = kit.GetCommandCount();
        m_Manager->UpdateLights(m_Lights.data(), m_Lights.size());
        EXPECT_EQ(kit.GetCommandCount() - before, step.commands) << step.what;
        EXPECT_EQ(m_Manager->GetLightCount(), step.tracked) << step.what;
    }
    RunUpdates(1);
}

TEST_F(GIInputsTest, TheLightListIsComparedByItsHashesWhateverItsOrder)
{
    m_Manager->LoadSceneData(m_Folder.c_str());
    HLRTManager& kit = *m_Manager->GetUpdateManager();
    GILight other = FixtureLight();
    other.instanceID = 502;
    // Half a unit in y gives this light another hash than the fixture light's. The matrix and the
    // position are kept in agreement.
    other.localToWorld[13] = other.position[1] = 0.5f;
    struct Step
    {
        const char* what;
        // A lambda that captures does not convert to a plain function pointer, so the second light
        // comes in as an argument.
        void (*change)(std::vector<GILight>&, const GILight&);
        uint64_t commands;
        size_t tracked;
    };
    // After the swap the list is other, first. Copying l[1] over l[0] leaves the first light there
    // twice: the one command removes the other light, and the two equal entries count as one
    // tracked light. Putting the other back costs one command again.
    const Step steps[] = {
        {"both new", [](std::vector<GILight>& l, const GILight& o) { l.push_back(o); }, 2, 2},
        {"the same two in the other order", [](std::vector<GILight>& l, const GILight&) { std::swap(l[0], l[1]); }, 0, 2},
        {"the first takes the second's place", [](std::vector<GILight>& l, const GILight&) { l[0] = l[1]; }, 1, 1},
        {"and back", [](std::vector<GILight>& l, const GILight& o) { l[0] = o; }, 1, 2},
        {"one left", [](std::vector<GILight>& l, const GILight&) { l.pop_back(); }, 1, 1},
        {"none", [](std::vector<GILight>& l, const GILight&) { l.clear(); }, 1, 0},
        {"none again", [](std::vector<GILight>&, const GILight&) {}, 0, 0},
    };
    for (const Step& step : steps)
    {
        step.change(m_Lights, other);
        const uint64_t before = kit.GetCommandCount();
        m_Manager->UpdateLights(m_Lights.data(), m_Lights.size());
        EXPECT_EQ(kit.GetCommandCount() - before, step.commands) << step.what;
        EXPECT_EQ(m_Manager->GetLightCount(), step.tracked) << step.what;
    }
}

TEST_F(GIInputsTest, TheEnvironmentIsSentOnAChangeOnly)
{
    m_Manager->LoadSceneData(m_Folder.c_str());
    HLRTManager& kit = *m_Manager->GetUpdateManager();
    uint64_t before = kit.GetCommandCount();
    m_Manager->UpdateEnvironment(m_Sky);
    EXPECT_EQ(kit.GetCommandCount() - before, 2u) << "set, mark all changed";
    ASSERT_NE(m_Manager->GetEnvironmentBuffer(), nullptr);
    EXPECT_EQ(m_Manager->GetEnvironmentBuffer()[0], GammaToLinearSpace(0.2f));
    before = kit.GetCommandCount();
    m_Manager->UpdateEnvironment(m_Sky);
    EXPECT_EQ(kit.GetCommandCount(), before);
    // A skybox the device would draw: removed, but the hash is kept.
    GIEnvironmentInputs skybox = m_Sky;
    skybox.ambientMode = 0;
    skybox.hasSkyboxMaterial = true;
    m_Manager->UpdateEnvironment(skybox);
    // The kept hash makes the repeated call below count as unchanged, so the same skybox is not
    // handled again.
    EXPECT_EQ(m_Manager->GetEnvironmentHash(), ComputeEnvironmentHash(skybox));
    // Read after the first skybox call, because the removal in that call may send commands of its
    // own.
    before = kit.GetCommandCount();
    m_Manager->UpdateEnvironment(skybox);
    EXPECT_EQ(kit.GetCommandCount(), before);
}

TEST_F(GIInputsTest, TheFalloffTableSamplesTheLightsFalloff)
{
    const Enlighten::FalloffTable* table = m_Manager->GetGILightFalloffTable();
    ASSERT_NE(table, nullptr);
    // A second request gives the same address, so the table is not made anew for each caller.
    EXPECT_EQ(m_Manager->GetGILightFalloffTable(), table);
    EXPECT_EQ(table->header, 0u);
    // The entries run from far to near, and entry 13 is the value at distance 0. The lookup at the
    // end pairs 0.5 with 0.25, its square, so these are squared distances: entry 6, 0.25, belongs
    // to half the range.
    const float distances[13] = {0.681385f, 0.534522f, 0.443203f, 0.377964f, 0.327327f, 0.285714f, 0.25f,
                                 0.218218f, 0.188982f, 0.161165f, 0.133631f, 0.104828f, 0.071429f};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(table->values[i], LightAttenuateNormalized(distances[i])) << i;
    EXPECT_EQ(table->values[13], 1.0f);
    EXPECT_EQ(Enlighten::EvaluateFalloff(*table, 0.0f), 1.0f);
    EXPECT_EQ(Enlighten::EvaluateFalloff(*table, 1.0f), 0.0f);
    EXPECT_NEAR(Enlighten::EvaluateFalloff(*table, 0.5f), LightAttenuateNormalized(0.25f), 1e-6f);
}
} // namespace
