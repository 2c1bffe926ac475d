/*
 * Keeps the tree of canvases, gathers the renderers below each one, hands them to batch jobs and
 * draws the overlay canvases of a display. A canvas sits either in the manager's root list or in
 * its parent's nested list, and each change of parent or sorting override moves it between the
 * two. Changes mostly just set flags; UpdateBatches acts on them by collecting renderers in
 * hierarchy order, sorting the nested canvases, numbering depths and scheduling the jobs.
 * DrawOverlayCanvases then walks the roots in list order and each canvas draws its nested ones.
 * Renderer records are held in the space of the root canvas, so the root matrix has to be
 * refreshed whenever a transform or a parent changes.
 */
#include "Runtime/Canvas/Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/CanvasDrawing.h"
#include "Runtime/Canvas/CanvasGeometry.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Geometry/Viewport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lifecycle/ObjectQueries.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/RectTransform.h"

namespace
{
// The change flags a transform sends.
constexpr uint32_t kPositionChanged = 1;
constexpr uint32_t kRotationChanged = 2;
constexpr uint32_t kScaleChanged = 8;
constexpr float kPi = std::numbers::pi_v<float>;
// Created by InitializeClass and deleted by CleanupClass. Outside that span it is null, which is
// why the canvas methods test it before touching the root list.
CanvasManager* s_CanvasManager = nullptr;

// Smaller render mode first; camera canvases farther away first; overlays by
// sorting order; the instance identifier settles the rest.
bool CompareRootCanvases(UI::Canvas* a, UI::Canvas* b)
{
    const int32_t modeA = a->GetRenderMode(), modeB = b->GetRenderMode();
    if (modeA != modeB)
        return modeA < modeB;
    // Sorting order counts between two overlays only. Overlays of equal order, and two canvases of
    // any other shared mode, fall through to the instance identifier, so the result does not
    // depend on the order of insertion.
    if (modeA == UI::kCanvasScreenSpaceOverlay && a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    return a->GetInstanceID() < b->GetInstanceID();
}

// Orders the canvases nested in one parent: sorting order first, then the place that CollectFrom
// gave them. A negative place means the walk met no renderer of that canvas, and such canvases go
// last. With equal sorting orders, places 1, -1, 0 end up as 0, 1, -1.
bool CompareNestedCanvases(UI::Canvas* a, UI::Canvas* b)
{
    if (a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    const float orderA = a->GetOrderAmongSiblings(), orderB = b->GetOrderAmongSiblings();
    if (orderA < 0.0f || orderB < 0.0f)
        return orderA >= 0.0f && orderB < 0.0f;
    return orderA < orderB;
}

void HandleCanvasTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    auto* canvas = dynamic_cast<UI::Canvas*>(receiver);
    // A canvas that is not added to the manager ignores the change; AddToManager computes its
    // parent and root matrix afresh later.
    if (canvas == nullptr || !canvas->IsAddedToManager())
        return;
    canvas->OnTransformChanged(data.GetData<uint32_t>());
}

// The renderers of the canvas's own elements below the node; a nested
// canvas moves its own.
void MarkRenderersMovedWithCanvas(Transform& node)
{
    for (size_t i = 0; i < node.GetChildrenCount(); ++i)
    {
        Transform& child = node.GetChild(i);
        GameObject* gameObject = child.GetGameObjectPtr();
        // Skipping a node that carries a canvas skips its whole subtree too, since the recursive
        // call below is not reached.
        if (gameObject == nullptr || gameObject->QueryComponentByType(UI::Canvas::GetClassRecordStatic()) != nullptr)
            continue;
        if (auto* renderer =
                dynamic_cast<UI::CanvasRenderer*>(gameObject->QueryComponentByType(UI::CanvasRenderer::GetClassRecordStatic())))
            renderer->SetMovedWithCanvas();
        MarkRenderersMovedWithCanvas(child);
    }
}

// Marks every canvas reachable from the roots for a new collection, not just the receiver, because
// a moved canvas can change both the lists and the depths of its old and its new relatives. Only
// then does the receiver look for its parent again.
void HandleCanvasHierarchyChanged(Object* receiver, int32_t, MessageData&)
{
    auto* canvas = dynamic_cast<UI::Canvas*>(receiver);
    if (canvas == nullptr)
        return;
    // A copy serves as the work stack: popping from it must leave the manager's own list
    // untouched. Nested canvases are pushed as their parent is popped, so the walk needs no
    // recursion.
    std::vector<UI::Canvas*> pending(GetCanvasManager().GetRoots());
    while (!pending.empty())
    {
        UI::Canvas* next = pending.back();
        pending.pop_back();
        next->GetRendererList().flags |= kCanvasCollectAgain;
        pending.insert(pending.end(), next->GetNestedCanvases().begin(), next->GetNestedCanvases().end());
    }
    if (canvas->IsAddedToManager())
        canvas->UpdateParentCanvas();
}

void SendToHierarchy(UI::Canvas& canvas, const MessageIdentifier& message)
{
    if (GameObject* gameObject = canvas.GetGameObjectPtr())
        if (Transform* transform = gameObject->QueryTransform())
        {
            MessageData data;
            transform->SendMessageToHierarchy(message, data);
        }
}
} // namespace

namespace UI
{
Canvas::Canvas(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    Canvas::ResetToDefaults();
    // The renderer list points into this same object, so a canvas must stay at its address for as
    // long as the list is used.
    m_Renderers.batchData = &m_Batches;
}

Canvas::~Canvas() = default;

void Canvas::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Canvas>::Get());
    GetMessageHandler().RegisterMessageCallback(s_ClassRecord, kOnTransformChanged, &HandleCanvasTransformChanged, &PseudoTypes::Int);
    GetMessageHandler().RegisterMessageCallback(s_ClassRecord, kOnCanvasHierarchyChanged, &HandleCanvasHierarchyChanged, nullptr);
    // The manager is made once; a second call keeps the existing one and its roots.
    if (s_CanvasManager == nullptr)
        s_CanvasManager = new CanvasManager();
}

