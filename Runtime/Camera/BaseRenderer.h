#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/Lights/LightProbeInterpolation.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Objects/PPtr.h"

class Camera;
class GameObject;
class Material;
namespace Korva
{
class Component;
}
class ShaderPropertySheet;
class SharedMaterialData;
class Transform;
struct PageAllocatorChunk;
struct RenderNode;

// Bits of the 24-bit renderer flags word.
enum RendererFlagBits : uint32_t
{
    kRendererTypeMask = 0x3F,
    kRendererCastShadowsMask = 0xC0,
    kRendererReceiveShadows = 0x100,
    kRendererMotionVectorsMask = 0xC00,
    kRendererVisible = 0x1000,
    kRendererProbeSampleSupplied = 0x2000,
    kRendererReflectionProbeMask = 0xC000,
    kRendererLightProbeShift = 16,
    kRendererLightProbeMask = 0x30000,
    kRendererFlagsMask = 0xFFFFFF,
};

// Types 0 to 8 are component renderers; 9 and above live for one frame.
enum RendererType : int32_t
{
    kRendererMesh = 1,
    kRendererSprite = 3,
    kRendererTrail = 5,
    kRendererCanvasBatchIntermediate = 9,
    kRendererTypeCount = 10,
    kFirstIntermediateRendererType = 9,
};

// What the render-node queue asks a renderer to write.
struct RenderNodeFillRequest
{
    class BaseRenderer* renderer;
    float lodFade;
    uint32_t nodeIndex;
    PageAllocatorChunk* chunk;
};

// One material of a node: the shared data with one reference that the node
// owns, or, filled in a job, that the job took once for all its nodes and
// handed to the queue (released with the queue's nodes, so as long).
struct RenderNodeMaterial
{
    SharedMaterialData* sharedData;
    int32_t renderQueue;
    uint32_t heldByQueue = 0;
};
static_assert(sizeof(RenderNodeMaterial) == 16);

struct LightProbeSample
{
    uint64_t data[2];
    float weight;
    int32_t tetrahedronIndex;
};

class RenderNodeQueue;
struct BatchDrawRecord;
// Draw callbacks get the node array, the applied pass (its vertex channels)
// and the node index with its subset, or the batch record.
using RenderNodeSingleDraw = void (*)(const RenderNode* nodes, uint32_t nodeIndex, const uint32_t* pass, uint32_t subsetIndex);
using RenderNodeBatchDraw = void (*)(const RenderNode* nodes, const BatchDrawRecord& record, const uint32_t* pass);
using RenderNodeCleanup = void (*)(RenderNodeQueue& queue, uint32_t index);

// The data block that the base fill copies into a node as one piece.
struct RendererDataBlock
{
    uint16_t staticBatchFirstSubMesh = 0;
    uint16_t staticBatchSubMeshCount = 0;
    uint32_t layeringKey = 0x80008000u;
    ShaderPropertySheet* propertyOverrides = nullptr;
    Vector4f lightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f dynamicLightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
    uint16_t lightmapIndex = 0xFFFF;
    uint16_t dynamicLightmapIndex = 0xFFFF;
    int32_t probeTetrahedronHint = -1;
    uint32_t flags = 0;
};

// Everything a render loop needs of one visible renderer, so that drawing
// never goes back to the component. Filled by jobs; owned by the queue.
struct RenderNode
{
    Matrix4x4f worldMatrix;
    // What drawing reads of every node (the batch renderer's callback and
    // sheet checks, a batch callback's per-class data), beside the world
    // matrix's translation: a node drawn touches few cache lines.
    void* perClassData;
    RenderNodeSingleDraw singleDraw;
    RenderNodeBatchDraw batchDraw;
    int32_t callbackFlags;
    uint32_t propertySheetHash;
    uint32_t propertySheetLayoutHash;
    float lodFade;
    AABB worldBounds;
    RendererDataBlock data;
    // What the lists, sorts and the queue's clear read beside the data
    // block, next to it: each of those walks touches fewer lines of a node.
    int32_t transformType;
    int32_t materialCount;
    RenderNodeMaterial* materials;
    float sortBias;
    int32_t perClassValue;
    RenderNodeCleanup cleanup;
    int32_t rendererInstanceID;
    int32_t nodeKind;
    int32_t layer;
    int16_t proxyVolumeIndex;
    uint16_t canvasBatchOrder;
    int16_t anchorProbeSlot;
    int16_t anchorImportance;
    AABB probeBounds;
    LightProbeSample lightProbeSample;
    RenderNodeSingleDraw customSingleDraw;
    class BaseRenderer* renderer;
    // Read by motion vectors and few others: kept past what the lists and
    // draws read, so that a node's hot fields share fewer cache lines.
    Matrix4x4f previousWorldMatrix;
    AABB localBounds;

