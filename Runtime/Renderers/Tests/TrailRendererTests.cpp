// Trail points: recording past the minimum distance, expiry after m_Time,
// the ring's growth by one in order, autodestruction, the geometry's vertex
// count, the repairs of CheckConsistency and the version 1 stored form.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/Geometry/Tests/GeometryTestDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Renderers/LineGeometry.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/Tests/Common/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/FakeRealClock.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
const ::testing::Environment* const s_TrailEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

// Each test gets a new fixture, so the clock, both managers and the trail start fresh. Time moves
// only through Step, which makes a point's age an exact number of frames rather than a matter of
// how fast the test runs.
class TrailRendererTest : public ::testing::Test
{
protected:
    TrailRendererTest() : m_Time(&m_Clock), m_DelayedCalls(NewTestObject<DelayedCallManager>())
    {
        SetGlobalTimeManager(&m_Time);
        SetGameManagerInTable(DelayedCallManager::kManagerTableIndex, m_DelayedCalls);
    }
    // The object goes first, while both managers are still installed. The lists are then
    // processed, and only after that are the managers taken out of their global places, since a
    // trail's update reads the time manager.
    ~TrailRendererTest() override
    {
        // Looked up by ID because the autodestruction test may have destroyed the object already;
        // a kept pointer would dangle.
        if (Object* object = Object::IDToPointer(m_GameObjectID))
            DestroyObjectHighLevel(object, false);
        Renderer::ProcessPendingRegistrations(true);
        SetGameManagerInTable(DelayedCallManager::kManagerTableIndex, nullptr);
        DestroySingleObject(m_DelayedCalls);
        SetGlobalTimeManager(nullptr);
    }
    // Keeps the ID of the last object made here, and the destructor destroys just that one. A test
    // that needs more objects has to destroy the others itself.
    TrailRenderer& MakeTrail()
    {
        GameObject& gameObject = *CreateGameObjectWithName("trail");
        m_GameObjectID = gameObject.GetInstanceID();
        auto* trail = static_cast<TrailRenderer*>(AddComponentByName(gameObject, "TrailRenderer", nullptr));
        trail->SetMaterialCount(0);
        return *trail;
    }
    // One frame of dt seconds with the object at position.
    void Step(TrailRenderer& trail, const Vector3f& position, double dt = 0.02)
    {
        // The order matters. The clock moves before the time manager reads it, the position is set
        // before the trail's update looks at it, and the delayed calls run last, so a destruction
        // requested by this frame's update happens within the same Step.
        m_Clock.Advance(dt);
        m_Time.Update();
        trail.GetGameObject().GetTransform().SetPosition(position);
        Renderer::ProcessPendingRegistrations(true);
        m_DelayedCalls->Update(~0);
    }
    // Goes through the ID, so it can be asked after the object is gone, when the trail reference
    // must no longer be used.
    bool Alive() const { return Object::IDToPointer(m_GameObjectID) != nullptr; }

    // Declared before m_Time because members are constructed in declaration order and the time
    // manager takes the clock's address.
    FakeRealClock m_Clock;
    TimeManager m_Time;
    DelayedCallManager* m_DelayedCalls;
    InstanceID m_GameObjectID = 0;
};

// The limit is compared strictly, and the distance is measured from the newest recorded point, not
// from the last frame's position.
TEST_F(TrailRendererTest, PointsAreRecordedPastTheMinimumDistanceOnly)
{
    TrailRenderer& trail = MakeTrail();
    trail.SetMinVertexDistance(0.5f);
    // With an empty ring there is no newest point to measure from, so the distance test is
    // skipped.
    Step(trail, Vector3f(0, 0, 0));
    ASSERT_EQ(trail.GetPointCount(), 1) << "the first update records the position";
    for (int i = 0; i < 3; ++i)
        Step(trail, Vector3f(0, 0, 0));
    EXPECT_EQ(trail.GetPointCount(), 1) << "no move, no point";
    // The squares are compared: 0.25 > 0.25 is false, so no point is added.
    Step(trail, Vector3f(0.5f, 0, 0));
    EXPECT_EQ(trail.GetPointCount(), 1) << "exactly the minimum distance";
    // Measured from the point at 0 this is 0.5001 and passes. Measured from the skipped position
    // 0.5 it would be 0.0001 and fail.
    Step(trail, Vector3f(0.5001f, 0, 0));
    EXPECT_EQ(trail.GetPointCount(), 2) << "slightly more";
    EXPECT_EQ(trail.GetPoint(1).x, 0.5001f);
}

