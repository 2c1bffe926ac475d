// The renderer base in the renderer scene: registration, visibility, the
// settings it derives, its transform info and property sheet; the mesh
// renderer's meshes, bounds and render-node preparation; the sprite
// renderer and sprite node drawing.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/Tests/GeometryTestDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Meshes/LODGroupManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Renderers/MeshNodeDraws.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Renderers/RendererPage.h"
#include "Runtime/Renderers/SpriteNodeDraws.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Services/Animation.h"
#include "Runtime/Services/GI.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelStartup.h"

// Counts the visibility messages its game object receives.
class VisibilityProbe : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(VisibilityProbe, Korva::Component)

public:
    static constexpr int32_t kClassID = 1190;
    VisibilityProbe(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {}
    // Runs when the class is registered. The handlers have no captures and get their object as a
    // plain pointer; the cast down to the probe holds because they are registered under this class
    // record only.
    static void InitializeClass()
    {
        MessageHandler& messages = GetMessageHandler();
        messages.RegisterMessageCallback(
            GetClassRecordStatic(), kOnBecameVisible, [](Object* o, int32_t, MessageData&) { ++static_cast<VisibilityProbe*>(o)->visible; },
            nullptr);
        messages.RegisterMessageCallback(
            GetClassRecordStatic(), kOnBecameInvisible,
            [](Object* o, int32_t, MessageData&) { ++static_cast<VisibilityProbe*>(o)->invisible; }, nullptr);
    }
    int visible = 0;
    int invisible = 0;
};
KORVA_IMPLEMENT_OBJECT_CLASS(VisibilityProbe)

namespace
{
// Keeps what the renderer class registers with the animation module.
class FakeAnimation : public IAnimation
{
public:
    // Keeps the binding pointer as it is given, so tests can find a binding by class and kind and
    // compare it with what the getters return.
    void RegisterCustomBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) override
    {
        registrations.push_back({classID, bindingKind, binding});
    }
    struct Registration
    {
        int32_t classID;
        int32_t kind;
        IAnimationBinding* binding;
    };
    std::vector<Registration> registrations;
};
// Filled while the classes start up, before a test body runs, so tests search its list and leave
// it unchanged. Static storage keeps it alive as long as the environment points to it.
FakeAnimation s_FakeAnimation;

// Notes the emission colours it is told of.
class FakeEnlighten : public IEnlighten
{
public:
    // Pairs the renderer with the whole colour, not only the component that was written, so a test
    // can see that earlier component writes are part of the notice.
    bool SetEmissive(Object* renderer, const ColorRGBAf& color) override
    {
        notices.push_back({renderer, color});
        return true;
    }
    std::vector<std::pair<Object*, ColorRGBAf>> notices;
};

// Wraps the engine class environment in the fake animation module: the module is in place before
// the classes start and goes only after they have shut down. It also registers the probe, which
// lets tests add it by name like a built-in component.
class RendererTestEnvironment : public EngineClassesTestEnvironment
{
public:
    // The bindings are made only with an animation module at class start-up.
    void SetUp() override
    {
        // Has to come before the base set-up, which starts the classes. Set later, the fake would
        // have no registrations and the binding tests would find nothing to look up.
        SetIAnimation(&s_FakeAnimation);
        EngineClassesTestEnvironment::SetUp();
    }
    void TearDown() override
    {
        // The reverse of the set-up: the classes shut down while the module pointer is still set,
        // and only then is it cleared.
        EngineClassesTestEnvironment::TearDown();
        SetIAnimation(nullptr);
    }

protected:
    void RegisterTestClasses(ClassRegistry& registry) override
    {
        RegisterTestClassAs<VisibilityProbe>(registry, VisibilityProbe::kClassID, "VisibilityProbe", "",
                                             {&VisibilityProbe::InitializeClass});
    }
};
const ::testing::Environment* const s_RendererEnvironment = KORVA_TEST_ENVIRONMENT(new RendererTestEnvironment());

// Appends each event number in the order it arrives, so a test can compare the whole sequence and
// not just a count. userData has to be the vector that was passed to AddEvent.
void CountEvent(void* userData, Object*, int32_t eventType)
{
    static_cast<std::vector<int32_t>*>(userData)->push_back(eventType);
}

// Gives every renderer test an empty scene, a recording graphics device and a list of what it
// made. Objects are tracked by identifier in creation order and destroyed after the body, so tests
// may also destroy some of them on their own.
class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateDefaultMaterial();
        // Works off registrations still waiting from earlier, so the check below sees a settled
        // scene. Tests rely on the empty start: they compare node counts as absolute numbers.
        Renderer::ProcessPendingRegistrations(true);
        ASSERT_EQ(Scene().GetNodes().size(), 0u);
    }
    void TearDown() override
    {
        // Goes from the newest object to the oldest. Identifiers are looked up one by one because
        // a test may already have destroyed an object, or an earlier step here may have taken it
        // along; a dead identifier yields null and is skipped.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        m_Made.clear();
        // The pending list is worked off before the count is checked, so a request left by the
        // test shows up here and not in the next test.
        Renderer::ProcessPendingRegistrations(true);
        EXPECT_EQ(Scene().GetNodes().size(), 0u);
        // A camera made by the test is gone by now, so the render manager must not keep it as the
        // current one.
        GetRenderManager().SetCurrentCamera(nullptr);
    }
    static RendererScene& Scene() { return GetRendererScene(); }

    // The default position lies at z 10, in front of the camera that MakeCamera puts at z -10, so
    // a piece is in view unless a test moves it.
    GameObject& MakeGameObject(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 10.0f))
    {
        GameObject& gameObject = *CreateGameObjectWithName(name);
        m_Made.push_back(gameObject.GetInstanceID());
        gameObject.GetTransform().SetPosition(position);
        return gameObject;
    }
    MeshRenderer& MakeRenderer(GameObject& gameObject)
    {
        auto* renderer = static_cast<MeshRenderer*>(AddComponentByName(gameObject, "MeshRenderer", nullptr));
        // Starts from no materials, so the counts a test reads later are the ones it set itself.
        renderer->SetMaterialCount(0);
        return *renderer;
    }
    MeshRenderer& MakeRenderer(const char* name = "Piece") { return MakeRenderer(MakeGameObject(name)); }
    // Unit quads, one submesh each, shifted in x by the values.
    Mesh& MakeQuadMesh(const std::vector<float>& shifts = {0.0f})
    {
        std::vector<Vector3f> centres;
        for (float x : shifts)
            centres.emplace_back(x, 0.0f, 0.0f);
        // A half side of 0.5 gives each quad an x range of its shift minus 0.5 to its shift plus
        // 0.5, and the bounds tests expect an extent of 0.5 from that.
        return MakeQuadsMesh(centres, 0.5f, {}, m_Made);
    }
    Camera& MakeCamera()
    {
        GameObject& gameObject = MakeGameObject("Eye", Vector3f(0.0f, 0.0f, -10.0f));
        return *static_cast<Camera*>(AddComponentByName(gameObject, "Camera", nullptr));
    }

    // A fixture member is destroyed after TearDown, so the device is still there while the
    // renderers and meshes are destroyed.
    ScopedGeometryTestDevice m_Device;
    std::vector<InstanceID> m_Made;
};

// ---- Registration ----

TEST_F(RendererTest, RegistrationFollowsEnabledAndActiveInTheHierarchy)
{
    GameObject& gameObject = MakeGameObject("Piece");
    // Deactivated before the renderer is added, so the component is enabled from the start while
    // its object is not; the processing below must then find nothing to add.
    gameObject.Deactivate(0);
    MeshRenderer& renderer = MakeRenderer(gameObject);
    Renderer::ProcessPendingRegistrations(true);
    EXPECT_FALSE(renderer.IsInScene()) << "enabled on an inactive object";
    gameObject.Activate();
    EXPECT_FALSE(renderer.IsInScene()) << "additions wait for the processing";
    Renderer::ProcessPendingRegistrations(false);
    ASSERT_TRUE(renderer.IsInScene());
    // The scene handle is the index of the renderer's node in the scene's arrays, which is why the
    // tests use it to reach nodes and bounds alike.
    EXPECT_EQ(Scene().GetNodes()[size_t(renderer.GetSceneHandle())].renderer, static_cast<BaseRenderer*>(&renderer));

    gameObject.Deactivate(0);
    EXPECT_FALSE(renderer.IsInScene()) << "removals are immediate";
    EXPECT_EQ(Scene().GetNodes().size(), 0u);
}

TEST_F(RendererTest, ARendererDestroyedWithoutDeactivationLeavesTheScene)
{
    MeshRenderer& kept = MakeRenderer("Kept");
    MeshRenderer& gone = MakeRenderer("Gone");
    Renderer::ProcessPendingRegistrations(true);
    ASSERT_EQ(Scene().GetNodes().size(), 2u);
    // As the engine's shutdown destroys what is left: no deactivation first.
    GameObject& gameObject = gone.GetGameObject();
    // The object is told of its end, then its component and the object itself are destroyed one at
    // a time, with no Deactivate to take the renderer out first. The renderer has to leave the
    // scene through its own destruction. The object is fetched before that, as the renderer can't
    // be asked afterwards.
    gameObject.WillDestroyGameObject();
    DestroySingleObject(&gone);
    ASSERT_EQ(Scene().GetNodes().size(), 1u);
    // The kept renderer's handle is read anew after the removal, so the check holds wherever its
    // node now lies in the array.
    EXPECT_EQ(Scene().GetNodes()[size_t(kept.GetSceneHandle())].renderer, static_cast<BaseRenderer*>(&kept));
    DestroySingleObject(&gameObject);
}

TEST_F(RendererTest, EnablingTwicePushesOnceAndDisablingBeforeProcessingLeavesNothing)
{
    MeshRenderer& renderer = MakeRenderer();
    Renderer::ProcessPendingRegistrations(true);
    // Starts from a registered renderer. Disabling takes it out at once, while the two enabling
    // calls only leave a request, so the renderer counts as pending until the processing turns it
    // into a node.
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    renderer.SetEnabled(true);
    renderer.SetEnabled(true);
    EXPECT_TRUE(renderer.IsPendingRegistration());
    Renderer::ProcessPendingRegistrations(false);
    EXPECT_TRUE(renderer.IsInScene());
    EXPECT_EQ(Scene().GetNodes().size(), 1u) << "one node for two requests";
}

TEST_F(RendererTest, DisablingAVisibleRendererSendsInvisibleOnceAndEventOneTwice)
{
    GameObject& gameObject = MakeGameObject("Piece");
    MeshRenderer& renderer = MakeRenderer(gameObject);
    auto& probe = *static_cast<VisibilityProbe*>(AddComponentByName(gameObject, "VisibilityProbe", nullptr));
    std::vector<int32_t> events;
    // The vector lives on this function's stack while the renderer lives until TearDown. The event
    // must therefore be removed at the end, or destroying the renderer could write into a vector
    // that is gone.
    EventManager::AddEvent(renderer, &CountEvent, &events);
    Renderer::ProcessPendingRegistrations(true);
    ASSERT_TRUE(renderer.IsInScene());
    const int32_t handle = renderer.GetSceneHandle();
    // The visible set is passed as an array of scene handles and a count, here a single one. The
    // call both marks the renderer visible and informs its object: the probe gets its message and
    // the event list its 0.
    Scene().NotifyVisibleRenderers(nullptr, 0, &handle, 1);
    EXPECT_TRUE(renderer.IsVisibleInScene());
    EXPECT_EQ(probe.visible, 1);
    EXPECT_EQ(events, std::vector<int32_t>({0}));

    // Disabling takes the renderer through two steps that each send event 1, while the probe's
    // message comes from the change of visibility alone and so arrives once.
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsVisibleInScene()) << "bit 12 cleared";
    EXPECT_EQ(probe.invisible, 1);
    EXPECT_EQ(events, std::vector<int32_t>({0, 1, 1})) << "the visibility change, then the removal request";
    EventManager::RemoveEvent(renderer, &CountEvent, &events);
}

TEST_F(RendererTest, AddingDuringRenderingIsRefusedAndWaitsForTheNextRequest)
{
    MeshRenderer& renderer = MakeRenderer();
    // A pass that runs while the scene is rendering uses up the request without adding the node.
    // That is why the renderer is afterwards neither in the scene nor pending, and the second
    // pass, with rendering over, has nothing to do.
    Scene().SetRendering(true);
    Renderer::ProcessPendingRegistrations(true);
    Scene().SetRendering(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsPendingRegistration());
    Renderer::ProcessPendingRegistrations(true);
    EXPECT_FALSE(renderer.IsInScene()) << "nothing asked again";
    // The renderer is already enabled here; the repeated call still places a fresh request, which
    // the next pass can fulfil.
    renderer.SetEnabled(true);
    Renderer::ProcessPendingRegistrations(true);
    EXPECT_TRUE(renderer.IsInScene());
}

