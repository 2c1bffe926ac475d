/*
 * Holds the drawable state of UI elements and copies it into the records of their canvas's list.
 * Setters store a value and pass bits to MarkDirty, which puts the renderer in the list's dirty
 * set; ApplyDirtyRenderers later empties that set, and SyncDirtyState rewrites the parts whose
 * bits are set. RegisterWithCanvas gives a renderer its record, one for the main link and another
 * for the pop link. The list keeps plain pointers to renderers and links, so both must be taken
 * out before a renderer dies. Code that rewrites or drops records waits on the batch fence first.
 */
#include "Runtime/Canvas/CanvasRenderer.h"

#include <algorithm>

#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/ObjectQueries.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Transform/Transform.h"

namespace UI
{
namespace
{
// The order in which a sync applies its bits.
constexpr uint16_t kCanvasSyncOrder[] = {kCanvasDirtyIndex,          kCanvasDirtyMatrix,   kCanvasDirtyCull, kCanvasDirtyMesh,
                                         kCanvasDirtyLocalBounds,    kCanvasDirtyBounds,   kCanvasDirtyClip, kCanvasDirtyColor,
                                         kCanvasDirtyInheritedAlpha, kCanvasDirtyMaterials};
// Bits that mark the canvas for a batch rebuild only with a structural change.
constexpr uint16_t kCanvasDirtyNeedsStructural = kCanvasDirtyBounds | kCanvasDirtyMatrix | kCanvasDirtyClip;

// A submesh counts only when a material goes with it: 5 submeshes with 3 materials give 3, and no
// materials give 0.
int32_t UsableSubMeshes(size_t materials, size_t subMeshes)
{
    return static_cast<int32_t>(std::min({static_cast<size_t>(kCanvasMaxSubMeshes), materials, subMeshes}));
}
} // namespace

CanvasRenderer::CanvasRenderer(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode)
{
}

namespace
{
void HandleRendererTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    if (auto* renderer = dynamic_cast<CanvasRenderer*>(receiver))
        renderer->OnTransformChanged(data.GetData<uint32_t>());
}

void HandleRendererHierarchyChanged(Object* receiver, int32_t, MessageData&)
{
    if (auto* renderer = dynamic_cast<CanvasRenderer*>(receiver))
        renderer->OnCanvasHierarchyChanged();
}

void HandleRendererGroupChanged(Object* receiver, int32_t, MessageData&)
{
    if (auto* renderer = dynamic_cast<CanvasRenderer*>(receiver))
        renderer->MarkGroupChanged();
}
} // namespace

void CanvasRenderer::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<CanvasRenderer>::Get());
    // Only this message carries a value, the change flags, so it alone names a parameter type; its
    // handler reads them as uint32_t.
    GetMessageHandler().RegisterMessageCallback(s_ClassRecord, kOnTransformChanged, &HandleRendererTransformChanged, &PseudoTypes::Int);
    GetMessageHandler().RegisterMessageCallback(s_ClassRecord, kOnCanvasGroupChanged, &HandleRendererGroupChanged, nullptr);
    GetMessageHandler().RegisterMessageCallback(s_ClassRecord, kOnCanvasHierarchyChanged, &HandleRendererHierarchyChanged, nullptr);
}

void CanvasRenderer::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void CanvasRenderer::OnTransformChanged(uint32_t changeFlags)
{
    if (m_MovedWithCanvas != 0)
    {
        // Cleared before anything is decided, so the mark serves one notice and a later move of
        // the element itself takes the normal path.
        m_MovedWithCanvas = 0;
        GameObject* gameObject = GetGameObjectPtr();
        auto* canvas = gameObject != nullptr ? dynamic_cast<Canvas*>(FindExactComponentInParents(*gameObject, ClassID::kCanvas)) : nullptr;
        // A world-space canvas does not count as pixel perfect here, whatever its setting, and
        // neither does a missing one.
        const bool pixelPerfect = canvas != nullptr && canvas->GetRenderMode() != kCanvasWorldSpace && canvas->GetPixelPerfect();
        if ((changeFlags & 0x10) != 0 && !pixelPerfect)
        {
            MarkMovedWithCanvas();
            return;
        }
    }
    if ((changeFlags & (0x40 | 0x100)) != 0)
    {
        // The next collection re-registers the renderer with every bit.
        CollectAgain();
        return;
    }
    // 0x813 is the structural bit with clip, matrix and bounds. MarkMovedWithCanvas sets the same
    // three parts without the structural bit, which rewrites them but asks for no batch rebuild.
    MarkDirty(0x813);
}