// A trail requeues itself while it is processed: it waits on the deferred
// list through the culls' processing and runs once in the frame's merge.
TEST_F(TrailRendererTest, ARequeuedTrailWaitsOnTheDeferredListAndRunsOnceAFrame)
{
    TrailRenderer& trail = MakeTrail();
    Step(trail, Vector3f(0, 0, 0));
    ASSERT_EQ(trail.GetPointCount(), 1);
    EXPECT_TRUE(trail.IsPendingRegistration()) << "back on a list after its run";
    trail.GetGameObject().GetTransform().SetPosition(Vector3f(1, 0, 0));
    // The false argument stands for a cull's processing. The move to x = 1 is already made, so a
    // run of the trail here would show as a second point.
    Renderer::ProcessPendingRegistrations(false);
    Renderer::ProcessPendingRegistrations(false);
    EXPECT_EQ(trail.GetPointCount(), 1) << "the culls leave the deferred list alone";
    EXPECT_TRUE(trail.IsPendingRegistration());
    Renderer::ProcessPendingRegistrations(true);
    EXPECT_EQ(trail.GetPointCount(), 2) << "the merge runs it";
    // This position is overwritten by Step before the trail runs, so x = 2 leaves no point and the
    // ring holds 0, 1 and 3.
    trail.GetGameObject().GetTransform().SetPosition(Vector3f(2, 0, 0));
    Step(trail, Vector3f(3, 0, 0));
    EXPECT_EQ(trail.GetPointCount(), 3) << "once a frame, however often it moved";
    EXPECT_EQ(trail.GetPoint(2).x, 3.0f);
}

TEST_F(TrailRendererTest, PointsExpireAfterTheirTimeAndTheRingGrowsByOneInOrder)
{
    TrailRenderer& trail = MakeTrail();
    // Frames are 0.02 s apart, so live points have ages 0, 0.02 and so on up to 0.1 s, which is at
    // most six.
    trail.SetTime(0.1f);
    for (int frame = 1; frame <= 12; ++frame)
    {
        Step(trail, Vector3f(static_cast<float>(frame), 0, 0));
        const float now = static_cast<float>(m_Time.GetCurTime());
        for (int32_t i = 0; i < trail.GetPointCount(); ++i)
        {
            // The opposite of the expiry test now > w + m_Time. The small slack covers rounding,
            // as a point aged exactly 0.1 s may fall on either side.
            EXPECT_LE(now, trail.GetPoint(i).w + 0.1f + 1e-6f) << "frame " << frame;
            if (i > 0)
            {
                EXPECT_LT(trail.GetPoint(i - 1).x, trail.GetPoint(i).x) << "oldest to newest";
            }
        }
        // Expiry runs before recording, so this frame's point is in the ring after each step
        // however many old ones were dropped.
        EXPECT_EQ(trail.GetPoint(trail.GetPointCount() - 1).x, static_cast<float>(frame));
    }
    // A steady number of live points: the ring stopped growing.
    EXPECT_LE(trail.GetPointCount(), 6);
    EXPECT_GE(trail.GetRingCapacity(), trail.GetPointCount());
    // By frame 12 the ring has reached its peak. In the next eight frames expiry frees a slot
    // before each recording, so the points wrap around and no slot is added.
    const int32_t capacity = trail.GetRingCapacity();
    for (int frame = 13; frame <= 20; ++frame)
        Step(trail, Vector3f(static_cast<float>(frame), 0, 0));
    EXPECT_EQ(trail.GetRingCapacity(), capacity);
}

