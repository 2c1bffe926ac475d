/*
 * Turns a renderer into a render node: copies its transform, bounds and data block, chooses its
 * probe lighting, and gathers its materials' shared data in memory cut from a page chunk.
 * FillRenderNode runs these steps in that order and undoes the property sheet reference when the
 * materials fail. There are two material fills: one replaces a missing material by the default
 * one, the other only tries to acquire and hands the node back as deferred. The fills started by
 * FillRenderNode read a light probe snapshot shared by the frame, so it has to be refreshed before
 * them.
 */
#include "Runtime/Camera/BaseRenderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LightRegistries.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr uint32_t kBaseRendererNodeChunkSize = 32768;

WillRenderCallbackArray& WillRenderArray(int32_t type)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    WillRenderCallbackArray* arrays[kRendererTypeCount] = {
        &callbacks.willRenderType0, &callbacks.willRenderType1, &callbacks.willRenderType2, &callbacks.willRenderType3,
        &callbacks.willRenderType4, &callbacks.willRenderType5, &callbacks.willRenderType6, &callbacks.willRenderType7,
        &callbacks.willRenderType8, &callbacks.willRenderType9};
    // The type is used as an index without a check, so it must lie in 0 to kRendererTypeCount - 1.
    return *arrays[type];
}
} // namespace

// Skips entries marked heldByQueue: their reference belongs to the list that NodeMaterialLookups
// fills, and releasing it here would drop it twice. The count may be smaller than the node's, so
// that a fill that stops at entry i can release just the entries before it.
void ReleaseNodeMaterials(RenderNodeMaterial* materials, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (materials[i].heldByQueue == 0)
            materials[i].sharedData->Release();
    }
}

WillRenderCallbackArray& GetWillRenderCallbacks(int32_t type)
{
    return WillRenderArray(type);
}

// Clears the two probe modes and leaves the other flag bits alone. FillNodeLightProbes reads a
// proxyVolumeIndex of -1 as no volume.
void RenderNode::ResetLighting(RenderNode& node)
{
    node.data.flags &= ~uint32_t(kRendererReflectionProbeMask | kRendererLightProbeMask);
    node.proxyVolumeIndex = -1;
    node.anchorProbeSlot = -1;
}

// Node slots are reused without being cleared, and the base fill does not set these pointers.
// Without this call a node could keep the draw or cleanup functions of whatever used the slot
// before.
void RenderNode::ClearClassData(RenderNode& node)
{
    node.callbackFlags = 0;
    node.perClassData = nullptr;
    node.singleDraw = nullptr;
    node.customSingleDraw = nullptr;
    node.batchDraw = nullptr;
    node.cleanup = nullptr;
}

BaseRenderer::BaseRenderer(int32_t type)
{
    m_WorldMatrix.SetIdentity();
    m_PreviousWorldMatrix.SetIdentity();
    m_WorldBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    m_LocalBounds = m_WorldBounds;
    // The mask keeps a type value from spilling into the other flag bits.
    m_Data.flags = (uint32_t(type) & kRendererTypeMask) | 0x540u;
}

BaseRenderer::~BaseRenderer() = default;

// Recomputes only when one of the flags is set. One update serves both, and both are cleared after
// it, so repeated calls return the stored bounds.
const AABB& BaseRenderer::GetWorldAABB()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_WorldBounds;
}

InstanceID BaseRenderer::GetOwnerInstanceID() const
{
    const Korva::Component* component = m_OwnerComponent;
    return component != nullptr ? component->GetInstanceID() : 0;
}

GameObject* BaseRenderer::GetOwnerGameObject() const
{
    const Korva::Component* component = m_OwnerComponent;
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}

void BaseRenderer::FillRenderNodeBase(BaseRenderer& renderer, RenderNode& node, float lodFade)
{
    FillRenderNodeBase(renderer, node, lodFade, renderer.GetLayer());
}

