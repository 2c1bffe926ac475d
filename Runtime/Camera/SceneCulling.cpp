/*
 * Finds which scene nodes a camera sees, using jobs that test layer mask, LOD, bounds and layer
 * distance. CreateVisibleIndexLists must first size the output lists to the node lists;
 * CullSceneRenderers then splits each list into blocks that write survivors into their own stretch
 * of the output, and a combine job closes the gaps. SchedulePostCullFilter depends on that fence
 * and picks out visible renderers that need a message or a callback. The jobs keep pointers to the
 * parameters and results, so both must stay in place until the fences are waited.
 */
#include "Runtime/Camera/SceneCulling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"

namespace
{
constexpr int32_t kCullMinNodesPerJob = 256;
constexpr int32_t kPostCullMinIndicesPerJob = 500;
// Length of the fixed block arrays below, so a split must not yield more blocks than this.
constexpr int32_t kCullMaxBlocks = 16;

// One per non-empty list, shared by its block jobs and freed by the combine job. A block writes
// only its own entry in blockCounts, so no lock is needed.
struct CullRenderersJobData
{
    const SceneCullingParameters* parameters;
    CullingNodeListView list;
    IndexList* output;
    int32_t listIndex;
    BlockRange blocks[kCullMaxBlocks];
    int32_t blockCounts[kCullMaxBlocks];
    int32_t blockCount;
};

// IsNodeWithinLayerCullDistance for one layer-cull mode, planar only with
// the far plane present.
template <int32_t kMode>
bool WithinLayerCullDistance(const CullingParameters& parameters, const Vector3f& cameraPosition, const SceneNode& node, const AABB& bounds)
{
    const float distance = parameters.layerCullDistances[uint32_t(node.layer) & 31u];
    if constexpr (kMode == kLayerCullSpherical)
    {
        if (distance == 0.0f)
            return true;
        const Vector3f d = bounds.m_Center - cameraPosition;
        // Only the box centre counts, not its extent. With distance 50, an offset of (30, 40, 0)
        // gives 2500 on both sides and is kept.
        return d.x * d.x + d.y * d.y + d.z * d.z <= distance * distance;
    }
    else if constexpr (kMode == kLayerCullPlanar)
    {
        Plane plane;
        // The far plane lends its direction, and the layer's entry is used as the plane's own
        // distance term. The camera position is not read, and zero is not special as it is in
        // spherical mode.
        plane.normal = parameters.planes[5].normal;
        plane.distance = distance;
        return !IsBoxOutsidePlane(bounds, plane);
    }
    else
        return true;
}

// The mode is the camera's for the whole cull: chosen once per block, not
// per node.
template <int32_t kMode>
int32_t CullRenderersBlock(const CullRenderersJobData& job, const SceneCullingParameters& parameters, uint32_t first, uint32_t end,
                           int32_t* out)
{
    int32_t count = 0;
    for (uint32_t i = first; i < end; ++i)
    {
        const SceneNode& node = job.list.nodes[i];
        const AABB& bounds = job.list.bounds[i];
        if (!IsNodeInMaskAndLOD(parameters, parameters.lodVisibility, node))
            continue;
        if (!IntersectAABBPackedPlanes(bounds, parameters.groupedPlanes, parameters.groupedPlaneCount))
            continue;
        if (!WithinLayerCullDistance<kMode>(parameters, parameters.position, node, bounds))
            continue;
        // Indices count from the start of the list, not of the block, and stay in ascending order.
        // At most one is written per node tested, so out needs room for end - first.
        out[count++] = int32_t(i);
    }
    return count;
}

int32_t LayerCullModeOf(const CullingParameters& parameters)
{
    if (parameters.layerCullMode == kLayerCullSpherical)
        return kLayerCullSpherical;
    // Planar mode reads planes[5], which is set only with six or more planes; with fewer, layer
    // distances are ignored.
    return parameters.layerCullMode == kLayerCullPlanar && parameters.planeCount >= 6 ? kLayerCullPlanar : kLayerCullNone;
}

void CullRenderersJob(void* userData, unsigned blockIndex)
{
    CullRenderersJobData& job = *static_cast<CullRenderersJobData*>(userData);
    const SceneCullingParameters& parameters = *job.parameters;
    const BlockRange& block = job.blocks[blockIndex];
    // A block writes from its own start index, so parallel blocks do not overlap. With blocks at 0
    // and 256, the second begins at slot 256 however few the first keeps.
    int32_t* out = job.output->indices + block.startIndex;
    const uint32_t end = block.startIndex + block.rangeSize;
    int32_t count = 0;
    switch (LayerCullModeOf(parameters))
    {
    case kLayerCullSpherical:
        count = CullRenderersBlock<kLayerCullSpherical>(job, parameters, block.startIndex, end, out);
        break;
    case kLayerCullPlanar:
        count = CullRenderersBlock<kLayerCullPlanar>(job, parameters, block.startIndex, end, out);
        break;
    default:
        count = CullRenderersBlock<kLayerCullNone>(job, parameters, block.startIndex, end, out);
        break;
    }
    job.blockCounts[blockIndex] = count;
}

void CullRenderersCombineJob(void* userData)
{
    CullRenderersJobData* job = static_cast<CullRenderersJobData*>(userData);
    // Until this runs the output has gaps between blocks and no valid size, so readers must wait
    // for the whole fence.
    job->output->size = CompactBlockOutputs(job->output->indices, job->blocks, job->blockCounts, job->blockCount);
    KORVA_FREE(MemLabel::TempJobAlloc, job);
}

// Zeroed when allocated, so a null in collected marks a block that did not exist.
struct PostCullFilterData
{
    CullResults* results;
    bool hasCallbacks[kRendererTypeCount];
    // Whether any type has callbacks: without, no renderer need be read.
    bool anyCallbacks;
    // Positions that need a message or a callback, per list and block.
    int32_t* collected[kCullingNodeListCount][kCullMaxBlocks];
    int32_t collectedCounts[kCullingNodeListCount][kCullMaxBlocks];
};

int32_t PostCullFilterBlocks(const IndexList& list, BlockRange* blocks)
{
    // The visible size is known only after culling, so each job works out the split itself from
    // the same inputs.
    return ConfigureBlockRangesWithMinIndicesPerJob(blocks, list.size, kPostCullMinIndicesPerJob);
}

// Job index = list * 16 + block; each job splits its list the same way and
// only the blocks that exist do any work.
void PostCullFilterBlockJob(void* userData, unsigned index)
{
    PostCullFilterData& data = *static_cast<PostCullFilterData*>(userData);
    // Index 35, for example, is list 2, block 3.
    const int32_t listIndex = int32_t(index) / kCullMaxBlocks;
    const int32_t blockIndex = int32_t(index) % kCullMaxBlocks;
    const IndexList& list = data.results->visible[listIndex];
    BlockRange blocks[kCullMaxBlocks];
    if (blockIndex >= PostCullFilterBlocks(list, blocks))
        return;
    const BlockRange& block = blocks[blockIndex];
    const SceneNode* nodes = data.results->sceneCullParameters.nodeLists[listIndex].nodes;
    // Sized for the case where the whole block qualifies; the combine job frees it.
    int32_t* out = static_cast<int32_t*>(KORVA_MALLOC(MemLabel::TempJobAlloc, block.rangeSize * sizeof(int32_t)));
    int32_t count = 0;
    for (uint32_t p = block.startIndex; p < block.startIndex + block.rangeSize; ++p)
    {
        const SceneNode& node = nodes[list.indices[p]];
        // The node's own flag is tested first and anyCallbacks next, so the renderer is read only
        // when some type has callbacks.
        if ((node.flags & kSceneNodeWillRenderObject) != 0 || (data.anyCallbacks && data.hasCallbacks[node.renderer->GetRendererType()]))
            out[count++] = int32_t(p);
    }
    data.collected[listIndex][blockIndex] = out;
    data.collectedCounts[listIndex][blockIndex] = count;
}

void PostCullFilterCombineJob(void* userData)
{
    PostCullFilterData* data = static_cast<PostCullFilterData*>(userData);
    CullResults& results = *data->results;
    for (int32_t l = 0; l < kCullingNodeListCount; ++l)
    {
        const SceneNode* nodes = results.sceneCullParameters.nodeLists[l].nodes;
        // Lists and blocks are walked in order by one job, so the results follow the visible lists
        // whichever block finished first, and push_back needs no lock.
        for (int32_t b = 0; b < kCullMaxBlocks; ++b)
        {
            int32_t* positions = data->collected[l][b];
            if (positions == nullptr)
                continue;
            for (int32_t i = 0; i < data->collectedCounts[l][b]; ++i)
            {
                const SceneNode& node = nodes[results.visible[l].indices[positions[i]]];
                if ((node.flags & kSceneNodeWillRenderObject) != 0)
                    results.willRenderObjectRenderers.push_back(node.renderer);
                const int32_t type = node.renderer->GetRendererType();
                if (data->hasCallbacks[type])
                    results.willRenderRenderers[type].push_back(node.renderer);
            }
            KORVA_FREE(MemLabel::TempJobAlloc, positions);
        }
    }
    KORVA_FREE(MemLabel::TempJobAlloc, data);
}
} // namespace

