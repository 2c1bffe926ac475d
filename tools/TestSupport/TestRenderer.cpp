/*
 * Fills render nodes for test renderers under rules that can defer or fail chosen serials, and
 * wraps culling for tests. Registration stores the rules in one file-wide copy and installs two
 * callbacks that share a single loop, one for jobs and one for the main thread. The job path
 * builds a node step by step, while the main-thread path goes through the renderer's virtual fill.
 * Jobs read the rules without a lock, so register and unregister only while no fill is running.
 */
#include "tools/TestSupport/TestRenderer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
TestRendererFills s_TestRendererFills;

bool TestRendererFails(const TestRenderer& renderer)
{
    // Zero turns the rule off and is tested first, which also avoids a modulo by zero. With
    // failEvery 3, serials 0, 3 and 6 fail, so a renderer left at the default serial 0 fails under
    // any positive setting.
    return s_TestRendererFills.failEvery > 0 && renderer.serial % s_TestRendererFills.failEvery == 0;
}

void TestRendererHandleChanged(BaseRenderer& renderer, RendererSceneHandle handle)
{
    static_cast<TestRenderer&>(renderer).handle = handle;
}

// Consumes visible indices from position up to end and writes nodes at outputIndex. The two
// advance separately: a skipped or failed renderer uses up its index but no output slot. A
// renderer of another type ends the run with position still on it.
void TestRendererRun(RenderNodeFillContext& context, bool inJob)
{
    const bool castersOnly = (GetRenderNodeFillFlags(context) & kRenderNodeShadowCastersOnly) != 0;
    while (context.position < context.end)
    {
        const SceneNode& scene = context.list.nodes[context.visibleIndices[context.position]];
        if (scene.renderer->GetRendererType() != TestRenderer::kType)
            return;
        TestRenderer& renderer = static_cast<TestRenderer&>(*scene.renderer);
        if (inJob && s_TestRendererFills.deferEvery > 0 && renderer.serial % s_TestRendererFills.deferEvery == 0)
        {
            // Position still names this node here. The branch does not advance it, so the loop's
            // progress rests on DeferNode.
            RenderNodeQueue::DeferNode(context);
            continue;
        }
        ++context.position;
        if (castersOnly && !renderer.CastsShadows())
            continue;
        if (!inJob)
        {
            const RenderNodeFillRequest request{&renderer, GetRenderNodeLODFade(context, scene), context.outputIndex, context.chunk};
            const uint32_t result = renderer.FillRenderNode(context.nodes, request);
            // The all-ones result means no node was written, so outputIndex stays and the next
            // renderer takes the slot. A result of 4 moves it to 5.
            if (result != uint32_t(-1))
                context.outputIndex = result + 1;
            continue;
        }
        // The job path never calls the virtual FillRenderNode, which holds this test for the main
        // thread, so it is repeated here.
        if (TestRendererFails(renderer))
            continue;
        RenderNode& node = context.nodes[context.outputIndex];
        BaseRenderer::FillRenderNodeBase(renderer, node, GetRenderNodeLODFade(context, scene));
        BaseRenderer::FillNodeLightProbes(renderer, GetFrameLightProbeSnapshot(), node);
        const NodeMaterialsResult materials = FillNodeMaterialsInJob(renderer, *context.chunk, node, context.materialLookups);
        if (materials != kNodeMaterialsFilled)
        {
            // The half-built node is abandoned, so its reference to the property sheet is released
            // now. OutputIndex has not moved, and the next node overwrites the slot.
            if (node.data.propertyOverrides != nullptr)
                node.data.propertyOverrides->Release();
            if (materials == kNodeMaterialsDeferred)
            {
                // Position was already advanced past this renderer; stepping back makes DeferNode
                // see the same node as in the deferral by serial above.
                --context.position;
                RenderNodeQueue::DeferNode(context);
            }
            continue;
        }
        RenderNode::ClearClassData(node);
        if (s_TestRendererFills.finish)
            s_TestRendererFills.finish(node, renderer);
        ++context.outputIndex;
    }
}

void TestRendererJobFill(RenderNodeFillContext& context, void* /*typeData*/)
{
    TestRendererRun(context, true);
}

void TestRendererMainThreadFill(RenderNodeFillContext& context, void* /*typeData*/)
{
    TestRendererRun(context, false);
}
} // namespace

