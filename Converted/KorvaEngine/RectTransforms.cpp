// The rect transform's managed members over its native anchors, pivot,
// anchored position and size delta, and the rect transform utility's screen
// conversions and layout flips, in managed arithmetic.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
using RectTransformPtr = KorvaEngine_RectTransform*;

// The methods the helpers call, looked up by each body for itself.
struct RectMethods
{
    // The bodies below fill this struct by position, and the fields all have the same type, so the
    // compiler cannot notice two entries that changed places. A new or moved field has to be
    // changed in the same position in every initialiser, or a helper would pass the wrong method
    // record.
    const TarvicMethodInfo* getAnchorMin;
    const TarvicMethodInfo* setAnchorMin;
    const TarvicMethodInfo* getAnchorMax;
    const TarvicMethodInfo* setAnchorMax;
    const TarvicMethodInfo* getAnchored;
    const TarvicMethodInfo* setAnchored;
    const TarvicMethodInfo* getSizeDelta;
    const TarvicMethodInfo* setSizeDelta;
    const TarvicMethodInfo* getPivot;
    const TarvicMethodInfo* setPivot;
    // The indexer pair lets At and With work on an axis number, so code for the horizontal and the
    // vertical axis need not be written twice.
    const TarvicMethodInfo* getItem;
    const TarvicMethodInfo* setItem;
    const TarvicMethodInfo* scale;
    const TarvicMethodInfo* add;
    const TarvicMethodInfo* subtract;
    // Used by ExactRectTransform for its test that the object still exists; this and the two child
    // entries serve the walk over children.
    const TarvicMethodInfo* alive;
    const TarvicMethodInfo* childCount;
    const TarvicMethodInfo* getChild;
};

// Reads one component by axis number, 0 for x and 1 for y. The vector is passed by value, so the
// address given to the indexer is that of a local copy.
float At(const RectMethods& m, KorvaEngine_Vector2 value, int32_t index)
{
    return KorvaEngine_Vector2_get_Item(&value, index, m.getItem);
}

// Returns a copy with one component replaced and the other kept: (3, 5) with index 1 and component
// 9 gives (3, 9). Nothing reaches the transform until the caller passes the result to one of the
// setters below.
KorvaEngine_Vector2 With(const RectMethods& m, KorvaEngine_Vector2 value, int32_t index, float component)
{
    KorvaEngine_Vector2_set_Item(&value, index, component, m.setItem);
    return value;
}

// Multiplies component by component, so (100, 50) with a pivot of (0.5, 0.5) gives (50, 25), the
// distance from the minimum corner to the pivot.
KorvaEngine_Vector2 Scaled(const RectMethods& m, KorvaEngine_Vector2 a, KorvaEngine_Vector2 b)
{
    return KorvaEngine_Vector2_Scale(a, b, m.scale);
}

KorvaEngine_Vector2 Plus(const RectMethods& m, KorvaEngine_Vector2 a, KorvaEngine_Vector2 b)
{
    return KorvaEngine_Vector2_op_Addition(a, b, m.add);
}

KorvaEngine_Vector2 Minus(const RectMethods& m, KorvaEngine_Vector2 a, KorvaEngine_Vector2 b)
{
    return KorvaEngine_Vector2_op_Subtraction(a, b, m.subtract);
}

// This getter wrapper and those after it ask the transform again at each call and cache nothing.
// Code that needs a value from before a write must therefore keep it in a local first.
KorvaEngine_Vector2 AnchorMin(const RectMethods& m, RectTransformPtr self)
{
    return KorvaEngine_RectTransform_get_anchorMin(self, m.getAnchorMin);
}
KorvaEngine_Vector2 AnchorMax(const RectMethods& m, RectTransformPtr self)
{
    return KorvaEngine_RectTransform_get_anchorMax(self, m.getAnchorMax);
}
KorvaEngine_Vector2 Anchored(const RectMethods& m, RectTransformPtr self)
{
    return KorvaEngine_RectTransform_get_anchoredPosition(self, m.getAnchored);
}
KorvaEngine_Vector2 SizeDelta(const RectMethods& m, RectTransformPtr self)
{
    return KorvaEngine_RectTransform_get_sizeDelta(self, m.getSizeDelta);
}
KorvaEngine_Vector2 Pivot(const RectMethods& m, RectTransformPtr self)
{
    return KorvaEngine_RectTransform_get_pivot(self, m.getPivot);
}
// The setters replace both components. To change a single axis, callers read the current vector,
// pass it through With and write it back, which keeps the other axis as it was.
void SetAnchorMin(const RectMethods& m, RectTransformPtr self, KorvaEngine_Vector2 value)
{
    KorvaEngine_RectTransform_set_anchorMin(self, value, m.setAnchorMin);
}
void SetAnchorMax(const RectMethods& m, RectTransformPtr self, KorvaEngine_Vector2 value)
{
    KorvaEngine_RectTransform_set_anchorMax(self, value, m.setAnchorMax);
}
void SetAnchored(const RectMethods& m, RectTransformPtr self, KorvaEngine_Vector2 value)
{
    KorvaEngine_RectTransform_set_anchoredPosition(self, value, m.setAnchored);
}
void SetSizeDelta(const RectMethods& m, RectTransformPtr self, KorvaEngine_Vector2 value)
{
    KorvaEngine_RectTransform_set_sizeDelta(self, value, m.setSizeDelta);
}
void SetPivot(const RectMethods& m, RectTransformPtr self, KorvaEngine_Vector2 value)
{
    KorvaEngine_RectTransform_set_pivot(self, value, m.setPivot);
}