void Canvas::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
    delete s_CanvasManager;
    s_CanvasManager = nullptr;
}

void Canvas::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_RenderMode = kCanvasWorldSpace;
    m_Camera = 0;
    m_PlaneDistance = 100.0f;
    m_PixelPerfect = false;
    m_ReceivesEvents = true;
    m_OverrideSorting = false;
    m_OverridePixelPerfect = false;
    m_SortingBucketNormalizedSize = 0.0f;
    m_SortingLayerID = 0;
    m_SortingOrder = 0;
    m_TargetDisplay = 0;
}

void Canvas::CleanupBeforeDestroy()
{
    // No list may keep a canvas that goes.
    LeavePlace();
    // LeavePlace clears just the list that the current parent and override flag point to; this
    // also covers a canvas still held as a root.
    if (s_CanvasManager != nullptr)
        s_CanvasManager->RemoveRoot(*this);
    // The children outlive this canvas, so their parent pointers are cleared before it goes.
    // LeavePlace had to run earlier, as it still needs m_Parent.
    for (Canvas* nested : m_Nested)
        nested->m_Parent = nullptr;
    m_Nested.clear();
    m_Parent = nullptr;
    ClearRendererList(m_Renderers);
    m_Batches.Release();
    m_Users.ReleaseUsers();
    Behaviour::CleanupBeforeDestroy();
}

void Canvas::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeAfterLoad(mode);
    SetFlags(kCanvasRebuildBatches | kCanvasCollectAgain);
    if ((mode & 5) != 0 && IsAddedToManager())
    {
        UpdateCanvasRectTransform(true);
        SendToHierarchy(*this, kOnRectTransformDimensionsChange);
    }
}

void Canvas::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // UpdateCanvasRectTransform divides by the scale factor, so zero or a negative value must not
    // remain.
    m_ScaleFactor = std::max(m_ScaleFactor, 0.001f);
    // A nested canvas sits in exactly one list: the roots while it overrides
    // sorting, else its parent's nested canvases.
    if (m_Parent != nullptr)
    {
        std::vector<Canvas*>& siblings = m_Parent->m_Nested;
        // The override flag may have been changed without SetOverrideSorting, which would have
        // moved the canvas. Membership is therefore read from the list itself and compared with
        // the flag, and nothing moves when both agree.
        const bool listed = std::find(siblings.begin(), siblings.end(), this) != siblings.end();
        if (m_OverrideSorting && listed)
        {
            siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
            m_Parent->SetFlags(kCanvasCollectAgain);
            if (s_CanvasManager != nullptr)
                s_CanvasManager->AddRoot(*this);
        }
        else if (!m_OverrideSorting && !listed)
        {
            if (s_CanvasManager != nullptr)
                s_CanvasManager->RemoveRoot(*this);
            siblings.push_back(this);
            m_Parent->SetFlags(kCanvasCollectAgain);
        }
    }
    // The sorting order may have changed as well, and overlays are drawn in the order of the root
    // list.
    if (GetRenderMode() == kCanvasScreenSpaceOverlay && s_CanvasManager != nullptr)
        s_CanvasManager->Resort();
    SetFlags(kCanvasRebuildBatches | kCanvasCollectAgain);
}

void Canvas::ReleaseBatches()
{
    m_Batches.Release();
    SetFlags(kCanvasRebuildBatches | kCanvasCollectAgain);
}

Canvas& Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_Parent != nullptr)
        canvas = canvas->m_Parent;
    return *canvas;
}

// Stops at the nearest canvas that overrides sorting, or at the root. Depth numbers are shared by
// the canvases below this point, so numbering starts here rather than at the root.
Canvas& Canvas::GetSortingRoot()
{
    Canvas* canvas = this;
    while (canvas->m_Parent != nullptr && !canvas->m_OverrideSorting)
        canvas = canvas->m_Parent;
    return *canvas;
}

