// The LOD group manager: scale, forced masks, the level rows, fade values and
// the update gate, on a manager of the test's own with a stepped clock.
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Meshes/LODGroupManager.h"
#include "Runtime/Time/RealClock.h"

namespace
{
// Time moves only when a test assigns or advances now, so the update gate and the ageing of
// cameras can be stepped to an exact moment.
class SteppedClock : public RealClock
{
public:
    double GetTimeSinceStartup() override { return now; }
    double now = 1.0;
};

// Two levels switch at measures 5 and 20, and the group is culled past 30. Only level 1 gets a
// fade width, 5, so its fade band runs from 15 to 20 while level 0 switches without one.
LODGroupRecord LevelOneGroup()
{
    LODGroupRecord group = {};
    group.cullValue = 30.0f;
    group.levelCount = 2;
    group.switchValues[0] = 5.0f;
    group.switchValues[1] = 20.0f;
    const float width = 5.0f;
    // The fade word takes the bit pattern of the float; a plain assignment could convert the value
    // instead.
    std::memcpy(&group.fadeWords[1], &width, 4);
    return group;
}

class LODGroupTest : public ::testing::Test
{
protected:
    LODGroupTest() { manager.SetClock(&clock); }
    // Steps the clock 10 ms before each update. Without the step a second call would fall within
    // the update gate and return the masks of the one before. The fixture's own address serves as
    // the camera's key.
    CameraLODResult Cull(const Vector3f& position)
    {
        LODParameters parameters;
        parameters.cameraPosition = position;
        parameters.fieldOfView = 60.0f;
        clock.now += 0.01;
        return manager.UpdateCameraLODs(parameters, this, 0.02f);
    }
    // Declared before the manager that holds its address, so it is also destroyed after it.
    SteppedClock clock;
    LODGroupManager manager;
};

TEST_F(LODGroupTest, LevelRowsAndTheForcedMask)
{
    // Field of view 60, bias 1: scale 2 x tan(30 degrees); a group at distance d has measure 1.1547 x d.
    const float scale = 1.1547005f;
    const uint32_t level = manager.AddGroup(LevelOneGroup());
    LODGroupRecord forced = LevelOneGroup();
    // Bits 0 and 2, a pair that no distance in the rows below selects.
    forced.forcedMask = 0x05;
    const uint32_t forcedIndex = manager.AddGroup(forced);
    EXPECT_EQ(manager.GetGroupCount(), 3u) << "group 0 is reserved";
    struct Row
    {
        float measure;
        uint8_t mask;
        float fade;
    };
    // Measure 10 lies between 5 and 20, clear of the fade band: level 1 alone. Measure 17 is
    // inside the band, so bit 2 joins bit 1 and the fade is (20 - 17) / 5 = 0.6. Measure 3 is
    // under the first switch, and 31 is past the cull value.
    const Row rows[] = {{10.0f, 0x02, 0.0f}, {17.0f, 0x06, 0.6f}, {3.0f, 0x01, 0.0f}, {31.0f, 0x00, 0.0f}};
    for (const Row& row : rows)
    {
        const CameraLODResult result = Cull(Vector3f(row.measure / scale, 0, 0));
        ASSERT_EQ(result.groupCount, 3u);
        EXPECT_EQ(result.masks[level], row.mask) << row.measure;
        EXPECT_NEAR(result.fades[level], row.fade, 1e-4) << row.measure;
        EXPECT_EQ(result.masks[forcedIndex], 0x05) << "forced whatever the distance";
        EXPECT_EQ(result.fades[0], 0.0f);
    }
    manager.SetLODBias(2.0f);
    // With bias 1 a measure of 9 would give level 1, mask 0x02.
    const CameraLODResult biased = Cull(Vector3f(9.0f / scale, 0, 0));
    EXPECT_EQ(biased.masks[level], 0x01) << "bias 2 keeps level 0 at distance measure 9 (4.5)";
}

// With two bits in the group's mask, the lower level takes the fade and the upper one 1 - fade. An
// even 0.5 comes back as 0.4999, and a lone bit gives the negated fade.
TEST_F(LODGroupTest, FadeValueRows)
{
    EXPECT_FLOAT_EQ(LODGroupManager::ComputeFadeValue(0x01, 0x03, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(LODGroupManager::ComputeFadeValue(0x02, 0x03, 0.3f), 0.7f);
    EXPECT_FLOAT_EQ(LODGroupManager::ComputeFadeValue(0x01, 0x03, 0.5f), 0.4999f);
    EXPECT_FLOAT_EQ(LODGroupManager::ComputeFadeValue(0x01, 0x01, 0.3f), -0.3f) << "one bit";
    EXPECT_FLOAT_EQ(LODGroupManager::ComputeFadeValue(0x07, 0x03, 0.3f), 0.0f) << "inside the group's mask";
}

TEST_F(LODGroupTest, TwoCullsWithinAMillisecondRecomputeOnceAndStaleCamerasGo)
{
    const uint32_t level = manager.AddGroup(LevelOneGroup());
    LODParameters parameters;
    parameters.cameraPosition = Vector3f(10.0f / 1.1547005f, 0, 0);
    clock.now = 2.0;
    EXPECT_EQ(manager.UpdateCameraLODs(parameters, this, 0.02f).masks[level], 0x02);
    // Written straight into the stored record, so only a recomputation can bring it into the
    // masks.
    manager.GetGroup(level).forcedMask = 0x04;
    clock.now = 2.0005;
    EXPECT_EQ(manager.UpdateCameraLODs(parameters, this, 0.02f).masks[level], 0x02) << "within the gate: not recomputed";
    clock.now = 2.0025;
    EXPECT_EQ(manager.UpdateCameraLODs(parameters, this, 0.02f).masks[level], 0x04);

    EXPECT_EQ(manager.GetCameraCount(), 1u);
    // The last update was at 2.0025, so the camera is about 0.4 s old here and stays; at 3.0 it is
    // about 1 s old and goes.
    clock.now = 2.4;
    manager.ReleaseStaleCameras();
    EXPECT_EQ(manager.GetCameraCount(), 1u);
    clock.now = 3.0;
    manager.ReleaseStaleCameras();
    EXPECT_EQ(manager.GetCameraCount(), 0u) << "older than the cross-fade duration";
    // Registers the camera again, so that RemoveCamera drops an entry that is not stale.
    manager.UpdateCameraLODs(parameters, this, 0.02f);
    manager.RemoveCamera(this);
    EXPECT_EQ(manager.GetCameraCount(), 0u);
}

// A renderer's mask has one bit for each level that lists it: 7 is in levels 0 and 2, hence 0x01 |
// 0x04 = 0x05. Removal takes it out of both levels and leaves renderer 9 in level 2.
TEST_F(LODGroupTest, RenderersOfAnOwnerGiveTheirMaskAndLeave)
{
    LODGroupOwner owner;
    owner.groupIndex = 3;
    owner.levelCount = 3;
    owner.levelRenderers[0].push_back(7);
    owner.levelRenderers[2].push_back(7);
    owner.levelRenderers[2].push_back(9);
    int32_t group = 0;
    uint8_t mask = 0;
    LODGroupManager::GetLODGroupAndMask(owner, 7, group, mask);
    EXPECT_EQ(group, 3);
    EXPECT_EQ(mask, 0x05);
    LODGroupManager::RemoveRendererFromGroup(owner, 7);
    LODGroupManager::GetLODGroupAndMask(owner, 7, group, mask);
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(owner.levelRenderers[2].size(), 1u);
}
} // namespace
