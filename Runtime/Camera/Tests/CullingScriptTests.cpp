// A camera's culling with the behaviour fixtures' scripts: "OnPreCull" on the
// camera's object before its cull, "OnWillRenderObject" on the objects of the
// renderers it sees, and a camera its script disables there.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelStartup.h"
#include "tools/TestSupport/TestRenderer.h"

// A test renderer that is a component, so that culling finds the game object
// its messages go to.
class ScriptedTestRenderer : public Korva::Component, public TestRenderer
{
    KORVA_DECLARE_OBJECT_CLASS(ScriptedTestRenderer, Korva::Component)

public:
    // Starts on layer 0 with an empty box; AddScriptedRenderer gives the real bounds before the
    // renderer joins the scene.
    ScriptedTestRenderer(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode), TestRenderer(0, AABB())
    {
        // Links the renderer half to the component half. Without the link GetOwnerGameObject would
        // have no object to return, and the first test asserts that it returns the component's
        // own.
        SetOwnerComponent(*this);
    }
};
KORVA_IMPLEMENT_OBJECT_CLASS(ScriptedTestRenderer)

namespace
{
// The value itself is not read. Its initialiser runs during static initialisation, so the extra
// class is handed over before a test body creates a ScriptedTestRenderer.
const bool s_ExtraClassesSet = []
{
    behaviour_testing::SetExtraClasses([](ClassRegistry& registry, void*)
                                       { RegisterTestClassAs<ScriptedTestRenderer>(registry, 1093, "ScriptedTestRenderer", ""); });
    return true;
}();

// Game objects are held by instance ID and own their components. The scene holds renderers by
// pointer, so TearDown takes the renderers out of the scene first and destroys the objects
// afterwards.
class CullingScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestRendererFills({});
        // Taking the journal also empties it, so lines left by earlier work can't show up in this
        // test's first comparison.
        behaviour_testing::TakeJournal();
    }
    void TearDown() override
    {
        // A handle below 0 means the test has already removed that renderer, as "Doomed" is in the
        // second test. Removing it again would pass a bad index to the scene.
        for (ScriptedTestRenderer* renderer : m_Scripted)
            if (renderer->handle >= 0)
                GetRendererScene().RemoveRenderer(renderer->handle);
        // A removal made during a cull is queued. The queue is emptied here, while the renderers
        // it refers to still exist.
        GetRendererScene().ApplyPendingRemovals();
        // Newest first. The lookup by ID gives null for an object that is already gone, which is
        // then skipped.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, true);
        ResetRendererSceneForTests();
        behaviour_testing::TakeJournal();
    }
    // A camera looking down +z whose object holds a PreCullJournal script.
    Camera& AddScriptedCamera(const char* name, const Vector3f& position, MonoBehaviour** script)
    {
        GameObject& gameObject = *CreateGameObjectWithName(name);
        m_Objects.push_back(gameObject.GetInstanceID());
        gameObject.GetTransform().SetPosition(position);
        auto& camera = *static_cast<Camera*>(AddComponentByName(gameObject, "Camera", nullptr));
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        // The script instance is attached before the behaviour joins the game object, so the
        // component is complete when it is added.
        CreateScriptableObjectInstance(*behaviour, behaviour_testing::FixtureClass("Fixtures.Culling", "PreCullJournal"), nullptr);
        gameObject.AddComponentInternal(*behaviour);
        *script = behaviour;
        return camera;
    }
    // An object with a WillRenderJournal script and a test renderer whose node
    // asks for "OnWillRenderObject".
    ScriptedTestRenderer& AddScriptedRenderer(const char* name, const Vector3f& centre)
    {
        GameObject& gameObject = *CreateGameObjectWithName(name);
        m_Objects.push_back(gameObject.GetInstanceID());
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        CreateScriptableObjectInstance(*behaviour, behaviour_testing::FixtureClass("Fixtures.Culling", "WillRenderJournal"), nullptr);
        gameObject.AddComponentInternal(*behaviour);
        auto* renderer = static_cast<ScriptedTestRenderer*>(
            CreateObjectFromClassRecord(&ScriptedTestRenderer::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        gameObject.AddComponentInternal(*renderer);
        // The second vector is the extent, so the box reaches 1 unit to either side of its centre.
        // It is set before AddRenderer, so the scene registers the real box and not the empty one.
        renderer->SetBounds(AABB(centre, Vector3f(1.0f, 1.0f, 1.0f)));
        renderer->handle = GetRendererScene().AddRenderer(renderer);
        // The handle doubles as the index into the scene's nodes. Without this flag the cull would
        // leave the renderer off its "OnWillRenderObject" list.
        GetRendererScene().GetNodes()[size_t(renderer->handle)].flags |= kSceneNodeWillRenderObject;
        m_Scripted.push_back(renderer);
        return *renderer;
    }
    TestRenderer& Add(const Vector3f& centre)
    {
        m_Renderers.push_back(std::make_unique<TestRenderer>(0, AABB(centre, Vector3f(1.0f, 1.0f, 1.0f))));
        TestRenderer& renderer = *m_Renderers.back();
        renderer.handle = GetRendererScene().AddRenderer(&renderer);
        return renderer;
    }
    // The list holds node indices, which equal the renderers' handles. The copy keeps the list's
    // order, so comparisons check order as well as content.
    static std::vector<int32_t> Visible(const CullResults& results)
    {
        const IndexList& list = results.visible[kDynamicNodeList];
        return std::vector<int32_t>(list.indices, list.indices + list.size);
    }

    std::vector<InstanceID> m_Objects;
    // Not owned: the game objects in m_Objects own these components, so the pointers hold until
    // TearDown destroys those objects.
    std::vector<ScriptedTestRenderer*> m_Scripted;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
};

// From either camera "Both" is 50 to the side at depth 200, a slope of 0.25. "OnlyB" is straight
// ahead of B, but 100 to the side at depth 20 from A, a slope of 5 and far outside its view.
// "Neither" is behind both.
TEST_F(CullingScriptTest, EachCameraHearsOnPreCullThenItsVisibleObjectsOnWillRenderObjectAndOneItsScriptDisablesStops)
{
    MonoBehaviour* scriptA = nullptr;
    MonoBehaviour* scriptB = nullptr;
    Camera& cameraA = AddScriptedCamera("CameraA", Vector3f(0.0f, 0.0f, 0.0f), &scriptA);
    Camera& cameraB = AddScriptedCamera("CameraB", Vector3f(100.0f, 0.0f, 0.0f), &scriptB);
    ScriptedTestRenderer& both = AddScriptedRenderer("Both", Vector3f(50.0f, 0.0f, 200.0f));
    ScriptedTestRenderer& onlyB = AddScriptedRenderer("OnlyB", Vector3f(100.0f, 0.0f, 20.0f));
    ScriptedTestRenderer& neither = AddScriptedRenderer("Neither", Vector3f(0.0f, 0.0f, -50.0f));
    // Without a script instance the journal would stay empty and the comparisons below would fail
    // for an unrelated reason.
    ASSERT_NE(scriptA->GetInstance(), nullptr);
    ASSERT_EQ(both.GetOwnerGameObject(), both.GetGameObjectPtr());

    // Each camera's lines come before the next camera culls, so before its render.
    CullResults a;
    cameraA.Cull(a, 0);
    EXPECT_EQ(behaviour_testing::TakeJournal(), "OnPreCull CameraA\nOnWillRenderObject Both\n");
    EXPECT_EQ(Visible(a), (std::vector<int32_t>{both.handle}));
    CullResults b;
    cameraB.Cull(b, 0);
    EXPECT_EQ(behaviour_testing::TakeJournal(), "OnPreCull CameraB\nOnWillRenderObject Both\nOnWillRenderObject OnlyB\n");
    EXPECT_EQ(Visible(b), (std::vector<int32_t>{both.handle, onlyB.handle}));
    EXPECT_EQ(both.becameVisible, 1) << "once for the frame, whichever camera saw it first";
    EXPECT_EQ(neither.becameVisible, 0);

    // Camera B's script disables it in its own "OnPreCull": nothing further.
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(&cameraB);
    // Gives camera B's script a reference to its own camera. It takes effect at the next
    // "OnPreCull", which is inside the Cull call below.
    behaviour_testing::SetManagedField(scriptB->GetInstance(), "disableOnPreCull", &wrapper, sizeof(wrapper));
    // No cull comes between the two calls, so the renderers count as unseen again. A cull that
    // still reached "OnlyB" would then raise its count to 2, which gives the check for 1 below its
    // meaning.
    GetRendererScene().NotifyInvisibleRenderers();
    GetRendererScene().NotifyInvisibleRenderers();
    CullResults disabled;
    cameraB.Cull(disabled, 0);
    EXPECT_EQ(behaviour_testing::TakeJournal(), "OnPreCull CameraB\n");
    EXPECT_FALSE(cameraB.GetEnabled());
    EXPECT_EQ(disabled.culled, 0);
    EXPECT_EQ(disabled.visible[kDynamicNodeList].size, 0);
    EXPECT_EQ(onlyB.becameVisible, 1) << "no second notification from a camera that stopped";
    EXPECT_EQ(disabled.shadowCullData, nullptr) << "stopped before the culling parameters";
}

TEST_F(CullingScriptTest, ARendererAddedWhileCullingIsRefusedAndARemovalWaitsUntilTheCameraIsDone)
{
    MonoBehaviour* script = nullptr;
    Camera& camera = AddScriptedCamera("CameraA", Vector3f(0.0f, 0.0f, 0.0f), &script);
    ScriptedTestRenderer& seen = AddScriptedRenderer("Seen", Vector3f(0.0f, 0.0f, 20.0f));
    ScriptedTestRenderer& doomed = AddScriptedRenderer("Doomed", Vector3f(0.0f, 0.0f, 30.0f));
    TestRenderer late(0, AABB(Vector3f(0.0f, 0.0f, 40.0f), Vector3f(1.0f, 1.0f, 1.0f)));
    // Starts at 0, a valid handle, so the -1 expected later shows both that the callback ran and
    // that the scene refused the renderer.
    RendererSceneHandle lateHandle = 0;
    size_t pendingInside = 0;
    // Runs inside Cull, when the scene is in use. It captures locals by reference, so it is
    // cleared after the cull: the renderer lives until TearDown, longer than they do.
    seen.onBecameVisible = [&](TestRenderer&)
    {
        lateHandle = GetRendererScene().AddRenderer(&late);
        GetRendererScene().RemoveRenderer(doomed.handle);
        // A removed renderer forgets its handle, as its owner does.
        doomed.handle = -1;
        pendingInside = GetRendererScene().GetPendingRemovalCount();
    };
    LogCapture capture;
    CullResults results;
    camera.Cull(results, 0);
    seen.onBecameVisible = nullptr;
    EXPECT_EQ(lateHandle, -1);
    EXPECT_EQ(
        LogCapture::Count("Enabling or adding a Renderer during rendering; this is not allowed. Renderer '<null>' will not be added."), 1);
    EXPECT_EQ(pendingInside, 1u);
    EXPECT_EQ(GetRendererScene().GetPendingRemovalCount(), 1u) << "still waiting when the camera is done";
    // "Seen" and "Doomed" are both still there: the refused renderer added no node, and the queued
    // removal has not yet taken one away.
    EXPECT_EQ(GetRendererScene().GetNodes().size(), 2u);
    // A search limited to position 0 is a test for a prefix. Whether "Doomed" also gets a line
    // after its removal is left open.
    EXPECT_EQ(behaviour_testing::TakeJournal().rfind("OnPreCull CameraA\nOnWillRenderObject Seen\n", 0), 0u);
    GetRendererScene().ApplyPendingRemovals();
    ASSERT_EQ(GetRendererScene().GetNodes().size(), 1u);
    // The cast matters because the class has two bases: the address of its BaseRenderer part can
    // differ from that of the whole object.
    EXPECT_EQ(GetRendererScene().GetNodes()[0].renderer, static_cast<BaseRenderer*>(&seen));
}
} // namespace