// Gives a pointer into the array's own storage, so assigning through it changes the caller's
// array. The index is not checked in this helper; its callers test CornersFit first and stay
// within 0 to 3.
KorvaEngine_Vector3* CornerAt(TarvicArray* corners, uint32_t index)
{
    return reinterpret_cast<KorvaEngine_Vector3*>(tarvic::vm::Array::GetElementAddress(corners, sizeof(KorvaEngine_Vector3), index));
}

// Null is tested before the length is read. Longer arrays are accepted, and the elements after the
// fourth are left alone.
bool CornersFit(TarvicArray* corners)
{
    return corners != nullptr && tarvic::vm::Array::GetLength(corners) >= 4;
}

// A live object whose class is exactly RectTransform; null otherwise.
RectTransformPtr ExactRectTransform(const RectMethods& m, KorvaEngine_Transform* transform, TarvicClass* rectClass)
{
    // The order matters: the null test must come before GetClass, which looks into the object. The
    // class has to be identical, so a class derived from RectTransform is turned down as well, and
    // the liveness test then rejects an object that was destroyed while its reference remained.
    if (transform == nullptr || tarvic::vm::Object::GetClass(reinterpret_cast<TarvicObject*>(transform)) != rectClass ||
        !KorvaEngine_Object_op_Implicit(reinterpret_cast<KorvaEngine_Object*>(transform), m.alive))
        return nullptr;
    // The cast relies on the class comparison above, which has shown what the object is.
    return reinterpret_cast<RectTransformPtr>(transform);
}

// Visits direct children only. The flips reach deeper levels because the function passed in calls
// the public body again with its recursive argument set, and that body starts its own walk.
template <typename Flip> void ForEachRectChild(const RectMethods& m, RectTransformPtr rect, TarvicClass* rectClass, Flip flip)
{
    auto* transform = reinterpret_cast<KorvaEngine_Transform*>(rect);
    // The count is asked again on each pass and not stored, so the limit follows the current
    // number of children.
    for (int32_t i = 0; i < KorvaEngine_Transform_get_childCount(transform, m.childCount); ++i)
    {
        RectTransformPtr child = ExactRectTransform(m, KorvaEngine_Transform_GetChild(transform, i, m.getChild), rectClass);
        // A child that is not a live RectTransform is skipped together with everything below it,
        // as nothing else descends into it.
        if (child != nullptr)
            flip(child);
    }
}
} // namespace

// ---- RectTransform -----------------------------------------------------------------

TV_BODY(KorvaEngine_RectTransform_get_rect)
{
    // This getter and the vector getters after it share one pattern: a zeroed local is handed by
    // address to the internal call, which fills it, and the local is returned by value.
    TV_METHOD_INIT(KorvaEngine_RectTransform_get_rect);
    (void)method;
    KorvaEngine_Rect value{};
    KorvaEngine_RectTransform_INTERNAL_get_rect(self, &value, TV_METHOD(KorvaEngine.RectTransform::INTERNAL_get_rect(KorvaEngine.Rect&)));
    return value;
}

TV_BODY(KorvaEngine_RectTransform_get_anchorMin)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_get_anchorMin);
    (void)method;
    KorvaEngine_Vector2 value{};
    KorvaEngine_RectTransform_INTERNAL_get_anchorMin(self, &value,
                                                     TV_METHOD(KorvaEngine.RectTransform::INTERNAL_get_anchorMin(KorvaEngine.Vector2&)));
    return value;
}

// The parameter is this body's own copy, so its address can be given to the internal call, which
// takes a reference, without exposing the caller's variable.
TV_BODY(KorvaEngine_RectTransform_set_anchorMin)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_set_anchorMin);
    (void)method;
    KorvaEngine_RectTransform_INTERNAL_set_anchorMin(self, &value,
                                                     TV_METHOD(KorvaEngine.RectTransform::INTERNAL_set_anchorMin(KorvaEngine.Vector2&)));
}

TV_BODY(KorvaEngine_RectTransform_get_anchorMax)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_get_anchorMax);
    (void)method;
    KorvaEngine_Vector2 value{};
    KorvaEngine_RectTransform_INTERNAL_get_anchorMax(self, &value,
                                                     TV_METHOD(KorvaEngine.RectTransform::INTERNAL_get_anchorMax(KorvaEngine.Vector2&)));
    return value;
}

TV_BODY(KorvaEngine_RectTransform_set_anchorMax)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_set_anchorMax);
    (void)method;
    KorvaEngine_RectTransform_INTERNAL_set_anchorMax(self, &value,
                                                     TV_METHOD(KorvaEngine.RectTransform::INTERNAL_set_anchorMax(KorvaEngine.Vector2&)));
}

// The anchored position is kept on the native side; the corner-offset properties, the edge
// placement and the layout flips below are all computed from it on demand.
TV_BODY(KorvaEngine_RectTransform_get_anchoredPosition)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_get_anchoredPosition);
    (void)method;
    KorvaEngine_Vector2 value{};
    KorvaEngine_RectTransform_INTERNAL_get_anchoredPosition(
        self, &value, TV_METHOD(KorvaEngine.RectTransform::INTERNAL_get_anchoredPosition(KorvaEngine.Vector2&)));
    return value;
}

TV_BODY(KorvaEngine_RectTransform_set_anchoredPosition)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_set_anchoredPosition);
    (void)method;
    KorvaEngine_RectTransform_INTERNAL_set_anchoredPosition(
        self, &value, TV_METHOD(KorvaEngine.RectTransform::INTERNAL_set_anchoredPosition(KorvaEngine.Vector2&)));
}