    // Clears the probe usages and points at no proxy volume or anchor probe.
    static void ResetLighting(RenderNode& node);
    // No per-class data, callbacks or callback flags: a class fill sets them.
    static void ClearClassData(RenderNode& node);
};

// The light-probe data of a frame that the lighting fill reads; no scene has
// light probes yet.
struct LightProbeSnapshot
{
    bool hasProbes = false;
    LightProbeContext context;
};

// The scene's probes as this frame's node fills read them: refreshed on the
// main thread before the fill jobs are scheduled.
const LightProbeSnapshot& GetFrameLightProbeSnapshot();
void RefreshFrameLightProbeSnapshot();

// Everything that draws in the scene. Component renderers carry it as their
// second base; intermediate renderers live for one frame.
class BaseRenderer
{
public:
    explicit BaseRenderer(int32_t type);
    virtual ~BaseRenderer();

    virtual uint32_t FillRenderNode(RenderNode* nodes, const RenderNodeFillRequest& request);
    virtual void InvokeWillRenderCallbacks();
    // The visibility bit shares its word with the type bits, which culling
    // jobs still read while the main thread is told of visible renderers.
    virtual void RendererBecameVisible() { std::atomic_ref<uint32_t>(m_Data.flags).fetch_or(kRendererVisible, std::memory_order_relaxed); }
    virtual void RendererBecameInvisible()
    {
        std::atomic_ref<uint32_t>(m_Data.flags).fetch_and(~uint32_t(kRendererVisible), std::memory_order_relaxed);
    }
    virtual int32_t GetLayer() const = 0;
    virtual int32_t GetMaterialCount() const = 0;
    virtual InstanceID GetMaterial(int32_t index) const = 0;
    virtual int32_t GetSubsetIndex(int32_t materialIndex) const { return materialIndex; }
    virtual InstanceID GetStaticBatchMeshID() const { return 0; }
    virtual void UpdatePreviousFrameMatrix() { m_PreviousWorldMatrix = m_WorldMatrix; }
    virtual void UpdateTransformInfo() = 0;

    static void FillRenderNodeBase(BaseRenderer& renderer, RenderNode& node, float lodFade);
    // With the layer the renderer's scene node holds: no call through the
    // renderer to its game object.
    static void FillRenderNodeBase(BaseRenderer& renderer, RenderNode& node, float lodFade, int32_t layer);
    static void FillNodeLightProbes(BaseRenderer& renderer, const LightProbeSnapshot& snapshot, RenderNode& node);
    static bool FillNodeMaterials(BaseRenderer& renderer, PageAllocatorChunk& chunk, RenderNode& node);
    // Never loads nor builds: false sends the node to the main thread.
    static bool FillNodeMaterialsWithOverride(BaseRenderer& renderer, PageAllocatorChunk& chunk, RenderNode& node);

    // Refreshes a dirty transform first.
    const AABB& GetWorldAABB();
    const AABB& GetLocalAABB()
    {
        GetWorldAABB();
        return m_LocalBounds;
    }