Object* Canvas::GetCamera()
{
    return DereferenceInstanceID(GetRootCanvas().m_Camera);
}

// The root decides for the whole tree: the m_RenderMode of a nested canvas has no effect on the
// result.
int32_t Canvas::GetRenderMode()
{
    Canvas& root = GetRootCanvas();
    // A camera canvas without its camera draws as an overlay.
    if (root.m_RenderMode == kCanvasScreenSpaceCamera && root.GetCamera() == nullptr)
        return kCanvasScreenSpaceOverlay;
    return root.m_RenderMode;
}

// The nearest canvas that overrides the setting wins, and the root's value applies if none does.
// With a root set to true, a child overriding with false and a grandchild without an override, the
// grandchild gets false.
bool Canvas::GetPixelPerfect()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_Parent)
        if (canvas->m_OverridePixelPerfect || canvas->m_Parent == nullptr)
            return canvas->m_PixelPerfect;
    return false;
}

void Canvas::SetScaleFactor(float value)
{
    Canvas& root = GetRootCanvas();
    // NaN has to be turned away before the clamp: std::max would return it unchanged, and since
    // NaN never equals the stored value, the early return could not stop it either.
    if (std::isnan(value))
        return;
    value = std::max(value, 0.0001f);
    if (value == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = value;
    // The rect is resized before the message goes out, so receivers already find the new
    // dimensions.
    root.UpdateCanvasRectTransform(true);
    SendToHierarchy(root, kOnRectTransformDimensionsChange);
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    if (std::isnan(value))
        return;
    value = std::max(value, 0.0001f);
    if (value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    // The canvas rect does not depend on this value, so unlike SetScaleFactor no resize comes
    // first.
    SendToHierarchy(root, kOnRectTransformDimensionsChange);
}

// Has no effect on a canvas without a parent, which is a root whatever the flag says.
void Canvas::SetOverrideSorting(bool value)
{
    if (m_Parent == nullptr || value == m_OverrideSorting)
        return;
    const bool entered = IsAddedToManager();
    // LeavePlace and TakePlace both choose their list by m_OverrideSorting, so the flag must
    // change between them. Setting it earlier would search the wrong list and leave the canvas in
    // the old one as well.
    if (entered)
        LeavePlace();
    m_OverrideSorting = value;
    if (entered)
        TakePlace();
    SendToHierarchy(*this, kOnCanvasHierarchyChanged);
    RecomputeRootMatrix();
    SetFlags(kCanvasRebuildBatches | kCanvasCollectAgain);
}

// A nested canvas without the override takes its place from its parent, so the call is ignored
// there. For overlays the root list is sorted again at once, as drawing follows that list.
void Canvas::SetSortingOrder(int16_t order)
{
    if (m_Parent != nullptr && !m_OverrideSorting)
        return;
    m_SortingOrder = order;
    if (GetRenderMode() == kCanvasScreenSpaceOverlay && s_CanvasManager != nullptr)
        s_CanvasManager->Resort();
}

void Canvas::SetSortingLayerID(int32_t id)
{
    if (GetRenderMode() == kCanvasScreenSpaceOverlay || (m_Parent != nullptr && !m_OverrideSorting))
        return;
    // The layer index is looked up from the identifier at each use.
    const TagManager* tags = GetTagManagerPtr();
    // An identifier unknown to the tag manager, or a missing tag manager, gives layer 0.
    m_SortingLayerID = tags != nullptr && tags->IsValidSortingLayerUniqueID(static_cast<uint32_t>(id)) ? id : 0;
}

RectTransform* Canvas::GetRectTransform() const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    Transform* transform = gameObject->QueryTransform();
    return transform != nullptr && transform->IsDerivedFrom(RectTransform::GetClassRecordStatic()) ? static_cast<RectTransform*>(transform)
                                                                                                   : nullptr;
}

// The matrix comes from the root but canvasTransform is the canvas's own. Must run again after any
// move or change of parent, because CollectFrom uses the matrix to bring nested rects into root
// space.
void Canvas::RecomputeRootMatrix()
{
    Canvas& root = GetRootCanvas();
    GameObject* gameObject = root.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    m_Renderers.rootWorldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    m_Renderers.canvasTransform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
}

// Takes the canvas out of the list that its present m_Parent and m_OverrideSorting select. Call it
// before changing either of them, and TakePlace afterwards.
void Canvas::LeavePlace()
{
    if (m_Parent == nullptr || m_OverrideSorting)
    {
        if (s_CanvasManager != nullptr)
            s_CanvasManager->RemoveRoot(*this);
    }
    else
    {
        std::vector<Canvas*>& siblings = m_Parent->m_Nested;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_Parent->SetFlags(kCanvasCollectAgain);
    }
}

void Canvas::TakePlace()
{
    if (m_Parent == nullptr || m_OverrideSorting)
    {
        if (s_CanvasManager != nullptr)
            s_CanvasManager->AddRoot(*this);
    }
    else
    {
        // Nothing checks for duplicates here, unlike AddRoot, so a canvas must have left its old
        // place first. Its position at the end is provisional: the collection flagged below sorts
        // the list.
        m_Parent->m_Nested.push_back(this);
        m_Parent->SetFlags(kCanvasCollectAgain);
    }
}

// Finds the nearest canvas above that is added to the manager and moves this one to it. The search
// starts at the parent node so that the canvas cannot find itself, and a canvas that is not added
// is stepped over by going on from its parent.
void Canvas::UpdateParentCanvas()
{
    Canvas* parent = nullptr;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    for (Transform* node = transform != nullptr ? transform->GetParent() : nullptr; node != nullptr;)
    {
        auto* found = dynamic_cast<Canvas*>(FindExactComponentInParents(*node->GetGameObjectPtr(), kClassID));
        if (found == nullptr)
            break;
        if (found->IsAddedToManager())
        {
            parent = found;
            break;
        }
        Transform* foundTransform = found->GetGameObjectPtr()->QueryTransform();
        node = foundTransform != nullptr ? foundTransform->GetParent() : nullptr;
    }
    // An unchanged parent ends the call before TakePlace. AddToManager relies on knowing this: a
    // canvas that had no parent and still has none is not listed here.
    if (parent == m_Parent)
        return;
    // Called while m_Parent is still the old one, so the former ancestors drop their cached
    // bounds; the new ancestors follow once the pointer is set.
    MarkHierarchicalBoundsDirty();
    LeavePlace();
    m_Parent = parent;
    if (m_Parent != nullptr)
        m_Parent->MarkHierarchicalBoundsDirty();
    TakePlace();
    RecomputeRootMatrix();
    SetFlags(kCanvasRebuildBatches | kCanvasCollectAgain);
}

void Canvas::OnTransformChanged(uint32_t changeFlags)
{
    // The parent is settled first, because a new parent can mean a new root, and the matrix
    // computed at the end belongs to the root.
    if ((changeFlags & 0x40) != 0)
        UpdateParentCanvas();
    if ((changeFlags & 0x100) != 0 && m_Parent != nullptr)
        m_Parent->SetFlags(kCanvasCollectAgain);
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->QueryTransform())
            MarkRenderersMovedWithCanvas(*transform);
    RecomputeRootMatrix();
    SetFlags(kCanvasRebuildBatches | kCanvasCollectAgain);
}