void BaseRenderer::FillRenderNodeBase(BaseRenderer& renderer, RenderNode& node, float lodFade, int32_t layer)
{
    // New node slots are not cleared before the fills: what a class fill may
    // leave of the lighting (with the padding before the probe sample) starts
    // empty here, so a node's bytes never depend on what the slot held.
    static_assert(std::is_standard_layout_v<RenderNode>);
    // offsetof needs a standard-layout type, hence the assertion above. The clearing has to stay
    // ahead of the assignments below, or it could wipe fields already written.
    constexpr size_t kLightingFirst = offsetof(RenderNode, anchorImportance);
    constexpr size_t kLightingEnd = offsetof(RenderNode, lightProbeSample) + sizeof(LightProbeSample);
    std::memset(reinterpret_cast<unsigned char*>(&node) + kLightingFirst, 0, kLightingEnd - kLightingFirst);
    node.perClassValue = 0;
    node.canvasBatchOrder = 0;
    node.sortBias = 0.0f;
    node.proxyVolumeIndex = -1;
    node.anchorProbeSlot = -1;
    node.callbackFlags = 0;
    node.worldMatrix = renderer.m_WorldMatrix;
    node.previousWorldMatrix = renderer.m_PreviousWorldMatrix;
    node.transformType = renderer.m_TransformType;
    node.worldBounds = renderer.m_WorldBounds;
    node.localBounds = renderer.m_LocalBounds;
    // A raw copy takes the propertyOverrides pointer along without counting it, so the AddRef
    // below must follow for the node to have a reference of its own.
    std::memcpy(&node.data, &renderer.m_Data, sizeof(RendererDataBlock));
    if (ShaderPropertySheet* sheet = node.data.propertyOverrides)
    {
        sheet->AddRef();
        node.propertySheetHash = sheet->GetHash();
        node.propertySheetLayoutHash = sheet->GetLayoutHash();
    }
    else
    {
        node.propertySheetHash = 0;
        node.propertySheetLayoutHash = 0;
    }
    node.nodeKind = 0;
    node.lodFade = lodFade;
    node.layer = layer;
    node.rendererInstanceID = renderer.GetOwnerInstanceID();
    // A plain pointer without a reference: it is valid only as long as the renderer exists.
    node.renderer = &renderer;
}

// The anchor moves the bounds used to choose reflection probes, or forces
// the probe on its game object.
void BaseRenderer::FillNodeLightProbes(BaseRenderer& renderer, const LightProbeSnapshot& snapshot, RenderNode& node)
{
    const Transform* anchor = renderer.m_ProbeAnchor;
    // Must come before the interpolation below, which samples at the centre of node.probeBounds.
    ResolveReflectionProbeAnchor(anchor, renderer.m_WorldBounds, node.probeBounds, node.anchorProbeSlot, node.anchorImportance);
    node.proxyVolumeIndex = GetProxyVolumeIndex(GetLightProbeProxyVolumeManager(), renderer);
    uint32_t mode = (node.data.flags & kRendererLightProbeMask) >> kRendererLightProbeShift;
    // Mode 2 without a proxy volume becomes mode 1, in the node only; the renderer keeps its
    // setting. Mode 1, and mode 2 with a volume, go on to the sampling unchanged. Modes 0 and 3
    // return with the zeroed sample that the base fill left.
    if (node.proxyVolumeIndex == -1 && mode == 2)
    {
        mode = 1;
        node.data.flags = (node.data.flags & ~uint32_t(kRendererLightProbeMask)) | (1u << kRendererLightProbeShift);
    }
    else if (mode == 0 || mode == 3)
        return;
    // With this flag nothing is interpolated: the node gets an empty sample that carries the
    // renderer's stored index.
    if ((node.data.flags & kRendererProbeSampleSupplied) != 0)
    {
        node.lightProbeSample = LightProbeSample{};
        node.lightProbeSample.tetrahedronIndex = renderer.m_Data.probeTetrahedronHint;
        return;
    }
    if (!snapshot.hasProbes || (snapshot.context.flags & 2) == 0)
    {
        node.lightProbeSample.tetrahedronIndex = -1;
        return;
    }
    // Each renderer has one node per cull, so its hint is this job's alone.
    LightProbeInterpolationSample sample;
    // Starts from the cell found last time. The resulting cell is written back below as the next
    // hint.
    InterpolateLightProbes(snapshot.context, node.probeBounds.m_Center, renderer.m_Data.probeTetrahedronHint, sample);
    std::memcpy(node.lightProbeSample.data, &sample.weights, sizeof(sample.weights));
    node.lightProbeSample.weight = sample.t;
    node.lightProbeSample.tetrahedronIndex = sample.cell;
    renderer.m_Data.probeTetrahedronHint = sample.cell;
}

