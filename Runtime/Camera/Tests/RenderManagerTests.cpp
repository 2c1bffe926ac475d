/*
 * Drives the render manager with real scene cameras and checks who renders, in what order, and
 * what happens when cameras or list nodes change halfway through. The fixture installs a recording
 * hook for the length of each test; a pass calls it once per on-screen camera turn, and it notes
 * the current camera and can run a test's action in the middle of the pass. Tests then compare the
 * recorded IDs with the manager's lists and queues. The last test walks the render-object list
 * instead, through a static probe that can unlink a node during the walk.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Behaviours/BehaviourListNode.h"
#include "Runtime/Camera/CameraRendererHooks.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Lifecycle/AddComponent.h"

namespace
{
// Records the order cameras render in through the renderer hooks' per-camera
// removal step, which each on-screen camera's turn ends with, and runs an
// action at a chosen turn.
class RecordingHooks : public CameraRendererHooks
{
public:
    // One entry per turn; 0 marks a turn taken with no current camera.
    std::vector<InstanceID> turns;
    // Gets the turn number counted from 1, because the turn is recorded before the call. Clearing
    // turns restarts the count, so a test can reuse turn 1 for each pass.
    std::function<void(size_t)> onTurn;
    void ApplyPendingRemovals() override
    {
        Camera* current = GetRenderManager().GetCurrentCamera();
        turns.push_back(current != nullptr ? current->GetInstanceID() : 0);
        if (onTurn)
            onTurn(turns.size());
    }
};

class RenderManagerTest : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        SetCameraRendererHooks(&m_Hooks);
    }
    void TearDown() override
    {
        // The manager holds a plain pointer to m_Hooks, so it is withdrawn before the base
        // teardown and before the fixture is destroyed.
        SetCameraRendererHooks(nullptr);
        CameraSceneTest::TearDown();
    }
    Camera& MakeCameraAtDepth(const char* name, float depth)
    {
        Camera& camera = MakeCamera(name);
        // Disabled while its depth is set, so enabling registers it with the final depth. Cameras
        // of equal depth therefore line up in the order of these calls.
        camera.SetEnabled(false);
        camera.SetDepth(depth);
        camera.SetEnabled(true);
        return camera;
    }
    RecordingHooks m_Hooks;
};

TEST_F(RenderManagerTest, OnscreenCamerasRenderByDepthInRegistrationOrder)
{
    Camera& first = MakeCameraAtDepth("First", 0.0f);
    Camera& second = MakeCameraAtDepth("Second", 0.0f);
    // Registered last but lowest at -1, so it goes first; the two at 0 keep their order, giving
    // Third, First, Second.
    Camera& third = MakeCameraAtDepth("Third", -1.0f);
    Manager().RenderCameras(0);
    EXPECT_EQ(m_Hooks.turns, (std::vector<InstanceID>{third.GetInstanceID(), first.GetInstanceID(), second.GetInstanceID()}));
    EXPECT_EQ(Manager().GetCurrentCamera(), &second) << "left at the last camera rendered";
    EXPECT_FALSE(Manager().IsInsideRenderLoop());
}

TEST_F(RenderManagerTest, TargetTextureCamerasRenderOffscreenWhateverTheirDepth)
{
    Camera& screen = MakeCameraAtDepth("Screen", -10.0f);
    Camera& offscreen = MakeCameraAtDepth("Offscreen", 50.0f);
    offscreen.SetTargetTexture(&MakeRenderTexture(8, 8));
    EXPECT_EQ(IDs(Manager().GetOffscreenCameras()), (std::vector<InstanceID>{offscreen.GetInstanceID()}));
    Manager().RenderOffscreenCameras();
    EXPECT_EQ(Manager().GetCurrentCamera(), &offscreen) << "the off-screen pass ran it";
    Manager().RenderCameras(0);
    // The turns were not cleared after the off-screen pass, so this also shows that pass recorded
    // none.
    EXPECT_EQ(m_Hooks.turns, (std::vector<InstanceID>{screen.GetInstanceID()}));
}

TEST_F(RenderManagerTest, ChangesDuringThePassApplyWhenItEnds)
{
    Camera& a = MakeCameraAtDepth("A", 0.0f);
    Camera* added = nullptr;
    m_Hooks.onTurn = [&](size_t turn)
    {
        // A is the only camera, so turn 1 is its turn. A second turn would mean the new camera had
        // joined the running pass.
        if (turn != 1)
            return;
        added = &MakeCameraAtDepth("Added", -5.0f);
        EXPECT_TRUE(Manager().GetOnscreenCameras().size() == 1) << "only queued";
        EXPECT_EQ(Manager().GetCamerasToAdd().size(), 1u);
    };
    Manager().RenderCameras(0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(m_Hooks.turns, (std::vector<InstanceID>{a.GetInstanceID()})) << "renders from the next pass";
    // Added sorts ahead of A once merged, as -5 is below 0.
    EXPECT_EQ(IDs(Manager().GetOnscreenCameras()), (std::vector<InstanceID>{added->GetInstanceID(), a.GetInstanceID()}));

    // Added and removed within one pass: the lists stay, the queues empty.
    m_Hooks.turns.clear();
    Camera* transient = nullptr;
    m_Hooks.onTurn = [&](size_t turn)
    {
        if (turn != 1)
            return;
        transient = &MakeCameraAtDepth("Transient", 1.0f);
        transient->SetEnabled(false);
    };
    Manager().RenderCameras(0);
    EXPECT_TRUE(Manager().GetCamerasToAdd().empty());
    EXPECT_TRUE(Manager().GetCamerasToRemove().empty());
    EXPECT_EQ(IDs(Manager().GetOnscreenCameras()), (std::vector<InstanceID>{added->GetInstanceID(), a.GetInstanceID()}));

    // A camera destroyed during the pass is skipped and leaves at its end.
    m_Hooks.turns.clear();
    m_Hooks.onTurn = [&](size_t turn)
    {
        // Turn 1 belongs to Added at -5, so A at 0 is still waiting when it is destroyed. The
        // reference a must not be used after this pass.
        if (turn == 1)
            Destroy(*a.GetGameObjectPtr());
    };
    Manager().RenderCameras(0);
    EXPECT_EQ(m_Hooks.turns, (std::vector<InstanceID>{added->GetInstanceID()}));
    EXPECT_EQ(IDs(Manager().GetOnscreenCameras()), (std::vector<InstanceID>{added->GetInstanceID()}));
}

TEST_F(RenderManagerTest, RemovingTheCurrentCameraAndOtherDisplays)
{
    Camera& low = MakeCameraAtDepth("Low", -2.0f);
    Camera& high = MakeCameraAtDepth("High", 3.0f);
    Camera& display1 = MakeCameraAtDepth("Display1", 0.0f);
    display1.SetTargetDisplay(1);

    // Made current explicitly, so that disabling it forces the manager to pick a replacement: Low
    // at -2 wins over Display1 at 0.
    Manager().SetCurrentCamera(&high);
    high.SetEnabled(false);
    EXPECT_EQ(Manager().GetCurrentCamera(), &low) << "the lowest on-screen camera";
    Manager().SetCurrentCamera(&low);
    low.SetEnabled(false);
    // The replacement is not limited to display 0: the one camera left is taken although it
    // targets display 1.
    EXPECT_EQ(Manager().GetCurrentCamera(), &display1);
    display1.SetEnabled(false);
    EXPECT_EQ(Manager().GetCurrentCamera(), nullptr);

    display1.SetEnabled(true);
    Manager().RenderCameras(0);
    Manager().RenderCameras(1);
    EXPECT_TRUE(m_Hooks.turns.empty()) << "only display 0 renders, and only its cameras";
}

TEST_F(RenderManagerTest, FrameEntriesAndMotionVectors)
{
    Camera& camera = MakeCameraAtDepth("Eye", 0.0f);
    EXPECT_FALSE(Manager().HasCameraWithMotionVectors());
    camera.SetDepthTextureMode(Camera::kDepthTextureModeMotionVectors);
    EXPECT_TRUE(Manager().HasCameraWithMotionVectors());

    // Moved off the origin before the update, so the stored matrix has to reflect the new
    // position.
    camera.GetGameObjectPtr()->GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
    Manager().UpdateAllCameras();
    Matrix4x4f expected;
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    MultiplyMatrices4x4(&projection, &worldToCamera, &expected);
    EXPECT_MATRIX_EQ(camera.GetPreviousViewProjectionMatrix(), expected) << "no device: the engine's own convention";

    camera.SetAspect(3.0f);
    Manager().ForEachOnscreenCamera();
    EXPECT_FLOAT_EQ(camera.GetAspect(), 3.0f) << "an explicit aspect stays";
    camera.ResetAspect();
    EXPECT_TRUE(camera.IsImplicitAspect());
}

// The state is static because the walk takes a plain function, which cannot carry captures. Tests
// must clear the calls between walks.
struct OnRenderObjectProbe
{
    static std::vector<Behaviour*> s_Calls;
    static BehaviourListNode* s_Leaving;
    static void Call(Behaviour& behaviour)
    {
        s_Calls.push_back(&behaviour);
        if (s_Leaving != nullptr)
        {
            s_Leaving->Unlink();
            // Reset after one use, so later calls in the same walk do not unlink the node again.
            s_Leaving = nullptr;
        }
    }
};
std::vector<Behaviour*> OnRenderObjectProbe::s_Calls;
BehaviourListNode* OnRenderObjectProbe::s_Leaving = nullptr;

TEST_F(RenderManagerTest, OnRenderObjectWalkSurvivesBehavioursLeaving)
{
    Camera& a = MakeCamera("A");
    Camera& b = MakeCamera("B");
    Camera& c = MakeCamera("C");
    BehaviourListNode nodeA(&a);
    BehaviourListNode nodeB(&b);
    BehaviourListNode nodeC(&c);
    Manager().AddToRenderObjectList(nodeA);
    Manager().AddToRenderObjectList(nodeB);
    Manager().AddToRenderObjectList(nodeC);

    // A's call takes C out: C is neither called nor left in the list.
    OnRenderObjectProbe::s_Leaving = &nodeC;
    Manager().InvokeOnRenderObjectCallbacks(&OnRenderObjectProbe::Call);
    EXPECT_EQ(OnRenderObjectProbe::s_Calls, (std::vector<Behaviour*>{&a, &b}));
    OnRenderObjectProbe::s_Calls.clear();
    // A's call takes B out of the walk's pending part: B is skipped, order kept.
    Manager().AddToRenderObjectList(nodeC);
    // C was added again at the end, so the list is A, B, C once more and B is next when A's call
    // removes it.
    OnRenderObjectProbe::s_Leaving = &nodeB;
    Manager().InvokeOnRenderObjectCallbacks(&OnRenderObjectProbe::Call);
    EXPECT_EQ(OnRenderObjectProbe::s_Calls, (std::vector<Behaviour*>{&a, &c}));
    OnRenderObjectProbe::s_Calls.clear();
    // With nothing leaving this time, the walk shows that the list itself kept A then C.
    Manager().InvokeOnRenderObjectCallbacks(&OnRenderObjectProbe::Call);
    EXPECT_EQ(OnRenderObjectProbe::s_Calls, (std::vector<Behaviour*>{&a, &c}));
    OnRenderObjectProbe::s_Calls.clear();
    // The nodes are locals, so those still linked are taken out before they go out of scope; B
    // already left during the second walk.
    nodeA.Unlink();
    nodeC.Unlink();
}
} // namespace