// After a change of parent the list that last collected the renderer and the canvas now above it
// can differ. One has to drop it and the other to pick it up, so both are flagged.
void CanvasRenderer::CollectAgain()
{
    if (m_Canvas != nullptr)
        m_Canvas->flags |= kCanvasCollectAgain;
    if (GameObject* gameObject = GetGameObjectPtr())
        if (auto* canvas = dynamic_cast<Canvas*>(FindExactComponentInParents(*gameObject, ClassID::kCanvas)))
            canvas->GetRendererList().flags |= kCanvasCollectAgain;
}

void CanvasRenderer::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Korva::Component::AwakeAfterLoad(mode);
    // A collection walks only active objects: one activated later joins at
    // its canvas's next one, or it would never get a depth or draw.
    if ((mode & kActivateAwakeFromLoad) != 0)
        CollectAgain();
}

void CanvasRenderer::Deactivate(DeactivateOperation operation)
{
    // And one deactivated leaves at the next.
    CollectAgain();
    Korva::Component::Deactivate(operation);
}

void CanvasRenderer::OnCanvasHierarchyChanged()
{
    // The list may belong to a canvas that is going: nothing may keep it.
    if (m_Canvas != nullptr)
        UnqueueDirtyRenderer(*m_Canvas, *this);
    // Without a list MarkDirty still gathers bits but queues nothing, until RegisterWithCanvas
    // sets a list again.
    m_Canvas = nullptr;
}

void CanvasRenderer::MarkGroupChanged()
{
    // The inherited alpha bit with the structural one; the renderer's own colour is a separate
    // part and is not rewritten.
    MarkDirty(0x880);
}

// Gives back the reference SetMeshData took. After CleanupBeforeDestroy the pointer is already
// null, since Clear released it.
CanvasRenderer::~CanvasRenderer()
{
    if (m_MeshData != nullptr)
        m_MeshData->Release();
}

void CanvasRenderer::CleanupBeforeDestroy()
{
    if (m_MainLink.owner != nullptr && m_MainLink.owner->batchData != nullptr)
        SyncFence(m_MainLink.owner->batchData->batchFence);
    // The list stores the addresses of these two members, so they must leave it while the renderer
    // still exists.
    UnregisterRendererLink(m_MainLink);
    UnregisterRendererLink(m_PopLink);
    // Clear marks the renderer dirty and can queue it again, so it has to run before the unqueue
    // below. In the other order the dirty set could keep a pointer to a destroyed renderer.
    Clear();
    if (m_Canvas != nullptr)
        UnqueueDirtyRenderer(*m_Canvas, *this);
    m_Canvas = nullptr;
    Korva::Component::CleanupBeforeDestroy();
}

void CanvasRenderer::WillDestroyGameObject()
{
    if (m_Canvas != nullptr)
        UnqueueDirtyRenderer(*m_Canvas, *this);
    // With no list, later setters cannot queue the renderer. The links are not touched here;
    // CleanupBeforeDestroy takes them out.
    m_Canvas = nullptr;
}

void CanvasRenderer::MarkDirty(uint16_t bits)
{
    // Bits add up until a sync clears them, so several setter calls in a row cost one write of
    // each part. They are kept even without a list to queue in.
    m_Dirty |= bits;
    if (m_Canvas == nullptr)
        return;
    const GameObject* gameObject = GetGameObjectPtr();
    // Only an active canvas queues; its next collection rewrites everything.
    if (m_Canvas->canvasTransform == nullptr || m_Canvas->canvasTransform->GetGameObjectPtr() == nullptr ||
        m_Canvas->canvasTransform->GetGameObjectPtr()->IsActiveInHierarchy())
        QueueDirtyRenderer(*m_Canvas, *this);
    (void)gameObject;
}