bool IsBoxOutsidePlane(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    // With normal (0, 0, 1), distance -10 and half-size 2, a box centred at z 5 gives -5 + 2 = -3
    // and is outside; at z 8 the sum is 0, and touching counts as not outside.
    const float centre = n.x * box.m_Center.x + n.y * box.m_Center.y + n.z * box.m_Center.z + plane.distance;
    const float reach = box.m_Extent.x * std::fabs(n.x) + box.m_Extent.y * std::fabs(n.y) + box.m_Extent.z * std::fabs(n.z);
    return centre + reach < 0.0f;
}

int32_t CompactBlockOutputs(int32_t* indices, const BlockRange* blocks, const int32_t* counts, int32_t blockCount)
{
    if (blockCount <= 0)
        return 0;
    int32_t total = counts[0];
    for (int32_t b = 1; b < blockCount; ++b)
    {
        // Source and target can overlap, hence memmove. With starts 0, 256, 512 and counts 100,
        // 200, 50, block 1 moves to 100 and block 2 to 300, for a total of 350. No count exceeds
        // its block's size, so a move does not reach a later block's entries.
        std::memmove(indices + total, indices + blocks[b].startIndex, size_t(counts[b]) * sizeof(int32_t));
        total += counts[b];
    }
    return total;
}