namespace
{
LightProbeSnapshot s_FrameLightProbes;
} // namespace

const LightProbeSnapshot& GetFrameLightProbeSnapshot()
{
    return s_FrameLightProbes;
}

// The context comes first, because hasProbes is read from its flags. Nothing locks the snapshot,
// and GetFrameLightProbeSnapshot returns a reference to it, so no fill may be reading it during
// this call.
void RefreshFrameLightProbeSnapshot()
{
    InitLightProbeContext(s_FrameLightProbes.context);
    s_FrameLightProbes.hasProbes = (s_FrameLightProbes.context.flags & 1) != 0;
}

// Cuts pieces from the chunk's block by advancing m_Used; single pieces are not freed. Sizes are
// rounded up to a multiple of 8, so 20 bytes take 24 and the next piece starts aligned to 8 within
// the block. Returns null when the allocator refuses a block.
void* AllocateRenderNodeData(PageAllocatorChunk& chunk, uint32_t size)
{
    size = (size + 7u) & ~7u;
    if (chunk.m_Block == nullptr || chunk.m_Used + size > chunk.m_Capacity)
    {
        // A chunk the allocator refused (it logged then) asks no more.
        if (chunk.m_Block == nullptr && chunk.m_Used > chunk.m_Capacity)
            return nullptr;
        // A request above 32768 bytes gets a block of its own size; a smaller one gets the full
        // 32768, which later pieces share.
        chunk.Reset(std::max(size, kBaseRendererNodeChunkSize));
        if (chunk.m_Block == nullptr)
        {
            // Marks the refusal. With no block and a capacity of 0, a used count of 1 meets the
            // test above and later calls return null at once. A fresh chunk has 0 used, fails that
            // test and does ask the allocator.
            chunk.m_Used = 1;
            return nullptr;
        }
    }
    void* result = static_cast<uint8_t*>(chunk.m_Block) + chunk.m_Used;
    chunk.m_Used += size;
    return result;
}

namespace
{
// Steps 1 and 2 of both material fills; false when the chunk was refused.
bool BeginNodeMaterials(BaseRenderer& renderer, PageAllocatorChunk& chunk, RenderNode& node, int32_t& count)
{
    // A count below 1 is a success with null materials: the callers' loops then run zero times.
    // The node stores a negative count as 0.
    count = renderer.GetMaterialCount();
    node.materialCount = std::max(count, 0);
    node.materials = nullptr;
    if (count < 1)
        return true;
    node.materials = static_cast<RenderNodeMaterial*>(AllocateRenderNodeData(chunk, uint32_t(count) * sizeof(RenderNodeMaterial)));
    if (node.materials == nullptr)
    {
        node.materialCount = 0;
        return false;
    }
    return true;
}

// A fill that gives up returns its entries when they are the chunk's last
// piece, so a node sent to the main thread does not take its memory twice.
void ReturnNodeMaterials(PageAllocatorChunk& chunk, RenderNode& node, int32_t count)
{
    // Repeats the rounding of AllocateRenderNodeData, so that the end of the entries can be
    // compared with the end of the used part. If another piece was cut after them, the ends differ
    // and the bytes stay in use.
    const uint32_t size = (uint32_t(count) * sizeof(RenderNodeMaterial) + 7u) & ~7u;
    if (chunk.m_Block != nullptr &&
        reinterpret_cast<uint8_t*>(node.materials) + size == static_cast<uint8_t*>(chunk.m_Block) + chunk.m_Used)
        chunk.m_Used -= size;
    node.materialCount = 0;
    node.materials = nullptr;
}

bool AcquireDefaultMaterialEntry(RenderNodeMaterial& entry)
{
    Material* fallback = GetDefaultMaterial();
    entry.sharedData = fallback != nullptr ? fallback->AcquireSharedMaterialData() : nullptr;
    entry.renderQueue = -1;
    entry.heldByQueue = 0;
    return entry.sharedData != nullptr;
}
} // namespace

