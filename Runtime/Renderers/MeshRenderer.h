#pragma once

#include <cstdint>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Renderers/Renderer.h"

struct RenderNodeFillContext;

namespace RendererDetail
{
struct MeshName
{
    static constexpr const char* kTypeName = "PPtr<Mesh>";
};
} // namespace RendererDetail

// The renderer that draws a mesh, with an optional second mesh whose vertex
// streams are added to the first one's ("m_AdditionalVertexStreams"). The
// drawn mesh is set at run time by the renderer's owner (SetSharedMesh) and
// is not stored. The renderer is a user of both meshes, so their change and
// delete messages reach it; its render nodes hold counted references to the
// meshes' shared and device data, so jobs and the render thread draw them
// while the main thread goes on. Main thread, but for PrepareNodesJob.
class MeshRenderer : public Renderer
{
    KORVA_DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)

public:
    static constexpr int32_t kClassID = ClassID::kMeshRenderer;
    static const char* GetTypeString() { return "MeshRenderer"; }

    MeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    // The transfers, the three mesh messages and the preparation callbacks of
    // renderer type 1; Renderer::CleanupClass undoes them, as the class has
    // no clean-up callback of its own.
    static void InitializeClass();
    static void CleanupClassParts();

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CleanupBeforeDestroy() override;
    void UpdateLocalAABB() override;
    // The node of this renderer alone, or -1 without a mesh; its draw flags stay 0.
    uint32_t FillRenderNode(RenderNode* nodes, const RenderNodeFillRequest& request) override;
    // The mesh's instance identifier when statically batched, else 0.
    InstanceID GetStaticBatchMeshID() const override;

    void SetSharedMesh(InstanceID mesh);
    InstanceID GetSharedMesh() const { return m_Mesh; }
    // Resolves both meshes and follows a change of either.
    void UpdateCachedMesh();
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetCachedAdditionalStreams() const { return m_CachedAdditionalStreams; }

    InstanceID GetAdditionalVertexStreams() const { return m_AdditionalVertexStreams.instanceID; }
    void SetAdditionalVertexStreams(InstanceID mesh) { m_AdditionalVertexStreams.instanceID = mesh; }

    // The handlers of "OnDidModifyMesh", "OnDidModifyMeshBounds" and
    // "OnDidModifyMeshDelete".
    void DidModifyMesh();
    void DidDeleteMesh();

    // The preparation pair of renderer type 1: the main-thread one uploads
    // and refreshes, the job one defers what needs the main thread.
    static void PrepareNodes(RenderNodeFillContext& context, void* typeData);
    static void PrepareNodesJob(RenderNodeFillContext& context, void* typeData);

    // Stored form: the Renderer part, then "m_AdditionalVertexStreams".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    template <bool kMainThread> static void Prepare(RenderNodeFillContext& context);
    // Writes the mesh data record, which takes over the references held, and
    // the callbacks.
    void FillMeshNodeData(RenderNode& node, void* record, const MeshRenderData& held);

    Mesh* m_CachedMesh;
    Mesh* m_CachedAdditionalStreams;
    // Its inverse is bit 0 of the draw flags of prepared nodes.
    uint8_t m_MeshFlags;
    MeshUser m_MeshUserNode;
    MeshUser m_AdditionalStreamsUserNode;
    InstanceID m_Mesh;
    StoredReference<RendererDetail::MeshName> m_AdditionalVertexStreams;
};

template <class TransferFunction> void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", 0x1);
}