void CullingParameters::SetupFromPlanes(const CullingParameters& source, uint32_t mask, const Plane* planes, int32_t count)
{
    // Only the LOD values come from source; layerCullDistances is left as it was, since mode none
    // does not read it.
    lodParameters = source.lodParameters;
    SetCullingPlanes(*this, planes, count);
    cullingMask = mask;
    layerCullMode = kLayerCullNone;
}

void SetCullingPlanes(CullingParameters& parameters, const Plane* planes, int32_t count)
{
    // Planes past the limit are dropped. Both forms are set together because the box test reads
    // the packed groups while planar layer culling reads planes and planeCount.
    count = std::clamp(count, 0, kMaxCullingPlanes);
    std::copy(planes, planes + count, parameters.planes);
    parameters.planeCount = count;
    parameters.groupedPlaneCount = PreparePackedPlanes(parameters.planes, count, parameters.groupedPlanes);
}

bool IsNodeInMaskAndLOD(const CullingParameters& parameters, const LODVisibilityArray* lodVisibility, const SceneNode& node)
{
    // Emptied static slots have no renderer, and nodes removed during rendering carry the pending
    // flag. Rejecting them here lets the post-cull jobs use node.renderer unchecked.
    if ((parameters.cullingMask & (1u << (uint32_t(node.layer) & 31u))) == 0 || node.renderer == nullptr ||
        (node.flags & kSceneNodeRemovalPending) != 0)
        return false;
    // Group index 0 means the node belongs to no LOD group.
    if (node.lodGroupIndex == 0)
        return true;
    if (lodVisibility == nullptr)
        return false;
    // A manager that is gone, or a group it no longer holds, shows nothing.
    const LODVisibilityArray& groups = lodVisibility[node.lodDataIndex];
    if (groups.visibility == nullptr || node.lodGroupIndex >= groups.groupCount)
        return false;
    // A node in levels 0 and 1 has mask 3: it shows while the group's byte is 1 or 2, and not when
    // it is 4.
    return (groups.visibility[node.lodGroupIndex] & uint8_t(node.lodMask & 0xFFu)) != 0;
}

