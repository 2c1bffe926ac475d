/*
 * Turns the renderers that culling found visible into render nodes. PrepareJobs splits the visible
 * indices into blocks, FillNodesJob writes a block's nodes into that block's own slots, and
 * CombineNodesJob closes the gaps left by skipped or deferred renderers. CompleteJobs then waits
 * on the fence, fills the deferred ones on the calling thread, appends projector nodes and trims
 * the array, so the nodes may be read only after it. Materials and property references stay with
 * the queue until Clear. CreateSharedRendererScene wraps one such queue together with lighting
 * data for the same cull results.
 */
#include "Runtime/Camera/RenderNodeQueue.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/LightRegistries.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Lights/LightProbes.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Meshes/LODGroupManager.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"

struct RenderNodeQueueJobs
{
    static void SetRendererNodeCount(RenderNodeQueue& queue, int32_t count) { queue.m_RendererNodeCount = count; }
};

namespace
{
constexpr int32_t kRenderNodeMinIndicesPerJob = 128;
// Also the length of the fixed arrays in RenderNodeJobHeader, so a block count above it would
// write past them.
constexpr int32_t kRenderNodeMaxBlocks = 16;

RenderNodeTypeCallbacks s_RenderNodeTypeCallbacks[kRenderNodeTypeCallbackCount];

void DeferRenderNodeRun(RenderNodeFillContext& context, void* /*typeData*/);
void FillRenderNodeRun(RenderNodeFillContext& context, void* typeData);

// The workers and the main thread, which helps while it waits, take equal
// shares: with one block per thread and two more the last of them idled
// while one finished its second block. As many blocks as fit, a multiple of
// the thread count, none under the minimum.
int32_t RenderNodeJobCount(int32_t total)
{
    const int32_t workers = GetJobQueueThreadCount();
    if (workers <= 0)
        return 1;
    const int32_t threads = workers + 1;
    // Rounds up. For 1000 nodes and 5 workers there are 6 threads: this gives 8 blocks, the thread
    // limit gives 16 / 6 * 6 = 12, and 8 is used; 4000 nodes would give 32 and be held to 12.
    const int32_t byMinimum = (total + kRenderNodeMinIndicesPerJob - 1) / kRenderNodeMinIndicesPerJob;
    const int32_t byThreads = threads >= kRenderNodeMaxBlocks ? kRenderNodeMaxBlocks : kRenderNodeMaxBlocks / threads * threads;
    return std::max(1, std::min(byMinimum, byThreads));
}
} // namespace

// What one job writes node after node (its positions, its chunk's offset,
// its deferred list), on cache lines of its own: side by side, the workers
// took turns at them.
struct alignas(kJobCacheLine) RenderNodeJobState
{
    RenderNodeFillContext context;
    // Takes its first page on first use.
    alignas(PageAllocatorChunk) unsigned char chunk[sizeof(PageAllocatorChunk)];
    dynamic_array<RenderNodeDeferredPosition> deferred;
    // The material references the job's lookups took for its nodes.
    dynamic_array<SharedMaterialData*> heldMaterials;
};

// The state shared by one prepare, handed to the jobs as a raw pointer. PrepareJobs creates it and
// CompleteJobs destroys it after the fence, so a header that is returned must be completed exactly
// once.
struct RenderNodeJobHeader
{
    RenderNodeQueue* queue;
    int32_t startRendererNodeCount;
    CullingNodeListView lists[kCullingNodeListCount];
    IndexList visible[kCullingNodeListCount];
    const LODVisibilityArray* lodVisibility;
    RenderNodeJobState jobs[kRenderNodeMaxBlocks];
    BlockRange blocks[kRenderNodeMaxBlocks];
    int32_t blockCount;
    JobFence fence;
    // One value per type for the whole prepare, shared by the blocks: a job fill that writes
    // through it needs its own synchronisation.
    void* typeData[kRenderNodeTypeCallbackCount];
    LightProbeSnapshot lightProbes;
    uint32_t flags;
};

uint32_t GetRenderNodeFillFlags(const RenderNodeFillContext& context)
{
    return context.header->flags;
}

// A node outside a group, or in a group its manager no longer holds, fades 0.
float GetRenderNodeLODFade(const RenderNodeFillContext& context, const SceneNode& node)
{
    const LODVisibilityArray* lod = context.header->lodVisibility;
    if (node.lodGroupIndex == 0 || lod == nullptr)
        return 0.0f;
    const LODVisibilityArray& groups = lod[node.lodDataIndex];
    if (groups.visibility == nullptr || groups.fades == nullptr || node.lodGroupIndex >= groups.groupCount)
        return 0.0f;
    return LODGroupManager::ComputeFadeValue(groups.visibility[node.lodGroupIndex], uint8_t(node.lodMask & 0xFFu),
                                             groups.fades[node.lodGroupIndex]);
}

