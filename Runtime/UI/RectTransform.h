#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/RectLayout.h"

class RectTransformPropertyBinding;

namespace UI
{
// A Vector2f as the layout fields are stored: "Vector2f" of the floats "x" and
// "y". Kept inside the object, so stored-field offsets point at the values.
struct StoredVector2f : Vector2f
{
    constexpr StoredVector2f(float x_, float y_) : Vector2f(x_, y_) {}
    StoredVector2f& operator=(const Vector2f& value)
    {
        x = value.x;
        y = value.y;
        return *this;
    }

    static const char* GetTypeString() { return "Vector2f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

// The transform of user-interface objects: a rectangle placed inside the
// father's rectangle by anchors, a pivot, a size delta and an anchored position.
// The local x and y follow from that layout; a direct write of the local
// position is taken over into the anchored position, and a change of the
// rectangle lays out the RectTransform children in turn.
//
// The rectangle is computed lazily: the dirty byte says it must be recomputed
// before it is read (set after loading and by the defaults). Main thread only.
class RectTransform : public Transform
{
    KORVA_DECLARE_OBJECT_CLASS(RectTransform, Transform)

public:
    // What UpdateRectAndPosition reports.
    enum UpdateResult : uint32_t
    {
        kPositionChanged = 1,
        kRectChanged = 2,
    };

    // The binding kind under which the animation module knows the binding.
    static constexpr int32_t kAnimationBindingKind = 28;

    RectTransform(MemoryLabel label, ObjectCreationMode mode);
    ~RectTransform() override;

    // Registers the "OnTransformChanged" handler and the stored-name rename, and
    // creates the animation binding when the animation module is present.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    // The Transform defaults and the layout defaults; the rectangle stays.
    void ResetToDefaults() override;
    // Fits the size (and pivot) to a sprite renderer on the game object.
    void ResetAndNotify() override;
    // Destroying the component (kind 1) tells the subtree "OnRectTransformRemoved".
    void Deactivate(DeactivateOperation operation) override;

    // The rectangle in the transform's own space, its origin at the pivot.
    Rectf GetRect();
    Vector2f GetAnchorMin() const { return m_AnchorMin; }
    Vector2f GetAnchorMax() const { return m_AnchorMax; }
    Vector2f GetAnchoredPosition() const { return m_AnchoredPosition; }
    Vector2f GetSizeDelta() const { return m_SizeDelta; }
    Vector2f GetPivot() const { return m_Pivot; }
    bool IsDirty() const { return m_Dirty != 0; }

    // Each does nothing for a value within 10 units in the last place of the
    // stored one; otherwise stores it and lays out with notification.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);
    // Stores only; the next layout applies it.
    void SetAnchoredPositionWithoutNotification(const Vector2f& value) { m_AnchoredPosition = value; }

    // The rectangle in the father's space (the father's rectangle when it is a
    // RectTransform, else an empty one at the origin).
    Rectf CalculateRectInParent();
    // Writes the local x and y and the rectangle from the layout; returns
    // UpdateResult bits for what changed.
    uint32_t UpdateRectAndPosition();
    // Lays this transform out and, when its rectangle changed, its RectTransform
    // children; with notify the changes are sent and the components hear
    // "OnRectTransformDimensionsChange", children before parents.
    void UpdateIfTransformChanged(bool notify);
    // The handler of "OnTransformChanged".
    void OnTransformChanged(uint32_t changeFlags);

    // Kept across a reparent that keeps the world pose, and restored after it.
    void GetRectSizeAndWorldPosition(Vector2f& size, Vector3f& worldPosition);
    void RestoreRectSizeAndWorldPosition(const Vector3f& keptWorldPosition, const Vector2f& keptSize, bool notify);

    // Asks the managed side to reapply the properties that drivers control.
    void SendReapplyDrivenProperties();
    // Driven properties are not tracked in this system.
    void SetDrivenByObject(Object*) {}
    void SetDrivenProperties(int32_t) {}
    Object* GetDrivenByObject() const { return nullptr; }

    // The binding created at class initialisation; null without the animation
    // module.
    static const RectTransformPropertyBinding* GetAnimationBinding() { return s_AnimationBinding; }

    static const char* GetTypeString() { return "RectTransform"; }
    // The stored form: the Transform's fields, then m_AnchorMin, m_AnchorMax,
    // m_AnchoredPosition, m_SizeDelta and m_Pivot. A read leaves the rectangle
    // to be recomputed. Where it is instantiated the game object's and the
    // transfers' headers are needed, as for the Transform's.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    RectLayout GetLayout() const;
    // The shared body of the five setters.
    void SetLayoutValue(StoredVector2f& field, const Vector2f& value);

    Rectf m_Rect;
    StoredVector2f m_AnchorMin;
    StoredVector2f m_AnchorMax;
    StoredVector2f m_AnchoredPosition;
    StoredVector2f m_SizeDelta;
    StoredVector2f m_Pivot;
    uint8_t m_Dirty;

    static RectTransformPropertyBinding* s_AnimationBinding;
};

template <class TransferFunction> void RectTransform::Transfer(TransferFunction& transfer)
{
    Transform::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
    if constexpr (TransferFunction::kIsReading)
        m_Dirty = 1;
}
} // namespace UI