bool IsNodeWithinLayerCullDistance(const CullingParameters& parameters, const Vector3f& cameraPosition, const SceneNode& node,
                                   const AABB& bounds)
{
    switch (LayerCullModeOf(parameters))
    {
    case kLayerCullSpherical:
        return WithinLayerCullDistance<kLayerCullSpherical>(parameters, cameraPosition, node, bounds);
    case kLayerCullPlanar:
        return WithinLayerCullDistance<kLayerCullPlanar>(parameters, cameraPosition, node, bounds);
    default:
        return true;
    }
}

CullResults::CullResults()
{
    for (auto& list : willRenderRenderers)
        list = dynamic_array<BaseRenderer*>(MemLabel::TempJobAlloc);
}

CullResults::~CullResults()
{
    // Jobs may still be filling the lists and reading the parameters stored in this object, so the
    // waits come before anything is freed.
    SyncFence(occlusionFence);
    SyncFence(sceneCullingFence);
    SyncFence(postCullFilterFence);
    SyncFence(shadowCasterFence);
    ClearShadowedLightRecords(*this);
    if (sharedRendererScene != nullptr)
        sharedRendererScene->Release();
    for (IndexList& list : visible)
    {
        if (list.indices != nullptr)
            KORVA_FREE(MemLabel::TempJobAlloc, list.indices);
    }
    if (shadowCullData != nullptr)
        KORVA_DELETE(shadowCullData, MemLabel::TempJobAlloc);
}

void ClearShadowedLightRecords(CullResults& results)
{
    for (ShadowedLightRecord& record : results.shadowedLights)
    {
        // The caster jobs fill the lists freed below. IndexList has no destructor, so clear alone
        // would leak them.
        SyncFence(record.casterFence);
        for (IndexList& list : record.casters)
        {
            if (list.indices != nullptr)
                KORVA_FREE(MemLabel::TempJobAlloc, list.indices);
        }
    }
    results.shadowedLights.clear();
}

int32_t CalculateSceneCullingBlockCount(int32_t nodeCount)
{
    return CalculateJobCountWithMinIndicesPerJob(nodeCount, kCullMinNodesPerJob);
}

void CreateVisibleIndexLists(const CullingNodeListView* nodeLists, IndexList* lists)
{
    for (int32_t i = 0; i < kCullingNodeListCount; ++i)
    {
        IndexList& list = lists[i];
        if (list.indices != nullptr)
            KORVA_FREE(MemLabel::TempJobAlloc, list.indices);
        list.size = 0;
        // The full node count is needed even if few survive, since blocks write at their start
        // index. Lists of an earlier cull are freed above, so its jobs must have finished.
        list.capacity = int32_t(nodeLists[i].count);
        list.indices = list.capacity > 0
                           ? static_cast<int32_t*>(KORVA_MALLOC(MemLabel::TempJobAlloc, size_t(list.capacity) * sizeof(int32_t)))
                           : nullptr;
    }
}

