/*
 * Connects a renderer to its mesh and turns visible renderers into render nodes. Serialized ids
 * are resolved to cached mesh pointers, and the renderer registers as a user of those meshes so
 * that change and delete messages reach it. Changes only mark the transform and bounds dirty; the
 * preparation pass brings them up to date. FillRenderNode fills one node, while Prepare walks a
 * visible list either on the main thread, where it may upload and update, or in a job, where it
 * defers dirty renderers. Both paths store a mesh data record whose references the node's cleanup
 * gives back.
 */
#include "Runtime/Renderers/MeshRenderer.h"

#include <algorithm>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Renderers/MeshNodeDraws.h"
#include "Runtime/Renderers/PendingReferences.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"

KORVA_IMPLEMENT_OBJECT_CLASS(MeshRenderer)

namespace
{
void OnMeshRendererMeshModified(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->DidModifyMesh();
}

void OnMeshRendererMeshDeleted(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->DidDeleteMesh();
}

// Gives null for id 0, for an object that cannot be found and for one that is not a Mesh, so a
// wrongly typed reference behaves like no mesh at all.
Mesh* ResolveMesh(InstanceID id)
{
    if (id == 0)
        return nullptr;
    Object* object = PPtr<Object>(id);
    return object != nullptr && object->IsDerivedFrom(Mesh::GetClassRecordStatic()) ? static_cast<Mesh*>(object) : nullptr;
}

// A null mesh counts as not dirty, which lets callers pass the optional additional streams without
// a test of their own.
bool IsMeshDirty(const Mesh* mesh)
{
    return mesh != nullptr && (mesh->GetMeshFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty)) != 0;
}

} // namespace

MeshRenderer::MeshRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(label, mode, kMeshRendererType), m_CachedMesh(nullptr), m_CachedAdditionalStreams(nullptr), m_MeshFlags(0),
      m_MeshUserNode(this), m_AdditionalStreamsUserNode(this), m_Mesh(0)
{
}

MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<MeshRenderer>::Get());
    MessageHandler& messages = GetMessageHandler();
    // A change of bounds and a change of mesh data run the same handler, as either one makes the
    // cached bounds stale.
    messages.RegisterMessageCallback(GetClassRecordStatic(), kOnDidModifyMeshBounds, &OnMeshRendererMeshModified, nullptr);
    messages.RegisterMessageCallback(GetClassRecordStatic(), kOnDidModifyMesh, &OnMeshRendererMeshModified, nullptr);
    messages.RegisterMessageCallback(GetClassRecordStatic(), kOnDidModifyMeshDelete, &OnMeshRendererMeshDeleted, nullptr);
    // Both versions of Prepare are registered for this renderer type, one for the main thread and
    // one for jobs.
    RegisterRenderNodeTypeCallbacks(kRendererMesh, &MeshRenderer::PrepareNodes, &MeshRenderer::PrepareNodesJob);
}

void MeshRenderer::CleanupClassParts()
{
    RegisterRenderNodeTypeCallbacks(kRendererMesh, nullptr, nullptr);
    UnregisterObjectTransferFunctions(kClassID);
}

void MeshRenderer::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeAfterLoad(mode);
    // The mesh ids have their loaded values by now, so this is where they become pointers.
    UpdateCachedMesh();
}

void MeshRenderer::CleanupBeforeDestroy()
{
    // The user nodes are members of this renderer. They leave the meshes' lists first, or a mesh
    // would keep links into a destroyed object.
    m_MeshUserNode.Unlink();
    m_AdditionalStreamsUserNode.Unlink();
    Renderer::CleanupBeforeDestroy();
}

void MeshRenderer::SetSharedMesh(InstanceID mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = ResolveMesh(m_Mesh);
    if (mesh != m_CachedMesh)
    {
        // Static batch data describes submeshes of the previous mesh, so it is cleared when that
        // mesh is replaced. On the first resolve after loading there is no previous mesh, and the
        // loaded batch data is kept.
        if (m_CachedMesh != nullptr)
            ClearStaticBatchInfo();
        m_CachedMesh = mesh;
        m_TransformDirty = true;
        SetBoundsDirty();
        // The node leaves the old mesh's list before it joins the new one, since one node serves
        // for whichever mesh is current.
        m_MeshUserNode.Unlink();
        if (mesh != nullptr)
            mesh->AddUser(m_MeshUserNode);
    }
    // Additional streams are tracked separately: a change here swaps the user node but does not
    // touch bounds or static batch data.
    Mesh* additional = ResolveMesh(m_AdditionalVertexStreams.instanceID);
    if (additional != m_CachedAdditionalStreams)
    {
        m_CachedAdditionalStreams = additional;
        m_AdditionalStreamsUserNode.Unlink();
        if (additional != nullptr)
            additional->AddUser(m_AdditionalStreamsUserNode);
    }
}