// A refused chunk fails the fill (the caller then drops the node's sheet
// reference): writing entries through null would corrupt memory.
bool BaseRenderer::FillNodeMaterials(BaseRenderer& renderer, PageAllocatorChunk& chunk, RenderNode& node)
{
    int32_t count = 0;
    if (!BeginNodeMaterials(renderer, chunk, node, count))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        RenderNodeMaterial& entry = node.materials[i];
        Material* material = PPtr<Material>(renderer.GetMaterial(i));
        if (material != nullptr)
        {
            entry.sharedData = material->AcquireSharedMaterialData();
            entry.renderQueue = material->GetCustomRenderQueue();
            entry.heldByQueue = 0;
        }
        // Also covers a material that exists but gave no shared data: the default entry then
        // overwrites the fields just written.
        if (material == nullptr || entry.sharedData == nullptr)
        {
            if (!AcquireDefaultMaterialEntry(entry))
            {
                // Entry i holds no reference, so only those before it are released. This has to
                // precede ReturnNodeMaterials, which sets node.materials to null.
                ReleaseNodeMaterials(node.materials, i);
                ReturnNodeMaterials(chunk, node, count);
                return false;
            }
        }
    }
    return true;
}

// Takes the job fill without lookups, so each entry has its own reference, and reports both a
// deferred and a refused fill as false.
bool BaseRenderer::FillNodeMaterialsWithOverride(BaseRenderer& renderer, PageAllocatorChunk& chunk, RenderNode& node)
{
    return FillNodeMaterialsInJob(renderer, chunk, node) == kNodeMaterialsFilled;
}

namespace
{
// Gives null for ID 0, for an ID with no object and for an object that is not a Material; the type
// check is what makes the cast valid.
Material* LookUpMaterial(InstanceID id)
{
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    return object != nullptr && object->IsDerivedFrom(Material::GetClassRecordStatic()) ? static_cast<Material*>(object) : nullptr;
}
} // namespace

// A small cache with one slot per hash: an ID that maps to a taken slot replaces the earlier one.
// A null result is stored too, so a missing material is looked up once while it keeps its slot.
Material* NodeMaterialLookups::Find(InstanceID id)
{
    if (id == 0)
        return nullptr;
    const uint32_t slot = SlotOf(id);
    if (m_IDs[slot] != id)
    {
        m_IDs[slot] = id;
        m_Materials[slot] = LookUpMaterial(id);
        // Must be reset with the ID, or AcquireHeld would hand out the previous material's shared
        // data. No reference is lost, because m_Held still lists it.
        m_Shared[slot] = nullptr;
    }
    return m_Materials[slot];
}