void Canvas::AddToManager()
{
    RecomputeRootMatrix();
    UpdateParentCanvas();
    // UpdateParentCanvas returns early when there was no parent and none is found, so a root is
    // listed here. AddRoot ignores a canvas it already holds.
    if (m_Parent == nullptr && s_CanvasManager != nullptr)
        s_CanvasManager->AddRoot(*this);
    SendToHierarchy(*this, kOnCanvasHierarchyChanged);
    // Repeated because handlers of the message above may have changed parents, and with them the
    // root.
    RecomputeRootMatrix();
    SetFlags(kCanvasRebuildBatches | kCanvasCollectAgain);
    if (m_Parent != nullptr)
        m_Parent->SetFlags(kCanvasRebuildBatches | kCanvasCollectAgain);
}

void Canvas::RemoveFromManager()
{
    // Needs m_Parent to find the right list, so the pointer is cleared only at the end. The
    // message makes added canvases below look for a parent again.
    LeavePlace();
    if (s_CanvasManager != nullptr)
        s_CanvasManager->RemoveRoot(*this);
    SendToHierarchy(*this, kOnCanvasHierarchyChanged);
    ClearRendererList(m_Renderers);
    m_Renderers.records.shrink_to_fit();
    m_Parent = nullptr;
}

// Fits a root canvas in a screen-space mode to its display or camera. A world-space root keeps its
// rect, and a nested canvas is never resized here, yet both still pass the call down and refresh
// their root matrix. All transform changes are made silently and announced once at the end.
void Canvas::UpdateCanvasRectTransform(bool placeInFrontOfCamera)
{
    RectTransform* rect = GetRectTransform();
    if (m_Parent == nullptr && rect != nullptr && (m_RenderMode == kCanvasScreenSpaceOverlay || m_RenderMode == kCanvasScreenSpaceCamera))
    {
        uint32_t changed = 0;
        if (m_RenderMode == kCanvasScreenSpaceOverlay)
        {
            const Vector3f local = rect->GetLocalPosition();
            if (std::fabs(local.z) > 0.000001f)
            {
                rect->SetLocalPositionWithoutNotification(Vector3f(local.x, local.y, 0.0f));
                changed |= kPositionChanged;
            }
        }
        rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
        rect->SetPivot(Vector2f(0.5f, 0.5f));
        // The branch above tests the stored mode, this line the effective one. A camera canvas
        // without its camera therefore gets the overlay layout, sized by its target display.
        const bool cameraMode = GetRenderMode() == kCanvasScreenSpaceCamera;
        auto* camera = cameraMode ? static_cast<Camera*>(GetCamera()) : nullptr;
        float width = 0.0f, height = 0.0f, scale = m_ScaleFactor;
        if (camera != nullptr)
        {
            const Rectf pixels = camera->GetPixelRect();
            width = pixels.width;
            height = pixels.height;
            float s = 1.0f;
            // World units per pixel: the height the camera sees at the canvas plane, divided by
            // the pixel height. An orthographic size of 5 gives an extent of 10, and over 1000
            // pixels s is 0.01. With a field of view of 90 degrees and a plane distance of 100 the
            // extent is 200. A height of zero keeps s at 1 instead of dividing by it.
            if (height != 0.0f && !std::isnan(height))
            {
                const float extent = camera->GetOrthographic() ? camera->GetOrthographicSize() * 2.0f
                                                               : m_PlaneDistance * 2.0f * std::tan(camera->GetFov() * 0.5f * kPi / 180.0f);
                s = extent / height;
            }
            scale = s * m_ScaleFactor;
        }
        else
        {
            int32_t displayWidth = 0, displayHeight = 0;
            GetCanvasDisplaySize(m_TargetDisplay, displayWidth, displayHeight);
            width = static_cast<float>(displayWidth);
            height = static_cast<float>(displayHeight);
        }
        // The size shrinks by the scale factor while the scale grows by it, so the covered area
        // stays the same. An overlay of 1920 by 1080 with factor 2 gets a size of 960 by 540 and a
        // scale of 2. In the orthographic case above, factor 2 gives a height of 500 and a scale
        // of 0.02, again 10 world units.
        const Vector2f size(width / m_ScaleFactor, height / m_ScaleFactor);
        if (!(rect->GetSizeDelta() == size))
            rect->SetSizeDelta(size);
        const Vector3f uniform(scale, scale, scale);
        if (camera != nullptr)
        {
            if (!(rect->GetLocalScale() == uniform))
            {
                rect->SetLocalScaleWithoutNotification(uniform);
                changed |= kScaleChanged;
            }
            if (placeInFrontOfCamera)
                changed |= PlaceInFrontOfCamera();
        }
        else
        {
            // With the pivot in the middle, a position at half the display size puts the lower
            // left corner at the origin, which is where GetOverlayProjection expects it.
            const Vector3f centre(width / 2.0f, height / 2.0f, 0.0f);
            rect->SetAnchoredPositionWithoutNotification(Vector2f(centre.x, centre.y));
            // Scale and rotation are compared before their setters run; afterwards they would
            // always match and no change would be noticed.
            changed |= rect->GetLocalScale() == uniform ? 0u : kScaleChanged;
            changed |= rect->GetRotation() == Quaternionf::identity() ? 0u : kRotationChanged;
            changed |= rect->GetPosition() == centre ? 0u : kPositionChanged;
            rect->SetPositionWithoutNotification(centre);
            rect->SetRotationWithoutNotification(Quaternionf::identity());
            rect->SetLocalScaleWithoutNotification(uniform);
        }
        // One notification after all silent setters, so listeners never see a half-updated
        // transform. It is skipped if nothing differed. The flags sent hold neither 0x40 nor
        // 0x100, so OnTransformChanged does not search for a parent because of it.
        if (changed != 0)
            rect->SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
    }
    // Nested canvases come after the root is final, since their own matrices are computed from it.
    for (Canvas* nested : m_Nested)
        nested->UpdateCanvasRectTransform(true);
    RecomputeRootMatrix();
}