// No culling extension is registered, so the occlusion fence is always
// empty and every list goes through the plane test.
void CullSceneRenderers(JobFence& sceneCullingFence, const JobFence& occlusionFence, SceneCullingParameters& parameters,
                        IndexList* outputLists)
{
    int32_t nonEmpty = 0;
    for (const CullingNodeListView& list : parameters.nodeLists)
        nonEmpty += list.count != 0 ? 1 : 0;
    if (nonEmpty == 0)
        return;
    BeginJobFenceList(sceneCullingFence, nonEmpty);
    for (int32_t i = 0; i < kCullingNodeListCount; ++i)
    {
        const CullingNodeListView& list = parameters.nodeLists[i];
        if (list.count == 0)
            continue;
        // Raw memory without constructors, so the fields are set before scheduling; blockCounts is
        // filled by the jobs.
        auto* job = static_cast<CullRenderersJobData*>(KORVA_MALLOC(MemLabel::TempJobAlloc, sizeof(CullRenderersJobData)));
        job->parameters = &parameters;
        job->list = list;
        job->output = &outputLists[i];
        job->listIndex = i;
        job->blockCount = ConfigureBlockRangesWithMinIndicesPerJob(job->blocks, int32_t(list.count), kCullMinNodesPerJob);
        ScheduleJobForEachIntoFenceList(sceneCullingFence, CullRenderersJob, job, job->blockCount, occlusionFence, CullRenderersCombineJob);
    }
    CombineJobFenceList(sceneCullingFence);
}

void SchedulePostCullFilter(CullResults& results)
{
    uint64_t nodes = 0;
    for (const CullingNodeListView& list : results.sceneCullParameters.nodeLists)
        nodes += list.count;
    if (nodes == 0)
        return;
    auto* data = static_cast<PostCullFilterData*>(KORVA_MALLOC(MemLabel::TempJobAlloc, sizeof(PostCullFilterData)));
    std::memset(data, 0, sizeof(PostCullFilterData));
    data->results = &results;
    for (int32_t t = 0; t < kRendererTypeCount; ++t)
    {
        // Read once before scheduling, so the jobs work from a fixed copy instead of the callback
        // lists.
        data->hasCallbacks[t] = GetWillRenderCallbacks(t).GetCount() > 0;
        data->anyCallbacks = data->anyCallbacks || data->hasCallbacks[t];
    }
    // 5 lists of 16 blocks make 80 jobs, since the real split is not known yet. CullSceneRenderers
    // must have set up the fence first.
    ScheduleJobForEachDepends(results.postCullFilterFence, PostCullFilterBlockJob, data, kCullingNodeListCount * kCullMaxBlocks,
                              results.sceneCullingFence, PostCullFilterCombineJob);
}

void SendWillRenderObjectMessages(const dynamic_array<BaseRenderer*>& renderers)
{
    RendererScene& scene = GetRendererScene();
    // A message handler may add or remove renderers: the raised counter refuses additions and
    // queues removals, which ApplyPendingRemovals has to finish later.
    scene.SetRendering(true);
    for (BaseRenderer* renderer : renderers)
    {
        if (GameObject* gameObject = renderer->GetOwnerGameObject())
        {
            MessageData data;
            gameObject->SendMessage(kOnWillRenderObject, data);
        }
    }
    scene.SetRendering(false);
}

void CalculateShadowCullingSphere(ShadowCullData& data, int32_t shadowProjection)
{
    // The radius is in effect unlimited, and its square still fits a float. The centre is left as
    // it was.
    if (shadowProjection == 0)
    {
        data.useShadowCullSphere = 0;
        data.shadowCullRadius = 1.0e15f;
        data.shadowCullSquareRadius = 1.0e30f;
        return;
    }
    // With fieldOfView 60 and shadowDistance 150, a perspective camera gets k = 0.4 * 2/3 = 0.267,
    // so the centre lies 40 ahead and the radius is 110. The two add up to shadowDistance, so with
    // a unit view direction the sphere ends at that distance straight ahead. A wider view moves
    // the centre back towards the camera and enlarges the radius.
    const float k = data.orthographic != 0 ? 0.4f : 0.4f * std::clamp(1.0f - data.fieldOfView / 180.0f, 0.0f, 1.0f);
    data.shadowCullCenter = data.position + data.viewDirection * (k * data.shadowDistance);
    data.shadowCullRadius = (1.0f - k) * data.shadowDistance;
    data.shadowCullSquareRadius = data.shadowCullRadius * data.shadowCullRadius;
    data.useShadowCullSphere = 1;
}