TEST_F(RendererTest, ATransformChangeRefreshesTheNodesBounds)
{
    MeshRenderer& renderer = MakeRenderer();
    renderer.SetSharedMesh(MakeQuadMesh().GetInstanceID());
    Renderer::ProcessPendingRegistrations(true);
    const size_t handle = size_t(renderer.GetSceneHandle());
    EXPECT_FLOAT_EQ(Scene().GetBounds()[handle].m_Center.z, 10.0f);
    // The move alone doesn't have to rewrite the stored bounds; UpdateDirtyBounds brings them up
    // to date. The handle from before stays usable since nothing is added or removed in between.
    // The centre goes from x 0 to 3 and the extent stays 0.5.
    renderer.GetGameObject().GetTransform().SetPosition(Vector3f(3.0f, 0.0f, 10.0f));
    Scene().UpdateDirtyBounds();
    EXPECT_FLOAT_EQ(Scene().GetBounds()[handle].m_Center.x, 3.0f);
    EXPECT_FLOAT_EQ(Scene().GetBounds()[handle].m_Extent.x, 0.5f);
}

// The node a registration adds carries what a later refresh of it writes:
// the bounds, the layer, the flags (the refresh clears the dirty bit) and the
// LOD fields, without a LOD group and with one.
TEST_F(RendererTest, AnAddedNodeEqualsItsRefresh)
{
    // group and mask are what the node should carry; inGroup decides whether the renderer is
    // attached to the owner at all.
    struct Case
    {
        const char* name;
        bool inGroup;
        int32_t group;
        uint8_t mask;
    };
    // The mask has one bit per level that lists the renderer: levels 0 and 2 give 1 + 4 = 5.
    for (const Case& c : {Case{"no group", false, 0, 0}, Case{"group 3, levels 0 and 2", true, 3, 0x05}})
    {
        SCOPED_TRACE(c.name);
        GameObject& gameObject = MakeGameObject("Piece", Vector3f(2.0f, 0.0f, 10.0f));
        gameObject.SetLayer(5);
        MeshRenderer& renderer = MakeRenderer(gameObject);
        renderer.SetSharedMesh(MakeQuadMesh().GetInstanceID());
        // Built in both rounds but attached only in the second. It is a local of the round, so the
        // renderer has to let go of it before the round ends.
        LODGroupOwner owner;
        owner.groupIndex = 3;
        owner.levelCount = 3;
        owner.levelRenderers[0].push_back(renderer.GetInstanceID());
        owner.levelRenderers[2].push_back(renderer.GetInstanceID());
        if (c.inGroup)
            renderer.SetLODGroup(&owner);
        Renderer::ProcessPendingRegistrations(true);
        ASSERT_TRUE(renderer.IsInScene());
        const size_t handle = size_t(renderer.GetSceneHandle());
        // Copies, not references: the refresh below writes to the same array slots, and a
        // reference would compare the node with itself.
        const SceneNode added = Scene().GetNodes()[handle];
        const AABB addedBounds = Scene().GetBounds()[handle];
        EXPECT_EQ(added.layer, 5);
        EXPECT_EQ(added.flags, 0);
        EXPECT_EQ(added.lodGroupIndex, c.group);
        EXPECT_EQ(added.lodMask, c.mask);
        EXPECT_FLOAT_EQ(addedBounds.m_Center.x, 2.0f);
        EXPECT_FLOAT_EQ(addedBounds.m_Extent.x, 0.5f);

        // Set by hand so that the refresh has a flag to clear; without it, equal flags would show
        // nothing about the clearing.
        Scene().GetNodes()[handle].flags |= kSceneNodeDirty;
        renderer.UpdateSceneRegistration();
        const SceneNode& refreshed = Scene().GetNodes()[handle];
        EXPECT_EQ(refreshed.renderer, added.renderer);
        EXPECT_EQ(refreshed.layer, added.layer);
        EXPECT_EQ(refreshed.flags, added.flags) << "the dirty bit cleared";
        EXPECT_EQ(refreshed.lodDataIndex, added.lodDataIndex);
        EXPECT_EQ(refreshed.lodGroupIndex, added.lodGroupIndex);
        EXPECT_EQ(refreshed.lodMask, added.lodMask);
        EXPECT_EQ(Scene().GetBounds()[handle].m_Center, addedBounds.m_Center);
        EXPECT_EQ(Scene().GetBounds()[handle].m_Extent, addedBounds.m_Extent);
        // Detached while the owner still exists, then disabled, so the next round's renderer is
        // alone in the scene.
        renderer.SetLODGroup(nullptr);
        renderer.SetEnabled(false);
    }
}

// A pass over renderers added past several growths of the scene's arrays
// leaves what the scene's own add leaves for the same renderers in the same
// order: node for node, bounds, visibility bytes and previous matrices.
TEST_F(RendererTest, APassRegistersAsTheScenesOwnAddDoes)
{
    constexpr int kCount = 40;
    Mesh& mesh = MakeQuadMesh();
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < kCount; ++i)
    {
        GameObject& gameObject = MakeGameObject("Piece", Vector3f(float(i), 0.0f, 10.0f));
        // Keeps the layer within 0 to 31 while neighbours still differ: renderer 33 gets layer 1.
        // A node filled from the wrong renderer then shows in the layer as well as in the x
        // position of its bounds.
        gameObject.SetLayer(uint32_t(i % 32));
        MeshRenderer& renderer = MakeRenderer(gameObject);
        renderer.SetSharedMesh(mesh.GetInstanceID());
        renderers.push_back(&renderer);
    }
    // Holds copies of the scene's three parallel arrays, since the second run empties and refills
    // the originals.
    struct Added
    {
        std::vector<SceneNode> nodes;
        std::vector<AABB> bounds;
        std::vector<uint8_t> visibility;
    };
    // Besides copying the arrays it checks that they are equally long and that each renderer's
    // previous matrix equals its current one byte for byte, as it should for one that has just
    // been added and has not moved yet.
    const auto capture = [&]()
    {
        Added added;
        EXPECT_EQ(Scene().GetBounds().size(), Scene().GetNodes().size());
        EXPECT_EQ(Scene().GetVisibility().size(), Scene().GetNodes().size());
        added.nodes.assign(Scene().GetNodes().begin(), Scene().GetNodes().end());
        added.bounds.assign(Scene().GetBounds().begin(), Scene().GetBounds().end());
        added.visibility.assign(Scene().GetVisibility().begin(), Scene().GetVisibility().end());
        for (MeshRenderer* renderer : renderers)
            EXPECT_EQ(std::memcmp(&renderer->GetPreviousWorldMatrix(), &renderer->GetWorldMatrix(), sizeof(Matrix4x4f)), 0);
        return added;
    };
    // Freeing the storage after the removals makes the next run start without capacity, so both
    // ways of adding have to grow the arrays from nothing.
    const auto leave = [&]()
    {
        for (MeshRenderer* renderer : renderers)
            renderer->RemoveFromScene();
        Scene().FreeStorage();
    };

    // Making the renderers has already placed requests. This clears the ground, and the loop after
    // it asks once per renderer in a known order.
    leave();
    for (MeshRenderer* renderer : renderers)
        renderer->RequestSceneRegistration();
    Renderer::ProcessPendingRegistrations(true);
    const Added byPass = capture();
    ASSERT_EQ(byPass.nodes.size(), size_t(kCount));

    leave();
    // Adds in the order of the nodes the pass produced, not in the order of creation. Node i of
    // both runs then belongs to the same renderer, and the arrays can be compared index by index.
    for (const SceneNode& node : byPass.nodes)
    {
        auto& renderer = static_cast<MeshRenderer&>(*static_cast<Renderer*>(node.renderer));
        // AddRenderer only returns the handle; the renderer has to be told it, as no pass does
        // that here. The later removal depends on the renderer knowing its place.
        renderer.SetSceneHandle(Scene().AddRenderer(&renderer));
    }
    const Added byAdd = capture();
    ASSERT_EQ(byAdd.nodes.size(), byPass.nodes.size());
    for (size_t i = 0; i < byPass.nodes.size(); ++i)
    {
        SCOPED_TRACE(i);
        const SceneNode& a = byPass.nodes[i];
        const SceneNode& b = byAdd.nodes[i];
        EXPECT_EQ(a.renderer, b.renderer);
        EXPECT_EQ(a.layer, b.layer);
        EXPECT_EQ(a.staticIndex, b.staticIndex);
        EXPECT_EQ(a.lodDataIndex, b.lodDataIndex);
        EXPECT_EQ(a.lodGroupIndex, b.lodGroupIndex);
        EXPECT_EQ(a.lodMask, b.lodMask);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(byPass.bounds[i].m_Center, byAdd.bounds[i].m_Center);
        EXPECT_EQ(byPass.bounds[i].m_Extent, byAdd.bounds[i].m_Extent);
        EXPECT_EQ(byPass.visibility[i], 0);
        EXPECT_EQ(byAdd.visibility[i], 0);
    }
    // The pass works from the last request to the first, so renderer 39 ends up as node 0.
    EXPECT_EQ(byPass.nodes.front().renderer, renderers.back()) << "the newest request first";
    leave();
}

// ---- Settings ----

TEST_F(RendererTest, ResetKeepsTheFirstMaterialAndTheStaticCountFollowsTheMaterials)
{
    MeshRenderer& renderer = MakeRenderer();
    struct Case
    {
        int32_t materials;
        InstanceID expected;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1002}, Case{3, 1002}})
    {
        renderer.SetMaterialCount(c.materials);
        // The identifiers are 1002, 1004 and 1006. The test only stores and reads them back, so it
        // makes no materials for them. A reset of three keeps 1002, and a reset of none still
        // leaves one slot, holding 0.
        for (int32_t i = 0; i < c.materials; ++i)
            renderer.SetMaterialPPtr(i, 1002 + 2 * i);
        renderer.ResetAndNotify();
        ASSERT_EQ(renderer.GetMaterialCount(), 1) << c.materials;
        EXPECT_EQ(renderer.GetMaterial(0), c.expected) << c.materials;
    }
    renderer.SetMaterialCount(2);
    // Claims five submeshes for two materials; the consistency check cuts the count to the number
    // of materials.
    renderer.SetStaticBatchInfo(StaticBatchInfo{0, 5});
    renderer.CheckConsistency();
    EXPECT_EQ(renderer.GetStaticBatchInfo().subMeshCount, 2);
    // Submeshes 3 and 4 belong to this renderer. A material index is limited to the last of them
    // before the first is added: 7 becomes 1, and 3 + 1 gives 4.
    renderer.SetStaticBatchInfo(StaticBatchInfo{3, 2});
    EXPECT_EQ(renderer.GetSubsetIndex(7), 4);
    EXPECT_EQ(renderer.GetSubsetIndex(0), 3);
}

TEST_F(RendererTest, TheSortingKeyOrdersByLayerThenOrder)
{
    // Both parts are shifted by 32768 so that negative values sort before positive ones as
    // unsigned numbers: -1 becomes 0x7FFF and 0 becomes 0x8000. The layer fills the high half and
    // the order the low half.
    EXPECT_EQ(Renderer::MakeSortingKey(-1, -1), 0x7FFF7FFFu);
    EXPECT_EQ(Renderer::MakeSortingKey(0, 0), 0x80008000u);
    // The highest order of layer 0 gives 0x8000FFFF, and the lowest order of layer 1 gives
    // 0x80010000, so no order can lift a renderer above the next layer.
    EXPECT_LT(Renderer::MakeSortingKey(0, 32767), Renderer::MakeSortingKey(1, -32768));
    MeshRenderer& renderer = MakeRenderer();
    EXPECT_EQ(renderer.GetSortingKey(), 0x80008000u);
    renderer.SetSortingOrder(-1);
    renderer.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    EXPECT_EQ(renderer.GetSortingKey(), 0x80007FFFu);
}