void RegisterRenderNodeTypeCallbacks(int32_t type, RenderNodeFillFunc mainThreadFill, RenderNodeFillFunc jobFill,
                                     RenderNodeCreateDataFunc createData, RenderNodeDestroyDataFunc destroyData)
{
    if (type < 0 || type >= kRenderNodeTypeCallbackCount)
        return;
    // Replaces the type's whole entry. The table has no lock and running jobs read it, so
    // registration must not overlap a prepare. A type given a main-thread fill needs a job fill
    // too, because FillNodesJob then calls it without a null check.
    s_RenderNodeTypeCallbacks[type] = RenderNodeTypeCallbacks{createData, destroyData, mainThreadFill, jobFill};
}

const RenderNodeTypeCallbacks& GetRenderNodeTypeCallbacks(int32_t type)
{
    return s_RenderNodeTypeCallbacks[type];
}

namespace
{
int32_t NodeTypeAt(const RenderNodeFillContext& context)
{
    // Two steps: the position picks an entry of the visible list, and that entry picks the node.
    // With visible indices 4, 7, 9, position 2 means node 9.
    const SceneNode& node = context.list.nodes[context.visibleIndices[context.position]];
    return node.renderer->GetRendererType();
}

void DeferRenderNodeRun(RenderNodeFillContext& context, void* /*typeData*/)
{
    // The type is read before the first step, so the caller must have position below end. At least
    // one node is consumed, without which RunFills would never finish.
    const int32_t type = NodeTypeAt(context);
    do
        RenderNodeQueue::DeferNode(context);
    while (context.position < context.end && NodeTypeAt(context) == type);
}

void FillRenderNodeRun(RenderNodeFillContext& context, void* /*typeData*/)
{
    const int32_t type = NodeTypeAt(context);
    const bool castersOnly = (context.header->flags & kRenderNodeShadowCastersOnly) != 0;
    do
    {
        const SceneNode& node = context.list.nodes[context.visibleIndices[context.position]];
        BaseRenderer& renderer = *node.renderer;
        ++context.position;
        if (castersOnly && !renderer.CastsShadows())
            continue;
        const RenderNodeFillRequest request{&renderer, GetRenderNodeLODFade(context, node), context.outputIndex, context.chunk};
        // The result is the slot written, or -1 for no node. From output index 10, a result of 10
        // moves it to 11, while -1 leaves 10 for the next renderer, so a block's nodes stay packed
        // at its start.
        const uint32_t result = renderer.FillRenderNode(context.nodes, request);
        if (result != uint32_t(-1))
            context.outputIndex = result + 1;
    } while (context.position < context.end && NodeTypeAt(context) == type);
}

// Walks positions [position, end) of the context's list through the fills
// of the chosen table.
void RunFills(RenderNodeFillContext& context, RenderNodeFillFunc const* fills, void* const* typeData)
{
    while (context.position < context.end)
    {
        const int32_t type = NodeTypeAt(context);
        fills[type](context, typeData[type]);
    }
}

void PointContextAtList(RenderNodeFillContext& context, const RenderNodeJobHeader& header, int32_t list, uint32_t position, uint32_t end)
{
    context.listIndex = list;
    context.list = header.lists[list];
    context.visibleIndices = header.visible[list].indices;
    context.position = position;
    context.end = end;
}

void FillNodesJob(void* userData, unsigned blockIndex)
{
    RenderNodeJobHeader& header = *static_cast<RenderNodeJobHeader*>(userData);
    RenderNodeFillFunc fills[kRenderNodeTypeCallbackCount];
    // A type with no main-thread fill registered is deferred by the jobs, and CompleteJobs fills
    // it later with FillRenderNodeRun.
    for (int32_t t = 0; t < kRenderNodeTypeCallbackCount; ++t)
        fills[t] = s_RenderNodeTypeCallbacks[t].mainThreadFill != nullptr ? s_RenderNodeTypeCallbacks[t].jobFill : DeferRenderNodeRun;
    RenderNodeFillContext& context = header.jobs[blockIndex].context;
    const BlockRange& block = header.blocks[blockIndex];
    uint32_t listStart = 0;
    const uint32_t first = block.startIndex;
    const uint32_t last = block.startIndex + block.rangeSize;
    NodeMaterialLookups lookups(&header.jobs[blockIndex].heldMaterials);
    context.materialLookups = &lookups;
    // New slots are not cleared first: every fill writes the whole node
    // (the base fill clears what a class fill may leave), and a slot no fill
    // keeps is dropped or written over before the queue is read. The jobs are
    // the first to touch the array's new pages, each those of its own block.
    for (int32_t l = 0; l < kCullingNodeListCount; ++l)
    {
        // The lists are treated as one long range. With sizes 100 and 50, a block of 40 starting
        // at 80 covers 80 to 100 of the first list, then 0 to 20 of the second, ends excluded; a
        // list outside the block gives from >= to and is passed over.
        const uint32_t listEnd = listStart + uint32_t(header.visible[l].size);
        const uint32_t from = std::max(first, listStart);
        const uint32_t to = std::min(last, listEnd);
        if (from < to)
        {
            PointContextAtList(context, header, l, from - listStart, to - listStart);
            RunFills(context, fills, header.typeData);
        }
        listStart = listEnd;
    }
    // The lookups object dies with this function, and CompleteJobs uses the same context again, so
    // the pointer must not stay.
    context.materialLookups = nullptr;
}

void CombineNodesJob(void* userData)
{
    // Nodes are moved by raw copy and the old slot is forgotten, so what a node refers to keeps a
    // single owner.
    static_assert(std::is_trivially_copyable_v<RenderNode>);
    RenderNodeJobHeader& header = *static_cast<RenderNodeJobHeader*>(userData);
    int32_t written[kRenderNodeMaxBlocks];
    for (int32_t b = 0; b < header.blockCount; ++b)
        written[b] = int32_t(header.jobs[b].context.outputIndex - header.blocks[b].startIndex);
    RenderNode* nodes = header.queue->GetNodes();
    for (int32_t b = 0; b + 1 < header.blockCount; ++b)
    {
        // Gaps are filled from the back, which changes the node order. Take three blocks of 4
        // slots holding 3, 4 and 2 nodes: slot 3 is free, the last block gives up its node in slot
        // 9, and the nodes then fill slots 0 to 8, a count of 9.
        while (written[b] < int32_t(header.blocks[b].rangeSize))
        {
            int32_t source = header.blockCount - 1;
            while (source > b && written[source] == 0)
                --source;
            if (source == b)
                break;
            --written[source];
            std::memcpy(static_cast<void*>(&nodes[header.blocks[b].startIndex + uint32_t(written[b])]),
                        &nodes[header.blocks[source].startIndex + uint32_t(written[source])], sizeof(RenderNode));
            ++written[b];
        }
    }
    int32_t count = 0;
    for (int32_t b = header.blockCount - 1; b >= 0; --b)
    {
        // Blocks before the last non-empty one are full by now, so its end is the total; with no
        // nodes at all the count stays 0.
        if (written[b] > 0)
        {
            count = int32_t(header.blocks[b].startIndex) + written[b];
            break;
        }
    }
    RenderNodeQueueJobs::SetRendererNodeCount(*header.queue, count);
}
} // namespace

