/*
 * Checks culling groups from the outside: the tests move bounding spheres, cull a camera and
 * compare the events and state bytes that result. A state byte holds the distance band in its low
 * bits and visibility in bit 7, so 0x81 is visible in band 1. Each cull by a group's own camera
 * dispatches two batches, first the changes that end visible, then those that end invisible.
 * RecordEvents appends them to s_Batches, which the tests clear before the cull they examine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Services/Cameras.h"

namespace
{
struct RecordedBatch
{
    CullingGroup* group;
    std::vector<CullingGroupEvent> events;
};
std::vector<RecordedBatch> s_Batches;

void RecordEvents(CullingGroup& group, ScriptingGCHandle, const CullingGroupEvent* events, int32_t count)
{
    // The events are copied, so the record does not depend on the caller's array after the call
    // returns.
    s_Batches.push_back(RecordedBatch{&group, std::vector<CullingGroupEvent>(events, events + count)});
}

class CullingGroupTest : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        CreateCullingGroupList();
        SetCullingGroupEventDispatch(RecordEvents);
        s_Batches.clear();
    }
    void TearDown() override
    {
        // DestroyCullingGroup does not free the memory, so each group takes two steps. Groups go
        // before the base teardown destroys the cameras they target.
        for (CullingGroup* group : m_Groups)
            GetCameraServices().DestroyCullingGroup(*group), KORVA_FREE(MemLabel::Culling, group);
        m_Groups.clear();
        SetCullingGroupEventDispatch(nullptr);
        DestroyJobSystem();
        CameraSceneTest::TearDown();
    }
    CullingGroup& MakeGroup(Camera& camera, std::vector<Vector4f>& spheres)
    {
        m_Groups.push_back(NewCullingGroup());
        CullingGroup& group = *m_Groups.back();
        group.SetTargetCamera(camera.GetInstanceID());
        // The group is given the vector's own storage. The tests move spheres by writing elements
        // in place without calling this again, so the vector must not reallocate while the group
        // is culled.
        group.SetBoundingSpheres(spheres.data(), int32_t(spheres.size()));
        group.SetEnabled(true);
        return group;
    }
    static void Cull(Camera& camera)
    {
        // The results are dropped; the tests look only at the events and states the cull leaves
        // behind.
        CullResults results;
        camera.Cull(results, 0);
    }

    std::vector<CullingGroup*> m_Groups;
};

// Predicts every state without the group's help and expects the same events in the same order,
// first without worker threads, then with three.
TEST_F(CullingGroupTest, MovingSpheresGiveThePredictedEventsInTwoBatches)
{
    Camera& camera = MakeCamera("A");
    std::vector<Vector4f> spheres(100);
    const float thresholds[3] = {100.0f, 400.0f, 1600.0f};
    CullingGroup& group = MakeGroup(camera, spheres);
    group.SetDistanceBands(thresholds, 3);
    group.SetReferencePoint(Vector3f(0.0f, 0.0f, 0.0f));
    // Starts at zero like the group's own states, and is not reset between the two worker counts
    // because the same group carries on.
    std::vector<uint8_t> previous(100, 0);
    for (int32_t workers : {0, 3})
    {
        if (workers > 0)
            CreateJobQueue("Korva Job System", "Worker Thread", workers);
        for (int frame = 0; frame < 12; ++frame)
        {
            for (int i = 0; i < 100; ++i)
            {
                // Three workers shift the frame number by 36, so the second pass runs frames 36 to
                // 47 and sees new positions.
                const float phase = float(i) * 0.37f + float(frame + workers * 12) * 0.21f;
                spheres[size_t(i)] =
                    Vector4f(std::sin(phase) * 40.0f, std::cos(phase * 1.3f) * 8.0f, std::cos(phase) * 45.0f, 1.0f + float(i % 4));
            }
            Plane planes[6];
            ExtractCullingPlanes(camera.GetCullingMatrix(), planes);
            std::vector<uint8_t> current(100);
            std::vector<CullingGroupEvent> first, second;
            for (int i = 0; i < 100; ++i)
            {
                const Vector4f& s = spheres[size_t(i)];
                const Vector3f c(s.x, s.y, s.z);
                bool visible = true;
                // A sphere counts as visible until it lies wholly behind some plane, that is,
                // farther behind it than its radius.
                for (const Plane& plane : planes)
                    visible = visible && plane.GetDistanceToPoint(c) >= -s.w;
                // Thresholds are compared with the squared distance less the squared radius. A
                // sphere of radius 1 at distance 30 gives 900 - 1 = 899, which exceeds 100 and 400
                // but not 1600, so band 2.
                const float value = SqrMagnitude(c) - s.w * s.w;
                int band = 0;
                for (float t : thresholds)
                    band += value > t ? 1 : 0;
                if (band == 3)
                    visible = false; // beyond the last band, not kept
                current[size_t(i)] = uint8_t(band | (visible ? 0x80 : 0));
                // An unchanged state gives no event. The new state alone picks the batch: 0x80 to
                // 0x81 goes to the first, 0x80 to 0x03 to the second, and so does a band change of
                // a sphere that stays invisible.
                if (current[size_t(i)] != previous[size_t(i)])
                    ((current[size_t(i)] & 0x80) != 0 ? first : second).push_back({i, previous[size_t(i)], current[size_t(i)]});
            }
            s_Batches.clear();
            Cull(camera);
            ASSERT_EQ(s_Batches.size(), 2u) << "two batches, even when empty";
            auto same = [](const std::vector<CullingGroupEvent>& a, const std::vector<CullingGroupEvent>& b)
            {
                if (a.size() != b.size())
                    return false;
                for (size_t i = 0; i < a.size(); ++i)
                    if (a[i].index != b[i].index || a[i].previousState != b[i].previousState || a[i].currentState != b[i].currentState)
                        return false;
                return true;
            };
            EXPECT_TRUE(same(s_Batches[0].events, first)) << "frame " << frame;
            EXPECT_TRUE(same(s_Batches[1].events, second)) << "frame " << frame;
            previous = current;
        }
        DestroyJobSystem();
    }
}

TEST_F(CullingGroupTest, AnotherCameraKeepsTheVisibleBits)
{
    Camera& a = MakeCamera("A");
    Camera& b = MakeCamera("B");
    // The values are 100 - 1 = 99 and 900 - 1 = 899 against the threshold 400, so bands 0 and 1.
    std::vector<Vector4f> spheres = {{0.0f, 0.0f, 10.0f, 1.0f}, {0.0f, 0.0f, 30.0f, 1.0f}};
    const float thresholds[1] = {400.0f};
    CullingGroup& group = MakeGroup(a, spheres);
    group.SetDistanceBands(thresholds, 1);
    // With one threshold, band 1 is already beyond the last band; without this the second sphere
    // would lose its visible bit.
    group.SetKeepBeyondLastBand(true);
    Cull(a);
    EXPECT_EQ(group.GetStates()[0], 0x80);
    EXPECT_EQ(group.GetStates()[1], 0x81);
    // B culls: A's group sends nothing, keeps bit 7 and recomputes its bands.
    spheres[0] = Vector4f(0.0f, 0.0f, 50.0f, 1.0f);
    s_Batches.clear();
    Cull(b);
    EXPECT_TRUE(s_Batches.empty());
    EXPECT_EQ(group.GetStates()[0], 0x81);
    EXPECT_EQ(group.GetStates()[1], 0x81);
    // The change made during B's cull is not lost: the previous state still reads 0x80, and A's
    // next cull reports the step to 0x81.
    EXPECT_EQ(group.GetPreviousStates()[0], 0x80);
    Cull(a);
    ASSERT_EQ(s_Batches.size(), 2u);
    ASSERT_EQ(s_Batches[0].events.size(), 1u);
    EXPECT_EQ(s_Batches[0].events[0].index, 0);
    EXPECT_EQ(s_Batches[0].events[0].previousState, 0x80);
    EXPECT_EQ(s_Batches[0].events[0].currentState, 0x81);
}

TEST_F(CullingGroupTest, BandChangeAndBecomingInvisible)
{
    Camera& a = MakeCamera("A");
    std::vector<Vector4f> spheres = {{0.0f, 0.0f, 10.0f, 1.0f}, {0.0f, 0.0f, 12.0f, 1.0f}};
    // Both spheres start in band 0, with 99 and 143 below 200. At z = 20 the value is 399, so band
    // 1; at z = -12 it is 143 again, so only visibility changes.
    const float thresholds[2] = {200.0f, 10000.0f};
    CullingGroup& group = MakeGroup(a, spheres);
    group.SetDistanceBands(thresholds, 2);
    Cull(a);
    spheres[0] = Vector4f(0.0f, 0.0f, 20.0f, 1.0f);  // band 0 to 1, still visible
    spheres[1] = Vector4f(0.0f, 0.0f, -12.0f, 1.0f); // behind the camera
    s_Batches.clear();
    Cull(a);
    ASSERT_EQ(s_Batches.size(), 2u);
    ASSERT_EQ(s_Batches[0].events.size(), 1u);
    EXPECT_EQ(s_Batches[0].events[0].index, 0);
    EXPECT_EQ(s_Batches[0].events[0].currentState, 0x81);
    ASSERT_EQ(s_Batches[1].events.size(), 1u);
    EXPECT_EQ(s_Batches[1].events[0].index, 1);
    EXPECT_EQ(s_Batches[1].events[0].previousState, 0x80);
    EXPECT_EQ(s_Batches[1].events[0].currentState, 0x00);
}

TEST_F(CullingGroupTest, DisablingAMiddleGroupMovesTheLastIntoItsPlace)
{
    Camera& a = MakeCamera("A");
    std::vector<Vector4f> none;
    CullingGroup& first = MakeGroup(a, none);
    CullingGroup& middle = MakeGroup(a, none);
    CullingGroup& last = MakeGroup(a, none);
    dynamic_array<CullingGroup*>& list = *GetCullingGroupList();
    // Counted from the end, so groups already in the list do not matter.
    const size_t base = list.size() - 3;
    middle.SetEnabled(false);
    EXPECT_EQ(list.size(), base + 2);
    // The list goes from first, middle, last to first, last; the moved group's stored index must
    // follow, or its own removal would hit the wrong slot.
    EXPECT_EQ(list[base + 1], &last);
    EXPECT_EQ(last.GetListIndex(), int32_t(base + 1));
    EXPECT_EQ(middle.GetListIndex(), -1);
    EXPECT_EQ(first.GetListIndex(), int32_t(base));
    middle.SetEnabled(true);
    EXPECT_EQ(list.back(), &middle);
    // Destruction leaves the list too.
    GetCameraServices().DestroyCullingGroup(first);
    KORVA_FREE(MemLabel::Culling, &first);
    // Taken out of the fixture's vector so that TearDown does not destroy and free it a second
    // time.
    m_Groups.erase(m_Groups.begin());
    EXPECT_EQ(list.size(), base + 2);
    // Before the destruction the order was first, last, middle, so middle, now at the end, fills
    // the first slot.
    EXPECT_EQ(list[base], &middle);
}
} // namespace