// The size delta is not always the size: SetSizeKeepingAnchors shows the relation, in which the
// parent's size times the anchor spread is added to it.
TV_BODY(KorvaEngine_RectTransform_get_sizeDelta)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_get_sizeDelta);
    (void)method;
    KorvaEngine_Vector2 value{};
    KorvaEngine_RectTransform_INTERNAL_get_sizeDelta(self, &value,
                                                     TV_METHOD(KorvaEngine.RectTransform::INTERNAL_get_sizeDelta(KorvaEngine.Vector2&)));
    return value;
}

TV_BODY(KorvaEngine_RectTransform_set_sizeDelta)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_set_sizeDelta);
    (void)method;
    KorvaEngine_RectTransform_INTERNAL_set_sizeDelta(self, &value,
                                                     TV_METHOD(KorvaEngine.RectTransform::INTERNAL_set_sizeDelta(KorvaEngine.Vector2&)));
}

// The pivot is a fraction of the rectangle, so the corner formulas below multiply it by the size
// delta to get a distance.
TV_BODY(KorvaEngine_RectTransform_get_pivot)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_get_pivot);
    (void)method;
    KorvaEngine_Vector2 value{};
    KorvaEngine_RectTransform_INTERNAL_get_pivot(self, &value,
                                                 TV_METHOD(KorvaEngine.RectTransform::INTERNAL_get_pivot(KorvaEngine.Vector2&)));
    return value;
}

TV_BODY(KorvaEngine_RectTransform_set_pivot)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_set_pivot);
    (void)method;
    KorvaEngine_RectTransform_INTERNAL_set_pivot(self, &value,
                                                 TV_METHOD(KorvaEngine.RectTransform::INTERNAL_set_pivot(KorvaEngine.Vector2&)));
}