RenderNodeQueue::RenderNodeQueue(MemoryLabel label)
    : m_Nodes(label), m_NodeData(label, "RenderNodeQueue"), m_HeldMaterials(label), m_Label(label)
{
}

RenderNodeQueue::~RenderNodeQueue()
{
    // Clear runs the nodes' cleanup functions, which may still read node data, so the pages go
    // last.
    Clear();
    m_NodeData.ReleaseAll();
}

void RenderNodeQueue::DeferNode(RenderNodeFillContext& context)
{
    context.deferred->push_back(RenderNodeDeferredPosition{context.listIndex, int32_t(context.position)});
    ++context.position;
}

bool RenderNodeQueue::Prepare(CullResults& results, uint32_t flags)
{
    // A camera rendering with a replacement shader draws no projectors.
    if (results.replacementShader != nullptr)
        flags &= ~uint32_t(kRenderNodeAppendProjectors);
    return CompleteJobs(PrepareJobs(*this, results.sceneCullParameters.nodeLists, results.visible, results.lodVisibility.data(), flags));
}

// Returns null when nothing is visible or the array cannot grow; CompleteJobs then returns false
// and adds no projector nodes either. The LOD visibility pointer is stored as it is, so that array
// must live until CompleteJobs.
RenderNodeJobHeader* RenderNodeQueue::PrepareJobs(RenderNodeQueue& queue, const CullingNodeListView* lists, const IndexList* visible,
                                                  const LODVisibilityArray* lodVisibility, uint32_t flags)
{
    int32_t total = 0;
    for (int32_t l = 0; l < kCullingNodeListCount; ++l)
        total += visible[l].size;
    if (total == 0)
        return nullptr;
    // The projector nodes' slots are added once the renderer nodes are known.
    if (!queue.m_Nodes.resize_for_overwrite(size_t(total)))
        return nullptr;
    RefreshFrameLightProbeSnapshot();
    void* memory = KORVA_MALLOC_ALIGNED(MemLabel::TempJobAlloc, sizeof(RenderNodeJobHeader), alignof(RenderNodeJobHeader));
    RenderNodeJobHeader* header = new (memory) RenderNodeJobHeader();
    header->queue = &queue;
    header->startRendererNodeCount = queue.m_RendererNodeCount;
    for (int32_t l = 0; l < kCullingNodeListCount; ++l)
    {
        header->lists[l] = lists[l];
        header->visible[l] = visible[l];
    }
    header->lodVisibility = lodVisibility;
    header->flags = flags;
    for (int32_t t = 0; t < kRenderNodeTypeCallbackCount; ++t)
        header->typeData[t] = s_RenderNodeTypeCallbacks[t].createData != nullptr ? s_RenderNodeTypeCallbacks[t].createData() : nullptr;
    header->blockCount = SplitRangeIntoBlocks(header->blocks, total, RenderNodeJobCount(total));
    for (int32_t b = 0; b < header->blockCount; ++b)
    {
        // An implicit-lifetime record: set up without its constructor, which
        // would take a page at once.
        std::memset(header->jobs[b].chunk, 0, sizeof(PageAllocatorChunk));
        PageAllocatorChunk& chunk = *std::launder(reinterpret_cast<PageAllocatorChunk*>(header->jobs[b].chunk));
        chunk.m_Allocator = &queue.m_NodeData;
        chunk.m_Block = nullptr;
        chunk.m_Used = 0;
        chunk.m_Capacity = 0;
        RenderNodeFillContext& context = header->jobs[b].context;
        // A raw pointer into the array, which therefore must not be resized until the last
        // deferred node is filled.
        context.nodes = queue.m_Nodes.data();
        context.outputIndex = header->blocks[b].startIndex;
        context.position = 0;
        context.chunk = &chunk;
        context.deferred = &header->jobs[b].deferred;
        context.header = header;
        context.materialLookups = nullptr;
    }
    ScheduleJobForEach(header->fence, FillNodesJob, header, header->blockCount, CombineNodesJob);
    return header;
}