// Moves the canvas without notifying and returns flags for what changed; the caller must send the
// notification. Returns 0 for a nested canvas, for another effective render mode or when there is
// no camera.
uint32_t Canvas::PlaceInFrontOfCamera()
{
    Transform* own = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
    auto* camera = static_cast<Camera*>(GetCamera());
    if (m_Parent != nullptr || own == nullptr || camera == nullptr || GetRenderMode() != kCanvasScreenSpaceCamera)
        return 0;
    const Transform* view = camera->GetGameObjectPtr() != nullptr ? camera->GetGameObjectPtr()->QueryTransform() : nullptr;
    // A camera inside the canvas would chase itself.
    if (view == nullptr || view->IsChildOf(*own))
        return 0;
    const Quaternionf rotation = view->GetRotation();
    // Built without a translation, as just the direction is wanted. For an unrotated camera at (0,
    // 1, -10) and a plane distance of 100 the target is (0, 1, 90).
    const Vector3f forward = Matrix4x4f().SetTR(Vector3f(0.0f, 0.0f, 0.0f), rotation).MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    const Vector3f target = view->GetPosition() + forward * m_PlaneDistance;
    uint32_t changed = 0;
    // Comparing first lets a camera that stands still yield 0, so UpdateCameraPlacement sends
    // nothing.
    if (!(own->GetPosition() == target))
    {
        own->SetPositionWithoutNotification(target);
        changed |= kPositionChanged;
    }
    if (!(own->GetRotation() == rotation))
    {
        own->SetRotationWithoutNotification(rotation);
        changed |= kRotationChanged;
    }
    return changed;
}