// anchoredPosition - Scale(sizeDelta, pivot)
TV_BODY(KorvaEngine_RectTransform_get_minCornerOffset)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_get_minCornerOffset);
    (void)method;
    const RectMethods m{TV_METHOD(KorvaEngine.RectTransform::get_anchorMin()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchorMin(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_anchorMax()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_anchoredPosition()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchoredPosition(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_sizeDelta()),
                        TV_METHOD(KorvaEngine.RectTransform::set_sizeDelta(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_pivot()),
                        TV_METHOD(KorvaEngine.RectTransform::set_pivot(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::get_Item(System.Int32)),
                        TV_METHOD(KorvaEngine.Vector2::set_Item(System.Int32, System.Single)),
                        TV_METHOD(KorvaEngine.Vector2::Scale(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::op_Addition(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::op_Subtraction(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object)),
                        TV_METHOD(KorvaEngine.Transform::get_childCount()),
                        TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32))};
    // With an anchored position of (10, 20), a size delta of (100, 50) and a pivot of (0.5, 0.5),
    // this is (10, 20) - (50, 25) = (-40, -5).
    return Minus(m, Anchored(m, self), Scaled(m, SizeDelta(m, self), Pivot(m, self)));
}

// Moves the minimum corner and leaves the maximum corner offset where it was, by changing size and
// position together. With position (10, 20), size delta (100, 50) and pivot (0.5, 0.5), setting
// (-30, 5) gives a change of (10, 10), a size delta of (90, 40) and a position of (15, 25). The
// maximum corner offset stays at (60, 45).
TV_BODY(KorvaEngine_RectTransform_set_minCornerOffset)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_set_minCornerOffset);
    (void)method;
    const RectMethods m{TV_METHOD(KorvaEngine.RectTransform::get_anchorMin()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchorMin(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_anchorMax()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_anchoredPosition()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchoredPosition(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_sizeDelta()),
                        TV_METHOD(KorvaEngine.RectTransform::set_sizeDelta(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_pivot()),
                        TV_METHOD(KorvaEngine.RectTransform::set_pivot(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::get_Item(System.Int32)),
                        TV_METHOD(KorvaEngine.Vector2::set_Item(System.Int32, System.Single)),
                        TV_METHOD(KorvaEngine.Vector2::Scale(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::op_Addition(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::op_Subtraction(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object)),
                        TV_METHOD(KorvaEngine.Transform::get_childCount()),
                        TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32))};
    // The same formula as the getter's, evaluated before either write. The difference has to be
    // taken from the old state, because both steps below alter what this formula returns.
    const KorvaEngine_Vector2 current = Minus(m, Anchored(m, self), Scaled(m, SizeDelta(m, self), Pivot(m, self)));
    const KorvaEngine_Vector2 change = Minus(m, value, current);
    // Subtracted, because moving the minimum corner towards the maximum one makes the rectangle
    // smaller.
    SetSizeDelta(m, self, Minus(m, SizeDelta(m, self), change));
    // The position is that of the pivot, which must follow the moved corner by the part of the
    // change that lies on its side: all of it for a pivot of 0, none for a pivot of 1. Without
    // this step the size change would shift both corners.
    SetAnchored(m, self, Plus(m, Anchored(m, self), Scaled(m, change, Minus(m, KorvaEngine_Vector2{1.0f, 1.0f}, Pivot(m, self)))));
}

// anchoredPosition + Scale(sizeDelta, (1, 1) - pivot)
TV_BODY(KorvaEngine_RectTransform_get_maxCornerOffset)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_get_maxCornerOffset);
    (void)method;
    const RectMethods m{TV_METHOD(KorvaEngine.RectTransform::get_anchorMin()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchorMin(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_anchorMax()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_anchoredPosition()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchoredPosition(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_sizeDelta()),
                        TV_METHOD(KorvaEngine.RectTransform::set_sizeDelta(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_pivot()),
                        TV_METHOD(KorvaEngine.RectTransform::set_pivot(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::get_Item(System.Int32)),
                        TV_METHOD(KorvaEngine.Vector2::set_Item(System.Int32, System.Single)),
                        TV_METHOD(KorvaEngine.Vector2::Scale(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::op_Addition(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::op_Subtraction(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object)),
                        TV_METHOD(KorvaEngine.Transform::get_childCount()),
                        TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32))};
    // With position (10, 20), size delta (100, 50) and pivot (0.5, 0.5), this is (10, 20) + (50,
    // 25) = (60, 45).
    return Plus(m, Anchored(m, self), Scaled(m, SizeDelta(m, self), Minus(m, KorvaEngine_Vector2{1.0f, 1.0f}, Pivot(m, self))));
}

// The counterpart of set_minCornerOffset: here the minimum corner offset stays fixed. From
// position (10, 20), size delta (100, 50) and pivot (0.5, 0.5), setting (80, 45) gives a change of
// (20, 0), a size delta of (120, 50) and a position of (20, 20), and the minimum corner offset is
// still (-40, -5).
TV_BODY(KorvaEngine_RectTransform_set_maxCornerOffset)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_set_maxCornerOffset);
    (void)method;
    const RectMethods m{TV_METHOD(KorvaEngine.RectTransform::get_anchorMin()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchorMin(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_anchorMax()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_anchoredPosition()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchoredPosition(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_sizeDelta()),
                        TV_METHOD(KorvaEngine.RectTransform::set_sizeDelta(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_pivot()),
                        TV_METHOD(KorvaEngine.RectTransform::set_pivot(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::get_Item(System.Int32)),
                        TV_METHOD(KorvaEngine.Vector2::set_Item(System.Int32, System.Single)),
                        TV_METHOD(KorvaEngine.Vector2::Scale(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::op_Addition(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::op_Subtraction(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object)),
                        TV_METHOD(KorvaEngine.Transform::get_childCount()),
                        TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32))};
    // Taken before the writes below, as they change both values that it is computed from.
    const KorvaEngine_Vector2 current =
        Plus(m, Anchored(m, self), Scaled(m, SizeDelta(m, self), Minus(m, KorvaEngine_Vector2{1.0f, 1.0f}, Pivot(m, self))));
    const KorvaEngine_Vector2 change = Minus(m, value, current);
    // Added and not subtracted, since moving the maximum corner outwards makes the rectangle
    // larger.
    SetSizeDelta(m, self, Plus(m, SizeDelta(m, self), change));
    // The weight is the pivot itself and not one minus the pivot: a pivot of 0 lies on the fixed
    // corner and does not move, while a pivot of 1 goes along with the whole change.
    SetAnchored(m, self, Plus(m, Anchored(m, self), Scaled(m, change, Pivot(m, self))));
}

// Writes the corners in the transform's local space, starting at the minimum corner and going
// through minimum x with maximum y, the maximum corner, and maximum x with minimum y.
// FillWorldCorners keeps this order, so callers can rely on the same index in both.
TV_BODY(KorvaEngine_RectTransform_FillLocalCorners)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_FillLocalCorners);
    (void)method;
    // A null or short array is reported and the method returns before any element is written, so a
    // caller sees its array unchanged and no exception from here.
    if (!CornersFit(corners))
    {
        KorvaEngine_DebugLog_LogError_Object(reinterpret_cast<System_Object*>(TV_STR("Corner array must hold at least 4 elements.")),
                                             TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
        return;
    }
    const KorvaEngine_Rect r = KorvaEngine_RectTransform_get_rect(self, TV_METHOD(KorvaEngine.RectTransform::get_rect()));
    const float x = r.m_XMin;
    const float y = r.m_YMin;
    // The rectangle stores a minimum and a size, so the far sides are computed. A minimum of (-50,
    // -25) with width 100 and height 50 gives the corners (-50, -25), (-50, 25), (50, 25) and (50,
    // -25), with z at 0 because the rectangle lies in the local xy plane.
    const float xMax = x + r.m_Width;
    const float yMax = y + r.m_Height;
    *CornerAt(corners, 0) = KorvaEngine_Vector3{x, y, 0.0f};
    *CornerAt(corners, 1) = KorvaEngine_Vector3{x, yMax, 0.0f};
    *CornerAt(corners, 2) = KorvaEngine_Vector3{xMax, yMax, 0.0f};
    *CornerAt(corners, 3) = KorvaEngine_Vector3{xMax, y, 0.0f};
}

// Uses the caller's array twice: first for the local corners, then for their world positions, so
// no temporary array is needed.
TV_BODY(KorvaEngine_RectTransform_FillWorldCorners)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_FillWorldCorners);
    (void)method;
    // Tested here although FillLocalCorners tests it too. That method would just log and return
    // for an unfit array, and the loop below would still go on to access its elements.
    if (!CornersFit(corners))
    {
        KorvaEngine_DebugLog_LogError_Object(reinterpret_cast<System_Object*>(TV_STR("Corner array must hold at least 4 elements.")),
                                             TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
        return;
    }
    // Has to run before the loop, which takes its input from the same four elements.
    KorvaEngine_RectTransform_FillLocalCorners(self, corners,
                                               TV_METHOD(KorvaEngine.RectTransform::FillLocalCorners(KorvaEngine.Vector3[])));
    // Converts each corner in place: the element is read, transformed and then overwritten. The
    // bound is 4 and not the array's length, so extra elements are not transformed.
    for (uint32_t i = 0; i < 4; ++i)
        *CornerAt(corners, i) = KorvaEngine_Transform_TransformPoint(reinterpret_cast<KorvaEngine_Transform*>(self), *CornerAt(corners, i),
                                                                     TV_METHOD(KorvaEngine.Transform::TransformPoint(KorvaEngine.Vector3)));
}

// Pins the rectangle to one side of its parent, at a given inset and with a given size on that
// axis. The other axis keeps its anchors, size and position, because every write goes through
// With.
TV_BODY(KorvaEngine_RectTransform_PlaceAtParentEdge)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_PlaceAtParentEdge);
    (void)method;
    const RectMethods m{TV_METHOD(KorvaEngine.RectTransform::get_anchorMin()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchorMin(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_anchorMax()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_anchoredPosition()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchoredPosition(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_sizeDelta()),
                        TV_METHOD(KorvaEngine.RectTransform::set_sizeDelta(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_pivot()),
                        TV_METHOD(KorvaEngine.RectTransform::set_pivot(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::get_Item(System.Int32)),
                        TV_METHOD(KorvaEngine.Vector2::set_Item(System.Int32, System.Single)),
                        TV_METHOD(KorvaEngine.Vector2::Scale(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::op_Addition(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::op_Subtraction(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object)),
                        TV_METHOD(KorvaEngine.Transform::get_childCount()),
                        TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32))};
    // Edges 2 and 3 lie on the vertical axis, and any other value uses the horizontal one.
    const int32_t axis = edge == 2 || edge == 3 ? 1 : 0;
    // Edges 1 and 2 are the sides at the maximum of their axis, where anchors are 1; 0 and 3 are
    // the minimum sides. A number outside 0 to 3 is not rejected and behaves like edge 0.
    const bool end = edge == 1 || edge == 2;
    // Both anchors get the same value on this axis, so the spread between them is 0 and the
    // parent's size no longer adds to the rectangle's own.
    SetAnchorMin(m, self, With(m, AnchorMin(m, self), axis, end ? 1.0f : 0.0f));
    SetAnchorMax(m, self, With(m, AnchorMax(m, self), axis, end ? 1.0f : 0.0f));
    // The size can be stored directly as the size delta because of the equal anchors set above;
    // with a spread between them, the parent's share would have to be subtracted first.
    SetSizeDelta(m, self, With(m, SizeDelta(m, self), axis, size));
    const float pivot = At(m, Pivot(m, self), axis);
    // The position is that of the pivot, measured from the edge. With size 100, inset 10 and pivot
    // 0.25, the minimum side gives 0.25 * 100 + 10 = 35, so the rectangle covers 10 to 110. The
    // maximum side gives -10 - 100 * 0.75 = -85, which covers -110 to -10. The sign is reversed
    // there because inwards is the negative direction.
    SetAnchored(m, self, With(m, Anchored(m, self), axis, end ? -inset - size * (1.0f - pivot) : pivot * size + inset));
}

TV_BODY(KorvaEngine_RectTransform_SetSizeKeepingAnchors)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_SetSizeKeepingAnchors);
    (void)method;
    const RectMethods m{TV_METHOD(KorvaEngine.RectTransform::get_anchorMin()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchorMin(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_anchorMax()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_anchoredPosition()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchoredPosition(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_sizeDelta()),
                        TV_METHOD(KorvaEngine.RectTransform::set_sizeDelta(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_pivot()),
                        TV_METHOD(KorvaEngine.RectTransform::set_pivot(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::get_Item(System.Int32)),
                        TV_METHOD(KorvaEngine.Vector2::set_Item(System.Int32, System.Single)),
                        TV_METHOD(KorvaEngine.Vector2::Scale(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::op_Addition(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::op_Subtraction(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object)),
                        TV_METHOD(KorvaEngine.Transform::get_childCount()),
                        TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32))};
    // Stays zero when there is no parent or the parent is not a live RectTransform; the size delta
    // then becomes the requested size itself, whatever the anchors are.
    KorvaEngine_Vector2 parentSize{0.0f, 0.0f};
    KorvaEngine_Transform* parentTransform =
        KorvaEngine_Transform_get_parent(reinterpret_cast<KorvaEngine_Transform*>(self), TV_METHOD(KorvaEngine.Transform::get_parent()));
    if (RectTransformPtr parent = ExactRectTransform(m, parentTransform, TV_CLASS(KorvaEngine.RectTransform)))
    {
        // Kept in a variable because the size getter below takes the rectangle by address.
        KorvaEngine_Rect rect = KorvaEngine_RectTransform_get_rect(parent, TV_METHOD(KorvaEngine.RectTransform::get_rect()));
        parentSize = KorvaEngine_Rect_get_size(&rect, TV_METHOD(KorvaEngine.Rect::get_size()));
    }
    // The fraction of the parent that the anchors span on this axis, 0 when they coincide and 1
    // when they stretch over the whole parent.
    const float spread = At(m, AnchorMax(m, self), axis) - At(m, AnchorMin(m, self), axis);
    // Removes the part of the size that the anchors already supply. For a parent 400 wide and
    // anchors at 0.25 and 0.75, a size of 300 needs 300 - 400 * 0.5 = 100. A size of 150 needs
    // -50, so a negative size delta is a normal result here.
    SetSizeDelta(m, self, With(m, SizeDelta(m, self), axis, size - At(m, parentSize, axis) * spread));
}

// ---- RectTransformUtility ----------------------------------------------------------

TV_BODY(KorvaEngine_RectTransformUtility_cctor)
{
    TV_METHOD_INIT(KorvaEngine_RectTransformUtility_cctor);
    (void)method;
    // Four elements is the smallest array that CornersFit accepts, so the buffer has room for the
    // corners of one rectangle. It is a static field, created once by this class constructor and
    // shared by whatever uses it.
    tarvic::codegen::StaticFieldsOf<KorvaEngine_RectTransformUtility_StaticFields>(TV_CLASS(KorvaEngine.RectTransformUtility))
        ->cornerBuffer = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.Vector3), 4);
}

TV_BODY(KorvaEngine_RectTransformUtility_RectangleContainsScreenPoint)
{
    TV_METHOD_INIT(KorvaEngine_RectTransformUtility_RectangleContainsScreenPoint);
    (void)method;
    // The point travels by address because the internal call takes it by reference. The rectangle
    // and the camera are passed on as they come, with no null test here.
    return KorvaEngine_RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(
        rect, &screenPoint, cam,
        TV_METHOD(KorvaEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(KorvaEngine.RectTransform,
                                                                                               KorvaEngine.Vector2&, KorvaEngine.Camera)));
}

TV_BODY(KorvaEngine_RectTransformUtility_PixelAdjustPoint)
{
    TV_METHOD_INIT(KorvaEngine_RectTransformUtility_PixelAdjustPoint);
    (void)method;
    // The result is returned through the last argument of the internal call; until that is
    // written, it holds (0, 0).
    KorvaEngine_Vector2 value{};
    KorvaEngine_RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(
        &point, elementTransform, canvas, &value,
        TV_METHOD(KorvaEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(KorvaEngine.Vector2&, KorvaEngine.Transform,
                                                                                   KorvaEngine.Canvas, KorvaEngine.Vector2&)));
    return value;
}

// Same shape as PixelAdjustPoint, but the rectangle to adjust is the transform's own, so there is
// no input value besides the transform and the canvas.
TV_BODY(KorvaEngine_RectTransformUtility_PixelAdjustRect)
{
    TV_METHOD_INIT(KorvaEngine_RectTransformUtility_PixelAdjustRect);
    (void)method;
    KorvaEngine_Rect value{};
    KorvaEngine_RectTransformUtility_INTERNAL_CALL_PixelAdjustRect(
        rectTransform, canvas, &value,
        TV_METHOD(KorvaEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect(KorvaEngine.RectTransform, KorvaEngine.Canvas,
                                                                                  KorvaEngine.Rect&)));
    return value;
}

TV_BODY(KorvaEngine_RectTransformUtility_RayFromScreenPoint)
{
    TV_METHOD_INIT(KorvaEngine_RectTransformUtility_RayFromScreenPoint);
    (void)method;
    // Compared through the engine's operator, so a destroyed camera is treated like no camera at
    // all and takes the branch below.
    if (!KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(cam), nullptr,
                                        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return KorvaEngine_Camera_ScreenPointToRay(cam, KorvaEngine_Vector3{screenPos.x, screenPos.y, 0.0f},
                                                   TV_METHOD(KorvaEngine.Camera::ScreenPointToRay(KorvaEngine.Vector3)));
    KorvaEngine_Ray ray{};
    // Without a camera, screen coordinates serve directly as world x and y. The ray starts at z =
    // -100 and runs along +z, so for the point (320, 240) it starts at (320, 240, -100) and meets
    // a plane at z = 0 after a distance of 100.
    KorvaEngine_Ray_ctor(&ray, KorvaEngine_Vector3{screenPos.x, screenPos.y, -100.0f}, KorvaEngine_Vector3{0.0f, 0.0f, 1.0f},
                         TV_METHOD(KorvaEngine.Ray::.ctor(KorvaEngine.Vector3, KorvaEngine.Vector3)));
    return ray;
}

// Intersects the ray for a screen point with the plane of the rectangle. The plane has no borders,
// so true means that the plane was hit, and the point may lie outside the rectangle. The output is
// cleared first, so it is (0, 0, 0) whenever the result is false.
TV_BODY(KorvaEngine_RectTransformUtility_ScreenPointToWorldPointInRectangle)
{
    TV_METHOD_INIT(KorvaEngine_RectTransformUtility_ScreenPointToWorldPointInRectangle);
    (void)method;
    *worldPoint = KorvaEngine_Vector3{0.0f, 0.0f, 0.0f};
    KorvaEngine_Ray ray = KorvaEngine_RectTransformUtility_RayFromScreenPoint(
        cam, screenPoint, TV_METHOD(KorvaEngine.RectTransformUtility::RayFromScreenPoint(KorvaEngine.Camera, KorvaEngine.Vector2)));
    auto* transform = reinterpret_cast<KorvaEngine_Transform*>(rect);
    const KorvaEngine_Quaternion rotation = KorvaEngine_Transform_get_rotation(transform, TV_METHOD(KorvaEngine.Transform::get_rotation()));
    // The plane's normal is the rectangle's local -z direction turned into world space. For an
    // unrotated rectangle that is (0, 0, -1), facing against the ray that is used without a
    // camera.
    const KorvaEngine_Vector3 normal = KorvaEngine_Quaternion_op_Multiply_Quaternion_Vector3(
        rotation, KorvaEngine_Vector3{0.0f, 0.0f, -1.0f},
        TV_METHOD(KorvaEngine.Quaternion::op_Multiply(KorvaEngine.Quaternion, KorvaEngine.Vector3)));
    KorvaEngine_Plane plane{};
    // The plane is fixed by the normal and one point on it, for which the transform's position
    // serves.
    KorvaEngine_Plane_ctor(&plane, normal, KorvaEngine_Transform_get_position(transform, TV_METHOD(KorvaEngine.Transform::get_position())),
                           TV_METHOD(KorvaEngine.Plane::.ctor(KorvaEngine.Vector3, KorvaEngine.Vector3)));
    float distance = 0.0f;
    // No hit leaves the cleared output in place. On a hit the distance is turned into a point
    // along the same ray: with the ray from (320, 240, -100) and a plane at z = 0, a distance of
    // 100 gives (320, 240, 0).
    if (!KorvaEngine_Plane_Raycast(&plane, ray, &distance, TV_METHOD(KorvaEngine.Plane::Raycast(KorvaEngine.Ray, System.Single&))))
        return false;
    *worldPoint = KorvaEngine_Ray_GetPoint(&ray, distance, TV_METHOD(KorvaEngine.Ray::GetPoint(System.Single)));
    return true;
}

// Builds on the world version and succeeds exactly when that does. As there, a true result does
// not say that the point is inside the rectangle, and the output is (0, 0) on failure.
TV_BODY(KorvaEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle)
{
    TV_METHOD_INIT(KorvaEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle);
    (void)method;
    *localPoint = KorvaEngine_Vector2{0.0f, 0.0f};
    KorvaEngine_Vector3 world{};
    // The world point goes to a local variable, so the caller's output is not touched by an
    // intermediate value.
    if (!KorvaEngine_RectTransformUtility_ScreenPointToWorldPointInRectangle(
            rect, screenPoint, cam, &world,
            TV_METHOD(KorvaEngine.RectTransformUtility::ScreenPointToWorldPointInRectangle(KorvaEngine.RectTransform, KorvaEngine.Vector2,
                                                                                           KorvaEngine.Camera, KorvaEngine.Vector3&))))
        return false;
    // Brings the point into the rectangle's own space, where the origin is the transform's
    // position. The point lies on the rectangle's plane, so its local z is zero apart from
    // rounding, and dropping it below loses nothing.
    const KorvaEngine_Vector3 local =
        KorvaEngine_Transform_InverseTransformPoint(reinterpret_cast<KorvaEngine_Transform*>(rect), world,
                                                    TV_METHOD(KorvaEngine.Transform::InverseTransformPoint(KorvaEngine.Vector3)));
    *localPoint = KorvaEngine_Vector2{local.x, local.y};
    return true;
}

// Mirrors the layout along one axis, 0 for horizontal and 1 for vertical. Pivot, position and
// anchors change on that axis alone, and the size delta is not touched, as a mirrored rectangle
// keeps its extent.
TV_BODY(KorvaEngine_RectTransformUtility_MirrorLayoutOnAxis)
{
    TV_METHOD_INIT(KorvaEngine_RectTransformUtility_MirrorLayoutOnAxis);
    (void)method;
    const RectMethods m{TV_METHOD(KorvaEngine.RectTransform::get_anchorMin()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchorMin(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_anchorMax()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_anchoredPosition()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchoredPosition(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_sizeDelta()),
                        TV_METHOD(KorvaEngine.RectTransform::set_sizeDelta(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_pivot()),
                        TV_METHOD(KorvaEngine.RectTransform::set_pivot(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::get_Item(System.Int32)),
                        TV_METHOD(KorvaEngine.Vector2::set_Item(System.Int32, System.Single)),
                        TV_METHOD(KorvaEngine.Vector2::Scale(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::op_Addition(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::op_Subtraction(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object)),
                        TV_METHOD(KorvaEngine.Transform::get_childCount()),
                        TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32))};
    // A null or destroyed rectangle makes the call do nothing, before any property is read from
    // it.
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(rect), nullptr,
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    if (recursive)
        ForEachRectChild(m, rect, TV_CLASS(KorvaEngine.RectTransform),
                         [axis](RectTransformPtr child)
                         {
                             // Children are always mirrored with keepPosition false and recursive
                             // true. The caller's keepPosition therefore concerns the topmost
                             // rectangle alone, and the whole subtree below it is mirrored in
                             // full.
                             KorvaEngine_RectTransformUtility_MirrorLayoutOnAxis(
                                 child, axis, false, true,
                                 TV_METHOD(KorvaEngine.RectTransformUtility::MirrorLayoutOnAxis(KorvaEngine.RectTransform, System.Int32,
                                                                                                System.Boolean, System.Boolean)));
                         });
    // The pivot moves to the opposite side of the middle: 0.25 becomes 0.75, and 0.5 stays. This
    // happens with keepPosition too.
    SetPivot(m, rect, With(m, Pivot(m, rect), axis, 1.0f - At(m, Pivot(m, rect), axis)));
    if (keepPosition)
        return;
    // The offset from the anchors changes sign, so a rectangle 30 units to one side ends up 30
    // units to the other.
    SetAnchored(m, rect, With(m, Anchored(m, rect), axis, -At(m, Anchored(m, rect), axis)));
    // Both anchors are read before either is written, since each new value comes from the opposite
    // old one. For 0.1 and 0.4 the results are 0.6 and 0.9; if the minimum were read again after
    // its write, the maximum would become 1 - 0.6 = 0.4, which is below the minimum.
    const float a = At(m, AnchorMin(m, rect), axis);
    const float b = At(m, AnchorMax(m, rect), axis);
    SetAnchorMin(m, rect, With(m, AnchorMin(m, rect), axis, 1.0f - b));
    // Subtracting the old minimum keeps the anchors in order: a pair with minimum no greater than
    // maximum is still such a pair afterwards.
    SetAnchorMax(m, rect, With(m, AnchorMax(m, rect), axis, 1.0f - a));
}

// Exchanges the horizontal and vertical layout by swapping the components of each property.
// Calling it twice with the same arguments restores the stored values, because each swap undoes
// itself.
TV_BODY(KorvaEngine_RectTransformUtility_SwapLayoutAxes)
{
    TV_METHOD_INIT(KorvaEngine_RectTransformUtility_SwapLayoutAxes);
    (void)method;
    const RectMethods m{TV_METHOD(KorvaEngine.RectTransform::get_anchorMin()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchorMin(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_anchorMax()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_anchoredPosition()),
                        TV_METHOD(KorvaEngine.RectTransform::set_anchoredPosition(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_sizeDelta()),
                        TV_METHOD(KorvaEngine.RectTransform::set_sizeDelta(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.RectTransform::get_pivot()),
                        TV_METHOD(KorvaEngine.RectTransform::set_pivot(KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::get_Item(System.Int32)),
                        TV_METHOD(KorvaEngine.Vector2::set_Item(System.Int32, System.Single)),
                        TV_METHOD(KorvaEngine.Vector2::Scale(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::op_Addition(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Vector2::op_Subtraction(KorvaEngine.Vector2, KorvaEngine.Vector2)),
                        TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object)),
                        TV_METHOD(KorvaEngine.Transform::get_childCount()),
                        TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32))};
    // The same guard as in MirrorLayoutOnAxis: null and destroyed rectangles are left out without
    // an error.
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(rect), nullptr,
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    const TarvicMethodInfo* transposed = TV_METHOD(KorvaEngine.RectTransformUtility::Transposed(KorvaEngine.Vector2));
    if (recursive)
        ForEachRectChild(
            m, rect, TV_CLASS(KorvaEngine.RectTransform),
            [](RectTransformPtr child)
            {
                // As in the mirroring, descendants are handled with keepPosition false, so their
                // positions and anchors are swapped even when the topmost rectangle keeps its own.
                KorvaEngine_RectTransformUtility_SwapLayoutAxes(
                    child, false, true,
                    TV_METHOD(KorvaEngine.RectTransformUtility::SwapLayoutAxes(KorvaEngine.RectTransform, System.Boolean, System.Boolean)));
            });
    // A pivot of (0.2, 0.7) becomes (0.7, 0.2). Both components change in one write, so no old
    // value has to be saved first.
    SetPivot(m, rect, KorvaEngine_RectTransformUtility_Transposed(Pivot(m, rect), transposed));
    // Done before the keepPosition test, so width and height trade places in either mode;
    // mirroring, by contrast, never writes the size delta.
    SetSizeDelta(m, rect, KorvaEngine_RectTransformUtility_Transposed(SizeDelta(m, rect), transposed));
    // With keepPosition the anchored position and the anchors stay as they were, and only the
    // pivot and the size delta have been swapped.
    if (keepPosition)
        return;
    SetAnchored(m, rect, KorvaEngine_RectTransformUtility_Transposed(Anchored(m, rect), transposed));
    // The two anchors can be written in either order, unlike in MirrorLayoutOnAxis, because each
    // is computed from its own old value and not from the other's.
    SetAnchorMin(m, rect, KorvaEngine_RectTransformUtility_Transposed(AnchorMin(m, rect), transposed));
    SetAnchorMax(m, rect, KorvaEngine_RectTransformUtility_Transposed(AnchorMax(m, rect), transposed));
}

TV_BODY(KorvaEngine_RectTransformUtility_Transposed)
{
    TV_METHOD_INIT(KorvaEngine_RectTransformUtility_Transposed);
    (void)method;
    // (3, 5) becomes (5, 3). The input is not changed; SwapLayoutAxes writes the result back
    // through the setters.
    return KorvaEngine_Vector2{input.y, input.x};
}

// ---- the driven-properties listeners ------------------------------------------------

TV_BODY(KorvaEngine_RectTransform_add_reapplyDrivenProperties)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_add_reapplyDrivenProperties);
    (void)method;
    // The listener list is a static field, so it is shared by all rect transforms and a
    // subscription is not tied to one of them.
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_RectTransform_StaticFields>(TV_CLASS(KorvaEngine.RectTransform));
    const TarvicMethodInfo* combine = TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate));
    // The new list is built from the value passed in as seen and not from a second read of the
    // slot. Delegate.Combine leaves its inputs unchanged and returns a combined delegate; with an
    // empty slot the result is the new listener itself. Adding the same listener twice makes it
    // appear twice.
    korva_api::UpdateEventSlot(
        &statics->drivenPropertiesListeners, TV_CLASS(KorvaEngine.RectTransform + DrivenPropertiesHandler),
        [&](KorvaEngine_RectTransform_DrivenPropertiesHandler* seen)
        { return System_Delegate_Combine(reinterpret_cast<System_Delegate*>(seen), reinterpret_cast<System_Delegate*>(value), combine); });
}

TV_BODY(KorvaEngine_RectTransform_remove_reapplyDrivenProperties)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_remove_reapplyDrivenProperties);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_RectTransform_StaticFields>(TV_CLASS(KorvaEngine.RectTransform));
    const TarvicMethodInfo* remove = TV_METHOD(System.Delegate::Remove(System.Delegate, System.Delegate));
    // The same update with Delegate.Remove, which takes out the last matching entry only, so a
    // listener added twice has to be removed twice. An unknown listener leaves the list as it was,
    // and removing the final one gives null, which is the empty state that the add method starts
    // from.
    korva_api::UpdateEventSlot(
        &statics->drivenPropertiesListeners, TV_CLASS(KorvaEngine.RectTransform + DrivenPropertiesHandler),
        [&](KorvaEngine_RectTransform_DrivenPropertiesHandler* seen)
        { return System_Delegate_Remove(reinterpret_cast<System_Delegate*>(seen), reinterpret_cast<System_Delegate*>(value), remove); });
}
