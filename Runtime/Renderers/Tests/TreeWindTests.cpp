// The tree-wind step over its lists, wind sources of both modes, the wind
// state's first advance and transitions, the shared generator, and what
// start-up resolves and installs.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Renderers/TreeWind.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
const ::testing::Environment* const s_TreeWindEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

// The extent is half the size: centre 0 and extent 6 in x span -6 to 6.
AABB Bounds(const Vector3f& center, const Vector3f& extent)
{
    AABB bounds;
    bounds.m_Center = center;
    bounds.m_Extent = extent;
    return bounds;
}

class TreeWindTest : public ::testing::Test
{
protected:
    // Sources are removed before their game objects are destroyed, since each holds a plain
    // pointer to one. The manager outlives the test, so whatever a test adds to it must be taken
    // out here.
    void TearDown() override
    {
        for (WindSource& source : m_Sources)
            RemoveWindSource(source);
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject, false);
        // These entries point at states local to the test body, which have ended by now. An update
        // in a later test would follow them if they stayed.
        GetTreeWindManager()->GetTreeTypes().clear();
        GetTreeWindManager()->GetLocalWinds().clear();
    }
    // Stores the source without registering it. A further call can make the vector move its
    // elements, so Register is called once the last source has been added.
    void AddSource(uint32_t mode, const Vector3f& position, float radius, float strength)
    {
        GameObject* gameObject = CreateGameObjectWithName("wind");
        gameObject->GetTransform().SetPosition(position);
        m_Objects.push_back(gameObject);
        WindSource& source = m_Sources.emplace_back();
        source.gameObject = gameObject;
        source.mode = mode;
        source.radius = radius;
        source.mainStrength = strength;
    }
    void Register()
    {
        for (WindSource& source : m_Sources)
            AddWindSource(source);
    }

    std::vector<WindSource> m_Sources;
    std::vector<GameObject*> m_Objects;
};

TEST_F(TreeWindTest, StartUpResolvesTheNamesAndInstallsTheStep)
{
    ASSERT_NE(GetTreeWindManager(), nullptr);
    EXPECT_EQ(GetPlayerLoopCallbacks().steps[PlayerLoopSlot::TerrainDetailWind], &TreeWindManagerUpdateStep);
    for (const char* name : {"_MainTex", "_Smoothness3", "_ST_WindAnimation", "_TreeBillboardDistances"})
    {
        FastPropertyName id;
        id.Init(name);
        // Initialising the same name twice gives the same index, so the table is compared with a
        // fresh lookup instead of a fixed number.
        EXPECT_EQ(GetTerrainPropertyID(name), id.index) << name;
    }
    // An unknown name has its own result and is not added or mistaken for another property.
    EXPECT_EQ(GetTerrainPropertyID("_NotATerrainName"), FastPropertyName::kNone);
    EXPECT_NE(GetZeroWindSheetHash(), GetZeroWindSheetHashReduced());
}

TEST_F(TreeWindTest, NoTreesCostOnlyTheGlobalRefresh)
{
    TreeWindManager& manager = *GetTreeWindManager();
    // The manager is shared by the tests in this program, so its count is compared with the value
    // found at the start and not with 0.
    const uint64_t before = manager.GetGlobalRefreshCount();
    for (int frame = 1; frame <= 3; ++frame)
        manager.Update(static_cast<float>(frame) * 0.02f);
    EXPECT_EQ(manager.GetGlobalRefreshCount(), before + 3);
    EXPECT_EQ(manager.GetGlobalWind(), Vector3f(0.0f, 0.0f, 0.0f));
}