void CanvasRenderer::SetMeshData(MeshDataView* data, const char* meshName)
{
    if (m_MeshData != nullptr)
        m_MeshData->Release();
    m_MeshData = nullptr;
    m_SubMeshes.clear();
    m_LocalBounds.Init();
    if (data != nullptr)
    {
        data->AddRef();
        m_MeshData = data;
        m_LocalBounds = MinMaxAABB(data->bounds.GetMin(), data->bounds.GetMax());
        if (data->subMeshCount > static_cast<uint32_t>(kCanvasMaxSubMeshes))
            WarningStringObject(Format("Mesh '%s' has more than the %d submeshes. Extra submeshes will be ignored.",
                                       meshName != nullptr ? meshName : "", kCanvasMaxSubMeshes),
                                GetInstanceID());
        // All ranges are kept, even past the limit; RecountContributions and WriteRecord stop at
        // kCanvasMaxSubMeshes.
        m_SubMeshes.assign(data->subMeshes, data->subMeshes + data->subMeshCount);
        // An element whose submesh alone passes 65,535 vertices cannot be drawn
        // with 16-bit indices; the batches drop it, and the renderer says so once.
        for (const MeshDataView::SubMeshRange& subMesh : m_SubMeshes)
        {
            if (subMesh.vertexCount > static_cast<uint32_t>(kCanvasMaxBatchVertices))
            {
                const GameObject* gameObject = GetGameObjectPtr();
                WarningStringObject(Format("Canvas renderer '%s' draws a submesh of more than %d vertices, which is left out.",
                                           gameObject != nullptr ? gameObject->GetName() : "", kCanvasMaxBatchVertices),
                                    GetInstanceID());
                break;
            }
        }
    }
    // Structural, mesh, local bounds and bounds. This runs for null data too, so the records let
    // go of the old mesh as well.
    MarkDirty(0x825);
}

void CanvasRenderer::SetMaterialCount(int32_t count)
{
    // A negative count is taken as 0. Growing from 1 to 3 keeps the first slot and adds two
    // holding 0; shrinking drops slots from the end.
    count = std::max(count, 0);
    if (count == GetMaterialCount())
        return;
    m_Materials.resize(static_cast<size_t>(count), 0);
    // The materials part also rewrites the record's submesh count, which depends on the number of
    // materials.
    MarkDirty(0x808);
}

void CanvasRenderer::SetPopMaterialCount(int32_t count)
{
    count = std::max(count, 0);
    if (static_cast<size_t>(count) == m_PopMaterials.size())
        return;
    m_PopMaterials.resize(static_cast<size_t>(count), 0);
    MarkDirty(0x808);
}

void CanvasRenderer::SetMaterial(InstanceID material, int32_t index)
{
    // An index outside the current count changes nothing and marks nothing; this call does not
    // grow the array.
    if (index < 0 || index >= GetMaterialCount())
    {
        ErrorStringObject("Failed setting material. Index is out of bounds.", GetInstanceID());
        return;
    }
    InstanceID& slot = m_Materials[static_cast<size_t>(index)];
    if (slot == material)
        return;
    slot = material;
    MarkDirty(0x808);
}

void CanvasRenderer::SetPopMaterial(InstanceID material, int32_t index)
{
    // Checked against the pop materials' own count, which is independent of the main one.
    if (index < 0 || static_cast<size_t>(index) >= m_PopMaterials.size())
    {
        ErrorStringObject("Failed setting material. Index is out of bounds.", GetInstanceID());
        return;
    }
    InstanceID& slot = m_PopMaterials[static_cast<size_t>(index)];
    if (slot == material)
        return;
    slot = material;
    MarkDirty(0x808);
}

void CanvasRenderer::SetTexture(TextureID texture, const Vector4f& texelSize, bool alphaOnly)
{
    // Compared before the fields below are overwritten, or the old values would be lost and no
    // change seen.
    const bool changed = texture != m_MainTexture || (alphaOnly ? 1 : 0) != m_AlphaOnly;
    m_MainTexture = texture;
    m_TexelSize = texelSize;
    m_AlphaOnly = alphaOnly ? 1 : 0;
    if (changed)
        MarkDirty(0x808);
}