void Canvas::UpdateCameraPlacement()
{
    const uint32_t changed = PlaceInFrontOfCamera();
    if (changed != 0)
        if (Transform* own = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr)
            own->SendTransformChanged(changed);
    RecomputeRootMatrix();
}

// Walks the hierarchy depth first, so records follow sibling order. A renderer is registered
// before its children and, if it has a pop instruction, once more after them, which encloses the
// children between the two entries. A node without a renderer, or with an inactive one, adds
// nothing itself but its children are still visited.
void Canvas::CollectFrom(Transform& node, int32_t& placement)
{
    GameObject* gameObject = node.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    auto* renderer = dynamic_cast<CanvasRenderer*>(gameObject->QueryComponentByType(CanvasRenderer::GetClassRecordStatic()));
    if (renderer != nullptr && gameObject->IsActiveInHierarchy())
    {
        auto* owner = dynamic_cast<Canvas*>(FindExactComponentInParents(*gameObject, kClassID));
        if (owner == this)
        {
            renderer->RegisterWithCanvas(&m_Renderers, false);
            for (size_t i = 0; i < node.GetChildrenCount(); ++i)
                CollectFrom(node.GetChild(i), placement);
            if (renderer->HasPopInstruction() && gameObject->IsActiveInHierarchy())
                renderer->RegisterWithCanvas(&m_Renderers, true);
            return;
        }
        // The renderer belongs to another canvas. Climbing from its owner gives the canvas
        // directly nested in this one, however deep the owner lies; null means the owner is not
        // below this canvas.
        Canvas* top = owner;
        while (top != nullptr && top->m_Parent != this)
            top = top->m_Parent;
        // Only the first renderer met in a nested canvas adds a record, as the place given below
        // is no longer negative. Canvases that override sorting are drawn as roots and get no
        // record in their parent.
        if (top != nullptr && top->m_OrderAmongSiblings < 0.0f && !top->m_OverrideSorting)
        {
            CanvasRendererRecord record;
            record.index = static_cast<int32_t>(m_Renderers.records.size());
            // The record stands for the whole nested canvas and holds its rect, so that its
            // position among this canvas's own renderers is kept when batches are built.
            record.nestedCanvas = 1;
            Matrix4x4f local = Matrix4x4f::identity;
            Rectf rect;
            if (RectTransform* topRect = top->GetRectTransform())
            {
                local = topRect->GetLocalToWorldMatrix();
                rect = topRect->GetRect();
            }
            MultiplyMatrices4x4(&m_Renderers.rootWorldToLocal, &local, &record.matrix);
            // A rect may have a negative width or height, so the corners are ordered first: x = 10
            // with width -4 gives 6 to 10.
            record.localBounds = MinMaxAABB(Vector3f(std::min(rect.x, rect.x + rect.width), std::min(rect.y, rect.y + rect.height), 0.0f),
                                            Vector3f(std::max(rect.x, rect.x + rect.width), std::max(rect.y, rect.y + rect.height), 0.0f));
            record.UpdateCanvasBounds();
            m_Renderers.records.push_back(record);
            top->m_OrderAmongSiblings = static_cast<float>(placement++);
        }
        return;
    }
    for (size_t i = 0; i < node.GetChildrenCount(); ++i)
        CollectFrom(node.GetChild(i), placement);
}

// Rebuilds the renderer list, the order of nested canvases and the depths, but does nothing unless
// kCanvasCollectAgain is set.
void Canvas::CollectRenderers()
{
    if ((m_Renderers.flags & kCanvasCollectAgain) == 0)
        return;
    ClearRendererList(m_Renderers);
    // The reset is needed before the walk: CollectFrom places only canvases with a negative order,
    // so old places would suppress their records.
    for (Canvas* nested : m_Nested)
        nested->m_OrderAmongSiblings = -1.0f;
    int32_t placement = 0;
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->QueryTransform())
            CollectFrom(*transform, placement);
    // Must precede the numbering below, which takes nested canvases in list order. The stable sort
    // keeps canvases without a place in their former order.
    std::stable_sort(m_Nested.begin(), m_Nested.end(), CompareNestedCanvases);
    int32_t counter = 0;
    // Numbering covers the whole group under the sorting root, because a renderer added here
    // shifts the depths of everything that comes after it.
    GetSortingRoot().AssignAbsoluteDepths(counter);
    // The new records have no batches yet, so finishing a collection always asks for a rebuild.
    m_Renderers.flags = static_cast<uint16_t>((m_Renderers.flags & ~kCanvasCollectAgain) | kCanvasRebuildBatches);
}