// Autodestruction needs two things in order: the trail once had two points, and now it has fewer.
// Both halves are tested, first an object that never moved and then one that did.
TEST_F(TrailRendererTest, AutodestructWaitsForATrailAndItsExpiry)
{
    TrailRenderer& trail = MakeTrail();
    trail.SetAutodestruct(true);
    trail.SetTime(0.05f);
    // Never two points: never destroyed.
    for (int frame = 0; frame < 10; ++frame)
        Step(trail, Vector3f(0, 0, 0));
    ASSERT_TRUE(Alive());
    // The ten still frames took 0.2 s, so the point at the origin has outlived its 0.05 s and the
    // two moves leave exactly two points.
    Step(trail, Vector3f(1, 0, 0));
    Step(trail, Vector3f(2, 0, 0));
    ASSERT_EQ(trail.GetPointCount(), 2);
    ASSERT_TRUE(trail.GetHadTrail());
    // Standing still, the points expire; the object goes when fewer than two
    // are left, and not before.
    int frames = 0;
    // The frame limit ends the loop if the object is not destroyed. Alive is tested first because
    // the trail reference is valid only while it holds.
    while (Alive() && frames < 10)
    {
        // Read before the step, since the step may destroy the trail. With x = 1 recorded at time
        // T, the frame at T + 0.04 keeps both points; the one at T + 0.06 is past T + 0.05, drops
        // to one point and destroys the object.
        const int32_t before = trail.GetPointCount();
        Step(trail, Vector3f(2, 0, 0));
        ++frames;
        if (Alive())
        {
            EXPECT_EQ(before, 2) << "alive only while it had two points";
        }
    }
    EXPECT_FALSE(Alive());
}

TEST_F(TrailRendererTest, TheVertexCountAddsTheHeadPoint)
{
    // Reference counted, so it is made with new and given up with Release at the end of the test.
    LineParameters* line = new LineParameters(MemLabel::Geometry);
    line->ResetToDefaults();
    line->numCornerVertices = 2;
    line->numCapVertices = 3;
    // Four points and the head make five positions: 2 * 5 = 10 vertices, 2 * 3 * 2 = 12 for the
    // three inner corners and 4 * 3 + 8 = 20 for the caps, 42 in all.
    EXPECT_EQ(TrailRenderer::GetVertexCount(4, *line), 42u);
    EXPECT_EQ(TrailRenderer::GetVertexCount(4, *line), LineGeometryVertexCount(5, 2, 3));
    // Without points the head alone draws nothing, and the cap vertices are dropped too.
    EXPECT_EQ(TrailRenderer::GetVertexCount(0, *line), 0u);
    line->Release();
}

TEST_F(TrailRendererTest, CheckConsistencyRepairsTheStyle)
{
    TrailRenderer& trail = MakeTrail();
    LineParameters& line = trail.GetWritableParameters();
    // NaN is neither above nor below 0, so a plain "less than zero" test would let it through.
    line.widthMultiplier = std::nanf("");
    line.numCornerVertices = -4;
    line.numCapVertices = 400;
    trail.CheckConsistency();
    // Read back through GetParameters because CheckConsistency assigns the result of Clone to the
    // trail, so "line" need not be its current set.
    EXPECT_EQ(trail.GetParameters().widthMultiplier, 0.0f);
    EXPECT_EQ(trail.GetParameters().numCornerVertices, 0);
    EXPECT_EQ(trail.GetParameters().numCapVertices, 90);
}

// A version 1 trail: "m_StartWidth" 2, "m_EndWidth" 0 and five colours.
struct TrailVersion1
{
    // The same type name as the real class, so the old layout stands for a stored trail.
    static const char* GetTypeString() { return "TrailRenderer"; }
    float m_Time = 3.0f;
    float m_StartWidth = 2.0f;
    float m_EndWidth = 0.0f;
    TrailDetail::DeprecatedColors m_Colors;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Writes the old version number into the type tree, which tells the reading trail that the
        // fields below have their former meaning.
        transfer.SetVersion(1);
        transfer.Transfer(m_Time, "m_Time");
        transfer.Transfer(m_StartWidth, "m_StartWidth");
        transfer.Transfer(m_EndWidth, "m_EndWidth");
        transfer.Transfer(m_Colors, "m_Colors");
    }
};