void CanvasRenderer::SetAlphaTexture(TextureID texture)
{
    if (texture == m_AlphaTexture)
        return;
    m_AlphaTexture = texture;
    MarkDirty(0x808);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    // There is no test for an equal colour, so each call marks the renderer, and the colour bit
    // makes the next completed sync ask for a batch rebuild.
    m_Color = color;
    MarkDirty(0x840);
}

void CanvasRenderer::EnableRectClipping(const Rectf& rect)
{
    // The rectangle is compared only while clipping is on: after DisableRectClipping, enabling the
    // same rectangle again still has to mark the clip part.
    if (m_RectClipping && m_ClipRect.x == rect.x && m_ClipRect.y == rect.y && m_ClipRect.width == rect.width &&
        m_ClipRect.height == rect.height)
        return;
    m_RectClipping = 1;
    m_ClipRect = rect;
    MarkDirty(0x810);
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_RectClipping)
        return;
    m_RectClipping = 0;
    MarkDirty(0x810);
}

void CanvasRenderer::SetCull(bool cull)
{
    if ((cull ? 1 : 0) == m_Cull)
        return;
    m_Cull = cull ? 1 : 0;
    // Structural and cull. The cull bit also makes the sync recount, since a culled renderer adds
    // no vertices or indices to the list's totals.
    MarkDirty(0xa00);
}

void CanvasRenderer::SetHasPopInstruction(bool value)
{
    if ((value ? 1 : 0) == m_HasPopInstruction)
        return;
    m_HasPopInstruction = value ? 1 : 0;
    // A pop instruction needs a record of its own, and records are handed out by registration, so
    // a new collection is requested instead of a dirty bit.
    if (m_Canvas != nullptr)
        m_Canvas->flags |= kCanvasCollectAgain;
}

// Puts mesh, colour, materials and textures back to their defaults. The clip rectangle, cull state
// and pop instruction keep their values.
void CanvasRenderer::Clear()
{
    SetMeshData(nullptr, nullptr);
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Materials.clear();
    SetTexture(0, Vector4f(), false);
    SetAlphaTexture(0);
    // Covers the colour and materials, which were reset above without their setters. The 0x400 in
    // it is kCanvasDirtyWhileInactive, which lets the sync write the cleared state even when the
    // game object is inactive.
    MarkDirty(0xc6d);
}

void CanvasRenderer::RegisterWithCanvas(CanvasRendererList* list, bool pop)
{
    if (list == nullptr)
        return;
    // Leaving the old dirty set keeps the former list from syncing a renderer that now writes to
    // another.
    if (m_Canvas != nullptr && m_Canvas != list)
        UnqueueDirtyRenderer(*m_Canvas, *this);
    m_Canvas = list;
    RegisterRendererLink(pop ? m_PopLink : m_MainLink, *list);
    // Zero makes the next recount add the full counts instead of a difference, matching the totals
    // that ClearRendererList sets back to zero.
    m_VertexContribution = 0;
    m_IndexContribution = 0;
    // 0xbff is the structural bit and all ten parts a sync can write, since the new record holds
    // none of this renderer's state yet. The list is set above so that this call queues into it.
    MarkDirty(0xbff);
}

void CanvasRenderer::MarkMovedWithCanvas()
{
    MarkDirty(kCanvasDirtyBounds | kCanvasDirtyMatrix | kCanvasDirtyClip);
}

