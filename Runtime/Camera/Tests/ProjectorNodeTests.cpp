// Projector nodes over hand-filled render nodes on the OpenGL ES device:
// which projectors add a node, which nodes receive, and what the node draws
// (recorded by the receivers' draw callbacks).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/Common/SettingsTestMaterials.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"

namespace
{
// The receivers' draw callback is a plain function pointer that can't carry the fixture, so its
// record has to be static. SetUp empties it, which keeps one test's draws out of the next.
std::vector<std::pair<uint32_t, uint32_t>> s_ProjectedDraws;

// Takes the place of a renderer's draw and stores only the node and subset index, in call order,
// so a test can compare both which slots were drawn and their sequence.
void RecordProjectedDraw(const RenderNode*, uint32_t nodeIndex, const uint32_t*, uint32_t subsetIndex)
{
    s_ProjectedDraws.push_back({nodeIndex, subsetIndex});
}

class ProjectorNodeTest : public ::testing::Test
{
protected:
    // An ASSERT that fails here makes gtest skip the test body but still run TearDown, so the
    // clean-up has to cope with a half-built fixture.
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, 32)) << m_Gles.Shell().GetLastError();
        s_ProjectedDraws.clear();
        GameObject& gameObject = *CreateGameObjectWithName("ProjectorCamera");
        m_Made.push_back(gameObject.GetInstanceID());
        m_Camera = static_cast<Camera*>(AddComponentByName(gameObject, "Camera", nullptr));
        GetRenderManager().SetCurrentCamera(m_Camera);
        m_Projected = MakeMaterial("Test/Projected");
        m_Receiving = MakeMaterial("Test/DepthOpaque");
        m_Ignoring = MakeMaterial("Test/IgnoresProjectors");
        ASSERT_TRUE(m_Projected != nullptr && m_Receiving != nullptr && m_Ignoring != nullptr);
        // The projector names its material by instance ID, where 0 means none. With planes at 1
        // and 20, receivers placed at z = 5 to 7 on or near the axis lie well inside the range.
        m_Projector.material = m_Projected->GetInstanceID();
        m_Projector.nearClipPlane = 1.0f;
        m_Projector.farClipPlane = 20.0f;
    }
    // Undoes the set-up from the users to the used: registry, queue and current camera let go
    // first, then the objects they refer to are destroyed.
    void TearDown() override
    {
        // The registry holds addresses of records that are locals of a test body, so the entries
        // must go before other code walks them.
        GetRenderManager().GetProjectors().clear();
        m_Queue.Clear();
        GetRenderManager().SetCurrentCamera(nullptr);
        // Goes from newest to oldest. The lookup by ID passes over an object that is already gone,
        // which a stored pointer could not tell.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }

    // m_Objects collects what the helper makes, and TearDown destroys everything in that list.
    Material* MakeMaterial(const char* shaderName) { return MakeOwnedTestMaterial(KORVA_SETTINGS_SHADER_FILE, shaderName, m_Objects); }
    // A renderer node at (x, y, z) on the layer with the materials' slots;
    // the projector looks along +z from the origin.
    uint32_t AddReceiver(const Vector3f& centre, int32_t layer, std::vector<Material*> materials)
    {
        const uint32_t index = m_Queue.ReserveNodes(1);
        RenderNode& node = m_Queue.GetNodes()[index];
        // Starts from a default node, so each field not set below has its default value, among
        // them the static batch range that one test fills in later.
        node = RenderNode{};
        node.worldMatrix.SetTranslate(centre);
        // The second vector is a half size: a receiver at z = 5 covers 4.5 to 5.5.
        node.worldBounds = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
        node.layer = layer;
        // The node keeps only a raw pointer to its slots, so m_Slots owns the arrays. They stay at
        // their address when the vector itself grows.
        m_Slots.emplace_back(new RenderNodeMaterial[materials.size()]);
        for (size_t m = 0; m < materials.size(); ++m)
            m_Slots.back()[m] = RenderNodeMaterial{materials[m]->AcquireSharedMaterialData(), -1};
        node.materials = m_Slots.back().get();
        node.materialCount = int32_t(materials.size());
        node.singleDraw = &RecordProjectedDraw;
        // Counts all nodes in the queue so far as renderer nodes. Receivers must therefore be
        // added before a slot is reserved for a projector, or that slot would count as a renderer
        // too.
        m_Queue.SetRendererNodeCount(int32_t(m_Queue.size()));
        return index;
    }
    // AddRenderNode at the next slot; the node it wrote, or null.
    const RenderNode* Add(const ProjectorSettings& projector)
    {
        // The slot is reserved before the outcome is known, so a refused projector still uses one
        // up. After one receiver and four refusals the next call writes slot 5.
        const uint32_t slot = m_Queue.ReserveNodes(1);
        if (Projector::AddRenderNode(1, slot, projector, m_Queue, m_Chunk) == 0)
            return nullptr;
        return &m_Queue.GetNode(slot);
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    Camera* m_Camera = nullptr;
    Material* m_Projected = nullptr;
    Material* m_Receiving = nullptr;
    Material* m_Ignoring = nullptr;
    ProjectorSettings m_Projector;
    RenderNodeQueue m_Queue;
    // Must stay below m_Queue: members are initialised in the order of declaration, and this one
    // asks the queue for its allocator.
    PageAllocatorChunk m_Chunk{m_Queue.GetNodeDataAllocator()};
    std::vector<Object*> m_Objects;
    std::vector<InstanceID> m_Made;
    std::vector<std::unique_ptr<RenderNodeMaterial[]>> m_Slots;
};

TEST_F(ProjectorNodeTest, WithoutAMaterialARenderedLayerOrAReceiverNoNodeIsAdded)
{
    // Layer 3 matters only to the row that ignores 1 << 3; the position on the axis makes this
    // node a receiver in the other cases.
    AddReceiver(Vector3f(0.0f, 0.0f, 5.0f), 3, {m_Receiving});
    struct Row
    {
        const char* what;
        int32_t material;
        uint32_t layer;
        uint32_t cullingMask;
        uint32_t ignoreLayers;
        float x;
    };
    // Each row spoils one condition of a set-up that otherwise works, so a null result can be put
    // down to that condition. A material of -1 only means that the fixture's material stays.
    const Row rows[] = {
        {"no material", 0, 0, ~0u, 0, 0.0f},
        {"a layer the camera does not render", -1, 5, ~(1u << 5), 0, 0.0f},
        {"the only receiver on an ignored layer", -1, 0, ~0u, 1u << 3, 0.0f},
        {"nothing in the frustum", -1, 0, ~0u, 0, 50.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ProjectorSettings projector = m_Projector;
        if (row.material == 0)
            projector.material = 0;
        projector.layer = row.layer;
        projector.ignoreLayers = row.ignoreLayers;
        m_Camera->SetCullingMask(row.cullingMask);
        Matrix4x4f moved;
        // The matrix goes from world to projector, so a projector at x = 50 needs a shift by -50.
        // The receiver then lies at x = -50, z = 5 in projector space.
        moved.SetTranslate(Vector3f(-row.x, 0.0f, 0.0f));
        projector.worldToLocalNoScale = moved;
        EXPECT_EQ(Add(projector), nullptr);
    }
    m_Camera->SetCullingMask(~0u);
    // The counter-check: with the same receiver and nothing spoiled a node is added.
    const RenderNode* node = Add(m_Projector);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->nodeKind, kCustomDrawNodeKind);
    EXPECT_EQ(node->layer, 2000) << "the material's queue: where the forward loop draws it";
    EXPECT_EQ(node->materialCount, 0);
}

TEST_F(ProjectorNodeTest, TheQueueAppendsOneNodePerProjectorWithReceiversInQueueOrder)
{
    AddReceiver(Vector3f(0.0f, 0.0f, 5.0f), 0, {m_Receiving});
    RenderManager::ProjectorRecord late{m_Projector};
    RenderManager::ProjectorRecord early{m_Projector};
    RenderManager::ProjectorRecord blind{m_Projector};
    // Moves the receiver from z = 5 to z = 55 in projector space, past the far plane at 20.
    blind.settings.worldToLocalNoScale.SetTranslate(Vector3f(0.0f, 0.0f, 50.0f));
    Material* later = MakeMaterial("Test/Projected");
    ASSERT_NE(later, nullptr);
    later->SetCustomRenderQueue(2400);
    late.settings.material = later->GetInstanceID();
    // The latest queue gets the lowest key, so going by the keys would put 2400 before 2000 and
    // fail the checks below.
    GetRenderManager().GetProjectors()[10] = &late;
    GetRenderManager().GetProjectors()[20] = &blind;
    GetRenderManager().GetProjectors()[30] = &early;
    m_Queue.AppendProjectorNodes(m_Chunk);
    EXPECT_EQ(m_Queue.GetProjectorNodeCount(), 2) << "the projector with no receiver adds none";
    // One receiver and two projector nodes: the refused projector leaves no gap between them.
    ASSERT_EQ(m_Queue.size(), 3u);
    EXPECT_EQ(m_Queue.GetNode(1).layer, 2000);
    EXPECT_EQ(m_Queue.GetNode(2).layer, 2400) << "in queue order, whatever the keys";
}

TEST_F(ProjectorNodeTest, AReceiverSlotWhoseShaderIgnoresProjectorsIsSkipped)
{
    // The ignoring slot sits between two receiving ones, so the draws must keep the original
    // subset numbers 0 and 2 and not count up as 0 and 1.
    const uint32_t mixed = AddReceiver(Vector3f(0.0f, 0.0f, 5.0f), 0, {m_Receiving, m_Ignoring, m_Receiving});
    const uint32_t ignoring = AddReceiver(Vector3f(0.5f, 0.0f, 6.0f), 0, {m_Ignoring});
    const uint32_t batched = AddReceiver(Vector3f(-0.5f, 0.0f, 7.0f), 0, {m_Receiving, m_Receiving, m_Receiving});
    // Three slots share a batch of two submeshes starting at 4. Slot 0 draws 4 and slot 1 draws 5;
    // slot 2 would be 6, is held at the last and draws 5 again.
    m_Queue.GetNodes()[batched].data.staticBatchFirstSubMesh = 4;
    m_Queue.GetNodes()[batched].data.staticBatchSubMeshCount = 2;
    const uint32_t slot = m_Queue.ReserveNodes(1);
    ASSERT_EQ(Projector::AddRenderNode(1, slot, m_Projector, m_Queue, m_Chunk), 1);
    Projector::DrawNode(m_Queue, slot, GetDefaultPassContext());
    EXPECT_EQ(s_ProjectedDraws,
              (std::vector<std::pair<uint32_t, uint32_t>>{{mixed, 0}, {mixed, 2}, {batched, 4}, {batched, 5}, {batched, 5}}))
        << "node " << ignoring << " draws nothing; slots past a static batch's last use its last";
}
} // namespace