TEST_F(RendererTest, ANodeHeldSheetIsCopiedOnTheNextWriteAndAnUnsharedOneWrittenInPlace)
{
    MeshRenderer& renderer = MakeRenderer();
    ShaderPropertySheet& first = renderer.GetUniquePropertySheet();
    EXPECT_EQ(&renderer.GetUniquePropertySheet(), &first) << "unshared: written in place";
    first.SetFloat(7, 0, 1.5f);
    // Plays the part of a render node that keeps the sheet: the count goes to 2, and the next
    // request for a sheet to write must not change what the node sees.
    first.AddRef();
    ShaderPropertySheet& second = renderer.GetUniquePropertySheet();
    EXPECT_NE(&second, &first) << "a node holds it: copied";
    EXPECT_EQ(first.GetRefCount(), 1) << "the renderer's reference moved to the copy";
    ASSERT_GE(second.FindFloatProperty(7), 0);
    EXPECT_FLOAT_EQ(second.GetFloatAt(second.FindFloatProperty(7)), 1.5f);
    // Gives back the test's own reference, which is the last one on the first sheet, so first may
    // not be used after this. The renderer now holds only the copy.
    first.Release();
    renderer.ReleaseSharedData();
    EXPECT_EQ(renderer.GetPropertySheet(), nullptr);
}

TEST_F(RendererTest, TheRenderingTransformFallsBackToTheIdentityTransform)
{
    MeshRenderer& renderer = MakeRenderer();
    // One shared object that serves every renderer in need of it. It is not entered in m_Made, so
    // TearDown leaves it alone for later tests.
    GameObject* identity = Renderer::GetIdentityTransformGameObject();
    ASSERT_NE(identity, nullptr);
    EXPECT_STREQ(identity->GetName(), "InternalIdentityTransform");
    EXPECT_EQ(identity->GetHideFlags(), 125u);
    EXPECT_EQ(renderer.GetTransformForRendering(), &renderer.GetGameObject().GetTransform());
    renderer.SetMaterialCount(1);
    renderer.SetStaticBatchInfo(StaticBatchInfo{0, 1});
    GameObject& root = MakeGameObject("Root", Vector3f(5.0f, 0.0f, 0.0f));
    // The root is passed as an identifier, not a pointer, so it can outlive the transform it
    // names. From here on the root's transform replaces the renderer's own for rendering.
    renderer.SetStaticBatchRoot(root.GetTransform().GetInstanceID());
    EXPECT_EQ(renderer.GetTransformForRendering(), &root.GetTransform());
    // The renderer still holds the root's identifier, but it no longer resolves. The answer is
    // then the identity transform and not the renderer's own.
    DestroyObjectHighLevel(&root, false);
    EXPECT_EQ(renderer.GetTransformForRendering(), &identity->GetTransform()) << "a dead root";
}

// ---- Mesh renderer ----

TEST_F(RendererTest, MeshChangesClearStaticBatchInfoAndStaticSubmeshesBoundOnlyThemselves)
{
    MeshRenderer& renderer = MakeRenderer();
    Mesh& combined = MakeQuadMesh({0.0f, 10.0f, 20.0f, 30.0f});
    renderer.SetSharedMesh(combined.GetInstanceID());
    renderer.SetMaterialCount(2);
    // Takes submeshes 2 and 3, the quads around 20 and 30, so x should run from 19.5 to 30.5.
    // Bounds of the whole combined mesh would begin at -0.5. The renderer stands at x 0, so local
    // and world values agree here.
    renderer.SetStaticBatchInfo(StaticBatchInfo{2, 2});
    // Batch info was set after the mesh, so the bounds are marked and recomputed here before they
    // are read.
    renderer.SetBoundsDirty();
    renderer.UpdateLocalAABB();
    const AABB& bounds = renderer.GetWorldAABB();
    EXPECT_FLOAT_EQ(bounds.GetMin().x, 19.5f);
    EXPECT_FLOAT_EQ(bounds.GetMax().x, 30.5f);
    EXPECT_EQ(renderer.GetStaticBatchMeshID(), combined.GetInstanceID());

    // The batch info names submeshes of the old mesh and means nothing for another one, so the
    // change must drop it together with the batch mesh identifier.
    renderer.SetSharedMesh(MakeQuadMesh().GetInstanceID());
    EXPECT_EQ(renderer.GetStaticBatchInfo().subMeshCount, 0) << "a new mesh clears the static batch";
    EXPECT_EQ(renderer.GetStaticBatchMeshID(), 0);
}

TEST_F(RendererTest, WithoutAMeshNoNodeAndADestroyedMeshIsForgotten)
{
    MeshRenderer& renderer = MakeRenderer();
    RenderNodeQueue queue;
    dynamic_array<RenderNode> nodes(MemLabel::TempAlloc);
    nodes.resize(1);
    // Data that belongs to a filled node is placed in this chunk, which takes its memory from the
    // queue's allocator. Both are declared ahead of the fills and so outlive every use of that
    // data below.
    PageAllocatorChunk chunk(queue.GetNodeDataAllocator());
    // A fill returns the index of the node it wrote, or the largest 32-bit value when the renderer
    // has nothing to draw.
    EXPECT_EQ(renderer.FillRenderNode(nodes.data(), RenderNodeFillRequest{&renderer, 0.0f, 0, &chunk}), uint32_t(-1));

    Mesh& mesh = MakeQuadMesh();
    renderer.SetSharedMesh(mesh.GetInstanceID());
    ASSERT_EQ(renderer.FillRenderNode(nodes.data(), RenderNodeFillRequest{&renderer, 0.0f, 0, &chunk}), 0u);
    EXPECT_EQ(nodes[0].callbackFlags, 0) << "the renderer's own fill leaves the draw flags";
    auto* data = static_cast<MeshRenderData*>(nodes[0].perClassData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->rendererInstanceID, renderer.GetInstanceID());
    EXPECT_EQ(data->sharedData->GetRefCount(), 2) << "the node holds its own reference";
    // Of the two references, the mesh gives up its own when it dies. The node's remains and keeps
    // the vertex data usable for a draw that comes later.
    DestroyObjectHighLevel(&mesh, false);
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    EXPECT_EQ(data->sharedData->GetRefCount(), 1) << "the node's data outlives the mesh";
    EXPECT_EQ(nodes[0].cleanup, &MeshNodeRelease);
    // These nodes were filled outside the queue's own preparation, so the queue won't run their
    // cleanup. The test returns the last reference by hand.
    Mesh::ReleaseRenderData(*data);
}

// The page's world bounds (what the 2D colliders fit themselves to) come
// from the game object's renderer; without one, or with empty bounds, false.
TEST_F(RendererTest, ThePageAnswersTheGameObjectsRendererWorldBounds)
{
    RendererPage& page = GetRendererPage();
    AABB bounds;
    GameObject& bare = MakeGameObject("Bare");
    EXPECT_FALSE(page.RendererGetWorldBounds(bare, bounds)) << "no renderer";
    // A renderer alone isn't enough for an answer: without a mesh its bounds are empty, and the
    // page reports that the same way as a missing renderer.
    MeshRenderer& renderer = MakeRenderer(MakeGameObject("Piece", Vector3f(2.0f, 1.0f, 0.0f)));
    EXPECT_FALSE(page.RendererGetWorldBounds(renderer.GetGameObject(), bounds)) << "no mesh, empty bounds";
    renderer.SetSharedMesh(MakeQuadMesh().GetInstanceID());
    ASSERT_TRUE(page.RendererGetWorldBounds(renderer.GetGameObject(), bounds));
    EXPECT_EQ(bounds.m_Center, Vector3f(2.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 0.5f);
    // No scene update runs between the move and the next question, so the bounds have to be
    // refreshed by the asking itself.
    renderer.GetGameObject().GetTransform().SetPosition(Vector3f(-3.0f, 0.0f, 0.0f));
    ASSERT_TRUE(page.RendererGetWorldBounds(renderer.GetGameObject(), bounds));
    EXPECT_EQ(bounds.m_Center.x, -3.0f) << "a moved transform refreshes them";
    EXPECT_FALSE(page.RendererGetWorldBounds(renderer, bounds)) << "the renderer itself is no game object";
}

// Culls one camera over the scene's renderers and prepares their nodes.
class MeshPreparationTest : public RendererTest
{
protected:
    // Runs the path from culling to finished nodes in one step. With a worker count above zero the
    // job system exists only for the length of the call. The camera is made at the first use and
    // shared by later calls of the same test; TearDown destroys it with the other objects.
    void Prepare(RenderNodeQueue& queue, int32_t workers)
    {
        if (workers > 0)
            CreateJobQueue("Korva Job System", "Worker Thread", workers);
        if (m_Camera == nullptr)
            m_Camera = &MakeCamera();
        // A local is enough, as the queue has finished with the results when Prepare returns; the
        // nodes the tests read live in the queue.
        CullResults results;
        m_Camera->Cull(results, 0);
        queue.Prepare(results, 0);
        if (workers > 0)
            DestroyJobSystem();
    }
    // Prepares the visible nodes into slots holding empty nodes and into
    // slots holding garbage: equal bytes show the fills write whole nodes.
    // The pointers into each queue's node data differ; the entries are compared.
    void ExpectFillsWriteWholeNodes(const std::function<void()>& beforeEach)
    {
        if (m_Camera == nullptr)
            m_Camera = &MakeCamera();
        for (int32_t workers : {0, 3})
        {
            // Covers the plain fill, the fill with lighting and the one for shadow casters only,
            // each without workers and with three, since the way a node is written can differ
            // between them.
            for (uint32_t flags : {0u, uint32_t(kRenderNodeFillLighting), uint32_t(kRenderNodeShadowCastersOnly)})
            {
                SCOPED_TRACE(testing::Message() << workers << " workers, flags " << flags);
                if (workers > 0)
                    CreateJobQueue("Korva Job System", "Worker Thread", workers);
                RenderNodeQueue cleared;
                RenderNodeQueue scribbled;
                for (RenderNodeQueue* queue : {&cleared, &scribbled})
                {
                    // Preparing uploads or rebuilds what was dirty. Without bringing that state
                    // back each time, the second queue would take the clean path and the two would
                    // not be comparable.
                    beforeEach();
                    CullResults results;
                    m_Camera->Cull(results, 0);
                    // The visible count is the most nodes the preparation can yield, since a
                    // renderer may turn out to have nothing to draw. Reserving that much
                    // beforehand puts the slots in place, so the garbage written below is still
                    // there when the fills run.
                    int32_t total = 0;
                    for (const IndexList& list : results.visible)
                        total += list.size;
                    queue->ReserveNodes(uint32_t(total));
                    // Fills every byte, padding between members included. A member that a fill
                    // leaves out keeps 0xA5 and fails the byte comparison.
                    if (queue == &scribbled)
                        std::memset(static_cast<void*>(queue->GetNodes()), 0xA5, size_t(total) * sizeof(RenderNode));
                    queue->Prepare(results, flags);
                }
                if (workers > 0)
                    DestroyJobSystem();
                ASSERT_EQ(cleared.size(), scribbled.size());
                // An empty result would make the comparison below pass without looking at a node.
                // The other flag values may rightly give none, so only the plain fill must have
                // some.
                if (flags == 0)
                {
                    EXPECT_GT(cleared.size(), 0u);
                }
                for (size_t n = 0; n < cleared.size(); ++n)
                {
                    const RenderNode& expected = cleared.GetNode(n);
                    // A copy, because two of its pointers are overwritten before the comparison
                    // and the queue still needs the real ones to clean up.
                    RenderNode actual = scribbled.GetNode(n);
                    ASSERT_EQ(actual.materialCount, expected.materialCount) << n;
                    for (int32_t m = 0; m < expected.materialCount; ++m)
                    {
                        // A material without a shader builds its shared data anew per acquire.
                        EXPECT_EQ(actual.materials[m].sharedData == nullptr, expected.materials[m].sharedData == nullptr) << n;
                        EXPECT_EQ(actual.materials[m].renderQueue, expected.materials[m].renderQueue) << n;
                    }
                    EXPECT_EQ(actual.perClassData == nullptr, expected.perClassData == nullptr) << n;
                    // After their contents were checked one by one, the pointers are made equal so
                    // that the comparison of the whole node covers everything else.
                    actual.materials = expected.materials;
                    actual.perClassData = expected.perClassData;
                    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(RenderNode)), 0) << "node " << n;
                    EXPECT_EQ(expected.layer, static_cast<int32_t>(expected.renderer->GetOwnerGameObject()->GetLayer())) << n;
                }
            }
        }
    }
    Camera* m_Camera = nullptr;
};