// Adjusts the list's totals by the difference from what this renderer last added, so no other
// renderer has to be counted again. With 4 vertices and 6 indices already counted, gaining a pop
// instruction makes them 8 and 12, and the totals grow by 4 and 6.
void CanvasRenderer::RecountContributions()
{
    int32_t vertices = 0;
    int32_t indices = 0;
    if (!m_Cull)
    {
        for (size_t i = 0; i < m_SubMeshes.size() && i < static_cast<size_t>(kCanvasMaxSubMeshes); ++i)
        {
            vertices += static_cast<int32_t>(m_SubMeshes[i].vertexCount);
            indices += static_cast<int32_t>(m_SubMeshes[i].indexCount);
        }
    }
    // The pop record draws the same mesh a second time.
    if (m_HasPopInstruction)
    {
        vertices *= 2;
        indices *= 2;
    }
    if (m_Canvas != nullptr)
    {
        m_Canvas->vertexTotal += vertices - m_VertexContribution;
        m_Canvas->indexTotal += indices - m_IndexContribution;
    }
    m_VertexContribution = vertices;
    m_IndexContribution = indices;
}

// Writes the one part named by the bit into the main or the pop record. Both share mesh, colour
// and clip but have their own index and materials. The matrix and inherited alpha cases read
// m_Canvas, so the caller must have checked it.
void CanvasRenderer::WriteRecord(CanvasRendererRecord& record, uint16_t bit, bool pop)
{
    const std::vector<InstanceID>& materials = pop ? m_PopMaterials : m_Materials;
    switch (bit)
    {
    case kCanvasDirtyIndex:
        record.index = pop ? m_PopLink.recordIndex : m_MainLink.recordIndex;
        break;
    case kCanvasDirtyMatrix:
    {
        const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
        const Matrix4x4f local = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
        // Combines the element's local-to-world matrix with the root's world-to-local one, so the
        // record places the mesh relative to the root. Without a transform the identity stands in.
        MultiplyMatrices4x4(&m_Canvas->rootWorldToLocal, &local, &record.matrix);
        break;
    }
    case kCanvasDirtyCull:
        record.cull = m_Cull;
        break;
    case kCanvasDirtyMesh:
        // All slots are written, the unused ones with empty ranges, so nothing of a longer earlier
        // mesh stays behind.
        record.SetMeshData(m_MeshData);
        for (size_t i = 0; i < static_cast<size_t>(kCanvasMaxSubMeshes); ++i)
            record.subMeshes[i] = i < m_SubMeshes.size() ? m_SubMeshes[i] : MeshDataView::SubMeshRange();
        record.subMeshCount = UsableSubMeshes(materials.size(), m_SubMeshes.size());
        break;
    case kCanvasDirtyLocalBounds:
        record.localBounds = m_LocalBounds;
        break;
    case kCanvasDirtyBounds:
        // Takes no arguments and works from the record itself, which is why kCanvasSyncOrder puts
        // matrix and local bounds before bounds.
        record.UpdateCanvasBounds();
        break;
    case kCanvasDirtyClip:
        record.rectClipping = m_RectClipping;
        record.clipRect = m_ClipRect;
        break;
    case kCanvasDirtyColor:
        record.color = m_Color;
        break;
    case kCanvasDirtyInheritedAlpha:
    {
        const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
        record.inheritedAlpha = transform != nullptr ? GetGroupAlphaBetween(*transform, m_Canvas->canvasTransform, 1.0f) : 1.0f;
        break;
    }
    case kCanvasDirtyMaterials:
        for (size_t i = 0; i < static_cast<size_t>(kCanvasMaxSubMeshes); ++i)
            record.materials[i] = i < materials.size() ? materials[i] : 0;
        // Worked out here as well as in the mesh case, because either the materials or the
        // submeshes can change alone.
        record.subMeshCount = UsableSubMeshes(materials.size(), m_SubMeshes.size());
        record.mainTexture = m_MainTexture;
        record.alphaTexture = m_AlphaTexture;
        record.texelSize = m_TexelSize;
        record.alphaOnlyTexture = m_AlphaOnly;
        break;
    default:
        break;
    }
}

