#pragma once

#include <cstdint>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Renderers/Renderer.h"

namespace RendererDetail
{
struct MeshName
{
    static constexpr const char* kTypeName = "PPtr<Mesh>";
};
} // namespace RendererDetail

// The mesh renderer's stored settings, before meshes draw: the Renderer part
// and the mesh whose vertex streams are added to the drawn one. The drawn mesh
// is set at run time by the renderer's owner and is not stored. Main thread
// only.
class MeshRenderer : public Renderer
{
    KORVA_DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)

public:
    static constexpr int32_t kClassID = ClassID::kMeshRenderer;
    static const char* GetTypeString() { return "MeshRenderer"; }

    MeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    // Registers the transfers; Renderer::CleanupClass removes them, as the
    // class has no clean-up callback of its own.
    static void InitializeClass();
    static void RegisterTransfers();
    static void UnregisterTransfers();

    InstanceID GetAdditionalVertexStreams() const { return m_AdditionalVertexStreams.instanceID; }
    void SetAdditionalVertexStreams(InstanceID mesh) { m_AdditionalVertexStreams.instanceID = mesh; }

    // Stored form: the Renderer part, then "m_AdditionalVertexStreams".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    StoredReference<RendererDetail::MeshName> m_AdditionalVertexStreams;
};

template <class TransferFunction> void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", 0x1);
}