TEST_F(MeshPreparationTest, JobsDeferDirtyMeshesWhichTheMainThreadUploadsAndDraws)
{
    MeshRenderer& clean = MakeRenderer("Clean");
    Mesh& cleanMesh = MakeQuadMesh();
    clean.SetSharedMesh(cleanMesh.GetInstanceID());
    // Uploaded now, so a job can fill this renderer's node; the other mesh is left dirty on
    // purpose.
    cleanMesh.UploadMeshData();
    MeshRenderer& dirty = MakeRenderer(MakeGameObject("Dirty", Vector3f(2.0f, 0.0f, 10.0f)));
    Mesh& dirtyMesh = MakeQuadMesh();
    dirty.SetSharedMesh(dirtyMesh.GetInstanceID());
    MeshRenderer& batched = MakeRenderer(MakeGameObject("Batched", Vector3f(-2.0f, 0.0f, 10.0f)));
    batched.SetSharedMesh(MakeQuadMesh({0.0f, 1.0f}).GetInstanceID());
    batched.SetMaterialCount(1);
    // The renderer draws only the second of the two quads, as part of a static batch, which shows
    // below as different callback flags.
    batched.SetStaticBatchInfo(StaticBatchInfo{1, 1});
    static_cast<Mesh*>(Object::IDToPointer(batched.GetSharedMesh()))->UploadMeshData();
    for (int32_t workers : {0, 2})
    {
        SCOPED_TRACE(workers);
        // Writing the vertices makes the mesh dirty again, since the round before has uploaded it.
        // The temporary vector lives to the end of the statement, long enough for the call to read
        // it.
        dirtyMesh.SetVertices(std::vector<Vector3f>(4, Vector3f(0, 0, 0)).data(), 4);
        ASSERT_NE(dirtyMesh.GetMeshFlags() & Mesh::kVertexDataDirty, 0);
        RenderNodeQueue queue;
        Prepare(queue, workers);
        ASSERT_EQ(queue.size(), 3u);
        EXPECT_EQ(dirtyMesh.GetMeshFlags() & Mesh::kVertexDataDirty, 0) << "uploaded by the main-thread pass";
        // Nodes that need the main thread are appended after those the jobs have filled. The order
        // is the same with no workers, so the dirty renderer is third in both rounds although it
        // was made second.
        EXPECT_EQ(queue.GetNode(2).renderer, static_cast<BaseRenderer*>(&dirty)) << "deferred nodes come last";
        for (size_t n = 0; n < queue.size(); ++n)
        {
            const RenderNode& node = queue.GetNode(n);
            const bool isBatched = node.renderer == static_cast<BaseRenderer*>(&batched);
            EXPECT_EQ(node.callbackFlags, isBatched ? 1 : 3) << n;
            EXPECT_NE(node.batchDraw, nullptr);
            EXPECT_NE(node.singleDraw, nullptr);
            EXPECT_NE(node.cleanup, nullptr);
        }
    }
    // A layer other than the default gives the node comparison a value that a forgotten layer
    // could not match by chance. The renderer without a mesh adds a visible entry that yields no
    // node.
    clean.GetGameObject().SetLayer(5);
    MakeRenderer(MakeGameObject("Without a mesh", Vector3f(0.0f, 2.0f, 10.0f)));
    ExpectFillsWriteWholeNodes([&] { dirtyMesh.SetVertices(std::vector<Vector3f>(4, Vector3f(0, 0, 0)).data(), 4); });
}

TEST_F(MeshPreparationTest, ADestroyedMeshIsSkipped)
{
    MeshRenderer& renderer = MakeRenderer();
    Mesh& mesh = MakeQuadMesh();
    renderer.SetSharedMesh(mesh.GetInstanceID());
    // Registered while the mesh still exists, so the renderer is in the scene when its mesh goes.
    // The preparation must cope with that and yield no node.
    Renderer::ProcessPendingRegistrations(true);
    DestroyObjectHighLevel(&mesh, false);
    RenderNodeQueue queue;
    Prepare(queue, 0);
    EXPECT_EQ(queue.size(), 0u);
}

// ---- Animation bindings ----

TEST_F(RendererTest, TheThreeBindingsAreRegisteredForTheRendererClass)
{
    // The list was filled at class start-up and also holds other classes' bindings, so it is
    // narrowed to the renderer class first. Comparing vectors checks the order of registration
    // too.
    std::vector<std::pair<int32_t, int32_t>> kinds;
    for (const FakeAnimation::Registration& r : s_FakeAnimation.registrations)
        if (r.classID == Renderer::kClassID)
            kinds.emplace_back(r.classID, r.kind);
    EXPECT_EQ(kinds, (std::vector<std::pair<int32_t, int32_t>>{{25, 21}, {25, 22}, {25, 26}}));
    EXPECT_NE(GetRendererMaterialsBinding(), nullptr);
}

TEST_F(RendererTest, MaterialReferencesBindByIndexAndWriteOnlyBelowTheCount)
{
    const RendererAnimationBinding& binding = *GetRendererMaterialsBinding();
    MeshRenderer& renderer = MakeRenderer();
    renderer.SetMaterialCount(1);
    // attribute is compared only for paths that bind, as a refused path promises nothing about the
    // record.
    struct Case
    {
        const char* path;
        uint32_t flags;
        int32_t bound;
        uint32_t attribute;
    };
    // The index between the brackets becomes the attribute. Binding needs the reference curve flag
    // and an index that is not negative, but does not ask how many materials there are: index 1
    // binds although the renderer has one.
    const Case cases[] = {
        {"m_Materials.Array.data[1]", kBindReferenceCurve, 1, 1},
        {"m_Materials.Array.data[0]", kBindReferenceCurve, 1, 0},
        {"m_Materials.Array.data[0]", 0, 0, 0},
        {"m_Materials.Array.data[-1]", kBindReferenceCurve, 0, 0},
        {"m_Materials.Array.size", kBindReferenceCurve, 0, 0},
    };
    for (const Case& c : cases)
    {
        AnimationBindingRecord record;
        record.targetObject = &renderer;
        EXPECT_EQ(binding.BindAttribute(c.path, c.flags, record), c.bound) << c.path;
        if (c.bound == 1)
        {
            EXPECT_EQ(record.attributeID, c.attribute) << c.path;
        }
    }
    // This is where the count matters: index 1 of one material binds, yet writing to it is dropped
    // and reading it gives 0. The first slot must stay untouched.
    AnimationBindingRecord second{&renderer, 1};
    EXPECT_EQ(binding.GetValueType(second), 21);
    binding.SetPPtrValue(second, 4242);
    EXPECT_EQ(binding.GetPPtrValue(second), 0) << "index 1 of one material: nothing";
    EXPECT_EQ(renderer.GetMaterial(0), 0);
    AnimationBindingRecord first{&renderer, 0};
    binding.SetPPtrValue(first, 4242);
    EXPECT_EQ(renderer.GetMaterial(0), 4242);
}

TEST_F(RendererTest, MaterialPropertiesBindTheirKindAndWriteTheRenderersOwnSheet)
{
    const RendererMaterialAnimationBinding& binding = *GetRendererMaterialPropertiesBinding();
    struct Case
    {
        const char* path;
        int32_t bound;
        uint32_t component;
        uint32_t kind;
    };
    // The part after the dot must be one known letter. An r, g, b or a gives kind 1, an x, y, z or
    // w kind 0, and a path without a suffix kind 2. A wrong letter, two letters or another prefix
    // don't bind.
    const Case cases[] = {
        {"material._Color.q", 0, 0, 0},  {"material._Color.a", 1, 3, 1},  {"material._Glossiness", 1, 0, 2},
        {"material._Offset.y", 1, 1, 0}, {"material._Color.rg", 0, 0, 0}, {"other._Color.r", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        AnimationBindingRecord record;
        EXPECT_EQ(binding.BindAttribute(c.path, 0, record), c.bound) << c.path;
        if (c.bound == 0)
            continue;
        // The component sits in bits 28 and 29 and the kind in the two above. For the alpha of a
        // colour that is component 3 and kind 1, so the top four bits read 0111, or 7.
        EXPECT_EQ((record.attributeID >> 28) & 3u, c.component) << c.path;
        EXPECT_EQ(record.attributeID >> 30, c.kind) << c.path;
        EXPECT_EQ(binding.GetValueType(record), 100002) << c.path;
    }
    MeshRenderer& renderer = MakeRenderer();
    AnimationBindingRecord red{&renderer, 0};
    ASSERT_EQ(binding.BindAttribute("material._Color.r", 0, red), 1);
    EXPECT_EQ(renderer.GetPropertySheet(), nullptr);
    binding.SetFloatValue(red, 0.25f);
    ShaderPropertySheet* first = renderer.GetPropertySheet();
    ASSERT_NE(first, nullptr) << "the first write makes the sheet";
    EXPECT_FLOAT_EQ(binding.GetFloatValue(red), 0.25f);
    // Stands in for a render node that was filled after the first write. The second write must go
    // to a copy, so the frame being drawn keeps 0.25 while the renderer goes on with 0.5.
    first->AddRef();
    binding.SetFloatValue(red, 0.5f);
    EXPECT_NE(renderer.GetPropertySheet(), first) << "a node-held sheet is copied";
    FastPropertyName color;
    color.Init("_Color");
    EXPECT_FLOAT_EQ(first->GetVectorAt(first->FindVectorProperty(color.index)).x, 0.25f) << "the node's copy untouched";
    EXPECT_FLOAT_EQ(binding.GetFloatValue(red), 0.5f);
    first->Release();
}

// The trail's line width: registered for class 96 as binding 30, any path,
// no reference curves, and a write that unshares the style a job holds.
TEST_F(RendererTest, TheTrailLineWidthBinding)
{
    const LineParametersPropertyBinding* binding = GetTrailAnimationBinding();
    ASSERT_NE(binding, nullptr);
    bool registered = false;
    for (const FakeAnimation::Registration& r : s_FakeAnimation.registrations)
        registered = registered || (r.classID == 96 && r.kind == 30 && r.binding == binding);
    EXPECT_TRUE(registered);
    GameObject& gameObject = MakeGameObject("Trail");
    auto& trail = *static_cast<TrailRenderer*>(AddComponentByName(gameObject, "TrailRenderer", nullptr));
    AnimationBindingRecord record{&trail, 0};
    EXPECT_EQ(binding->BindAttribute("m_Parameters.widthMultiplier", kBindReferenceCurve, record), 0);
    ASSERT_EQ(binding->BindAttribute("anything at all", 0, record), 1);
    EXPECT_EQ(binding->GetValueType(record), 100002);
    const LineParameters* held = &trail.GetParameters();
    // The getter hands out a constant reference, and the cast is there only to take a reference as
    // a job would. The style's values are not changed through it.
    const_cast<LineParameters*>(held)->AddRef();
    binding->SetFloatValue(record, 2.5f);
    EXPECT_FLOAT_EQ(binding->GetFloatValue(record), 2.5f);
    EXPECT_NE(&trail.GetParameters(), held) << "the held style is copied first";
    EXPECT_FLOAT_EQ(held->widthMultiplier, 1.0f);
    // Returns the reference taken above; held may not be read after this line, as the trail itself
    // has moved on to its copy.
    const_cast<LineParameters*>(held)->Release();
}

TEST_F(RendererTest, ReceiveShadowsAndEmissionWrites)
{
    MeshRenderer& renderer = MakeRenderer();
    const GenericPropertyBinding& shadows = *GetRendererGenericPropertiesBinding();
    AnimationBindingRecord record{&renderer, 0};
    ASSERT_EQ(shadows.BindAttribute("m_ReceiveShadows", 0, record), 1);
    EXPECT_EQ(shadows.GetValueType(record), 100001);
    EXPECT_EQ(shadows.BindAttribute("m_CastShadows", 0, record), 0);
    // The curve's number is turned into a switch by its size, not its sign: 0.0005 is near enough
    // to zero to mean off, while -0.5 means on. Reading gives the switch back as a plain 0 or 1,
    // not the value written.
    shadows.SetFloatValue(record, 0.0005f);
    EXPECT_FALSE(renderer.GetReceiveShadows());
    EXPECT_FLOAT_EQ(shadows.GetFloatValue(record), 0.0f);
    shadows.SetFloatValue(record, -0.5f);
    EXPECT_TRUE(renderer.GetReceiveShadows());

    const RendererMaterialAnimationBinding& properties = *GetRendererMaterialPropertiesBinding();
    FakeEnlighten enlighten;
    SetIEnlighten(&enlighten);
    AnimationBindingRecord blue{&renderer, 0};
    AnimationBindingRecord green{&renderer, 0};
    ASSERT_EQ(properties.BindAttribute("material._EmissionColor.b", 0, blue), 1);
    ASSERT_EQ(properties.BindAttribute("material._EmissionColor.g", 0, green), 1);
    // The colour is written one component at a time, and the notice waits for blue. The green
    // written here is then already in the colour that gets reported.
    properties.SetFloatValue(green, 0.5f);
    EXPECT_TRUE(enlighten.notices.empty()) << "only the blue component notifies";
    renderer.SetDynamicLightmapIndex(0xFFFE);
    properties.SetFloatValue(blue, 0.75f);
    EXPECT_TRUE(enlighten.notices.empty()) << "no dynamic lightmap";
    // With a dynamic lightmap in place the same write notifies once, and the notice carries the
    // full colour: green 0.5 from the earlier write and blue 1.
    renderer.SetDynamicLightmapIndex(3);
    properties.SetFloatValue(blue, 1.0f);
    ASSERT_EQ(enlighten.notices.size(), 1u);
    EXPECT_EQ(enlighten.notices[0].first, &renderer);
    EXPECT_FLOAT_EQ(enlighten.notices[0].second.g, 0.5f);
    EXPECT_FLOAT_EQ(enlighten.notices[0].second.b, 1.0f);
    // The fake is a local of this test, so the global pointer is taken back before it goes out of
    // scope.
    SetIEnlighten(nullptr);
}

// ---- Draw helpers ----

TEST_F(RendererTest, SubmeshDrawsClampTheIndexAndRestoreTheWorldMatrix)
{
    Mesh& mesh = MakeQuadMesh({0.0f, 1.0f, 2.0f});
    mesh.UploadMeshData();
    GeometryTestDevice& device = m_Device.Device();
    device.draws.clear();
    // The mesh has submeshes 0 to 2. An index beyond them is limited to the last one, so 7 draws
    // submesh 2 and the call still succeeds.
    ASSERT_TRUE(DrawMeshSubmesh(1, mesh, 7));
    ASSERT_EQ(device.draws.size(), 1u);
    ASSERT_EQ(device.draws[0].ranges.size(), 1u);
    EXPECT_EQ(device.draws[0].ranges[0].firstIndex, mesh.GetSubMeshIndexRange(2, false).firstIndex) << "submesh 7 of 3 draws 2";

    Matrix4x4f before;
    before.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    // A matrix that differs from both the identity and the one for the draw, so a draw that reset
    // the world matrix, or left its own behind, would be noticed.
    device.SetWorldMatrix(before);
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(5.0f, 0.0f, 0.0f));
    device.draws.clear();
    DrawMeshWithMatrix(1, mesh, moved, -1, 0);
    ASSERT_EQ(device.draws.size(), 3u) << "-1 draws every submesh";
    for (int32_t s = 0; s < 3; ++s)
        EXPECT_EQ(device.draws[size_t(s)].ranges[0].firstIndex, mesh.GetSubMeshIndexRange(s, false).firstIndex);
    EXPECT_EQ(std::memcmp(device.GetWorldMatrix().GetPtr(), before.GetPtr(), sizeof(float) * 16), 0) << "the world matrix restored";
}

