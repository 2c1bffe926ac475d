/*
 * Fills render node queues from culled scenes and compares each node, and each reference count,
 * with what the renderers were given. A test registers how the test renderers fill, adds
 * renderers, culls with one camera and hands the CullResults to RenderNodeQueue::Prepare; Clear
 * must then bring the counts back to where they stood before. Prepare runs with and without worker
 * threads, since a node may be filled in a job or put off to the main thread, and both routes have
 * to agree. The remaining tests cover materials destroyed while queued, the node data allocator
 * running out, LOD fades, and a shared scene that a job still holds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/Common/StoredTestShaders.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Meshes/LODGroupManager.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "tools/TestSupport/FakeRealClock.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
// Centred ten units along +z with extents of one. The LOD test uses the length of this centre as
// the camera's distance, so moving the box changes the measure worked out there.
const AABB kAhead(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(1.0f, 1.0f, 1.0f));

class RenderNodeTest : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        CreateDefaultMaterial();
        ASSERT_NE(GetDefaultMaterial(), nullptr);
        for (Material*& material : m_Materials)
        {
            // The shader is null, so these materials' nodes take the main-thread route; tests that
            // need fills in jobs give their materials a real shader.
            material = Material::CreateMaterial(nullptr, 0);
            m_Made.push_back(material->GetInstanceID());
            // Built once on the main thread, as a draw would.
            material->AcquireSharedMaterialData()->Release();
        }
        // Only the second material gets a queue of its own. The first keeps -1, so a node's
        // renderQueue tells which of the two fills a slot.
        m_Materials[1]->SetCustomRenderQueue(2500);
        m_Sheet = new ShaderPropertySheet(MemLabel::Material);
    }
    void TearDown() override
    {
        // The scene holds plain pointers to the renderers, so it is emptied before m_Renderers
        // frees them.
        ResetRendererSceneForTests();
        m_Renderers.clear();
        m_Sheet->Release();
        DestroyJobSystem();
        CameraSceneTest::TearDown();
    }
    TestRenderer& Add(const AABB& box, std::vector<InstanceID> materials, int32_t type = TestRenderer::kType)
    {
        // Each renderer is allocated on its own, so the pointer given to the scene stays valid
        // when the vector grows.
        m_Renderers.push_back(std::make_unique<TestRenderer>(0, box, std::move(materials), type));
        TestRenderer& renderer = *m_Renderers.back();
        // Serials start at 1 because the size is read after the push: the renderer at index 12 has
        // serial 13 and is the first that a failure period of 13 hits.
        renderer.serial = int32_t(m_Renderers.size());
        renderer.handle = GetRendererScene().AddRenderer(&renderer);
        return renderer;
    }
    // The reference counts a filled and cleared queue must return to.
    std::vector<int32_t> Counts() const
    {
        std::vector<int32_t> counts{m_Sheet->GetRefCount()};
        for (Material* material : m_Materials)
            counts.push_back(material->GetSharedMaterialData()->GetRefCount());
        // The default material may have no shared data yet; 0 stands in for its count, so the list
        // keeps its length and order and two calls can be compared directly.
        counts.push_back(
            GetDefaultMaterial()->GetSharedMaterialData() != nullptr ? GetDefaultMaterial()->GetSharedMaterialData()->GetRefCount() : 0);
        return counts;
    }
    // A culled camera's results over the scene.
    void Cull(CullResults& results)
    {
        // The camera is made on the first call and kept, so later culls in a test use the same
        // view, and m_Camera may be used directly only after one call.
        if (m_Camera == nullptr)
            m_Camera = &MakeCamera("Eye");
        m_Camera->Cull(results, 0);
    }

    Material* m_Materials[2] = {};
    ShaderPropertySheet* m_Sheet = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
};

TEST_F(RenderNodeTest, EveryVisibleRendererBecomesOneNodeExceptThoseWhoseFillFails)
{
    // The first number defers every seventh serial to the main thread, the second makes every
    // thirteenth fail.
    RegisterTestRendererFills({7, 13, {}});
    // A fixed seed gives the same scene on each run, so a failing node can be found again.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(-60.0f, 60.0f);
    for (int i = 0; i < 20000; ++i)
    {
        // Materials without a shader are never built clean, so their nodes go
        // to the main thread; the renderers without any fill in the jobs.
        std::vector<InstanceID> materials;
        if (i % 3 != 2)
            materials = {m_Materials[i % 2]->GetInstanceID(), m_Materials[(i + 1) % 2]->GetInstanceID()};
        TestRenderer& renderer =
            Add(AABB(Vector3f(position(random), position(random), position(random) + 50.0f), Vector3f(1.0f, 1.0f, 1.0f)), materials);
        // Overrides go to every third renderer, which mixes nodes that reference the sheet with
        // nodes that do not.
        if (i % 3 == 0)
            renderer.SetOverrides(m_Sheet);
    }
    const std::vector<int32_t> before = Counts();
    for (int32_t workers : {0, 3, 7})
    {
        // The first pass creates no job queue, so the same scene is also filled without workers
        // and must give the same nodes.
        if (workers > 0)
            CreateJobQueue("Korva Job System", "Worker Thread", workers);
        CullResults results;
        Cull(results);
        const IndexList& visible = results.visible[kDynamicNodeList];
        // A floor on the visible count, so that the comparisons below cannot pass on a view with
        // hardly anything in it.
        ASSERT_GT(visible.size, 2000);
        int32_t failing = 0;
        // A visible index is used directly as an index into m_Renderers. That holds because the
        // renderers are added in order and none is removed.
        for (int32_t i = 0; i < visible.size; ++i)
            failing += m_Renderers[size_t(visible.indices[i])]->serial % 13 == 0 ? 1 : 0;
        RenderNodeQueue queue;
        EXPECT_TRUE(queue.Prepare(results, 0));
        EXPECT_EQ(queue.GetRendererNodeCount(), visible.size - failing) << workers << " workers";
        EXPECT_EQ(queue.size(), size_t(visible.size - failing));
        std::set<const BaseRenderer*> seen;
        for (size_t n = 0; n < queue.size(); ++n)
        {
            const RenderNode& node = queue.GetNode(n);
            // insert reports false for a renderer seen before, which catches a node written twice
            // even when the total is right.
            EXPECT_TRUE(seen.insert(node.renderer).second) << "node " << n;
            EXPECT_NE(static_cast<const TestRenderer*>(node.renderer)->serial % 13, 0);
            if (node.renderer->GetMaterialCount() == 0)
                continue;
            ASSERT_EQ(node.materialCount, 2);
            // Serial 1 comes from i = 0 with materials {0, 1}, so its second slot has queue 2500;
            // serial 2 comes from i = 1 with {1, 0} and shows -1.
            EXPECT_EQ(node.materials[1].renderQueue, (static_cast<const TestRenderer*>(node.renderer)->serial % 2 == 1) ? 2500 : -1);
        }
        // The counts must differ while the nodes are queued, or their return after Clear would
        // prove nothing.
        EXPECT_NE(Counts(), before);
        queue.Clear();
        EXPECT_EQ(Counts(), before) << workers << " workers";
        DestroyJobSystem();
    }
}

// The allocator refuses the third page: those nodes produce nothing and
// nothing they took is kept.
TEST_F(RenderNodeTest, ARefusedNodeDataChunkDropsTheNodeAfterOneMessage)
{
    RegisterTestRendererFills({7, 0, {}});
    std::vector<InstanceID> many;
    for (int i = 0; i < 600; ++i)
        many.push_back(m_Materials[i % 2]->GetInstanceID());
    for (int i = 0; i < 40; ++i)
        Add(kAhead, many).SetOverrides(m_Sheet);
    const std::vector<int32_t> before = Counts();
    CreateJobQueue("Korva Job System", "Worker Thread", 2);
    CullResults results;
    Cull(results);
    ASSERT_EQ(results.visible[kDynamicNodeList].size, 40);
    RenderNodeQueue queue;
    PageAllocator& pages = queue.GetNodeDataAllocator();
    // Small allocations use up the blocks until two are left. At three nodes to a page those hold
    // at most six of the forty nodes.
    while (pages.GetBlockCount() < PageAllocator::kMaxBlocks - 2)
        pages.Allocate(8);
    // The capture starts before Prepare so that the allocator's message falls inside it.
    LogCapture capture;
    queue.Prepare(results, 0);
    EXPECT_EQ(LogCapture::Count("RenderNodeQueue Page Allocator out of memory. Maximum allowed memory: "), 1) << LogCapture::AllText();
    // 600 entries of 16 bytes: three nodes to a 32 KB page.
    EXPECT_GT(queue.GetRendererNodeCount(), 0);
    EXPECT_LE(queue.GetRendererNodeCount(), 6);
    // A node that made it into the queue has its whole material array; a node is kept entire or
    // dropped.
    for (size_t n = 0; n < queue.size(); ++n)
        EXPECT_EQ(queue.GetNode(n).materialCount, 600);
    queue.Clear();
    EXPECT_EQ(Counts(), before);
}

TEST_F(RenderNodeTest, NodeFillEdges)
{
    RegisterTestRendererFills({});
    TestRenderer& bare = Add(kAhead, {});
    TestRenderer& proxy = Add(kAhead, {m_Materials[0]->GetInstanceID()});
    // No volume is set up for this renderer, so its usage of 2 must come out as 1 in the node's
    // flags, with a volume index of -1.
    proxy.SetLightProbeUsage(2);
    TestRenderer& intermediate = Add(kAhead, {m_Materials[0]->GetInstanceID()}, kFirstIntermediateRendererType);
    Material* doomed = Material::CreateMaterial(nullptr, 0);
    // The ID is read before the material is destroyed and given to a renderer afterwards, so it
    // names nothing by the time the node is filled.
    const InstanceID doomedID = doomed->GetInstanceID();
    DestroySingleObject(doomed);
    TestRenderer& lost = Add(kAhead, {doomedID});
    TestRenderer& sharedA = Add(kAhead, {});
    TestRenderer& sharedB = Add(kAhead, {});
    sharedA.SetOverrides(m_Sheet);
    sharedB.SetOverrides(m_Sheet);
    // Taken after both SetOverrides calls, so the renderers' own references are part of the
    // baseline and the two nodes must add exactly one each.
    const int32_t sheetBefore = m_Sheet->GetRefCount();

    CullResults results;
    Cull(results);
    RenderNodeQueue queue;
    ASSERT_TRUE(queue.Prepare(results, 0));
    std::map<const BaseRenderer*, const RenderNode*> byRenderer;
    // The map points into the queue's own storage, so its entries may be read only until Clear.
    for (size_t n = 0; n < queue.size(); ++n)
        byRenderer[queue.GetNode(n).renderer] = &queue.GetNode(n);
    ASSERT_EQ(byRenderer.size(), 6u);
    EXPECT_EQ(byRenderer[&bare]->materialCount, 0);
    EXPECT_EQ(byRenderer[&bare]->materials, nullptr);
    EXPECT_EQ((byRenderer[&proxy]->data.flags & kRendererLightProbeMask) >> kRendererLightProbeShift, 1u);
    EXPECT_EQ(byRenderer[&proxy]->proxyVolumeIndex, -1);
    EXPECT_EQ(byRenderer[&intermediate]->rendererInstanceID, 0);
    EXPECT_EQ(byRenderer[&lost]->materials[0].sharedData, GetDefaultMaterial()->GetSharedMaterialData());
    EXPECT_EQ(byRenderer[&lost]->materials[0].renderQueue, -1);
    EXPECT_EQ(m_Sheet->GetRefCount(), sheetBefore + 2);
    queue.Clear();
    EXPECT_EQ(m_Sheet->GetRefCount(), sheetBefore);

    // In a job a material that is not loaded sends the node to the main thread.
    RenderNode node{};
    PageAllocator pages(MemLabel::TempJobAlloc, "RenderNodeQueue");
    PageAllocatorChunk chunk(pages);
    EXPECT_FALSE(BaseRenderer::FillNodeMaterialsWithOverride(lost, chunk, node));
    EXPECT_EQ(FillNodeMaterialsInJob(lost, chunk, node), kNodeMaterialsDeferred);
    EXPECT_TRUE(BaseRenderer::FillNodeMaterialsWithOverride(bare, chunk, node));
    EXPECT_EQ(node.materials, nullptr);
    // A job's lookups answer as the lookups they save, more materials than
    // they have slots read twice in other orders, lost and absent IDs too.
    NodeMaterialLookups lookups;
    EXPECT_EQ(FillNodeMaterialsInJob(lost, chunk, node, &lookups), kNodeMaterialsDeferred);
    std::vector<Material*> many;
    for (int32_t i = 0; i < 40; ++i)
        many.push_back(Material::CreateMaterial(nullptr, 0));
    for (const bool backwards : {false, true, false})
        for (size_t i = 0; i < many.size(); ++i)
        {
            // Steps of 7 modulo 40 visit each index once, because 7 and 40 share no factor: 0, 7,
            // 14, 21, 28, 35, 2 and so on. The middle pass runs from 39 down to 0.
            Material* material = many[backwards ? many.size() - 1 - i : (i * 7) % many.size()];
            EXPECT_EQ(lookups.Find(material->GetInstanceID()), material);
        }
    EXPECT_EQ(lookups.Find(doomedID), nullptr);
    EXPECT_EQ(lookups.Find(0), nullptr);
    for (Material* material : many)
        DestroySingleObject(material);
    pages.ReleaseAll();
}

TEST_F(RenderNodeTest, ShadowCastersOnlyAndAnEmptyVisibleSet)
{
    RegisterTestRendererFills({2, 0, {}});
    TestRenderer& caster = Add(kAhead, {});
    TestRenderer& plain = Add(kAhead, {});
    TestRenderer& deferredPlain = Add(kAhead, {});
    // With the cast-shadow bits cleared on two of the three visible renderers, the shadow-casters
    // flag must leave one node.
    plain.SetRendererFlags(plain.GetRendererFlags() & ~uint32_t(kRendererCastShadowsMask));
    deferredPlain.SetRendererFlags(deferredPlain.GetRendererFlags() & ~uint32_t(kRendererCastShadowsMask));
    CullResults results;
    Cull(results);
    RenderNodeQueue queue;
    EXPECT_TRUE(queue.Prepare(results, kRenderNodeShadowCastersOnly));
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.GetNode(0).renderer, &caster);
    queue.Clear();

    CullResults empty;
    // A mask of 0 lets no layer through, so nothing is visible and Prepare reports false. m_Camera
    // exists here because Cull made it above.
    m_Camera->SetCullingMask(0);
    m_Camera->Cull(empty, 0);
    RenderNodeQueue none;
    EXPECT_FALSE(none.Prepare(empty, 0));
    EXPECT_EQ(none.size(), 0u);
}

TEST_F(RenderNodeTest, ANodeInALODGroupGetsItsGroupsFade)
{
    RegisterTestRendererFills({});
    LODGroupManager& manager = *GetLODSettings();
    FakeRealClock clock(1.0);
    manager.SetClock(&clock);
    // Level 0 below measure 20, fading over the last 10 before it.
    LODGroupRecord record{};
    record.referencePoint = kAhead.m_Center;
    record.levelCount = 2;
    record.switchValues[0] = 20.0f;
    record.switchValues[1] = 60.0f;
    record.cullValue = 60.0f;
    const float width = 10.0f;
    // fadeWords stores raw words, so the float's bits are copied in without a numeric conversion.
    std::memcpy(&record.fadeWords[0], &width, sizeof(width));
    const uint16_t group = uint16_t(manager.AddGroup(record));
    TestRenderer& fading = Add(kAhead, {});
    TestRenderer& outside = Add(kAhead, {});
    SceneNode& node = GetRendererScene().GetNodes()[size_t(fading.handle)];
    node.lodDataIndex = uint16_t(manager.GetManagerIndex());
    node.lodGroupIndex = group;
    // Bit 0 ties this node to level 0 of the group; the other renderer stays outside any group and
    // must keep a fade of 0.
    node.lodMask = 0x1;

    CullResults results;
    Cull(results);
    // The clock is a local of this test while the manager outlives it, so the pointer is taken
    // back once the cull is done.
    manager.SetClock(nullptr);
    RenderNodeQueue queue;
    ASSERT_TRUE(queue.Prepare(results, 0));
    std::map<const BaseRenderer*, float> fades;
    for (size_t n = 0; n < queue.size(); ++n)
        fades[queue.GetNode(n).renderer] = queue.GetNode(n).lodFade;
    ASSERT_EQ(fades.size(), 2u);
    // Twice the tangent of half the field of view, times the distance. At 60 degrees and distance
    // 10 this is about 11.5, which leaves 8.5 of the 10-wide band before the switch at 20.
    const float measure = 2.0f * std::tan(m_Camera->GetFov() * 3.14159265f / 360.0f) * Magnitude(kAhead.m_Center);
    ASSERT_LT(20.0f - measure, width) << "inside the fade band";
    EXPECT_NEAR(fades[&fading], LODGroupManager::ComputeFadeValue(0x3, 0x1, (20.0f - measure) / width), 1e-5f);
    EXPECT_LT(fades[&fading], 0.0f);
    EXPECT_EQ(fades[&outside], 0.0f);
    queue.Clear();
}

// The fill jobs take one reference a material for all their nodes and hand it
// to the queue: a material destroyed while its nodes are queued keeps its
// shared data until the queue is cleared, whether all its nodes were filled
// in jobs or some on the main thread with references of their own.
TEST_F(RenderNodeTest, AMaterialDestroyedWhileItsNodesAreQueuedLastsUntilTheQueueIsCleared)
{
    std::vector<Object*> owned;
    Shader* shader = MakeStoredTestShader("Held", {StoredSubShader({"ForwardBase"})}, owned);
    CreateJobQueue("Korva Job System", "Worker Thread", 3);
    for (const int32_t deferEvery : {0, 5})
    {
        // Emptying the scene and the list restarts the serials at 1, so a period of 5 defers
        // exactly 60 of the 300 renderers.
        ResetRendererSceneForTests();
        m_Renderers.clear();
        RegisterTestRendererFills({deferEvery, 0, {}});
        Material* kept = Material::CreateMaterial(shader, 0);
        Material* doomed = Material::CreateMaterial(shader, 0);
        for (Material* material : {kept, doomed})
            material->AcquireSharedMaterialData()->Release();
        for (int i = 0; i < 300; ++i)
            Add(kAhead, {kept->GetInstanceID(), doomed->GetInstanceID()});
        // Read after the renderers are added and before the cull, so what remains above it later
        // can come only from the queue.
        const int32_t keptBefore = kept->GetSharedMaterialData()->GetRefCount();
        const SharedMaterialData* doomedData = doomed->GetSharedMaterialData();
        CullResults results;
        Cull(results);
        RenderNodeQueue queue;
        ASSERT_TRUE(queue.Prepare(results, 0));
        ASSERT_EQ(queue.size(), 300u);
        int32_t held = 0;
        for (size_t n = 0; n < queue.size(); ++n)
        {
            const RenderNode& node = queue.GetNode(n);
            ASSERT_EQ(node.materialCount, 2);
            EXPECT_EQ(node.materials[1].sharedData, doomedData);
            // The flag marks entries covered by the queue's one reference for the material; nodes
            // filled on the main thread hold their own and leave it at 0, hence 300 - 60 = 240.
            held += int32_t(node.materials[1].heldByQueue);
        }
        EXPECT_EQ(held, deferEvery == 0 ? 300 : 240) << "nodes filled in jobs";
        DestroySingleObject(doomed);
        // Read through every node: freed data would fault under the sanitizer.
        for (size_t n = 0; n < queue.size(); ++n)
            EXPECT_GT(queue.GetNode(n).materials[1].sharedData->GetRefCount(), 0) << "node " << n << ", defer every " << deferEvery;
        queue.Clear();
        EXPECT_EQ(kept->GetSharedMaterialData()->GetRefCount(), keptBefore) << "defer every " << deferEvery;
        DestroySingleObject(kept);
    }
    for (Object* object : owned)
        DestroySingleObject(object);
}

// Gives back the reference the test took for it. The sleep lets the test's scope end first, so
// that this release is normally the last.
void HoldSharedSceneJob(void* userData)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    static_cast<SharedRendererScene*>(userData)->Release();
}

TEST_F(RenderNodeTest, TheSharedSceneOutlivesItsResultsWhileAJobHoldsIt)
{
    RegisterTestRendererFills({});
    Add(kAhead, {m_Materials[0]->GetInstanceID()});
    CreateJobQueue("Korva Job System", "Worker Thread", 2);
    const std::vector<int32_t> before = Counts();
    JobFence fence;
    {
        CullResults results;
        Cull(results);
        SharedRendererScene* scene = CreateSharedRendererScene(results);
        EXPECT_EQ(CreateSharedRendererScene(results), scene) << "made once per results";
        EXPECT_EQ(scene->queue.size(), 1u);
        // The job's reference is taken before it is scheduled; otherwise the results could go and
        // free the scene before the job has run.
        scene->AddRef();
        ScheduleJob(fence, HoldSharedSceneJob, scene);
    }
    // The counts may be read only after the job's release, so the fence is waited for first.
    SyncFence(fence);
    EXPECT_EQ(Counts(), before) << "the last release cleared the nodes";
}
} // namespace