// Flagged trees take the wind once and clear their flag; without sources
// they keep their direction at strength 0.
TEST_F(TreeWindTest, NoSourcesGiveStrength0AndKeepTheDirection)
{
    TreeWindState state;
    state.targetDirection = Vector3f(0.0f, 0.0f, 1.0f);
    TreeWindManager& manager = *GetTreeWindManager();
    // The 1 is the update flag; the state is held by pointer, so the checks below read the local
    // variable directly.
    manager.GetTreeTypes().push_back({&state, 1});
    manager.Update(1.0f);
    EXPECT_EQ(manager.GetTreeTypes()[0].update, 0);
    EXPECT_EQ(state.targetStrength, 0.0f);
    EXPECT_EQ(state.targetDirection, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(state.lastTime, 1.0f);
    // Unflagged: only the time moves.
    manager.Update(3.0f);
    EXPECT_EQ(state.lastTime, 3.0f);
}

TEST_F(TreeWindTest, SourcesAddTheirStrengthWithinReach)
{
    // Radius 0 does not limit a directional source: the box at x = -20 gets its full 0.5 below.
    AddSource(WindSource::kDirectional, Vector3f(0, 0, 0), 0.0f, 0.5f);
    AddSource(WindSource::kSpherical, Vector3f(10, 0, 0), 5.0f, 2.0f);
    Register();
    // This box reaches x = 6 and the sphere around 10 with radius 5 begins at 5, so they overlap
    // although the box's centre is 10 away. The far box ends at -19 and is out of reach.
    const AABB near = Bounds(Vector3f(0, 0, 0), Vector3f(6, 1, 1));
    const AABB far = Bounds(Vector3f(-20, 0, 0), Vector3f(1, 1, 1));
    EXPECT_EQ(ComputeWind(WindSource::kSpherical, far), Vector3f(0.0f, 0.0f, 0.0f)) << "out of reach";
    const Vector3f inReach = ComputeWind(WindSource::kSpherical, near);
    EXPECT_NEAR(std::sqrt(Dot(inReach, inReach)), 2.0f, 1e-5f) << "full strength, no falloff";
    EXPECT_LT(inReach.x, 0.0f) << "toward the tree";
    const Vector3f directional = ComputeWind(WindSource::kDirectional, far);
    EXPECT_NEAR(directional.z, 0.5f, 1e-6f) << "along the transform's forward axis";

    // A local wind adds the spherical sources to the global one.
    SpeedTreeLocalWind local;
    local.bounds = near;
    local.update = 1;
    TreeWindManager& manager = *GetTreeWindManager();
    manager.GetLocalWinds().push_back(&local);
    manager.Update(1.0f);
    manager.Update(2.0f);
    // The flag is raised again so that the third update applies the wind once more, with the
    // global wind already refreshed by the earlier ones.
    local.update = 1;
    manager.Update(3.0f);
    const Vector3f expected = manager.GetGlobalWind() + inReach;
    // The vectors are added before the length is taken: 2 along -x and 0.5 along +z would give
    // about 2.06, not 2.5.
    EXPECT_NEAR(local.state.targetStrength, std::sqrt(Dot(expected, expected)), 1e-5f);
}

TEST_F(TreeWindTest, TheFirstAdvanceSeesNoTimeAndStartsNoGust)
{
    TreeWindState state;
    state.gustsEnabled = true;
    // So high that almost any elapsed time starts a gust, which makes its absence after the first
    // advance a sign that this advance saw a dt of 0.
    state.gustFrequency = 100000.0f;
    state.gustStrengthMin = state.gustStrengthMax = 0.5f;
    for (float& sample : state.frequencyCurves[0])
        sample = 3.0f;
    state.Advance(true, 5.0f);
    EXPECT_EQ(state.lastTime, 5.0f);
    EXPECT_EQ(state.gust, 0.0f);
    EXPECT_EQ(state.phases[0], 0.0f);
    EXPECT_EQ(state.gustFallEnd, -1.0f) << "no gust began";
    // The next advance sees its dt and, at this frequency, starts one.
    state.Advance(true, 5.5f);
    EXPECT_EQ(state.gustStartTime, 5.5f);
    // The curve is 3 at each sample and 0.5 s have passed, so the phase is 3 * 0.5 = 1.5.
    EXPECT_FLOAT_EQ(state.phases[0], 1.5f);
}

// A strength change of 1 over a 2 s duration runs its full 2 s, smoothly.
TEST_F(TreeWindTest, TransitionsRunTheirDuration)
{
    TreeWindState state;
    state.strengthChangeDuration = 2.0f;
    // Uses up the first advance, which sees no time, so the transition below starts from time 0
    // and ends at 0 + 2.
    state.Advance(true, 0.0f);
    state.SetStrengthAndDirection(Vector3f(0.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(state.strengthEndTime, 2.0f);
    state.Advance(true, 1.0f);
    // Halfway, a symmetric ease and a straight line both give 0.5, so this checks the timing and
    // not the shape of the curve.
    EXPECT_FLOAT_EQ(state.strength, 0.5f);
    state.Advance(true, 2.0f);
    EXPECT_FLOAT_EQ(state.strength, 1.0f);
    EXPECT_NEAR(state.direction.z, 1.0f, 1e-6f);
    state.Advance(false, 3.0f);
    EXPECT_EQ(state.output[0], Vector4f(1.0f, 0.0f, 0.0f, 0.0f)) << "disabled: neutral output";
}

TEST_F(TreeWindTest, TheGeneratorStartsFromItsSeedWords)
{
    const TreeWindRandom random;
    EXPECT_EQ(random.GetWords()[0], 0u);
    // The four words fit one rule, previous * 1812433253 + 1 modulo 2^32, starting from 0: 0, 1,
    // 1812433254, 1900727103.
    EXPECT_EQ(random.GetWords()[1], 1u);
    EXPECT_EQ(random.GetWords()[2], 1812433254u);
    EXPECT_EQ(random.GetWords()[3], 1900727103u);
    // Draw changes the words, so it works on a copy.
    TreeWindRandom copy = random;
    const float first = copy.Draw();
    EXPECT_GE(first, 0.0f);
    EXPECT_LT(first, 1.0f);
    // t = 0 ^ 0 = 0; w = w ^ (w >> 19) ^ 0 ^ 0.
    const uint32_t w = 1900727103u ^ (1900727103u >> 19);
    // The words move down one place with each draw, and the new one goes into the last.
    EXPECT_EQ(copy.GetWords()[3], w);
    // The low 23 bits are scaled by about 2^-23, which puts the result in the range from 0 up to
    // 1.
    EXPECT_FLOAT_EQ(first, static_cast<float>(w & 0x7FFFFFu) * 1.192093e-7f);
}
} // namespace