TEST_F(TrailRendererTest, AVersion1TrailConvertsItsWidthsAndColours)
{
    TrailVersion1 old;
    // The steps stay within a byte: red goes 0, 60, up to 240 and alpha goes 255, 205, down to 55,
    // so each key differs from its neighbours in both.
    for (int i = 0; i < 5; ++i)
        old.m_Colors.colors[i] = ColorRGBA32(static_cast<uint8_t>(i * 60), 0, 255, static_cast<uint8_t>(255 - i * 50));
    TypeTree tree;
    GenerateTypeTree(old, tree, 0);
    const std::string bytes = WriteBytes(old);
    TrailRenderer& trail = MakeTrail();
    BytesSource source(bytes);
    // The tree describes the old layout and the trail has the new one, so this read has to match
    // fields by name and convert them.
    ConvertingRead(trail, tree, source.Get(), 0, source.Size());
    EXPECT_EQ(trail.GetTime(), 3.0f);
    const LineParameters& line = trail.GetParameters();
    // The wider end becomes the multiplier and the curve holds the shares: 2 / 2 = 1 at the start
    // and 0 / 2 = 0 at the end.
    EXPECT_EQ(line.widthMultiplier, 2.0f);
    ASSERT_EQ(line.widthCurve.GetKeyCount(), 2);
    EXPECT_EQ(line.widthCurve.GetKey(0).value, 1.0f);
    EXPECT_EQ(line.widthCurve.GetKey(1).value, 0.0f);
    ASSERT_EQ(line.colorGradient.GetNumColorKeys(), 5);
    ASSERT_EQ(line.colorGradient.GetNumAlphaKeys(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(line.colorGradient.GetKey(i).r, old.m_Colors.colors[i].r) << i;
        EXPECT_EQ(line.colorGradient.GetKey(i).a, old.m_Colors.colors[i].a) << i;
        // Key times are held in 16 bits. A quarter would be 16383.75 of 65535, so the stored time
        // can be off by a fraction of 1 / 65535, well inside the tolerance.
        EXPECT_NEAR(line.colorGradient.GetColorTime(i) / 65535.0f, i * 0.25f, 1e-4f) << i;
    }
}
// The will-render callback builds a camera's trails once a frame: a second
// pass of the same camera reuses the geometry, another view builds again.
TEST_F(TrailRendererTest, TwoPassesOfOneCameraBuildOnce)
{
    // PrepareForCamera returns at once when there is no graphics device, so one must exist before
    // it is called.
    ScopedGeometryTestDevice device;
    TrailRenderer& trail = MakeTrail();
    trail.GetWritableParameters().numCornerVertices = 2;
    trail.GetWritableParameters().numCapVertices = 3;
    // A zigzag, (0,0), (1,1), (2,0), (3,1), with each step far beyond the minimum distance, so
    // four frames give four points.
    for (int frame = 0; frame < 4; ++frame)
        Step(trail, Vector3f(static_cast<float>(frame), static_cast<float>(frame % 2), 0));
    ASSERT_EQ(trail.GetPointCount(), 4);
    GameObject& cameraObject = *CreateGameObjectWithName("camera");
    Camera& camera = *static_cast<Camera*>(AddComponentByName(cameraObject, "Camera", nullptr));
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
    BaseRenderer* const renderers[] = {&trail};
    TrailRenderer::PrepareForCamera(renderers, 1, camera, view);
    EXPECT_EQ(TrailRenderer::GetLastBuildCount(), 1);
    ASSERT_NE(device.Device().GetDynamicVBO(), nullptr);
    EXPECT_TRUE(device.Device().GetDynamicVBO()->IsChunkHandleValid(trail.GetGeometryChunk()));
    // The view, the clip matrix, the culling mask and the chunk are all as the first pass left
    // them, so the trail counts as cached.
    TrailRenderer::PrepareForCamera(renderers, 1, camera, view);
    EXPECT_EQ(TrailRenderer::GetLastBuildCount(), 0) << "the second pass reuses it";
    // The view is compared bit by bit, so moving it by 1 in y is enough to make the trail build
    // again.
    view.SetTranslate(Vector3f(0.0f, 1.0f, -10.0f));
    TrailRenderer::PrepareForCamera(renderers, 1, camera, view);
    EXPECT_EQ(TrailRenderer::GetLastBuildCount(), 1) << "another view builds again";
    DestroyObjectHighLevel(&cameraObject, false);
}

// The will-render callback's jobs on four workers, each building a trail with
// its worker's own working state, write the bytes one thread writes.
TEST_F(TrailRendererTest, FourWorkersBuildTheBytesOfOneThread)
{
    ScopedGeometryTestDevice device;
    TrailRenderer& first = MakeTrail();
    std::vector<TrailRenderer*> trails = {&first};
    for (int i = 1; i < 12; ++i)
    {
        // Made without MakeTrail, so the fixture does not know these eleven and the end of the
        // test destroys them.
        GameObject& holder = *CreateGameObjectWithName("trail");
        trails.push_back(static_cast<TrailRenderer*>(AddComponentByName(holder, "TrailRenderer", nullptr)));
        trails.back()->SetMaterialCount(0);
    }
    // Since 4 and 3 share no factor, the twelve trails cover each pairing of 0 to 3 corner and 0
    // to 2 cap vertices once.
    for (size_t i = 0; i < trails.size(); ++i)
    {
        trails[i]->GetWritableParameters().numCornerVertices = static_cast<int32_t>(i % 4);
        trails[i]->GetWritableParameters().numCapVertices = static_cast<int32_t>(i % 3);
    }
    for (int frame = 0; frame < 10 + 7; ++frame)
    {
        // The other trails are moved first, because the one Step on the first trail processes the
        // waiting updates of all twelve.
        for (size_t i = 1; i < trails.size(); ++i)
            trails[i]->GetGameObject().GetTransform().SetPosition(
                Vector3f(static_cast<float>(frame), static_cast<float>((frame * static_cast<int>(i)) % 5), static_cast<float>(i)));
        Step(first, Vector3f(static_cast<float>(frame % 3), static_cast<float>(frame), 0.0f));
    }
    GameObject& cameraObject = *CreateGameObjectWithName("camera");
    Camera& camera = *static_cast<Camera*>(AddComponentByName(cameraObject, "Camera", nullptr));
    std::vector<BaseRenderer*> renderers(trails.begin(), trails.end());
    size_t bytes = 0;
    // The trails lie end to end in one chunk, so the sum of their sizes covers the whole build
    // from the first trail's start.
    for (TrailRenderer* trail : trails)
        bytes += TrailRenderer::GetVertexCount(trail->GetPointCount(), trail->GetParameters()) * sizeof(LineVertex);
    Matrix4x4f view, otherView;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
    otherView.SetTranslate(Vector3f(0.0f, 1.0f, -10.0f));
    auto build = [&](const Matrix4x4f& cameraView)
    {
        TrailRenderer::PrepareForCamera(renderers.data(), static_cast<int32_t>(renderers.size()), camera, cameraView);
        EXPECT_EQ(TrailRenderer::GetLastBuildCount(), static_cast<int32_t>(trails.size()));
        // The first trail has byte offset 0, so its chunk pointer is the start of all the strips.
        // The bytes are copied out because the next build writes new geometry.
        const auto* start = static_cast<const uint8_t*>(first.GetGeometryChunk().vertexPointer);
        return start != nullptr ? std::vector<uint8_t>(start, start + bytes) : std::vector<uint8_t>();
    };
    // Built before the job queue exists, so this is the reference result.
    const std::vector<uint8_t> alone = build(view);
    ASSERT_EQ(alone.size(), bytes);
    CreateJobQueue("Korva Job System", "Worker Thread", 4);
    // Changes each trail's cached view. Without it the next build with the first view would find
    // its geometry cached and build nothing.
    build(otherView);
    const std::vector<uint8_t> shared = build(view);
    DestroyJobSystem();
    EXPECT_TRUE(shared == alone) << "the strips built on workers differ";
    for (size_t i = 1; i < trails.size(); ++i)
        DestroyObjectHighLevel(&trails[i]->GetGameObject(), false);
    DestroyObjectHighLevel(&cameraObject, false);
}
} // namespace
