// The time vectors shaders read, from an argument or from the time manager,
// with their clamped deltas; the start-up tags; the global maximum LOD.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarPassBuilder.h"
#include "Runtime/Time/TimeManager.h"
#include "tools/TestSupport/FakeRealClock.h"

namespace
{
constexpr float kPi = 3.1415927f;

class ShaderTimeTest : public testing::Test
{
protected:
    // A test's time manager is a local of its body, so the global pointer has to be cleared before
    // anything else reads the time. This runs before the environment is destroyed.
    void TearDown() override { SetGlobalTimeManager(nullptr); }

    GfxDevice::BuiltinVector Vector(int32_t index) const { return m_Environment.device->GetBuiltinVector(index); }
    // Compares exactly, without a tolerance, so expected values have to be computed with the same
    // float operations as the code under test.
    static void ExpectVector(const GfxDevice::BuiltinVector& v, float x, float y, float z, float w, const char* what)
    {
        EXPECT_EQ(v.x, x) << what;
        EXPECT_EQ(v.y, y) << what;
        EXPECT_EQ(v.z, z) << what;
        EXPECT_EQ(v.w, w) << what;
    }

    QuenlarTesting::QuenlarEnvironment m_Environment;
};
} // namespace

TEST_F(ShaderTimeTest, TheFiveVectorsOfAGivenTime)
{
    // Ties the numeric indices used below to their names; if the built-in table were reordered,
    // this check would fail first.
    const int32_t names[5] = {70, 71, 72, 73, 74};
    const char* expected[5] = {"_Time", "_SinTime", "_CosTime", "_PiTime", "korva_DeltaTime"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(GetBuiltinVectorParamName(names[i]), expected[i]);

    SetGlobalShaderTime(2.0f);
    const float t = 2.0f;
    // The components are t / 20, t, 2t and 3t.
    ExpectVector(Vector(70), 0.1f, 2.0f, 4.0f, 6.0f, "_Time");
    // The angles are t / 8, t / 4, t / 2 and t; the cosines use the same four.
    ExpectVector(Vector(71), std::sin(0.25f), std::sin(0.5f), std::sin(1.0f), std::sin(t), "_SinTime");
    // t, 2t, 3t and 4t, each reduced by whole multiples of pi. 2 is already below pi, 4 and 6 lose
    // one pi, and 8 loses two, leaving about 1.717.
    ExpectVector(Vector(72), std::cos(0.25f), std::cos(0.5f), std::cos(1.0f), std::cos(t), "_CosTime");
    ExpectVector(Vector(73), 2.0f, 4.0f - kPi, 6.0f - kPi, 8.0f - 2.0f * kPi, "_PiTime");

    // Zero is not negative: the argument is used.
    SetGlobalShaderTime(0.0f);
    ExpectVector(Vector(70), 0, 0, 0, 0, "_Time");
    ExpectVector(Vector(71), 0, 0, 0, 0, "_SinTime");
    ExpectVector(Vector(72), 1, 1, 1, 1, "_CosTime");
    ExpectVector(Vector(73), 0, 0, 0, 0, "_PiTime");
    // No time manager: both deltas are 0, clamped.
    ExpectVector(Vector(74), 0.005f, 1.0f / 0.005f, 0.005f, 1.0f / 0.005f, "korva_DeltaTime");
}

// Needs no fixture: the function takes the time and both deltas as arguments and returns the
// vectors.
TEST(ShaderTime, DeltasAreClampedBeforeTheirReciprocals)
{
    struct Row
    {
        float delta;
        float smoothDelta;
        float clamped;
        float smoothClamped;
    };
    // Deltas are held between 0.005 and 0.2. The rows cover values below and above, the limits
    // themselves, which pass unchanged, and zero and negative input, which must not reach the
    // division.
    const Row rows[] = {
        {0.001f, 0.5f, 0.005f, 0.2f}, {0.5f, 0.001f, 0.2f, 0.005f},  {0.005f, 0.005f, 0.005f, 0.005f},
        {0.2f, 0.1f, 0.2f, 0.1f},     {-1.0f, 0.0f, 0.005f, 0.005f},
    };
    for (const Row& row : rows)
    {
        const ShaderTimeVectors v = ComputeShaderTimeVectors(1.0f, row.delta, row.smoothDelta);
        EXPECT_EQ(v.values[4][0], row.clamped) << row.delta;
        EXPECT_EQ(v.values[4][1], 1.0f / row.clamped) << row.delta;
        EXPECT_EQ(v.values[4][2], row.smoothClamped) << row.smoothDelta;
        EXPECT_EQ(v.values[4][3], 1.0f / row.smoothClamped) << row.smoothDelta;
    }
    // The reciprocal uses the clamped delta: 1 / 0.005 = 200, not 1000, and below 1 / 0.2 = 5, not
    // 2.
    EXPECT_EQ(ComputeShaderTimeVectors(0, 0.001f, 0).values[4][1], 200.0f);
    EXPECT_EQ(ComputeShaderTimeVectors(0, 0.5f, 0).values[4][1], 5.0f);
}

TEST_F(ShaderTimeTest, ANegativeTimeCountsFromTheLastSceneLoad)
{
    FakeRealClock clock(100.0);
    TimeManager manager(&clock);
    SetGlobalTimeManager(&manager);
    for (const double step : {0.5, 0.3, 0.04, 0.04})
    {
        clock.Advance(step);
        manager.Update();
    }
    // With a time of 0 the comparisons below would hold even if the manager were ignored.
    ASSERT_GT(manager.GetTimeSinceLevelLoad(), 0.0);
    SetGlobalShaderTime(-1.0f);
    const float t = static_cast<float>(manager.GetTimeSinceLevelLoad());
    EXPECT_EQ(Vector(70).y, t);
    EXPECT_EQ(Vector(70).x, t * 0.05f);
    // The expected delta goes through the same clamp, since the manager's own value may lie
    // outside the limits.
    const float dt = std::fmax(0.005f, std::fmin(manager.GetDeltaTime(), 0.2f));
    EXPECT_EQ(Vector(74).x, dt);

    manager.DidLoadLevel();
    // Only the sign matters: -0.5 asks for the manager's time just as -1 does.
    SetGlobalShaderTime(-0.5f);
    ExpectVector(Vector(70), 0, 0, 0, 0, "_Time right after a scene load");
    clock.Advance(0.04);
    manager.Update();
    SetGlobalShaderTime(-1.0f);
    EXPECT_EQ(Vector(70).y, static_cast<float>(manager.GetTimeSinceLevelLoad()));
}

TEST_F(ShaderTimeTest, StartUpTagsAndTheMaximumLODThroughARestart)
{
    // The ids 0 and 12 are the first and last of the start-up tags, and capitals find them too.
    EXPECT_EQ(ShaderTagNameToID("LIGHTMODE"), 0);
    EXPECT_EQ(ShaderTagNameToID("PASSFLAGS"), 12);
    // Before, during and after a restart: only the once-flag changes.
    EXPECT_EQ(GetGlobalMaximumShaderLOD(), INT_MAX);
    InitGlobalMaximumLODOnce();
    EXPECT_EQ(GetGlobalMaximumShaderLOD(), INT_MAX);
    ResetGlobalMaximumLODOnce();
    EXPECT_EQ(GetGlobalMaximumShaderLOD(), INT_MAX);
    InitGlobalMaximumLODOnce();
    InitGlobalMaximumLODOnce();
    EXPECT_EQ(GetGlobalMaximumShaderLOD(), INT_MAX);
}