TEST_F(RendererTest, ProceduralDrawsCheckTheDevice)
{
    LogCapture log;
    GfxDevice& device = m_Device.Device();
    GraphicsCaps& caps = *GetGraphicsCaps();
    // The capabilities belong to the whole program, so the two values this test changes are kept
    // here and put back at its end for the tests that follow.
    const bool instancing = caps.hasInstancing;
    const bool indirect = caps.gles.hasDrawIndirect;
    caps.hasInstancing = false;
    device.GetFrameStats().ResetFrame();
    // One instance is an ordinary draw and works with instancing switched off. Two instances are
    // refused with a message, and the draw count stays where it was.
    DrawProceduralChecked(kPrimitiveTriangles, 6, 1);
    EXPECT_EQ(device.GetFrameStats().drawCalls, 1) << "one instance needs no instancing";
    EXPECT_EQ(device.GetFrameStats().vertices, 6);
    DrawProceduralChecked(kPrimitiveTriangles, 6, 2);
    EXPECT_EQ(device.GetFrameStats().drawCalls, 1);
    EXPECT_EQ(LogCapture::Count("Can't do instanced Graphics.DrawProcedural"), 1);
    DrawProceduralIndirectChecked(kPrimitiveTriangles, 5, 0);
    EXPECT_EQ(LogCapture::Count("Can't do indirect Graphics.DrawProcedural"), 1);
    caps.hasInstancing = true;
    caps.gles.hasDrawIndirect = true;
    // With both capabilities present the buffer itself is checked: 0 is refused with another
    // message, and 5 goes through and becomes the second counted draw.
    DrawProceduralIndirectChecked(kPrimitiveTriangles, 0, 0);
    EXPECT_EQ(LogCapture::Count("Graphics.DrawProcedural with invalid buffer"), 1);
    DrawProceduralIndirectChecked(kPrimitiveTriangles, 5, 16);
    EXPECT_EQ(device.GetFrameStats().drawCalls, 2);
    caps.hasInstancing = instancing;
    caps.gles.hasDrawIndirect = indirect;
}

TEST_F(RendererTest, TwoTrailNodesDrawOneChunkWithTheirRanges)
{
    GeometryTestDevice& device = m_Device.Device();
    DynamicVBO& vbo = *device.GetDynamicVBO();
    const uint32_t n = 6;
    DynamicVBOChunkHandle chunk;
    // One chunk holds both trails back to back, 10 + 6 = 16 vertices without indices. It is
    // released with the counts it was asked for before any draw uses it.
    ASSERT_TRUE(vbo.GetChunk(kTrailVertexStride, 10 + n, 0, kPrimitiveTriangleStrip, chunk));
    vbo.ReleaseChunk(chunk, 10 + n, 0);
    // Each entry names the chunk, where its vertices begin in bytes and how many there are. The
    // first trail takes 10 vertices of 24 bytes, so the second begins at byte 240.
    TrailNodeData data[2] = {{chunk, 0, 10}, {chunk, 240, n}};
    RenderNode nodes[2] = {};
    for (int i = 0; i < 2; ++i)
        nodes[i].perClassData = &data[i];
    const int32_t list[2] = {0, 1};
    device.draws.clear();
    // Both nodes share a chunk, so they become two ranges of a single draw. The byte offsets are
    // turned into vertex numbers on the way, as the device counts first vertices.
    TrailNodesBatchDraw(nodes, list, 2, kTrailChannels);
    ASSERT_EQ(device.draws.size(), 1u) << "one chunk draw";
    ASSERT_EQ(device.draws[0].ranges.size(), 2u);
    EXPECT_EQ(device.draws[0].ranges[0].firstVertex, 0u);
    EXPECT_EQ(device.draws[0].ranges[0].vertexCount, 10u);
    EXPECT_EQ(device.draws[0].ranges[1].firstVertex, 10u) << "byte offset 240 is vertex 10";
    EXPECT_EQ(device.draws[0].ranges[1].vertexCount, n);
    device.draws.clear();
    // Drawing a node alone uses the same conversion: node 1 begins at vertex 10 here as well.
    TrailNodeDraw(nodes, 1, kTrailChannels);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].ranges[0].firstVertex, 10u);
    TrailNodesBatchDraw(nodes, list, 0, kTrailChannels);
    EXPECT_EQ(device.draws.size(), 1u) << "an empty list draws nothing";
}
} // namespace

// ---- Sprite renderers ----