void MeshRenderer::DidModifyMesh()
{
    m_TransformDirty = true;
    SetBoundsDirty();
}

void MeshRenderer::DidDeleteMesh()
{
    // The pointers are dropped while m_Mesh keeps its id. With no cached mesh, FillRenderNode
    // returns -1 and Prepare passes the renderer over.
    m_CachedMesh = nullptr;
    m_CachedAdditionalStreams = nullptr;
}

void MeshRenderer::UpdateLocalAABB()
{
    if (m_CachedMesh == nullptr)
    {
        m_LocalBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    const int32_t count = m_Data.staticBatchSubMeshCount;
    if (count == 0)
    {
        m_LocalBounds = m_CachedMesh->GetLocalAABB();
        return;
    }
    // A static batch bounds its own submeshes of the combined mesh only;
    // submeshes past the mesh's count are left out.
    const int32_t first = m_Data.staticBatchFirstSubMesh;
    // With first 4, count 3 and a mesh of 6 submeshes, last is 6 and the box covers submeshes 4
    // and 5. With first 6 the range is empty and the box becomes zero.
    const int32_t last = std::min(first + count, m_CachedMesh->GetSubMeshCount());
    if (first >= last)
    {
        m_LocalBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    // The union starts from a real submesh box and not from zero, which would pull the origin into
    // the bounds.
    const AABB& firstBox = m_CachedMesh->GetSubMesh(first).localAABB;
    Vector3f low = firstBox.GetMin();
    Vector3f high = firstBox.GetMax();
    for (int32_t sub = first + 1; sub < last; ++sub)
    {
        const AABB& box = m_CachedMesh->GetSubMesh(sub).localAABB;
        const Vector3f boxLow = box.GetMin();
        const Vector3f boxHigh = box.GetMax();
        low = Vector3f(std::min(low.x, boxLow.x), std::min(low.y, boxLow.y), std::min(low.z, boxLow.z));
        high = Vector3f(std::max(high.x, boxHigh.x), std::max(high.y, boxHigh.y), std::max(high.z, boxHigh.z));
    }
    // The box is built from centre and half size: a low of 1 and a high of 5 on one axis give 3
    // and 2.
    m_LocalBounds = AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

InstanceID MeshRenderer::GetStaticBatchMeshID() const
{
    return m_CachedMesh != nullptr && IsStaticBatched() ? m_CachedMesh->GetInstanceID() : 0;
}

// Copies the held record into the chunk memory without adding references. The caller must see to
// it that they are counted, because MeshNodeRelease gives them back later. The mesh handle in
// perClassValue is what batching uses to recognise nodes of one combined mesh.
void MeshRenderer::FillMeshNodeData(RenderNode& node, void* record, const MeshRenderData& held)
{
    MeshRenderData* data = new (record) MeshRenderData(held);
    data->rendererInstanceID = GetInstanceID();
    node.perClassValue = static_cast<int32_t>(m_CachedMesh->GetMeshHandle());
    node.perClassData = data;
    node.batchDraw = &MeshNodesBatchDrawEntry;
    node.singleDraw = &MeshNodeDrawEntry;
    node.customSingleDraw = nullptr;
    node.cleanup = &MeshNodeRelease;
}

uint32_t MeshRenderer::FillRenderNode(RenderNode* nodes, const RenderNodeFillRequest& request)
{
    if (m_CachedMesh == nullptr)
        return uint32_t(-1);
    // Pending mesh changes are uploaded before the render data is acquired further down, so the
    // node gets the current data.
    if (IsMeshDirty(m_CachedMesh))
        m_CachedMesh->UploadMeshData();
    const uint32_t index = BaseRenderer::FillRenderNode(nodes, request);
    if (index == uint32_t(-1))
        return index;
    RenderNode& node = nodes[index];
    void* record = AllocateRenderNodeData(*request.chunk, sizeof(MeshRenderData));
    if (record == nullptr)
    {
        // The base fill has succeeded by this point, so what the node holds is dropped before
        // failure is reported.
        DropNodeHoldings(node);
        return uint32_t(-1);
    }
    FillMeshNodeData(node, record, m_CachedMesh->AcquireRenderData(m_CachedAdditionalStreams));
    return index;
}

template <bool kMainThread> void MeshRenderer::Prepare(RenderNodeFillContext& context)
{
    // Renderers of one mesh follow each other in the lists: their nodes'
    // references are added a run at a time.
    PendingReferences<SharedMeshData> sharedReferences;
    PendingReferences<SharedMeshRenderingData> renderingReferences;
    PendingReferences<SharedMeshData> additionalSharedReferences;
    PendingReferences<SharedMeshRenderingData> additionalRenderingReferences;
    const bool castersOnly = (GetRenderNodeFillFlags(context) & kRenderNodeShadowCastersOnly) != 0;
    const bool lighting = (GetRenderNodeFillFlags(context) & kRenderNodeFillLighting) != 0;
    while (context.position < context.end)
    {
        BaseRenderer* base = context.list.nodes[context.visibleIndices[context.position]].renderer;
        // The list can hold other renderer types. Returning with position still on this entry
        // leaves it to whoever continues from there.
        if (base->GetRendererType() != kRendererMesh)
            return;
        // The downcast is valid only after the type test above.
        auto& renderer = static_cast<MeshRenderer&>(*static_cast<Renderer*>(base));
        Mesh* mesh = renderer.m_CachedMesh;
        Mesh* additional = renderer.m_CachedAdditionalStreams;
        if ((castersOnly && !renderer.CastsShadows()) || mesh == nullptr)
        {
            ++context.position;
            continue;
        }
        if constexpr (kMainThread)
        {
            if (IsMeshDirty(mesh))
                mesh->UploadMeshData();
            if (IsMeshDirty(additional))
                additional->UploadMeshData();
            if (renderer.m_TransformDirty || renderer.m_BoundsDirty)
            {
                // The transform and bounds are refreshed before the node is filled from them, and
                // the flags are cleared so that later passes skip the work.
                renderer.UpdateTransformInfo();
                renderer.m_TransformDirty = false;
                renderer.m_BoundsDirty = false;
            }
        }
        else
        {
            // A job may not upload meshes or update the renderer, so anything stale is deferred.
            // This loop does not advance position on that path and leaves it to DeferNode.
            if (IsMeshDirty(mesh) || IsMeshDirty(additional) || renderer.m_TransformDirty || renderer.m_BoundsDirty)
            {
                RenderNodeQueue::DeferNode(context);
                continue;
            }
        }
        // outputIndex moves on only once a node is complete. A renderer dropped halfway leaves its
        // slot to be overwritten by the next one, so the output has no gaps.
        RenderNode& node = context.nodes[context.outputIndex];
        const SceneNode& sceneNode = context.list.nodes[context.visibleIndices[context.position]];
        BaseRenderer::FillRenderNodeBase(renderer, node, GetRenderNodeLODFade(context, sceneNode), sceneNode.layer);
        if (lighting)
            BaseRenderer::FillNodeLightProbes(renderer, GetFrameLightProbeSnapshot(), node);
        if (!FillPreparedNodeMaterials(renderer, context, node, kMainThread))
            continue;
        // Class data is cleared before the allocation, so the failure path below does not meet
        // values left in the slot.
        RenderNode::ClearClassData(node);
        void* record = AllocateRenderNodeData(*context.chunk, sizeof(MeshRenderData));
        if (record == nullptr)
        {
            DropNodeHoldings(node);
            ++context.position;
            continue;
        }
        // Peek is paired with the four Take calls, one for each part of the record, in place of
        // the AcquireRenderData used by FillRenderNode. Every part stored in the node must be
        // taken, as its cleanup releases the record as a whole.
        MeshRenderData held = mesh->PeekRenderData(additional);
        sharedReferences.Take(held.sharedData);
        renderingReferences.Take(held.renderingData);
        additionalSharedReferences.Take(held.additionalSharedData);
        additionalRenderingReferences.Take(held.additionalRenderingData);
        renderer.FillMeshNodeData(node, record, held);
        // Bit 1 is set when the lowest mesh flag is clear, bit 2 when the renderer is not in a
        // static batch. Flags of 0 without a static batch give 3, and with one they give 1.
        node.callbackFlags = static_cast<int32_t>((~renderer.m_MeshFlags & 1u) | (node.data.staticBatchSubMeshCount == 0 ? 2u : 0u));
        ++context.outputIndex;
        ++context.position;
    }
}

void MeshRenderer::PrepareNodes(RenderNodeFillContext& context, void* /*typeData*/)
{
    Prepare<true>(context);
}

void MeshRenderer::PrepareNodesJob(RenderNodeFillContext& context, void* /*typeData*/)
{
    Prepare<false>(context);
}
