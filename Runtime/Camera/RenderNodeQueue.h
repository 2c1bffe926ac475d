#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Lights/LightProbeProxyVolumes.h"
#include "Runtime/Camera/Probes/ReflectionProbes.h"
#include "Runtime/Camera/Lights/PerObjectLights.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

struct RenderNodeJobHeader;

enum RenderNodeQueueFlags : uint32_t
{
    kRenderNodeAppendProjectors = 0x1,
    kRenderNodeFillLighting = 0x2,
    kRenderNodeShadowCastersOnly = 0x4,
};

struct RenderNodeDeferredPosition
{
    int32_t listIndex;
    int32_t position;
};

// What a per-type fill receives: it handles the run of positions from
// position on whose renderers share its type, advancing position for each and
// outputIndex for each node it writes.
struct RenderNodeFillContext
{
    RenderNode* nodes;
    uint32_t outputIndex;
    int32_t listIndex;
    uint32_t position;
    PageAllocatorChunk* chunk;
    const int32_t* visibleIndices;
    uint32_t end;
    CullingNodeListView list;
    dynamic_array<RenderNodeDeferredPosition>* deferred;
    RenderNodeJobHeader* header;
    // The fill job's material lookups; null on the main thread.
    NodeMaterialLookups* materialLookups;
};

// The preparation's flags (RenderNodeQueueFlags), for the per-type fills.
uint32_t GetRenderNodeFillFlags(const RenderNodeFillContext& context);
// The LOD fade value of a node the context's cull saw, for the per-type fills.
float GetRenderNodeLODFade(const RenderNodeFillContext& context, const SceneNode& node);

using RenderNodeFillFunc = void (*)(RenderNodeFillContext& context, void* typeData);
using RenderNodeCreateDataFunc = void* (*)();
using RenderNodeDestroyDataFunc = void (*)(void* data);

struct RenderNodeTypeCallbacks
{
    RenderNodeCreateDataFunc createData = nullptr;
    RenderNodeDestroyDataFunc destroyData = nullptr;
    RenderNodeFillFunc mainThreadFill = nullptr;
    RenderNodeFillFunc jobFill = nullptr;
};

constexpr int32_t kRenderNodeTypeCallbackCount = 16;

// Renderer modules register at start-up; a type with a main-thread fill must
// register a job fill too. Types without one are filled through
// BaseRenderer::FillRenderNode on the calling thread.
void RegisterRenderNodeTypeCallbacks(int32_t type, RenderNodeFillFunc mainThreadFill, RenderNodeFillFunc jobFill,
                                     RenderNodeCreateDataFunc createData = nullptr, RenderNodeDestroyDataFunc destroyData = nullptr);
const RenderNodeTypeCallbacks& GetRenderNodeTypeCallbacks(int32_t type);

// The render nodes of one camera's (or one light's) visible renderers, filled
// by jobs and owned until Clear. Per-node data lives in page chunks.
class RenderNodeQueue
{
public:
    explicit RenderNodeQueue(MemoryLabel label = MemLabel::TempJobAlloc);
    ~RenderNodeQueue();
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    bool Prepare(CullResults& results, uint32_t flags);
    static RenderNodeJobHeader* PrepareJobs(RenderNodeQueue& queue, const CullingNodeListView* lists, const IndexList* visible,
                                            const LODVisibilityArray* lodVisibility, uint32_t flags);
    static bool CompleteJobs(RenderNodeJobHeader* header);
    static void DeferNode(RenderNodeFillContext& context);
    void Clear();
    // Appends count nodes for a caller that fills them itself (command
    // buffers); the index of the first.
    uint32_t ReserveNodes(uint32_t count);
    // For callers that fill the nodes themselves (tests, benchmarks): the
    // first count nodes are renderer nodes.
    void SetRendererNodeCount(int32_t count) { m_RendererNodeCount = count; }
    // After the renderer nodes: one node for each registered projector that
    // has receivers, in queue-position order.
    void AppendProjectorNodes(PageAllocatorChunk& chunk);

    RenderNode* GetNodes() { return m_Nodes.data(); }
    const RenderNode& GetNode(size_t index) const { return m_Nodes[index]; }
    size_t size() const { return m_Nodes.size(); }
    int32_t GetRendererNodeCount() const { return m_RendererNodeCount; }
    int32_t GetProjectorNodeCount() const { return m_ProjectorNodeCount; }
    PageAllocator& GetNodeDataAllocator() { return m_NodeData; }

private:
    friend struct RenderNodeQueueJobs;
    dynamic_array<RenderNode> m_Nodes;
    PageAllocator m_NodeData;
    // The fill jobs' material references, which their nodes share.
    dynamic_array<SharedMaterialData*> m_HeldMaterials;
    int32_t m_RendererNodeCount = 0;
    int32_t m_ProjectorNodeCount = 0;
    MemoryLabel m_Label;
};

// What a camera's render hands to the render loop and its jobs: its node
// queue, the lights and the probe records.
class SharedRendererScene : public ThreadSharedObject
{
public:
    explicit SharedRendererScene(MemoryLabel label = MemLabel::TempJobAlloc);
    ~SharedRendererScene() override;

    RenderNodeQueue queue;
    RenderNodeQueue loopQueue;
    // The camera's lights and, per renderer node, the ones that reach it:
    // node i's list runs from offsets[i] to offsets[i + 1] (low 31 bits).
    CulledLightSet lights;
    dynamic_array<PerObjectLightEntry> perObjectLights{MemLabel::TempJobAlloc};
    dynamic_array<uint32_t> perObjectLightOffsets{MemLabel::TempJobAlloc};
    JobFence perObjectLightFence;
    // This frame's light probe proxy volume records, index = volume index.
    dynamic_array<ProxyVolumeShadingRecord> proxyVolumes{MemLabel::TempJobAlloc};
    // The reflection-probe arrays and default record as the camera began.
    ReflectionProbeContext reflectionProbes;
};

// The camera's package for these results, made and prepared on first use.
SharedRendererScene* CreateSharedRendererScene(CullResults& results);