bool RenderNodeQueue::CompleteJobs(RenderNodeJobHeader* header)
{
    if (header == nullptr)
        return false;
    SyncFence(header->fence);
    RenderNodeQueue& queue = *header->queue;
    RenderNodeFillFunc fills[kRenderNodeTypeCallbackCount];
    for (int32_t t = 0; t < kRenderNodeTypeCallbackCount; ++t)
        fills[t] = s_RenderNodeTypeCallbacks[t].mainThreadFill != nullptr ? s_RenderNodeTypeCallbacks[t].mainThreadFill : FillRenderNodeRun;
    // Deferred nodes follow the combined ones. They need no new slots as long as a position yields
    // at most one node, since a deferred position left its own slot free: with 12 visible, 9
    // written and 2 deferred, slots 9 and 10 are taken.
    uint32_t output = uint32_t(queue.m_RendererNodeCount);
    for (int32_t b = 0; b < header->blockCount; ++b)
    {
        RenderNodeFillContext& context = header->jobs[b].context;
        // The references pass to the queue, which releases them in Clear; they must outlast the
        // header.
        for (SharedMaterialData* material : header->jobs[b].heldMaterials)
            queue.m_HeldMaterials.push_back(material);
        // Deferring again on the main thread would lose the node.
        dynamic_array<RenderNodeDeferredPosition> deferred(std::move(header->jobs[b].deferred));
        for (const RenderNodeDeferredPosition& pair : deferred)
        {
            PointContextAtList(context, *header, pair.listIndex, uint32_t(pair.position), uint32_t(pair.position) + 1);
            context.outputIndex = output;
            RunFills(context, fills, header->typeData);
            output = context.outputIndex;
        }
    }
    queue.m_RendererNodeCount = int32_t(output);
    if ((header->flags & kRenderNodeAppendProjectors) != 0 && header->blockCount > 0)
        queue.AppendProjectorNodes(*header->jobs[0].context.chunk);
    const size_t size = size_t(queue.m_RendererNodeCount + queue.m_ProjectorNodeCount);
    queue.m_Nodes.resize(size);
    for (int32_t t = 0; t < kRenderNodeTypeCallbackCount; ++t)
    {
        if (header->typeData[t] != nullptr && s_RenderNodeTypeCallbacks[t].destroyData != nullptr)
            s_RenderNodeTypeCallbacks[t].destroyData(header->typeData[t]);
    }
    // Compares counts only: a refill that ends at the same number of nodes reports false.
    const bool changed = int32_t(size) != header->startRendererNodeCount;
    header->~RenderNodeJobHeader();
    KORVA_FREE(MemLabel::TempJobAlloc, header);
    return changed;
}