// Call it directly after Find with the same ID, since it trusts the slot to be that ID's. The
// first success acquires one reference and lists it in m_Held; later nodes reuse the pointer
// without counting. If another ID took the slot meanwhile, the data is acquired and listed again,
// one list entry per reference. A failed attempt is not remembered and is tried again.
SharedMaterialData* NodeMaterialLookups::AcquireHeld(InstanceID id, Material& material)
{
    if (m_Held == nullptr)
        return nullptr;
    // Find has just filled the ID's slot.
    SharedMaterialData*& shared = m_Shared[SlotOf(id)];
    if (shared == nullptr)
    {
        shared = material.TryAcquireSharedMaterialData();
        if (shared != nullptr)
            m_Held->push_back(shared);
    }
    return shared;
}

// Refused means that the chunk gave no memory; deferred means that some entry's shared data could
// not be had here. Only ID 0 takes the default material: an ID that finds no material defers the
// node, where FillNodeMaterials would use the default.
NodeMaterialsResult FillNodeMaterialsInJob(BaseRenderer& renderer, PageAllocatorChunk& chunk, RenderNode& node,
                                           NodeMaterialLookups* lookups)
{
    int32_t count = 0;
    if (!BeginNodeMaterials(renderer, chunk, node, count))
        return kNodeMaterialsRefused;
    for (int32_t i = 0; i < count; ++i)
    {
        RenderNodeMaterial& entry = node.materials[i];
        const InstanceID id = renderer.GetMaterial(i);
        Material* material = lookups != nullptr ? lookups->Find(id) : LookUpMaterial(id);
        entry.heldByQueue = 0;
        if (material != nullptr)
        {
            if (lookups != nullptr && lookups->HoldsReferences())
            {
                entry.sharedData = lookups->AcquireHeld(id, *material);
                entry.heldByQueue = 1;
            }
            else
                entry.sharedData = material->TryAcquireSharedMaterialData();
            entry.renderQueue = material->GetCustomRenderQueue();
        }
        else if (id == 0)
        {
            // The default material bypasses the lookups, so this entry has its own reference and
            // heldByQueue stays 0.
            Material* fallback = GetDefaultMaterial();
            entry.sharedData = fallback != nullptr ? fallback->TryAcquireSharedMaterialData() : nullptr;
            entry.renderQueue = -1;
        }
        else
            entry.sharedData = nullptr;
        if (entry.sharedData == nullptr)
        {
            ReleaseNodeMaterials(node.materials, i);
            ReturnNodeMaterials(chunk, node, count);
            return kNodeMaterialsDeferred;
        }
    }
    return kNodeMaterialsFilled;
}

// Returns the node's index, or 4294967295 (-1 as unsigned) when the materials could not be filled.
uint32_t BaseRenderer::FillRenderNode(RenderNode* nodes, const RenderNodeFillRequest& request)
{
    // Called for its side effect: it brings the matrices and bounds up to date before the base
    // fill copies them.
    GetWorldAABB();
    RenderNode& node = nodes[request.nodeIndex];
    FillRenderNodeBase(*this, node, request.lodFade);
    FillNodeLightProbes(*this, GetFrameLightProbeSnapshot(), node);
    if (!FillNodeMaterials(*this, *request.chunk, node))
    {
        // The base fill added this reference. A failed node is not handed on, so it is given back
        // here.
        if (node.data.propertyOverrides != nullptr)
            node.data.propertyOverrides->Release();
        return uint32_t(-1);
    }
    RenderNode::ClearClassData(node);
    return request.nodeIndex;
}

void BaseRenderer::InvokeWillRenderCallbacks()
{
    Camera* camera = GetRenderManagerPtr() != nullptr ? GetRenderManager().GetCurrentCamera() : nullptr;
    Matrix4x4f matrix;
    matrix.SetIdentity();
    if (camera == nullptr)
        return;
    matrix = camera->GetWorldToCameraMatrix();
    BaseRenderer* self = this;
    // Passes a list of one. The list and the matrix are locals of this call, so a callback must
    // not keep pointers to them.
    WillRenderArray(GetRendererType()).Invoke(&self, 1, *camera, matrix);
}
