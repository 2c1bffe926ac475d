#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Canvas/CanvasRendererList.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/StandInClasses.h"

class MeshDataView;

namespace UI
{
// Dirty bits of a canvas renderer: what its next sync writes into its records.
enum CanvasRendererDirty : uint16_t
{
    kCanvasDirtyBounds = 0x001,
    kCanvasDirtyMatrix = 0x002,
    kCanvasDirtyLocalBounds = 0x004,
    kCanvasDirtyMaterials = 0x008,
    kCanvasDirtyClip = 0x010,
    kCanvasDirtyMesh = 0x020,
    kCanvasDirtyColor = 0x040,
    kCanvasDirtyInheritedAlpha = 0x080,
    kCanvasDirtyIndex = 0x100,
    kCanvasDirtyCull = 0x200,
    kCanvasDirtyWhileInactive = 0x400,
    kCanvasDirtyStructural = 0x800,
};

// The drawable state of one UI element: mesh, materials, texture, colour,
// clipping and culling. Setters record what changed; the canvas's update
// copies it into the records. Main thread.
class CanvasRenderer : public Korva::Component
{
public:
    using Super = Korva::Component;
    // The registration list's record, shared with the stand-in that lower
    // programs register, as the fonts do: objects of the stand-in are not
    // canvasrenderers, so lookups cast with dynamic_cast.
    static inline ClassRecord& s_ClassRecord = ObjectStandIns::UI::CanvasRenderer::s_ClassRecord;
    static const ClassRecord& GetClassRecordStatic() { return s_ClassRecord; }
    const ClassRecord& GetClassRecord() const override { return s_ClassRecord; }
    static constexpr int32_t kClassID = ClassID::kCanvasRenderer;
    static const char* GetTypeString() { return "CanvasRenderer"; }

    CanvasRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~CanvasRenderer() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    // The stored form is the component's alone: the game object reference.
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    void CleanupBeforeDestroy() override;
    void WillDestroyGameObject() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    // The mesh's data view (one reference taken here), its bounds and up to 8
    // submeshes; null clears.
    void SetMeshData(MeshDataView* data, const char* meshName);
    void SetMaterialCount(int32_t count);
    void SetMaterial(InstanceID material, int32_t index);
    void SetPopMaterialCount(int32_t count);
    void SetPopMaterial(InstanceID material, int32_t index);
    void SetTexture(TextureID texture, const Vector4f& texelSize, bool alphaOnly);
    void SetAlphaTexture(TextureID texture);
    void SetColor(const ColorRGBAf& color);
    void EnableRectClipping(const Rectf& rect);
    void DisableRectClipping();
    void SetCull(bool cull);
    void SetHasPopInstruction(bool value);
    void Clear();

    const ColorRGBAf& GetColor() const { return m_Color; }
    int32_t GetMaterialCount() const { return static_cast<int32_t>(m_Materials.size()); }
    bool GetCull() const { return m_Cull != 0; }
    bool HasPopInstruction() const { return m_HasPopInstruction != 0; }
    uint16_t GetDirtyFlags() const { return m_Dirty; }
    int32_t GetAbsoluteDepth() const { return m_MainLink.owner != nullptr ? m_MainLink.absoluteDepth : -1; }
    bool HasMoved() const
    {
        return (m_Dirty & (kCanvasDirtyBounds | kCanvasDirtyMatrix | kCanvasDirtyLocalBounds | kCanvasDirtyWhileInactive)) != 0;
    }
    CanvasRendererLink& GetMainLink() { return m_MainLink; }
    CanvasRendererLink& GetPopLink() { return m_PopLink; }

    // The canvas's list this renderer belongs to, or null.
    CanvasRendererList* GetCanvasList() const { return m_Canvas; }
    // Joins the list with the main or the pop link, every dirty bit set.
    void RegisterWithCanvas(CanvasRendererList* list, bool pop);
    // The canvas moved the renderer with itself (not pixel perfect): the
    // matrix and bounds change without a rebuild of the collection.
    void MarkMovedWithCanvas();
    // Set by the canvas as it moves: the renderer's own notice that follows
    // rewrites only its matrix and bounds when the canvas is not pixel perfect.
    void SetMovedWithCanvas() { m_MovedWithCanvas = 1; }
    // "OnTransformChanged": a parent or sibling change collects again, any
    // other change rewrites the matrix and bounds.
    void OnTransformChanged(uint32_t changeFlags);
    // Marks the canvas it was collected into and the one above it to collect again.
    void CollectAgain();
    // "OnCanvasHierarchyChanged": the renderer leaves its canvas's dirty set
    // and forgets the canvas; the next collection registers it again.
    void OnCanvasHierarchyChanged();
    // "OnCanvasGroupChanged": the inherited alpha is read again.
    void MarkGroupChanged();
    // Writes the dirty parts into the records.
    void SyncDirtyState();

private:
    void MarkDirty(uint16_t bits);
    void WriteRecord(CanvasRendererRecord& record, uint16_t bit, bool pop);
    void RecountContributions();

    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    MeshDataView* m_MeshData = nullptr;
    MinMaxAABB m_LocalBounds;
    std::vector<MeshDataView::SubMeshRange> m_SubMeshes;
    std::vector<InstanceID> m_Materials;
    std::vector<InstanceID> m_PopMaterials;
    TextureID m_MainTexture = 0;
    TextureID m_AlphaTexture = 0;
    Vector4f m_TexelSize;
    uint8_t m_AlphaOnly = 0;
    uint16_t m_Dirty = 0;
    uint8_t m_Cull = 0;
    uint8_t m_RectClipping = 0;
    Rectf m_ClipRect;
    uint8_t m_HasPopInstruction = 0;
    uint8_t m_MovedWithCanvas = 0;
    CanvasRendererList* m_Canvas = nullptr;
    int32_t m_VertexContribution = 0;
    int32_t m_IndexContribution = 0;
    CanvasRendererLink m_MainLink;
    CanvasRendererLink m_PopLink;
};
} // namespace UI