void RenderNodeQueue::AppendProjectorNodes(PageAllocatorChunk& chunk)
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr || manager->GetProjectors().empty())
        return;
    const uint32_t first = uint32_t(m_RendererNodeCount);
    // Room for one node per record. A record that is null or adds no node leaves its slot to the
    // next one, and the unused rest is cut off below. Equal layers keep the map's key order
    // because the sort is stable.
    m_Nodes.resize(first + manager->GetProjectors().size());
    uint32_t next = first;
    for (const auto& [key, record] : manager->GetProjectors())
    {
        if (record != nullptr && Projector::AddRenderNode(int32_t(key), next, record->settings, *this, chunk) != 0)
            ++next;
    }
    // The forward loop walks custom nodes in queue-position order.
    std::stable_sort(m_Nodes.begin() + first, m_Nodes.begin() + next,
                     [](const RenderNode& a, const RenderNode& b) { return a.layer < b.layer; });
    m_ProjectorNodeCount = int32_t(next - first);
    m_Nodes.resize(next);
}

void RenderNodeQueue::Clear()
{
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        RenderNode& node = m_Nodes[i];
        // Runs first, while the array is whole and the node's overrides and materials are still
        // held, since it is given the queue and an index.
        if (node.cleanup != nullptr)
            node.cleanup(*this, uint32_t(i));
        if (node.data.propertyOverrides != nullptr)
            node.data.propertyOverrides->Release();
        ReleaseNodeMaterials(node.materials, node.materialCount);
    }
    for (SharedMaterialData* material : m_HeldMaterials)
        material->Release();
    // New empty arrays take the old ones' place, so the destructor's own Clear has nothing to
    // release twice.
    m_HeldMaterials = dynamic_array<SharedMaterialData*>(m_Label);
    m_Nodes = dynamic_array<RenderNode>(m_Label);
    m_RendererNodeCount = 0;
    m_ProjectorNodeCount = 0;
}

uint32_t RenderNodeQueue::ReserveNodes(uint32_t count)
{
    // Growing may move the array, so node pointers taken earlier become invalid while indices
    // hold. The renderer and projector counts are unchanged.
    const size_t first = m_Nodes.size();
    m_Nodes.resize(first + count);
    return static_cast<uint32_t>(first);
}

SharedRendererScene::SharedRendererScene(MemoryLabel label) : queue(label), loopQueue(label)
{
}

SharedRendererScene::~SharedRendererScene()
{
    // Work under this fence may still use the scene, so it has to end before the members are
    // destroyed.
    SyncFence(perObjectLightFence);
}

SharedRendererScene* CreateSharedRendererScene(CullResults& results)
{
    if (results.sharedRendererScene != nullptr)
        return results.sharedRendererScene;
    SharedRendererScene* scene = new SharedRendererScene(MemLabel::TempJobAlloc);
    results.sharedRendererScene = scene;
    // The outcome is ignored: with nothing visible the scene still exists, with an empty queue.
    // This comes before light culling, which is handed the scene.
    scene->queue.Prepare(results, kRenderNodeAppendProjectors | kRenderNodeFillLighting);
    const LightProbes* probes = GetQualityServices().GetSceneLightProbes();
    const bool hasProbes = probes != nullptr && probes->GetProbeCount() > 0;
    SchedulePerObjectLightCulling(results.sceneCullParameters.renderingPath, *scene, results.lights, hasProbes,
                                  hasProbes && !probes->tetrahedra.empty());
    if (const ReflectionProbeManager* probes = GetReflectionProbeManager())
        scene->reflectionProbes = probes->GetContext();
    else
        ResetReflectionProbeBlend(scene->reflectionProbes.defaultBlend);
    // Copied into the scene, so later changes to the manager's list of records do not reach it.
    if (const LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManager())
        scene->proxyVolumes.assign(volumes->GetShadingRecords().begin(), volumes->GetShadingRecords().end());
    return scene;
}