namespace
{
// Adds sprites, sprite renderers and materials made in code to the preparation fixture. Everything
// goes through the same m_Made list, so the base TearDown cleans it up too.
class SpriteRendererTest : public MeshPreparationTest
{
protected:
    SpriteRenderer& MakeSpriteRenderer(const char* name = "Piece", const Vector3f& position = Vector3f(0.0f, 0.0f, 10.0f))
    {
        auto* renderer = static_cast<SpriteRenderer*>(AddComponentByName(MakeGameObject(name, position), "SpriteRenderer", nullptr));
        // As with the mesh renderers, the material list starts out empty so that a test decides
        // its length.
        renderer->SetMaterialCount(0);
        return *renderer;
    }
    // A 100 x 50 pixel sprite at 100 pixels per unit with a quad mesh.
    Sprite& MakeSprite()
    {
        auto* sprite = static_cast<Sprite*>(
            CreateObjectFromClassRecord(&Sprite::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Made.push_back(sprite->GetInstanceID());
        sprite->SetRect(Rectf(0.0f, 0.0f, 100.0f, 50.0f));
        SharedSpriteRenderData& data = sprite->GetRenderData().GetShared();
        data.vertices.resize(4);
        // At 100 pixels per unit the sprite measures 1 by 0.5 units, so its corners lie 0.5 and
        // 0.25 away from the middle.
        const float xs[] = {-0.5f, 0.5f, -0.5f, 0.5f};
        const float ys[] = {-0.25f, -0.25f, 0.25f, 0.25f};
        for (int i = 0; i < 4; ++i)
            data.vertices[i] = {Vector3f(xs[i], ys[i], 0.0f), Vector2f(static_cast<float>(i) * 0.25f, 0.5f)};
        const uint16_t indices[] = {0, 2, 1, 1, 2, 3};
        data.indices.assign(indices, indices + 6);
        // Declares the hand-written mesh up to date. Sprites marked dirty take another path
        // through the preparation, and tests choose that one by setting the flag themselves.
        sprite->GetRenderData().dirty = false;
        return *sprite;
    }
    Material& MakeMaterial()
    {
        auto* material = static_cast<Material*>(
            CreateObjectFromClassRecord(&Material::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Made.push_back(material->GetInstanceID());
        return *material;
    }
};

TEST_F(SpriteRendererTest, ANewRendererAndItsResetMaterial)
{
    SpriteRenderer& renderer = MakeSpriteRenderer();
    EXPECT_EQ(renderer.GetColor(), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(renderer.GetFlipX());
    EXPECT_FALSE(renderer.GetFlipY());
    EXPECT_EQ(renderer.GetSprite(), 0);
    EXPECT_EQ(renderer.GetRendererType(), 3u);
    EXPECT_EQ(renderer.GetCastShadows(), 0u);
    EXPECT_FALSE(renderer.GetReceiveShadows());
    EXPECT_EQ(renderer.GetReflectionProbeUsage(), 0u);
    EXPECT_EQ(renderer.GetLightProbeUsage(), 0u);

    auto* settings = static_cast<GraphicsSettings*>(
        CreateObjectFromClassRecord(&GraphicsSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    m_Made.push_back(settings->GetInstanceID());
    Material& material = MakeMaterial();
    settings->SetSpritesDefaultMaterial(material.GetInstanceID());
    // The settings sit in the manager table only while the reset runs. They are taken out again
    // before the first assertion that could end the test, so a failure can't leave them there.
    SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, settings);
    // Three slots shrink to one, which holds the sprite material from the settings. The mesh
    // renderer's reset, in contrast, keeps the first material it had.
    renderer.SetMaterialCount(3);
    renderer.ResetAndNotify();
    ClearGameManagerFromTable(settings);
    ASSERT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.GetMaterial(0), material.GetInstanceID());
}

TEST_F(SpriteRendererTest, SettingASpriteMovesTheRendererBetweenTheSpritesLists)
{
    SpriteRenderer& renderer = MakeSpriteRenderer();
    Sprite& first = MakeSprite();
    Sprite& second = MakeSprite();
    renderer.SetSprite(first.GetInstanceID());
    EXPECT_EQ(renderer.GetCachedSprite(), &first);
    EXPECT_TRUE(first.HasRenderers());
    // Setting the sprite has marked the bounds. The flags are cleared so that the next check sees
    // only what setting the same sprite again does.
    renderer.ClearDirtyFlags();
    renderer.SetSprite(first.GetInstanceID());
    EXPECT_FALSE(renderer.HasDirtyTransformOrBounds()) << "the same sprite changes nothing";
    renderer.SetSprite(second.GetInstanceID());
    EXPECT_TRUE(renderer.HasDirtyTransformOrBounds());
    EXPECT_FALSE(first.HasRenderers());
    EXPECT_TRUE(second.HasRenderers());
    EXPECT_EQ(renderer.GetCachedSprite(), &second);
}

TEST_F(SpriteRendererTest, ADestroyedSpriteLeavesBothRenderersWithoutIt)
{
    SpriteRenderer& a = MakeSpriteRenderer("A");
    SpriteRenderer& b = MakeSpriteRenderer("B");
    Sprite& sprite = MakeSprite();
    a.SetSprite(sprite.GetInstanceID());
    b.SetSprite(sprite.GetInstanceID());
    // The sprite knows its renderers and has to release both of them as it goes: each loses its
    // cached pointer and its place in the sprite's list.
    DestroyObjectHighLevel(&sprite, false);
    for (SpriteRenderer* renderer : {&a, &b})
    {
        EXPECT_EQ(renderer->GetCachedSprite(), nullptr);
        EXPECT_FALSE(renderer->IsLinkedToSprite());
    }
    // Both renderers still enter the scene, as they remain enabled; without a sprite they just
    // contribute no node.
    Renderer::ProcessPendingRegistrations(true);
    RenderNodeQueue queue;
    Prepare(queue, 0);
    EXPECT_EQ(queue.size(), 0u);
}

TEST_F(SpriteRendererTest, FlippedBoundsMirrorAboutThePivot)
{
    SpriteRenderer& renderer = MakeSpriteRenderer();
    Sprite& sprite = MakeSprite();
    // An offset of 10 pixels is 0.1 units and moves the mesh to the left of the pivot. Flipping
    // mirrors the bounds, and the centre changes from -0.1 to 0.1.
    sprite.SetOffset(Vector2f(10.0f, 0.0f));
    renderer.SetSprite(sprite.GetInstanceID());
    EXPECT_NEAR(renderer.GetSpriteBounds().m_Center.x, -0.1f, 1e-6f);
    renderer.SetFlipX(true);
    EXPECT_NEAR(renderer.GetSpriteBounds().m_Center.x, 0.1f, 1e-6f);
    renderer.SetSprite(0);
    EXPECT_EQ(renderer.GetSpriteBounds().m_Extent, Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(SpriteRendererTest, TwoMaterialsGiveNoNodeAndAWarningNamingTheGameObject)
{
    LogCapture log;
    SpriteRenderer& renderer = MakeSpriteRenderer("Doubled");
    renderer.SetSprite(MakeSprite().GetInstanceID());
    renderer.SetMaterialCount(2);
    RenderNode nodes[1] = {};
    PageAllocator pages(MemLabel::TempJobAlloc, "SpriteNodes");
    PageAllocatorChunk chunk(pages);
    // The fill is called directly on one renderer, without a scene or a camera, so the refusal
    // can't be confused with culling. The warning is then expected exactly once.
    EXPECT_EQ(renderer.FillRenderNode(nodes, RenderNodeFillRequest{&renderer, 1.0f, 0, &chunk}), uint32_t(-1));
    EXPECT_EQ(LogCapture::Count("Doubled has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset the "
                                "SpriteRenderer's material list."),
              1);
}

TEST_F(SpriteRendererTest, AnAlphaTextureSetsTheKeywordOnEveryMaterialAndTheSheet)
{
    SpriteRenderer& renderer = MakeSpriteRenderer();
    Material& a = MakeMaterial();
    Material& b = MakeMaterial();
    // Two materials are more than a sprite may draw with, but nothing is drawn here. They show
    // that the keyword reaches the whole list and not just the first material.
    renderer.SetMaterialCount(2);
    renderer.SetMaterialPPtr(0, a.GetInstanceID());
    renderer.SetMaterialPPtr(1, b.GetInstanceID());
    auto* alpha = static_cast<Texture2D*>(
        CreateObjectFromClassRecord(&Texture2D::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    m_Made.push_back(alpha->GetInstanceID());
    Sprite& split = MakeSprite();
    split.GetRenderData().alphaTexture.instanceID = alpha->GetInstanceID();
    // Everything under test happens in this call: it fills the property sheet with the textures
    // and switches the keyword on in each material.
    renderer.SetSprite(split.GetInstanceID());
    FastPropertyName alphaTex;
    alphaTex.Init("_AlphaTex");
    FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    ASSERT_NE(renderer.GetPropertySheet(), nullptr);
    EXPECT_TRUE(renderer.GetPropertySheet()->HasProperty(alphaTex.index));
    EXPECT_TRUE(renderer.GetPropertySheet()->HasProperty(mainTex.index));
    for (Material* material : {&a, &b})
        EXPECT_NE(std::string(material->GetShaderKeywords().c_str()).find("ETC1_EXTERNAL_ALPHA"), std::string::npos);
    // A sprite without an alpha texture takes the keyword off both materials again. The sheet is
    // not tidied in the same way, so having the property there does not mean that the present
    // sprite uses it.
    renderer.SetSprite(MakeSprite().GetInstanceID());
    for (Material* material : {&a, &b})
        EXPECT_EQ(std::string(material->GetShaderKeywords().c_str()).find("ETC1_EXTERNAL_ALPHA"), std::string::npos);
    EXPECT_TRUE(renderer.GetPropertySheet()->HasProperty(alphaTex.index)) << "an earlier value stays";
}

TEST_F(SpriteRendererTest, TheSpriteBindsOnlyAsAReferenceCurve)
{
    IAnimationBinding* binding = nullptr;
    for (const FakeAnimation::Registration& r : s_FakeAnimation.registrations)
        if (r.classID == SpriteRenderer::kClassID && r.kind == kSpriteRendererBinding)
            binding = r.binding;
    ASSERT_NE(binding, nullptr);
    AnimationBindingRecord record;
    // Any value other than 0 will do. It shows that a successful bind writes the attribute and
    // doesn't just leave it as it was.
    record.attributeID = 7;
    EXPECT_EQ(binding->BindAttribute("m_Sprite", 0, record), 0);
    EXPECT_EQ(binding->BindAttribute("m_Color", kBindReferenceCurve, record), 0);
    EXPECT_EQ(binding->BindAttribute("m_Sprite", kBindReferenceCurve, record), 1);
    EXPECT_EQ(record.attributeID, 0u);
    SpriteRenderer& renderer = MakeSpriteRenderer();
    Sprite& sprite = MakeSprite();
    record.targetObject = &renderer;
    // A write through the binding has the effect of setting the sprite directly, down to the
    // cached pointer.
    binding->SetPPtrValue(record, sprite.GetInstanceID());
    EXPECT_EQ(renderer.GetCachedSprite(), &sprite);
    EXPECT_EQ(binding->GetPPtrValue(record), sprite.GetInstanceID());
    EXPECT_EQ(binding->GetValueType(record), 213);
}

TEST_F(SpriteRendererTest, JobsDeferDirtySpritesAndNodesCarryTheSpriteData)
{
    SpriteRenderer& dirty = MakeSpriteRenderer("Dirty", Vector3f(-2.0f, 0.0f, 10.0f));
    Sprite& dirtySprite = MakeSprite();
    dirty.SetSprite(dirtySprite.GetInstanceID());
    SpriteRenderer& clean = MakeSpriteRenderer("Clean", Vector3f(2.0f, 0.0f, 10.0f));
    Sprite& cleanSprite = MakeSprite();
    clean.SetSprite(cleanSprite.GetInstanceID());
    clean.SetFlipX(true);
    clean.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f));
    for (int32_t workers : {0, 2})
    {
        SCOPED_TRACE(workers);
        // Marks every sprite and then clears the one that should count as clean. Needed in each
        // round, since the preparation before has rebuilt the dirty sprite.
        Sprite::MarkAllRenderDataDirty();
        cleanSprite.GetRenderData().dirty = false;
        RenderNodeQueue queue;
        Prepare(queue, workers);
        ASSERT_EQ(queue.size(), 2u);
        // The position of the deferred node is checked only with workers; without them the order
        // of the two is left open.
        if (workers > 0)
        {
            EXPECT_EQ(queue.GetNode(1).renderer, static_cast<BaseRenderer*>(&dirty)) << "deferred nodes come last";
        }
        for (size_t n = 0; n < queue.size(); ++n)
        {
            const RenderNode& node = queue.GetNode(n);
            EXPECT_EQ(node.singleDraw, &DrawSpriteRenderNode);
            EXPECT_EQ(node.batchDraw, &DrawSpriteRenderNodesBatched);
            EXPECT_EQ(node.cleanup, &ReleaseSpriteRenderNode);
            EXPECT_EQ(node.callbackFlags, 1);
            const auto* data = static_cast<const SpriteNodeData*>(node.perClassData);
            ASSERT_NE(data, nullptr);
            const bool isClean = node.renderer == static_cast<BaseRenderer*>(&clean);
            // The node points to the sprite's own shared data and not to a copy, while flip and
            // tint come from the renderer. Only the clean one was changed, so the other shows
            // green at the default of 1.
            EXPECT_EQ(data->shared, (isClean ? cleanSprite : dirtySprite).GetRenderData().shared);
            EXPECT_EQ(data->flipX, isClean);
            EXPECT_EQ(data->color.g, isClean ? 0.25f : 1.0f);
        }
        EXPECT_EQ(cleanSprite.GetRenderData().shared->GetRefCount(), 2) << "the node holds a reference";
        // Clearing the queue runs the cleanup of its nodes, which returns the reference each of
        // them took. The sprite is then the only holder left.
        queue.Clear();
        EXPECT_EQ(cleanSprite.GetRenderData().shared->GetRefCount(), 1) << "released with the node";
    }
    // As in the mesh test, a layer other than the default makes a missing layer visible. The
    // sprite is made dirty before each preparation so that both queues take the deferred path.
    clean.GetGameObject().SetLayer(9);
    ExpectFillsWriteWholeNodes([&] { dirtySprite.GetRenderData().dirty = true; });
}

TEST_F(SpriteRendererTest, NodesOfRenderersSharingSpritesEachHoldOneReference)
{
    // Runs of one sprite, a return to an earlier one and a sprite without
    // vertices (no shared data, no reference) between them.
    Sprite& first = MakeSprite();
    Sprite& second = MakeSprite();
    Sprite& empty = MakeSprite();
    empty.GetRenderData().GetShared().vertices.clear();
    // The first sprite appears four times, the second three times and the empty one once. The
    // repeats are split up on purpose: counting references per run of equal sprites must still
    // come to one per node.
    Sprite* const order[] = {&first, &first, &first, &second, &empty, &first, &second, &second};
    for (size_t i = 0; i < std::size(order); ++i)
    {
        // Places the eight renderers from x -2 to 1.5 in steps of 0.5, which keeps all of them in
        // view of the camera.
        SpriteRenderer& renderer = MakeSpriteRenderer("Shared", Vector3f(static_cast<float>(i) * 0.5f - 2.0f, 0.0f, 10.0f));
        renderer.SetSprite(order[i]->GetInstanceID());
    }
    for (int32_t workers : {0, 2})
    {
        SCOPED_TRACE(workers);
        for (Sprite* sprite : {&first, &second, &empty})
            sprite->GetRenderData().dirty = false;
        RenderNodeQueue queue;
        Prepare(queue, workers);
        // The sprite without vertices still gets a node; only its shared pointer is null. That
        // makes eight nodes, seven of them with data.
        ASSERT_EQ(queue.size(), std::size(order));
        size_t withData = 0;
        for (size_t n = 0; n < queue.size(); ++n)
            withData += static_cast<const SpriteNodeData*>(queue.GetNode(n).perClassData)->shared != nullptr ? 1 : 0;
        EXPECT_EQ(withData, 7u);
        // The sprite's own reference plus one for each node that draws it.
        EXPECT_EQ(first.GetRenderData().shared->GetRefCount(), 1 + 4);
        EXPECT_EQ(second.GetRenderData().shared->GetRefCount(), 1 + 3);
        EXPECT_EQ(empty.GetRenderData().shared->GetRefCount(), 1);
        queue.Clear();
        EXPECT_EQ(first.GetRenderData().shared->GetRefCount(), 1);
        EXPECT_EQ(second.GetRenderData().shared->GetRefCount(), 1);
    }
}

// ---- Sprite drawing ----

class SpriteDrawTest : public RendererTest
{
protected:
    // The observer points at this fixture, so it is taken out before the fixture goes. Each mesh
    // then loses the one reference it was created with.
    ~SpriteDrawTest() override
    {
        SetSpriteBatchObserverForTests(nullptr, nullptr);
        for (SharedSpriteRenderData* data : m_Shared)
            data->Release();
    }
    // A sprite mesh of the vertex and index count: vertex i at (i, 2i, 0).
    SharedSpriteRenderData* MakeShared(uint32_t vertices, uint32_t indices)
    {
        auto* data = new SharedSpriteRenderData();
        data->vertices.resize(vertices);
        for (uint32_t i = 0; i < vertices; ++i)
            data->vertices[i] = {Vector3f(static_cast<float>(i), static_cast<float>(2 * i), 0.0f), Vector2f(0.5f, 0.25f)};
        data->indices.resize(indices);
        // Indices count up and start over at the vertex count: four vertices and six indices give
        // 0, 1, 2, 3, 0, 1. The last index of such a sprite is therefore 1, which later tests use.
        for (uint32_t i = 0; i < indices; ++i)
            data->indices[i] = static_cast<uint16_t>(i % vertices);
        m_Shared.push_back(data);
        return data;
    }
    // count nodes of one shared mesh (or none), each moved by its index in x.
    void MakeNodes(size_t count, SharedSpriteRenderData* shared)
    {
        // The arrays get their full size before any pointer into them is taken. Nodes point into
        // m_Data, so resizing it afterwards would leave them pointing at freed memory.
        m_Nodes.assign(count, RenderNode{});
        m_Data.assign(count, SpriteNodeData{shared, false, false, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)});
        m_Entries.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            m_Nodes[i].worldMatrix.SetIdentity();
            // Moves node i by i along x. With vertices at x 0, 1, 2 and so on, vertex 2 of node 3
            // has to be drawn at x 5.
            m_Nodes[i].worldMatrix.Get(0, 3) = static_cast<float>(i);
            m_Nodes[i].perClassData = &m_Data[i];
            m_Entries[i] = {static_cast<uint32_t>(i), 0};
        }
    }
    void DrawBatched(uint32_t channels)
    {
        m_Draws.clear();
        // The observer takes a plain function, so the fixture travels as its user pointer. It
        // stays installed after the draw, and a later draw without this helper still adds to
        // m_Draws.
        SetSpriteBatchObserverForTests(
            [](const SpriteBatchDrawInfo& draw, void* self) { static_cast<SpriteDrawTest*>(self)->m_Draws.push_back(draw); }, this);
        m_Device.Device().draws.clear();
        const BatchDrawRecord record = {m_Entries.data(), static_cast<uint32_t>(m_Entries.size()), 0, nullptr};
        DrawSpriteRenderNodesBatched(m_Nodes.data(), record, &channels);
    }
    // Reads back what a draw wrote, starting at its base vertex: the draw shares its buffer with
    // others, so its vertices need not begin at 0. The stride has to match the channels of the
    // draw; a vertex of 24 bytes gives six floats.
    std::vector<float> DrawnFloats(size_t draw, uint32_t stride, uint32_t vertices)
    {
        const DrawRecordingDevice::Draw& d = m_Device.Device().draws[draw];
        return m_Device.Device().Read<float>(d.streams[0].buffer, static_cast<size_t>(d.ranges[0].baseVertex) * stride,
                                             static_cast<size_t>(vertices) * stride / 4);
    }
    // The indices come back as the draw uses them, relative to its base vertex, and so begin at 0
    // for the first sprite of each draw.
    std::vector<uint16_t> DrawnIndices(size_t draw)
    {
        const DrawRecordingDevice::Draw& d = m_Device.Device().draws[draw];
        return m_Device.Device().Read<uint16_t>(d.indexBuffer, d.ranges[0].firstIndex, d.ranges[0].indexCount);
    }

    std::vector<SharedSpriteRenderData*> m_Shared;
    std::vector<RenderNode> m_Nodes;
    std::vector<SpriteNodeData> m_Data;
    std::vector<BatchEntry> m_Entries;
    std::vector<SpriteBatchDrawInfo> m_Draws;
};

TEST_F(SpriteDrawTest, TheSingleDrawWritesTheLayoutThePassAsksFor)
{
    SharedSpriteRenderData* shared = MakeShared(3, 3);
    MakeNodes(1, shared);
    struct Row
    {
        uint32_t channels;
        uint32_t stride;
        bool flipX;
    };
    // Position, colour and texture coordinates take 24 bytes, a normal adds 12 and a tangent 16
    // more. Asking for the tangent brings the normal along: 13 | 0x80 gets the same 52 bytes as 15
    // | 0x80 although 13 alone has no normal.
    for (const Row& row : {Row{13, 24, false}, Row{15, 36, false}, Row{13 | 0x80, 52, true}, Row{15 | 0x80, 52, false}})
    {
        SCOPED_TRACE(row.channels);
        m_Data[0].flipX = row.flipX;
        m_Device.Device().draws.clear();
        DrawSpriteRenderNode(m_Nodes.data(), 0, &row.channels, 0);
        ASSERT_EQ(m_Device.Device().draws.size(), 1u);
        EXPECT_EQ(m_Device.Device().draws[0].streams[0].stride, row.stride);
        const std::vector<float> v = DrawnFloats(0, row.stride, 3);
        // Vertex 0 lies at the origin, where a flip would not show. Vertex 1 at (1, 2, 0) does
        // show it: x turns to -1 while y stays 2.
        const size_t second = row.stride / 4;
        EXPECT_EQ(v[second], row.flipX ? -1.0f : 1.0f) << "x of vertex 1";
        EXPECT_EQ(v[second + 1], 2.0f);
        if (row.stride >= 36)
        {
            EXPECT_EQ(v[3], 0.0f);
            EXPECT_EQ(v[4], 0.0f);
            EXPECT_EQ(v[5], -1.0f) << "normal (0, 0, -1)";
        }
        // A flip in x also turns the tangent around. The tangent follows the texture coordinates,
        // so it takes up floats 9 to 12.
        if (row.stride == 52)
        {
            EXPECT_EQ(v[9], row.flipX ? -1.0f : 1.0f) << "tangent x";
            EXPECT_EQ(v[12], -1.0f) << "tangent w";
        }
        // The packed colour fills one float's space right before the coordinates, at float 3
        // without a normal and at float 6 with one.
        const size_t uv = row.stride >= 36 ? 7 : 4;
        EXPECT_EQ(v[uv], 0.5f);
        EXPECT_EQ(v[uv + 1], 0.25f);
    }
    m_Data[0].shared = nullptr;
    m_Device.Device().draws.clear();
    const uint32_t channels = 13;
    DrawSpriteRenderNode(m_Nodes.data(), 0, &channels, 0);
    EXPECT_TRUE(m_Device.Device().draws.empty()) << "a node without data draws nothing";
}

TEST_F(SpriteDrawTest, BatchedPositionsAreWorldTimesLocalAndIndicesFollowEarlierVertices)
{
    // Five blocks: the last sprites are written by a later job than the first.
    constexpr uint32_t kSprites = 300;
    SharedSpriteRenderData* shared = MakeShared(4, 6);
    MakeNodes(kSprites, shared);
    m_Data[2].flipX = true;
    // Sprite 257. A block holds 64 sprites, so the fifth begins at 256 and this one lies inside
    // it; a flip lost in a later job would be noticed.
    m_Data[kSprites - 43].flipX = true;
    DrawBatched(13);
    ASSERT_EQ(m_Device.Device().draws.size(), 1u);
    const std::vector<float> v = DrawnFloats(0, 24, kSprites * 4);
    for (uint32_t sprite = 0; sprite < kSprites; ++sprite)
    {
        const bool flipped = sprite == 2 || sprite == kSprites - 43;
        for (uint32_t i = 0; i < 4; ++i)
        {
            // The flip mirrors the local x before the world matrix moves it. Vertex 1 of sprite 2
            // lands at -1 + 2 = 1, not at -3.
            const float x = (flipped ? -1.0f : 1.0f) * static_cast<float>(i) + static_cast<float>(sprite);
            EXPECT_EQ(v[(sprite * 4 + i) * 6], x) << sprite << " " << i;
            EXPECT_EQ(v[(sprite * 4 + i) * 6 + 1], 2.0f * static_cast<float>(i));
        }
    }
    const std::vector<uint16_t> indices = DrawnIndices(0);
    ASSERT_EQ(indices.size(), kSprites * 6);
    EXPECT_EQ(indices[6], 4);
    // The third sprite's indices are 12 to 17, and its last is local index 1. Eight vertices come
    // before it, which makes 9. The last sprite of all gives 299 x 4 + 1 = 1197 in the same way.
    EXPECT_EQ(indices[17], 9) << "index 1 of the third sprite";
    EXPECT_EQ(indices[kSprites * 6 - 1], kSprites * 4 - 3) << "index 1 of the last sprite";
}

TEST_F(SpriteDrawTest, BatchedSpritesKeepTheirOwnTintAndMeshWhenNeighboursDiffer)
{
    // Tints and meshes alternate, and return to an earlier one: each sprite
    // gets its own, whatever the sprite before it had.
    SharedSpriteRenderData* quad = MakeShared(4, 6);
    SharedSpriteRenderData* triangle = MakeShared(3, 3);
    MakeNodes(5, quad);
    const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
    const ColorRGBAf green(0.0f, 1.0f, 0.0f, 0.5f);
    const ColorRGBAf tints[5] = {red, green, green, red, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f)};
    for (size_t i = 0; i < 5; ++i)
        m_Data[i].color = tints[i];
    m_Data[1].shared = triangle;
    m_Data[3].shared = triangle;
    DrawBatched(13);
    ASSERT_EQ(m_Device.Device().draws.size(), 1u);
    ASSERT_EQ(m_Draws.size(), 1u);
    // Three quads and two triangles: 12 + 6 vertices and 18 + 6 indices.
    EXPECT_EQ(m_Draws[0].vertices, 18u);
    EXPECT_EQ(m_Draws[0].indices, 24u);
    const uint32_t counts[5] = {4, 3, 4, 3, 4};
    const DrawRecordingDevice::Draw& d = m_Device.Device().draws[0];
    // Read as whole words, since the colour is packed into one. A vertex has six of them, with the
    // colour in the fourth; positions are copied into a float bit by bit.
    const std::vector<uint32_t> words =
        m_Device.Device().Read<uint32_t>(d.streams[0].buffer, static_cast<size_t>(d.ranges[0].baseVertex) * 24, 18 * 6);
    uint32_t vertex = 0;
    for (size_t sprite = 0; sprite < 5; ++sprite)
    {
        for (uint32_t i = 0; i < counts[sprite]; ++i, ++vertex)
        {
            EXPECT_EQ(words[vertex * 6 + 3], SpriteVertexColor(tints[sprite], false)) << sprite << " " << i;
            float x;
            std::memcpy(&x, &words[vertex * 6], 4);
            EXPECT_EQ(x, static_cast<float>(i + sprite)) << sprite << " " << i;
        }
    }
    const std::vector<uint16_t> indices = DrawnIndices(0);
    ASSERT_EQ(indices.size(), 24u);
    EXPECT_EQ(indices[6], 4) << "the triangle's first index after the quad";
    EXPECT_EQ(indices[9], 7) << "the second quad after four and three vertices";
}

TEST_F(SpriteDrawTest, DrawsSplitIntoBlocksAndCloseAtTheirLimits)
{
    struct Row
    {
        const char* name;
        size_t sprites;
        uint32_t vertices;
        uint32_t indices;
        std::vector<std::vector<uint32_t>> draws; // sprites, blocks, vertices, indices
    };
    // Rows that close early each meet another limit. Five sprites of 6000 indices stay below
    // 32,000 and a sixth would not. The triangles stop when sprite 8129 opens block 128, after 127
    // full blocks of 64. Two sprites of 40,000 vertices would be more than 16-bit indices can
    // reach.
    const std::vector<Row> rows = {
        {"65 quads", 65, 4, 6, {{65, 2, 260, 390}}},
        {"6000-index sprites", 7, 3, 6000, {{5, 1, 15, 30000}, {2, 1, 6, 12000}}},
        {"8200 triangles", 8200, 3, 3, {{8129, 128, 24387, 24387}, {71, 2, 213, 213}}},
        {"40000-vertex sprites", 2, 40000, 3, {{1, 1, 40000, 3}, {1, 1, 40000, 3}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        MakeNodes(row.sprites, MakeShared(row.vertices, row.indices));
        DrawBatched(13);
        ASSERT_EQ(m_Draws.size(), row.draws.size());
        EXPECT_EQ(m_Device.Device().draws.size(), row.draws.size()) << "one draw call per run";
        for (size_t d = 0; d < row.draws.size(); ++d)
        {
            EXPECT_EQ(m_Draws[d].sprites, row.draws[d][0]) << d;
            EXPECT_EQ(m_Draws[d].blocks, row.draws[d][1]) << d;
            EXPECT_EQ(m_Draws[d].vertices, row.draws[d][2]) << d;
            EXPECT_EQ(m_Draws[d].indices, row.draws[d][3]) << d;
        }
    }
}

TEST_F(SpriteDrawTest, NodesWithoutDataDrawNothing)
{
    // The nodes do have per-class data here, but its shared mesh is null. The whole batch then
    // leaves neither an observed run nor a device draw.
    MakeNodes(5, nullptr);
    DrawBatched(13);
    EXPECT_TRUE(m_Draws.empty());
    EXPECT_TRUE(m_Device.Device().draws.empty());
}

// A recording device whose render thread waits in BeginFrame until let go.
class HeldGeometryTestDevice : public GeometryTestDevice
{
public:
    void BeginFrame() override
    {
        // The flag is tested under the lock and stays set once released. A Release that comes
        // before the first frame is therefore not lost, and later frames pass straight through.
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Released; });
        // Unlocked before the base call, so the lock covers only the wait and not the start of the
        // frame.
        lock.unlock();
        GeometryTestDevice::BeginFrame();
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Released = true;
        }
        m_Changed.notify_all();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Released = false;
};

HeldGeometryTestDevice* s_HeldDevice = nullptr;
// The client makes its real device through this function, so the pointer is kept on the side; the
// test has no other way to reach the recorded draws and the release.
GfxDevice* MakeHeldDevice(int32_t)
{
    return s_HeldDevice = KORVA_NEW(HeldGeometryTestDevice, MemLabel::GfxDevice);
}

// Behind a render thread the geometry jobs run after the draw has returned:
// the render loop frees its nodes and entries and the sprites may drop their
// meshes before then, so what the jobs read must be theirs.
TEST_F(SpriteDrawTest, BatchedGeometryJobsBehindAHeldRenderThreadOutliveTheNodesAndMeshes)
{
    SharedSpriteRenderData* kept = MakeShared(4, 6);
    SharedSpriteRenderData* dropped = MakeShared(3, 3);
    // MakeNodes gives all five the kept mesh; the last two are changed afterwards. That leaves
    // three references for one mesh and two for the other.
    MakeNodes(5, kept);
    m_Data[3].shared = dropped;
    m_Data[4].shared = dropped;
    m_Data[4].flipX = true;
    // The override is in force only while this client is created, so devices made later come from
    // the usual factory.
    SetGfxDeviceFactoryOverride(&MakeHeldDevice);
    GfxDevice* client = CreateClientGfxDeviceWithRing(kGfxRendererNull, kGfxCreateThreaded, 1u << 20);
    SetGfxDeviceFactoryOverride(nullptr);
    ASSERT_NE(client, nullptr);
    HeldGeometryTestDevice& device = *s_HeldDevice;
    InstallGfxDeviceForTests(client);
    client->BeginFrame();
    const uint32_t channels = 13;
    const BatchDrawRecord record = {m_Entries.data(), static_cast<uint32_t>(m_Entries.size()), 0, nullptr};
    // Returns while the render thread still waits in BeginFrame. The geometry jobs have not run
    // yet, and all the memory freed below is freed ahead of them.
    DrawSpriteRenderNodesBatched(m_Nodes.data(), record, &channels);
    EXPECT_EQ(kept->GetRefCount(), 1 + 3) << "the job data holds one reference per sprite";
    // The loop's memory goes and the sprite of the last two drops its mesh.
    std::vector<RenderNode>().swap(m_Nodes);
    // Swapping with an empty vector gives the memory back, where clear would keep it and stale
    // reads could still find the old values.
    std::vector<SpriteNodeData>().swap(m_Data);
    std::vector<BatchEntry>().swap(m_Entries);
    // Taken off the fixture's list first, or the destructor would release it a second time. The
    // job data's references are now all that keeps this mesh alive.
    m_Shared.erase(std::find(m_Shared.begin(), m_Shared.end(), dropped));
    dropped->Release();
    // Only now may the render thread go on. The fence below then waits until it has worked through
    // the frame, after which the recorded draws can be read from this thread.
    device.Release();
    client->EndFrame();
    client->WaitOnCPUFence(client->InsertCPUFence());
    EXPECT_EQ(kept->GetRefCount(), 1);
    ASSERT_EQ(device.draws.size(), 1u);
    const DrawRecordingDevice::Draw& draw = device.draws[0];
    ASSERT_EQ(draw.ranges.size(), 1u);
    EXPECT_EQ(draw.ranges[0].indexCount, 3u * 6 + 2 * 3);
    const std::vector<float> v =
        device.Read<float>(draw.streams[0].buffer, static_cast<size_t>(draw.ranges[0].baseVertex) * 24, (3 * 4 + 2 * 3) * 6);
    const std::vector<uint16_t> indices = device.Read<uint16_t>(draw.indexBuffer, draw.ranges[0].firstIndex, draw.ranges[0].indexCount);
    // Three quads take up 12 vertices, so this is vertex 13, and the node's shift of 3 gives x 4.
    // The fifth sprite starts at vertex 15, and its flipped vertex 1 lands at -1 + 4 = 3.
    EXPECT_EQ(v[(3 * 4 + 1) * 6], 1.0f + 3.0f) << "vertex 1 of the fourth sprite";
    EXPECT_EQ(v[(3 * 4 + 3 + 1) * 6], -1.0f + 4.0f) << "vertex 1 of the flipped fifth";
    // The fifth sprite's indices begin at 18 + 3 = 21. The one after that is local index 1 and
    // points to vertex 16.
    EXPECT_EQ(indices[3 * 6 + 3 + 1], 3 * 4 + 3 + 1);
    // The fixture's device is put back before the client is deleted, so the installed device
    // always exists.
    InstallGfxDeviceForTests(&m_Device.Device());
    KORVA_DELETE(client, MemLabel::GfxDevice);
}

// A direct device's jobs read the nodes themselves; behind a render thread
// they read the copies. Both write the same bytes: meshes and tints that
// change from sprite to sprite, flips, nodes without data among them, a
// second draw past the index limit and jobs beyond the first. So do the
// shares of a direct draw claimed by three workers and the drawing thread.
TEST_F(SpriteDrawTest, DirectAndCopyingBatchesWriteTheSameGeometry)
{
    SharedSpriteRenderData* quad = MakeShared(4, 6);
    SharedSpriteRenderData* triangle = MakeShared(3, 3);
    constexpr size_t kSprites = 6000;
    MakeNodes(kSprites, quad);
    // The divisors have no common factor, so the properties meet in ever new combinations along
    // the list. In all this gives about 33,000 indices, just enough for a second draw, while the
    // 94 blocks stay below the block limit.
    for (size_t i = 0; i < kSprites; ++i)
    {
        if (i % 7 == 3)
            m_Data[i].shared = triangle;
        if (i % 5 == 1)
            m_Data[i].flipX = true;
        if (i % 11 == 2)
            m_Data[i].flipY = true;
        if (i % 3 == 0)
            m_Data[i].color = ColorRGBAf(0.25f, 0.5f, static_cast<float>(i % 4) / 3.0f, 0.5f);
        // These nodes have no per-class data at all, unlike nodes whose data lacks a mesh, and
        // must be passed over in the middle of a batch.
        if (i % 97 == 5)
            m_Nodes[i].perClassData = nullptr;
        m_Nodes[i].worldMatrix.Get(1, 3) = static_cast<float>(i % 13) * 0.5f;
    }
    const uint32_t channels = 15;
    const BatchDrawRecord record = {m_Entries.data(), static_cast<uint32_t>(m_Entries.size()), 0, nullptr};
    // Makes sure that the fixture's device takes the direct path; otherwise the test would compare
    // the copying path with itself.
    ASSERT_TRUE(m_Device.Device().RunsWorkBeforeReturning());
    GeometryTestDevice& direct = m_Device.Device();
    // Compares raw words and not floats, so the results must agree bit for bit, the packed colours
    // included. A vertex with a normal has 36 bytes, or nine words.
    const auto drawnWords = [&](size_t d)
    {
        const DrawRecordingDevice::Draw& draw = direct.draws[d];
        return direct.Read<uint32_t>(draw.streams[0].buffer, static_cast<size_t>(draw.ranges[0].baseVertex) * 36,
                                     static_cast<size_t>(m_Draws[d].vertices) * 36 / 4);
    };
    const auto drawnIndices = [&](size_t d) {
        return direct.Read<uint16_t>(direct.draws[d].indexBuffer, direct.draws[d].ranges[0].firstIndex,
                                     direct.draws[d].ranges[0].indexCount);
    };
    DrawBatched(channels);
    ASSERT_EQ(m_Draws.size(), 2u);
    ASSERT_EQ(direct.draws.size(), 2u);
    // Kept as copies, because the next DrawBatched clears both the recorded draws and the observed
    // runs.
    const std::vector<uint32_t> inlineWords[2] = {drawnWords(0), drawnWords(1)};
    const std::vector<uint16_t> inlineIndices[2] = {drawnIndices(0), drawnIndices(1)};
    // Repeats the draw with workers. Jobs may finish in any order, so equal bytes show that each
    // share writes to its own place.
    CreateJobQueue("Korva Job System", "Worker Thread", 3);
    DrawBatched(channels);
    DestroyJobSystem();
    ASSERT_EQ(m_Draws.size(), 2u) << "past 32,000 indices";
    ASSERT_EQ(direct.draws.size(), 2u);
    for (size_t d = 0; d < 2; ++d)
    {
        EXPECT_EQ(drawnWords(d), inlineWords[d]) << d;
        EXPECT_EQ(drawnIndices(d), inlineIndices[d]) << d;
    }

    SetGfxDeviceFactoryOverride(&MakeHeldDevice);
    GfxDevice* client = CreateClientGfxDeviceWithRing(kGfxRendererNull, kGfxCreateThreaded, 1u << 20);
    SetGfxDeviceFactoryOverride(nullptr);
    ASSERT_NE(client, nullptr);
    EXPECT_FALSE(client->RunsWorkBeforeReturning());
    HeldGeometryTestDevice& threaded = *s_HeldDevice;
    // Released ahead of the first frame: this test wants the copying path but has no need to hold
    // the render thread back.
    threaded.Release();
    // The formats cache their declarations from the device installed.
    const auto install = [](GfxDevice* device)
    {
        // The cache goes while its old device is still installed, and it is built again only once
        // the new one is in place.
        DestroyVertexFormatCache();
        InstallGfxDeviceForTests(device);
        CreateVertexFormatCache();
        StaticVertexFormat::InitializeAll();
    };
    install(client);
    client->BeginFrame();
    // Called directly, since DrawBatched would clear the results of the direct device. The
    // observer is still installed, so the runs of this draw follow as entries 2 and 3 of m_Draws.
    DrawSpriteRenderNodesBatched(m_Nodes.data(), record, &channels);
    client->EndFrame();
    client->WaitOnCPUFence(client->InsertCPUFence());
    // Back to the fixture's device, formats included, before the client that they were built for
    // is deleted.
    install(&m_Device.Device());

    ASSERT_EQ(direct.draws.size(), 2u);
    ASSERT_EQ(threaded.draws.size(), 2u);
    ASSERT_EQ(m_Draws.size(), 4u) << "the observer saw both";
    for (size_t d = 0; d < 2; ++d)
    {
        SCOPED_TRACE(d);
        const DrawRecordingDevice::Draw& a = direct.draws[d];
        const DrawRecordingDevice::Draw& b = threaded.draws[d];
        EXPECT_EQ(m_Draws[d + 2].vertices, m_Draws[d].vertices);
        ASSERT_EQ(a.ranges[0].indexCount, b.ranges[0].indexCount);
        // Both devices are read for the same number of words but from their own base vertices,
        // which may differ; only the geometry has to be equal.
        const size_t words = static_cast<size_t>(m_Draws[d].vertices) * 36 / 4;
        EXPECT_EQ(direct.Read<uint32_t>(a.streams[0].buffer, static_cast<size_t>(a.ranges[0].baseVertex) * 36, words),
                  threaded.Read<uint32_t>(b.streams[0].buffer, static_cast<size_t>(b.ranges[0].baseVertex) * 36, words));
        EXPECT_EQ(direct.Read<uint16_t>(a.indexBuffer, a.ranges[0].firstIndex, a.ranges[0].indexCount),
                  threaded.Read<uint16_t>(b.indexBuffer, b.ranges[0].firstIndex, b.ranges[0].indexCount));
    }
    KORVA_DELETE(client, MemLabel::GfxDevice);
}

TEST_F(SpriteDrawTest, TheTintIsConvertedToLinearOncePerSprite)
{
    EXPECT_EQ(SpriteVertexColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), true), 0xFFFFFFFFu);
    EXPECT_EQ(SpriteVertexColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), false), 0xFFFFFFFFu);
    // 0.214 x 255 + 0.5 truncates to 55; alpha 0.5 to 128.
    EXPECT_EQ(SpriteVertexColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), true), 0x80373737u);
    // Without the conversion 0.5 x 255 + 0.5 gives 128, or 0x80, in each byte. The alpha byte is
    // the same in both cases, since alpha is not converted.
    EXPECT_EQ(SpriteVertexColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), false), 0x80808080u);
    // Alpha takes the highest byte and red the lowest: red 2 is cut to 0xFF, green -1 to 0.
    EXPECT_EQ(SpriteVertexColor(ColorRGBAf(2.0f, -1.0f, 0.0f, 1.0f), false), 0xFF0000FFu) << "clamped";
}
} // namespace