// Gives consecutive depths to renderers and nested canvases in drawing order. The counter is
// shared through the recursion, so numbers continue from one canvas into the next.
void Canvas::AssignAbsoluteDepths(int32_t& counter)
{
    int32_t j = -1;
    size_t k = 0;
    for (CanvasRendererLink* link : m_Renderers.links)
    {
        ++j;
        if (link == nullptr)
            continue;
        // A gap between j and the link's record index marks records taken by nested canvases. With
        // links at records 0 and 2, the first gets depth 0; at the second j is 1, so one nested
        // canvas is numbered first. If that one holds two renderers they get 1 and 2, and the
        // second link gets 3.
        while (j < link->recordIndex && k < m_Nested.size())
        {
            m_Nested[k++]->AssignAbsoluteDepths(counter);
            ++j;
        }
        link->absoluteDepth = counter++;
    }
    // Nested canvases after the last link, or all of them when there are no links, are numbered
    // here.
    for (; k < m_Nested.size(); ++k)
        m_Nested[k]->AssignAbsoluteDepths(counter);
}

float Canvas::GetCanvasAlpha()
{
    GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return 1.0f;
    if (m_Parent == nullptr)
        return GetGroupAlphaBetween(*transform, nullptr, 1.0f);
    const Transform* parentTransform = m_Parent->GetGameObjectPtr()->QueryTransform();
    // The parent's alpha is passed in as the starting value, so the recursion carries group alpha
    // down from the root one canvas at a time.
    return GetGroupAlphaBetween(*transform, parentTransform, m_Parent->GetCanvasAlpha());
}

int32_t Canvas::GetBucketPixels()
{
    RectTransform* rect = GetRectTransform();
    if (rect == nullptr)
        return 120;
    // A stored size of 0 stands for the default of 0.1. The fraction comes from the root, the rect
    // from this canvas: 1920 by 1080 at 0.1 gives buckets of 192 pixels.
    const float normalized = GetRootCanvas().m_SortingBucketNormalizedSize == 0.0f ? 0.1f : GetRootCanvas().m_SortingBucketNormalizedSize;
    const Vector2f size = rect->GetSizeDelta();
    const double pixels = std::trunc(static_cast<double>(std::max(size.x, size.y)) * normalized);
    // A stored size is outside input: keep the truncation inside int32.
    return static_cast<int32_t>(std::clamp(std::isnan(pixels) ? 1.0 : pixels, 1.0, 2147483647.0));
}

void Canvas::UpdateBatches(bool sizeFirst)
{
    // Waits for the canvas's previous batch jobs before the renderer list and the batches are
    // changed.
    SyncFence(m_Batches.batchFence);
    // Only the outermost call passes true, since UpdateCanvasRectTransform already goes through
    // the nested canvases itself.
    if (sizeFirst)
        UpdateCanvasRectTransform(true);
    const float alpha = GetCanvasAlpha();
    // Collecting may set the rebuild flag, so it has to run before that flag is tested.
    CollectRenderers();
    ApplyDirtyRenderers(m_Renderers);
    if ((m_Renderers.flags & kCanvasRebuildBatches) != 0)
    {
        CanvasBatchSettings settings;
        settings.notWorldSpace = GetRenderMode() != kCanvasWorldSpace;
        const float stored = GetRootCanvas().m_SortingBucketNormalizedSize;
        settings.normalizedBucketSize = stored == 0.0f ? 0.1f : stored;
        settings.bucketPixels = GetBucketPixels();
        // A canvas with zero alpha still schedules a build, but with no records, which replaces
        // batches from when it was visible.
        const int32_t count = alpha > 0.0f ? static_cast<int32_t>(m_Renderers.records.size()) : 0;
        m_Batches.ScheduleBatchJobs(count, m_Renderers.records.data(), m_Renderers.vertexTotal, m_Renderers.indexTotal, settings, alpha);
        m_Renderers.flags = static_cast<uint16_t>(m_Renderers.flags & ~kCanvasRebuildBatches);
        MarkHierarchicalBoundsDirty();
    }
    for (Canvas* nested : m_Nested)
        nested->UpdateBatches(false);
}

void Canvas::MarkHierarchicalBoundsDirty()
{
    // Goes all the way up, because each ancestor's cached bounds include those of the canvases
    // nested in it.
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_Parent)
        canvas->m_HierarchicalBoundsDirty = true;
}

const MinMaxAABB& Canvas::GetHierarchicalBounds()
{
    if (m_HierarchicalBoundsDirty)
    {
        // The bounds are a result of the batch jobs, so those must have finished before the value
        // is read.
        SyncCanvasJobs(m_Batches);
        MinMaxAABB bounds = m_Batches.bounds;
        for (Canvas* nested : m_Nested)
        {
            const MinMaxAABB& inner = nested->GetHierarchicalBounds();
            // A nested canvas without valid bounds is left out, as encapsulating its corners would
            // distort the result.
            if (inner.IsValid())
            {
                bounds.Encapsulate(inner.m_Min);
                bounds.Encapsulate(inner.m_Max);
            }
        }
        m_HierarchicalBounds = bounds;
        m_HierarchicalBoundsDirty = false;
    }
    return m_HierarchicalBounds;
}

