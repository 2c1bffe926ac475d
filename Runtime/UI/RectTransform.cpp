#include "Runtime/UI/RectTransform.h"

#include <cmath>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Services/Animation.h"
#include "Runtime/Transform/RectTransformHooks.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/UI/RectTransformPropertyBinding.h"
#include "Runtime/UI/RectTransformServices.h"

KORVA_IMPLEMENT_OBJECT_CLASS(UI::RectTransform)

RectTransformPropertyBinding* UI::RectTransform::s_AnimationBinding = nullptr;

namespace UI
{
namespace
{
// Awake modes after which the layout is applied without notification: loading
// (bit 0x1 of mode 3), creation by code or cloning, activation.
constexpr int32_t kAwakeModesWithoutNotification = 0x1 | 0x4 | 0x8;
// The kind that destroying the component passes to Deactivate.
constexpr DeactivateOperation kDeactivateForDestroy = 1;

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<RectTransform*>(receiver)->OnTransformChanged(data.GetData<uint32_t>());
}

// Handlers of the messages sent during a layout may destroy the transform; its
// identifier then no longer leads to it.
bool IsAlive(InstanceID instanceID, const Object* object)
{
    return Object::IDToPointer(instanceID) == object;
}

RectTransform* AsRectTransform(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(RectTransform::GetClassRecordStatic()) ? static_cast<RectTransform*>(object)
                                                                                             : nullptr;
}

// How reparenting and the load-time merge, which live below this module, reach
// the rect transform; the transform module calls them only for this class.
void KeepRectForReparent(Transform& transform, Vector2f& size, Vector3f& worldPosition)
{
    static_cast<RectTransform&>(transform).GetRectSizeAndWorldPosition(size, worldPosition);
}

void RestoreRectAfterReparent(Transform& transform, const Vector3f& worldPosition, const Vector2f& size, bool notify)
{
    static_cast<RectTransform&>(transform).RestoreRectSizeAndWorldPosition(worldPosition, size, notify);
}

void SetMergedAnchoredPosition(Transform& transform, const Vector2f& position)
{
    static_cast<RectTransform&>(transform).SetAnchoredPositionWithoutNotification(position);
}

const RectTransformHooks s_TransformHooks = {&RectTransform::s_ClassRecord, &KeepRectForReparent, &RestoreRectAfterReparent,
                                             &SetMergedAnchoredPosition};
} // namespace

RectTransform::RectTransform(MemoryLabel label, ObjectCreationMode mode)
    : Transform(label, mode), m_Rect(), m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f), m_AnchoredPosition(0.0f, 0.0f),
      m_SizeDelta(100.0f, 100.0f), m_Pivot(0.5f, 0.5f), m_Dirty(1)
{
}

RectTransform::~RectTransform() = default;

void RectTransform::InitializeClass()
{
    RegisterObjectTransferFunctions(s_ClassRecord.classID, ObjectTransfersOf<RectTransform>::Get());
    RegisterFieldRename("RectTransform", "m_Position", "m_AnchoredPosition");
    GetMessageHandler().RegisterMessageCallback(s_ClassRecord, kOnTransformChanged, &HandleTransformChanged, &PseudoTypes::Int);
    SetRectTransformHooks(&s_TransformHooks);
    if (IAnimation* animation = GetIAnimation())
    {
        s_AnimationBinding = KORVA_NEW(RectTransformPropertyBinding, MemLabel::Animation);
        animation->RegisterCustomBinding(s_ClassRecord.classID, kAnimationBindingKind, s_AnimationBinding);
    }
}

void RectTransform::CleanupClass()
{
    UnregisterObjectTransferFunctions(s_ClassRecord.classID);
    if (GetRectTransformHooks() == &s_TransformHooks)
        SetRectTransformHooks(nullptr);
    if (s_AnimationBinding != nullptr)
    {
        KORVA_DELETE(s_AnimationBinding, MemLabel::Animation);
        s_AnimationBinding = nullptr;
    }
}

void RectTransform::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Transform::AwakeAfterLoad(mode);
    UpdateIfTransformChanged((mode & kAwakeModesWithoutNotification) == 0);
    SendReapplyDrivenProperties();
}

void RectTransform::ResetToDefaults()
{
    Transform::ResetToDefaults();
    const RectLayout defaults;
    m_AnchorMin = defaults.anchorMin;
    m_AnchorMax = defaults.anchorMax;
    m_AnchoredPosition = defaults.anchoredPosition;
    m_SizeDelta = defaults.sizeDelta;
    m_Pivot = defaults.pivot;
    m_Dirty = 1;
}

