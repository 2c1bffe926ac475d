#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Canvas/CanvasBatch.h"
#include "Runtime/Canvas/CanvasRendererList.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/StandInClasses.h"

class Material;
class Transform;

namespace UI
{
class RectTransform;

enum CanvasRenderMode : int32_t
{
    kCanvasScreenSpaceOverlay = 0,
    kCanvasScreenSpaceCamera = 1,
    kCanvasWorldSpace = 2,
};

// The top of a tree of UI elements: how it reaches the screen, in which order
// it draws, and the renderer list and batching state of its elements. A canvas
// below another is nested and draws in its parent's order unless it overrides
// sorting. Main thread.
class Canvas : public Behaviour
{
public:
    using Super = Behaviour;
    // The registration list's record, shared with the stand-in that lower
    // programs register, as the fonts do: objects of the stand-in are not
    // canvass, so lookups cast with dynamic_cast.
    static inline ClassRecord& s_ClassRecord = ObjectStandIns::UI::Canvas::s_ClassRecord;
    static const ClassRecord& GetClassRecordStatic() { return s_ClassRecord; }
    const ClassRecord& GetClassRecord() const override { return s_ClassRecord; }
    static constexpr int32_t kClassID = ClassID::kCanvas;
    static const char* GetTypeString() { return "Canvas"; }

    Canvas(MemoryLabel label, ObjectCreationMode mode);
    ~Canvas() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void ResetToDefaults() override;
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    virtual void ReleaseBatches();

    // Stored values.
    int32_t GetOwnRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int32_t mode) { m_RenderMode = mode; }
    void SetCameraID(InstanceID camera) { m_Camera = camera; }
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    int16_t GetOwnSortingOrder() const { return m_SortingOrder; }
    int32_t GetOwnTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(int8_t display) { m_TargetDisplay = display; }
    void SetPixelPerfect(bool value) { m_PixelPerfect = value; }
    void SetSortingBucketNormalizedSize(float value) { m_SortingBucketNormalizedSize = value; }

    // Effective values, from the root or the sorting root.
    Canvas& GetRootCanvas();
    Canvas& GetSortingRoot();
    Canvas* GetParentCanvas() const { return m_Parent; }
    int32_t GetRenderMode();
    Object* GetCamera();
    float GetScaleFactor() { return GetRootCanvas().m_ScaleFactor; }
    float GetReferencePixelsPerUnit() { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    int32_t GetTargetDisplay() { return GetRootCanvas().m_TargetDisplay; }
    int16_t GetSortingOrder() { return GetSortingRoot().m_SortingOrder; }
    int32_t GetSortingLayerID() { return GetSortingRoot().m_SortingLayerID; }
    bool GetPixelPerfect();

    // At least 0.0001; NaN or the current value changes nothing.
    void SetScaleFactor(float value);
    void SetReferencePixelsPerUnit(float value);
    void SetOverrideSorting(bool value);
    void SetSortingOrder(int16_t order);
    // Ignored for an overlay and for a nested canvas that does not override
    // sorting; an identifier that names no sorting layer becomes 0.
    void SetSortingLayerID(int32_t id);

    // The tree.
    void UpdateParentCanvas();
    // "OnTransformChanged" while enabled and active: a new parent is looked
    // for, a sibling move re-collects the parent, and the canvas's own
    // renderers learn that they moved with it.
    void OnTransformChanged(uint32_t changeFlags);
    const std::vector<Canvas*>& GetNestedCanvases() const { return m_Nested; }
    float GetOrderAmongSiblings() const { return m_OrderAmongSiblings; }

    // Sizing of a root overlay or camera canvas; nested canvases follow. A
    // camera canvas takes its camera's pixel size and, placed, sits the plane
    // distance in front of it.
    void UpdateCanvasRectTransform(bool placeInFrontOfCamera);
    // A camera root canvas moved and turned to face its camera, unless the
    // camera is inside the canvas; the change flags (1 position, 2 rotation)
    // without notification. UpdateCameraPlacement also sends them.
    uint32_t PlaceInFrontOfCamera();
    void UpdateCameraPlacement();

    // Collection, batching and drawing.
    CanvasRendererList& GetRendererList() { return m_Renderers; }
    CanvasBatchData& GetBatchData() { return m_Batches; }
    AssetUserList& GetUsers() { return m_Users; }
    void CollectRenderers();
    void AssignAbsoluteDepths(int32_t& counter);
    void UpdateBatches(bool sizeFirst);
    float GetCanvasAlpha();
    int32_t GetBucketPixels();
    const MinMaxAABB& GetHierarchicalBounds();
    void MarkHierarchicalBoundsDirty();
    void DrawCanvasDirect();

    // The overlay's projection: an orthographic box over the display's
    // rendering size times the root's local-to-world matrix.
    Matrix4x4f GetOverlayProjection();

    // The process-wide materials a graphic without its own draws with: shader
    // "UI/Default" and its ETC1 form, which takes alpha from "_AlphaTex". Made
    // on the first call (the error shader standing in for a missing shader),
    // with hide flags 61. Main thread.
    static Material* GetDefaultCanvasMaterial();
    static Material* GetETC1SupportedCanvasMaterial();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    struct CameraReference
    {
        InstanceID* id;
        static const char* GetTypeString() { return "PPtr<Camera>"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(*id); }
    };

    void RecomputeRootMatrix();
    void SetFlags(uint16_t flags) { m_Renderers.flags |= flags; }
    void CollectFrom(Transform& node, int32_t& placement);
    void LeavePlace();
    void TakePlace();
    RectTransform* GetRectTransform() const;

    int32_t m_RenderMode;
    InstanceID m_Camera;
    float m_PlaneDistance;
    bool m_PixelPerfect;
    bool m_ReceivesEvents;
    bool m_OverrideSorting;
    bool m_OverridePixelPerfect;
    float m_SortingBucketNormalizedSize;
    int32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int8_t m_TargetDisplay;

    CanvasRendererList m_Renderers;
    CanvasBatchData m_Batches;
    AssetUserList m_Users;
    Canvas* m_Parent = nullptr;
    float m_OrderAmongSiblings = -1.0f;
    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    std::vector<Canvas*> m_Nested;
    MinMaxAABB m_HierarchicalBounds;
    bool m_HierarchicalBoundsDirty = true;
};

template <class TransferFunction> void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    CameraReference camera{&m_Camera};
    transfer.Transfer(camera, "m_Camera");
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Transfer(m_SortingBucketNormalizedSize, "m_SortingBucketNormalizedSize");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", 1);
}
} // namespace UI

// The root canvases in draw order. One per process while the canvas class
// is initialised. Main thread.
class CanvasManager
{
public:
    void AddRoot(UI::Canvas& canvas);
    void RemoveRoot(UI::Canvas& canvas);
    void Resort();
    // The position in the root list, or the list's length for another canvas.
    int32_t GetRenderOrder(const UI::Canvas& canvas) const;
    const std::vector<UI::Canvas*>& GetRoots() const { return m_Roots; }

private:
    std::vector<UI::Canvas*> m_Roots;
};

CanvasManager& GetCanvasManager();

// Draws every overlay root canvas of the display after setting the viewport
// and "korva_GUIZTestMode" to 8. Main thread.
void DrawOverlayCanvases(int32_t displayIndex);
// The rendering size of a display: its surface's for 1 <= index < count, else
// the screen manager's.
void GetCanvasDisplaySize(int32_t displayIndex, int32_t& width, int32_t& height);