Matrix4x4f Canvas::GetOverlayProjection()
{
    int32_t width = 0, height = 0;
    GetCanvasDisplaySize(m_TargetDisplay, width, height);
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1000.0f, 1000.0f);
    Canvas& root = GetRootCanvas();
    GameObject* gameObject = root.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    // Records are stored relative to the root canvas, so the root's transform is folded into the
    // projection. That is why DrawCanvasDirect can set the view and world matrices to identity.
    const Matrix4x4f local = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    Matrix4x4f out;
    MultiplyMatrices4x4(&ortho, &local, &out);
    return out;
}

void Canvas::DrawCanvasDirect()
{
    DrawCanvasBatches(
        m_Batches, static_cast<int32_t>(m_Nested.size()),
        [this](int32_t nested) { m_Nested[static_cast<size_t>(nested)]->DrawCanvasDirect(); },
        [this]
        {
            GfxDevice& device = GetGfxDevice();
            device.SetProjectionMatrix(GetOverlayProjection());
            device.SetViewMatrix(Matrix4x4f::identity);
            device.SetWorldMatrix(Matrix4x4f::identity);
        });
}
} // namespace UI

void CanvasManager::AddRoot(UI::Canvas& canvas)
{
    if (std::find(m_Roots.begin(), m_Roots.end(), &canvas) != m_Roots.end())
        return;
    if (canvas.GetRenderMode() != UI::kCanvasScreenSpaceOverlay)
    {
        m_Roots.push_back(&canvas);
        return;
    }
    // Inserts before the first root with a greater order, so equal orders keep their order of
    // arrival. Among orders 1, 3, 3 a new 2 goes after the 1 and a new 3 goes last.
    auto at =
        std::find_if(m_Roots.begin(), m_Roots.end(), [&](UI::Canvas* root) { return root->GetSortingOrder() > canvas.GetSortingOrder(); });
    m_Roots.insert(at, &canvas);
}

void CanvasManager::RemoveRoot(UI::Canvas& canvas)
{
    m_Roots.erase(std::remove(m_Roots.begin(), m_Roots.end(), &canvas), m_Roots.end());
}

void CanvasManager::Resort()
{
    std::stable_sort(m_Roots.begin(), m_Roots.end(), CompareRootCanvases);
}

// A canvas that is not in the list gets the number of roots, one past the last valid position.
int32_t CanvasManager::GetRenderOrder(const UI::Canvas& canvas) const
{
    const auto found = std::find(m_Roots.begin(), m_Roots.end(), &canvas);
    return static_cast<int32_t>(found - m_Roots.begin());
}

CanvasManager& GetCanvasManager()
{
    // Lets callers read a root list even without a manager. Canvases register themselves only with
    // s_CanvasManager, so they never enter this one.
    static CanvasManager s_Fallback;
    return s_CanvasManager != nullptr ? *s_CanvasManager : s_Fallback;
}

void GetCanvasDisplaySize(int32_t displayIndex, int32_t& width, int32_t& height)
{
    ApplicationShellServices& shell = GetApplicationShellServices();
    // Index 0, a negative index and one beyond the display count all use the main screen's size,
    // or the headless constants if there is no screen manager.
    if (displayIndex >= 1 && displayIndex < shell.GetDisplayCount())
    {
        shell.GetDisplayRenderingExtents(displayIndex, width, height);
        return;
    }
    const ScreenManager* screen = GetScreenManagerPtr();
    width = screen != nullptr ? screen->GetWidth() : ScreenManager::kHeadlessWidth;
    height = screen != nullptr ? screen->GetHeight() : ScreenManager::kHeadlessHeight;
}

void DrawOverlayCanvases(int32_t displayIndex)
{
    // Collected in root list order, which is also the drawing order: later canvases are drawn over
    // earlier ones.
    std::vector<UI::Canvas*> overlays;
    for (UI::Canvas* canvas : GetCanvasManager().GetRoots())
        if (canvas->GetTargetDisplay() == displayIndex && canvas->GetRenderMode() == UI::kCanvasScreenSpaceOverlay)
            overlays.push_back(canvas);
    // A display without overlay canvases keeps the device's state as it is.
    if (overlays.empty())
        return;
    int32_t width = 0, height = 0;
    GetCanvasDisplaySize(displayIndex, width, height);
    int32_t viewport[4];
    RectfToViewport(Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)), viewport);
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(RectInt{viewport[0], viewport[1], viewport[2], viewport[3]});
    SetGUIZTestMode(8.0f);
    for (UI::Canvas* canvas : overlays)
        canvas->DrawCanvasDirect();
}