void RectTransform::ResetAndNotify()
{
    Transform::ResetAndNotify();
    GameObject* gameObject = GetGameObjectPtr();
    RectTransformSpriteSource* sprites = GetRectTransformSpriteSource();
    SpriteLayoutInfo sprite;
    if (gameObject == nullptr || sprites == nullptr || !sprites->GetSpriteLayout(*gameObject, sprite))
        return;
    if (!sprite.hasSprite)
    {
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    // A sprite without a usable pixels-per-unit value gives no size: dividing
    // by it would store an infinite or undefined size.
    if (sprite.pixelsToUnits == 0.0f || !std::isfinite(sprite.pixelsToUnits))
        return;
    const Vector2f size(sprite.rectSize.x / sprite.pixelsToUnits, sprite.rectSize.y / sprite.pixelsToUnits);
    SetSizeDelta(size);
    if (size.x != 0.0f && size.y != 0.0f)
        SetPivot(Vector2f(-sprite.boundsMin.x / size.x, -sprite.boundsMin.y / size.y));
}

void RectTransform::Deactivate(DeactivateOperation operation)
{
    Transform::Deactivate(operation);
    if (operation == kDeactivateForDestroy)
    {
        const InstanceID self = GetInstanceID();
        MessageData data;
        SendMessageToHierarchy(kOnRectTransformRemoved, data);
        if (!IsAlive(self, this))
            return;
    }
    SendReapplyDrivenProperties();
}

Rectf RectTransform::GetRect()
{
    if (m_Dirty != 0)
        UpdateIfTransformChanged(false);
    return m_Rect;
}

RectLayout RectTransform::GetLayout() const
{
    RectLayout layout;
    layout.anchorMin = m_AnchorMin;
    layout.anchorMax = m_AnchorMax;
    layout.anchoredPosition = m_AnchoredPosition;
    layout.sizeDelta = m_SizeDelta;
    layout.pivot = m_Pivot;
    return layout;
}

void RectTransform::SetLayoutValue(StoredVector2f& field, const Vector2f& value)
{
    if (IsLayoutValueUnchanged(field, value))
        return;
    field = value;
    UpdateIfTransformChanged(true);
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetLayoutValue(m_AnchorMin, value);
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetLayoutValue(m_AnchorMax, value);
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetLayoutValue(m_AnchoredPosition, value);
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetLayoutValue(m_SizeDelta, value);
}

void RectTransform::SetPivot(const Vector2f& value)
{
    SetLayoutValue(m_Pivot, value);
}

Rectf RectTransform::CalculateRectInParent()
{
    Rectf parentRect;
    if (RectTransform* father = AsRectTransform(GetParent()))
        parentRect = father->GetRect();
    return UI::CalculateRectInParent(parentRect, GetLayout());
}

uint32_t RectTransform::UpdateRectAndPosition()
{
    const Rectf inParent = CalculateRectInParent();
    const Vector2f pivot = GetPivotPositionInParent(inParent, m_Pivot);
    uint32_t result = 0;
    const Vector3f local = GetLocalPosition();
    if (local.x != pivot.x || local.y != pivot.y)
    {
        SetLocalPositionWithoutNotification(Vector3f(pivot.x, pivot.y, local.z));
        result |= kPositionChanged;
    }
    const Rectf rect = GetRectAroundPivot(inParent, m_Pivot);
    if (!(rect == m_Rect))
    {
        m_Rect = rect;
        result |= kRectChanged;
    }
    m_Dirty = 0;
    return result;
}

void RectTransform::UpdateIfTransformChanged(bool notify)
{
    const InstanceID self = GetInstanceID();
    const uint32_t changes = UpdateRectAndPosition();
    if ((changes & kPositionChanged) != 0 && notify)
    {
        SendTransformChanged(kTransformPositionChanged | kTransformChangedByEngine);
        if (!IsAlive(self, this))
            return;
    }
    if ((changes & kRectChanged) == 0)
        return;

    // The children are fixed before the first of them is laid out: handlers may
    // reparent or destroy transforms.
    const TransformList& children = GetChildren();
    dynamic_array<InstanceID> childIDs(MemLabel::TempAlloc);
    childIDs.reserve(children.size());
    for (const Transform* child : children)
        childIDs.push_back(child->GetInstanceID());
    for (InstanceID childID : childIDs)
    {
        if (RectTransform* child = AsRectTransform(Object::IDToPointer(childID)))
        {
            child->UpdateIfTransformChanged(notify);
            if (!IsAlive(self, this))
                return;
        }
    }

    if (notify)
    {
        MessageData data;
        SendMessage(kOnRectTransformDimensionsChange, data);
    }
}

void RectTransform::OnTransformChanged(uint32_t changeFlags)
{
    if ((changeFlags & kTransformParentChanged) != 0)
    {
        UpdateIfTransformChanged(true);
        return;
    }
    // Only a direct write of the position is taken over; the layout's own
    // writes (0x80) and sibling moves leave the anchored position alone.
    if ((changeFlags & kTransformPositionChanged) == 0 || (changeFlags & (kTransformChangedByEngine | kTransformSiblingOrderChanged)) != 0)
        return;
    const Vector3f local = GetLocalPosition();
    const Rectf inParent = CalculateRectInParent();
    SetAnchoredPosition(GetAnchoredPositionForLocalPosition(inParent, GetLayout(), Vector2f(local.x, local.y)));
}

void RectTransform::GetRectSizeAndWorldPosition(Vector2f& size, Vector3f& worldPosition)
{
    const Rectf rect = GetRect();
    size = Vector2f(rect.width, rect.height);
    worldPosition = GetPosition();
}

void RectTransform::RestoreRectSizeAndWorldPosition(const Vector3f& keptWorldPosition, const Vector2f& keptSize, bool notify)
{
    m_SizeDelta = GetSizeDeltaForSize(CalculateRectInParent(), m_SizeDelta, keptSize);
    UpdateRectAndPosition();

    const Vector3f offset = keptWorldPosition - GetPosition();
    const Transform* father = GetParent();
    const Matrix4x4f worldToLocal = father != nullptr ? father->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    m_AnchoredPosition.x += worldToLocal.Get(0, 0) * offset.x + worldToLocal.Get(0, 1) * offset.y + worldToLocal.Get(0, 2) * offset.z;
    m_AnchoredPosition.y += worldToLocal.Get(1, 0) * offset.x + worldToLocal.Get(1, 1) * offset.y + worldToLocal.Get(1, 2) * offset.z;
    UpdateIfTransformChanged(notify);
}

void RectTransform::SendReapplyDrivenProperties()
{
    if (!HasManagerAtIndex(ManagerContext::kMonoManager))
        return;
    if (RectTransformScriptingCalls* calls = GetRectTransformScriptingCalls())
        calls->SendReapplyDrivenProperties(*this);
}
} // namespace UI