    int32_t GetRendererType() const
    {
        return int32_t(std::atomic_ref<uint32_t>(const_cast<uint32_t&>(m_Data.flags)).load(std::memory_order_relaxed) & kRendererTypeMask);
    }
    uint32_t GetRendererFlags() const { return m_Data.flags; }
    void SetRendererFlags(uint32_t flags) { m_Data.flags = flags & kRendererFlagsMask; }
    bool CastsShadows() const { return (m_Data.flags & kRendererCastShadowsMask) != 0; }
    RendererDataBlock& GetData() { return m_Data; }
    const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    const Matrix4x4f& GetPreviousWorldMatrix() const { return m_PreviousWorldMatrix; }
    void SetTransformDirty() { m_TransformDirty = true; }
    void SetBoundsDirty() { m_BoundsDirty = true; }
    void SetProbeAnchor(const PPtr<Transform>& anchor) { m_ProbeAnchor = anchor; }
    const PPtr<GameObject>& GetLightProbeVolumeOverride() const { return m_LightProbeVolumeOverride; }
    void SetLightProbeVolumeOverride(const PPtr<GameObject>& volume) { m_LightProbeVolumeOverride = volume; }
    // The instance identifier of the owning component: types 0 to 8 only.
    InstanceID GetOwnerInstanceID() const;
    // The owning component's game object, null for an intermediate renderer.
    GameObject* GetOwnerGameObject() const;

protected:
    // A component renderer names itself as the owner when it is made.
    void SetOwnerComponent(const Korva::Component& owner) { m_OwnerComponent = &owner; }

    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_PreviousWorldMatrix;
    AABB m_WorldBounds;
    AABB m_LocalBounds;
    int32_t m_TransformType = 0;
    RendererDataBlock m_Data;
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;
    PPtr<GameObject> m_LightProbeVolumeOverride;
    PPtr<Transform> m_ProbeAnchor;

private:
    // Kept so that node fills in jobs read the owner without a cross-cast on
    // every fill; null for intermediate and test renderers.
    const Korva::Component* m_OwnerComponent = nullptr;
};

// The job-safe material fill, telling a node that must go to the main
// thread from one whose node-data request the allocator refused.
enum NodeMaterialsResult
{
    kNodeMaterialsFilled,
    kNodeMaterialsDeferred,
    kNodeMaterialsRefused,
};
// The materials one fill job has looked up by instance ID, so that the many
// renderers sharing a material resolve it once per job rather than once per
// node; direct-mapped, a collision only looks up again. Local to a job: an
// object can only be destroyed between the frame's fills.
// Given a list to hold them, the lookups also take each material's shared
// data reference once for the job's nodes (an atomic operation a material,
// not a node): the list owns them and the queue releases them with its nodes.
class NodeMaterialLookups
{
public:
    explicit NodeMaterialLookups(dynamic_array<SharedMaterialData*>* held = nullptr) : m_Held(held) {}
    // The material of the ID, null when it names none.
    Material* Find(InstanceID id);
    // The shared data of the ID's material with a reference the held list
    // owns; null when it names none or its data is not ready. Without a held
    // list, null: the node takes its own.
    SharedMaterialData* AcquireHeld(InstanceID id, Material& material);
    bool HoldsReferences() const { return m_Held != nullptr; }

private:
    static constexpr uint32_t kSlots = 32;
    static uint32_t SlotOf(InstanceID id) { return (uint32_t(id) * 2654435761u) >> 27; }
    InstanceID m_IDs[kSlots] = {};
    Material* m_Materials[kSlots] = {};
    SharedMaterialData* m_Shared[kSlots] = {};
    dynamic_array<SharedMaterialData*>* m_Held;
};
// Drops the references the node entries own (not those the queue holds).
void ReleaseNodeMaterials(RenderNodeMaterial* materials, int32_t count);
NodeMaterialsResult FillNodeMaterialsInJob(BaseRenderer& renderer, PageAllocatorChunk& chunk, RenderNode& node,
                                           NodeMaterialLookups* lookups = nullptr);

// The will-render array of a renderer type (0 to 9).
WillRenderCallbackArray& GetWillRenderCallbacks(int32_t type);

// The per-node data of a chunk, 8-byte aligned; null (after the page
// allocator's message) when the allocator is exhausted.
void* AllocateRenderNodeData(PageAllocatorChunk& chunk, uint32_t size);