void CanvasRenderer::SyncDirtyState()
{
    // An early return, here or below, keeps the bits. They are written by a later sync, once the
    // renderer is queued again.
    if (m_MainLink.owner == nullptr || m_Dirty == 0 || m_Canvas == nullptr)
        return;
    const GameObject* gameObject = GetGameObjectPtr();
    if ((gameObject == nullptr || !gameObject->IsActiveInHierarchy()) && (m_Dirty & kCanvasDirtyWhileInactive) == 0)
        return;
    CanvasRendererList& list = *m_Canvas;
    for (uint16_t bit : kCanvasSyncOrder)
    {
        if ((m_Dirty & bit) == 0)
            continue;
        // With both bits set this runs twice; the second pass finds a difference of zero and
        // leaves the totals alone.
        if (bit == kCanvasDirtyMesh || bit == kCanvasDirtyCull)
            RecountContributions();
        WriteRecord(list.records[static_cast<size_t>(m_MainLink.recordIndex)], bit, false);
        // The pop record is written only if the pop link belongs to this same list, as its index
        // means nothing in another.
        if (m_PopLink.owner == &list)
            WriteRecord(list.records[static_cast<size_t>(m_PopLink.recordIndex)], bit, true);
    }
    const bool structural = (m_Dirty & kCanvasDirtyStructural) != 0;
    // Bounds, matrix and clip alone do not ask for a rebuild; any other part does. So 0x013 from
    // MarkMovedWithCanvas leaves the flag alone, 0x813 sets it through the structural bit, and
    // 0x840 sets it through the colour bit.
    if ((m_Dirty & ~kCanvasDirtyNeedsStructural & 0x3FF) != 0 || (structural && (m_Dirty & kCanvasDirtyNeedsStructural) != 0))
        list.flags |= kCanvasRebuildBatches;
    m_Dirty = 0;
}
} // namespace UI

CanvasRendererList::~CanvasRendererList()
{
    ClearRendererList(*this);
}

void RegisterRendererLink(CanvasRendererLink& link, CanvasRendererList& list)
{
    // Indices are taken before the arrays grow, so they name the entries added below: with 3
    // records present, the new one is number 3.
    link.linkIndex = static_cast<int32_t>(list.links.size());
    link.recordIndex = static_cast<int32_t>(list.records.size());
    link.owner = &list;
    list.records.emplace_back();
    list.links.push_back(&link);
    list.flags |= kCanvasRebuildBatches | kCanvasCollectAgain;
}

void UnregisterRendererLink(CanvasRendererLink& link)
{
    CanvasRendererList* list = link.owner;
    if (list == nullptr)
        return;
    if (list->batchData != nullptr)
        SyncFence(list->batchData->batchFence);
    list->records[static_cast<size_t>(link.recordIndex)].SetMeshData(nullptr);
    // The slot is emptied, not erased, because erasing would shift the later entries and make the
    // indices held by other links wrong.
    list->links[static_cast<size_t>(link.linkIndex)] = nullptr;
    link = CanvasRendererLink();
    list->flags |= kCanvasRebuildBatches | kCanvasCollectAgain;
}

void ClearRendererList(CanvasRendererList& list)
{
    if (list.batchData != nullptr)
        SyncFence(list.batchData->batchFence);
    // A link that has since joined another list names that list as its owner and must keep its
    // indices, so only links still owned here are reset.
    for (CanvasRendererLink* link : list.links)
        if (link != nullptr && link->owner == &list)
            *link = CanvasRendererLink();
    for (CanvasRendererRecord& record : list.records)
        record.SetMeshData(nullptr);
    list.links.clear();
    list.records.clear();
    list.vertexTotal = 0;
    list.indexTotal = 0;
}

void QueueDirtyRenderer(CanvasRendererList& list, UI::CanvasRenderer& renderer)
{
    // The set holds a renderer once, however often it is queued, and removing one that is not in
    // it does nothing.
    list.dirty.insert(&renderer);
}

void UnqueueDirtyRenderer(CanvasRendererList& list, UI::CanvasRenderer& renderer)
{
    list.dirty.erase(&renderer);
}

void ApplyDirtyRenderers(CanvasRendererList& list)
{
    if (list.batchData != nullptr)
        SyncFence(list.batchData->batchFence);
    std::set<UI::CanvasRenderer*> dirty;
    // Swapping empties the list's set and leaves the loop a copy of its own, so a renderer queued
    // meanwhile waits for the next call and cannot disturb the iteration.
    dirty.swap(list.dirty);
    for (UI::CanvasRenderer* renderer : dirty)
        renderer->SyncDirtyState();
}