TestRenderer::TestRenderer(int32_t layer, const AABB& bounds, std::vector<InstanceID> materials, int32_t type)
    : BaseRenderer(type), m_Layer(layer), m_Bounds(bounds), m_Materials(std::move(materials))
{
}

uint32_t TestRenderer::FillRenderNode(RenderNode* nodes, const RenderNodeFillRequest& request)
{
    if (TestRendererFails(*this))
        return uint32_t(-1);
    return BaseRenderer::FillRenderNode(nodes, request);
}

void TestRenderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    ++becameVisible;
    // The count is raised first, so the callback sees a value that includes this notification.
    if (onBecameVisible)
        onBecameVisible(*this);
}

void TestRenderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    ++becameInvisible;
}

void TestRenderer::UpdateTransformInfo()
{
    ++transformUpdates;
    // New bounds or a new matrix reach the local and world bounds only when this runs; the setters
    // store their input without recomputing.
    m_LocalBounds = m_Bounds;
    TransformAABB(m_Bounds, m_WorldMatrix, m_WorldBounds);
}

void TestRenderer::SetBounds(const AABB& bounds)
{
    m_Bounds = bounds;
    m_BoundsDirty = true;
}

void TestRenderer::SetLightProbeUsage(uint32_t usage)
{
    // Replaces only the probe bits. Usage is not masked, so it must fit the field or it would
    // alter neighbouring flags.
    m_Data.flags = (m_Data.flags & ~uint32_t(kRendererLightProbeMask)) | (usage << kRendererLightProbeShift);
}

void RegisterTestRendererFills(const TestRendererFills& rules)
{
    s_TestRendererFills = rules;
    RegisterRenderNodeTypeCallbacks(TestRenderer::kType, TestRendererMainThreadFill, TestRendererJobFill);
    SetRendererSceneHandleCallback(TestRendererHandleChanged);
}

void UnregisterTestRendererFills()
{
    s_TestRendererFills = TestRendererFills{};
    RegisterRenderNodeTypeCallbacks(TestRenderer::kType, nullptr, nullptr);
    SetRendererSceneHandleCallback(nullptr);
}

void ResetRendererSceneForTests()
{
    RendererScene& scene = GetRendererScene();
    // Rendering is switched off and pending removals are applied before the loop below, which ends
    // only if each removal shrinks the node list.
    while (scene.IsRendering())
        scene.SetRendering(false);
    scene.ApplyPendingRemovals();
    while (!scene.GetNodes().empty())
        scene.RemoveRenderer(RendererSceneHandle(scene.GetNodes().size() - 1));
    scene.NotifyInvisibleRenderers();
    scene.NotifyInvisibleRenderers();
    scene.ClearIntermediateRenderers();
    UnregisterTestRendererFills();
}

std::vector<int32_t> CullDynamicNodes(SceneCullingParameters& parameters)
{
    IndexList lists[kCullingNodeListCount];
    CreateVisibleIndexLists(parameters.nodeLists, lists);
    JobFence fence;
    CullSceneRenderers(fence, JobFence{}, parameters, lists);
    // The lists are written by jobs, so they may be read only after this fence.
    SyncFence(fence);
    std::vector<int32_t> result(lists[kDynamicNodeList].indices, lists[kDynamicNodeList].indices + lists[kDynamicNodeList].size);
    // The result is already a copy, so all the lists can go, not just the dynamic one. The label
    // has to match the one they were allocated with.
    for (IndexList& list : lists)
    {
        if (list.indices != nullptr)
            FreeWithLabel(list.indices, MemLabel::TempJobAlloc);
    }
    return result;
}

SharedRendererScene* CullTestRenderers(Camera& camera, CullResults& results,
                                       const std::function<void(RenderNode&, const TestRenderer&)>& fill)
{
    camera.Cull(results, 0);
    SharedRendererScene* scene = CreateSharedRendererScene(results);
    // Waits for the light lists before fill sees a node. The returned scene is not released here.
    SyncFence(scene->perObjectLightFence);
    RenderNode* nodes = scene->queue.GetNodes();
    const uint32_t count = uint32_t(scene->queue.GetRendererNodeCount());
    for (uint32_t n = 0; n < count; ++n)
        fill(nodes[n], *static_cast<const TestRenderer*>(nodes[n].renderer));
    return scene;
}
