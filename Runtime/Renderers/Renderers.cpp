#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/TrailRenderer.h"

#include <algorithm>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

KORVA_IMPLEMENT_OBJECT_CLASS(Renderer)
KORVA_IMPLEMENT_OBJECT_CLASS(MeshRenderer)
KORVA_IMPLEMENT_OBJECT_CLASS(SpriteRenderer)
KORVA_IMPLEMENT_OBJECT_CLASS(TrailRenderer)

// The base's bits are cast shadows 1, receive shadows 1 and motion vectors 1
// (0x540), then reflection-probe and light-probe usage 1.
Renderer::Renderer(MemoryLabel label, ObjectCreationMode mode, RendererType type)
    : Korva::Component(label, mode), m_Flags((static_cast<uint32_t>(type) & kTypeMask) | 0x540u), m_Enabled(true), m_LightmapIndex(0xFFFF),
      m_LightmapIndexDynamic(0xFFFF), m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f), m_LightmapTilingOffsetDynamic(1.0f, 1.0f, 0.0f, 0.0f),
      m_Materials(label), m_SortingLayerID(0), m_SortingOrder(0)
{
    SetReflectionProbeUsage(1);
    SetLightProbeUsage(1);
}

Renderer::~Renderer() = default;

// The abstract base has no transfers; the renderer scene, the identity
// transform and the shutdown hook come with rendering.
void Renderer::InitializeClass()
{
}

void Renderer::PostInitializeClass()
{
}

void Renderer::CleanupClass()
{
    MeshRenderer::UnregisterTransfers();
}

void Renderer::ResetAndNotify()
{
    SetMaterialCount(1);
}

void Renderer::CheckConsistency()
{
    Korva::Component::CheckConsistency();
    const uint16_t materials = static_cast<uint16_t>(std::min<size_t>(m_Materials.size(), 0xFFFF));
    m_StaticBatchInfo.subMeshCount = std::min(m_StaticBatchInfo.subMeshCount, materials);
}

void Renderer::SetMaterialCount(int32_t count)
{
    const size_t size = static_cast<size_t>(std::max(count, 0));
    if (size == m_Materials.size())
        return;
    m_Materials.resize(size);
    const uint16_t materials = static_cast<uint16_t>(std::min<size_t>(size, 0xFFFF));
    m_StaticBatchInfo.subMeshCount = std::min(m_StaticBatchInfo.subMeshCount, materials);
}

MeshRenderer::MeshRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode, kMeshRendererType)
{
}

MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::InitializeClass()
{
    RegisterTransfers();
}

void MeshRenderer::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<MeshRenderer>::Get());
}

void MeshRenderer::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

SpriteRenderer::SpriteRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(label, mode, kSpriteRendererType), m_Color(1.0f, 1.0f, 1.0f, 1.0f), m_FlipX(false), m_FlipY(false)
{
    SetCastShadows(0);
    SetReceiveShadows(false);
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
}

SpriteRenderer::~SpriteRenderer() = default;

void SpriteRenderer::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<SpriteRenderer>::Get());
}

void SpriteRenderer::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

TrailRenderer::TrailRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode, kTrailRendererType), m_Time(0.0f)
{
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
}

TrailRenderer::~TrailRenderer() = default;

void TrailRenderer::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<TrailRenderer>::Get());
}

void TrailRenderer::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void TrailRenderer::ResetToDefaults()
{
    Renderer::ResetToDefaults();
    m_Time = 5.0f;
}
