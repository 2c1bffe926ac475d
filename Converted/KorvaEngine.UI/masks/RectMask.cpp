// Bodies of the rect masks, the corner clipper, the chain intersection and
// the rect-mask half of the mask utilities, written as converted code calls
// its callees. Every lookup list comes from the component list pool and goes
// back on every way out.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "libtarvic/include/vm/Array.h"
#include "tarvic-program.h"

namespace
{
using ui_graphics::Call;
using MaskComponentList = System_Collections_Generic_List_System_Object;
using MaskClipTargets = System_Collections_Generic_HashSet_System_Object;

// Compares through the engine's equality operator instead of a raw pointer test, so an object
// counts as null here whenever the engine says so, even if its pointer is set. The caller hands in
// the operator's method record because these helpers do not look up method records themselves.
bool MaskIsNull(void* object, const TarvicMethodInfo* equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, equality);
}

// Identity as the engine defines it. Transforms, game objects and components all pass through this
// cast to the common engine object type, so both arguments must be engine objects or null.
bool MaskSame(void* a, void* b, const TarvicMethodInfo* equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(a), reinterpret_cast<KorvaEngine_Object*>(b), equality);
}

// Reads straight from the list's backing array with no bounds check. The array may be longer than
// the number of entries in use, so callers must keep the index below list->size, not below the
// array length.
TarvicObject* MaskListItem(MaskComponentList* list, int32_t index)
{
    return reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetFirstElementAddress(list->items))[index];
}

// The engine calls of the hierarchy searches, filled once by the mask
// utilities' static initialisation (method records are no managed objects).
struct MaskSearchCallRecords
{
    // The static initialisation fills these fields by position from a brace list, and they all
    // have the same type. Reordering them here without reordering that list would still compile
    // and would make a search call the engine with the wrong method record.
    const TarvicMethodInfo* equality;
    const TarvicMethodInfo* gameObjectOf;
    const TarvicMethodInfo* transformOf;
    const TarvicMethodInfo* parentOf;
    // The record for the one lookup behind FindComponents, which serves both the ancestor and the
    // descendant searches.
    const TarvicMethodInfo* lookup;
    const TarvicMethodInfo* overrideSorting;
    // The pool of component lists serves every search here, whether it looks for canvases, rect
    // masks or stencil masks. A list taken with poolGet must go back with poolRelease.
    const TarvicMethodInfo* poolGet;
    const TarvicMethodInfo* poolRelease;
};

// The records live in a function-local static that starts with null pointers. The mutable
// reference exists for the static initialisation, which assigns the whole struct; the other users
// reach it through MaskSearchCalls and get it as const.
MaskSearchCallRecords& MaskSearchRecords()
{
    static MaskSearchCallRecords records{};
    return records;
}

const MaskSearchCallRecords& MaskSearchCalls(TarvicClass* utilitiesClass)
{
    // Class initialisation has to come first, because it runs the static constructor that fills
    // the records. Reading them earlier would hand null method records to the engine calls.
    tarvic::vm::Runtime::ClassInit(utilitiesClass);
    return MaskSearchRecords();
}

// The components of the type on the object's active ancestors and itself
// (nearest first) or on its active descendants and itself, into a pooled list.
MaskComponentList* FindComponents(void* component, TarvicClass* type, bool parents, const MaskSearchCallRecords& calls)
{
    // Ownership of the pooled list passes to the caller, which has to release it when done, and
    // must not touch it after that.
    MaskComponentList* list = KorvaEngine_UI_ListPool_Shared_Get(calls.poolGet);
    // The search starts from the component's game object, so the component passed in need not be
    // of the type looked for. Of the flags only the direction varies between callers: true for
    // parents walks up, false walks down.
    KorvaEngine_GameObject_GetComponentsInternal(
        KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(component), calls.gameObjectOf),
        korva_api::TypeObjectOf(type), false, true, false, parents, reinterpret_cast<System_Object*>(list), calls.lookup);
    return list;
}

KorvaEngine_Transform* TransformOf(void* component, const MaskSearchCallRecords& calls)
{
    return KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(component), calls.transformOf);
}

// Climbs from the child through its parents until it meets the father or runs out of parents. With
// A above B above C, father A and child C compare B, then A, and give true; father C and child A
// find no parent above A and give false. The cost grows with the depth of the child.
bool DescendantOrSelf(KorvaEngine_Transform* father, KorvaEngine_Transform* child, const MaskSearchCallRecords& calls)
{
    // A missing transform on either side is related to nothing. The test also keeps get_parent
    // from being called on a null child.
    if (MaskIsNull(father, calls.equality) || MaskIsNull(child, calls.equality))
        return false;
    if (MaskSame(father, child, calls.equality))
        return true;
    for (KorvaEngine_Transform* t = KorvaEngine_Transform_get_parent(child, calls.parentOf); !MaskIsNull(t, calls.equality);
         t = KorvaEngine_Transform_get_parent(t, calls.parentOf))
    {
        if (MaskSame(t, father, calls.equality))
            return true;
    }
    return false;
}

// A canvas that overrides sorting and does not hold the mask lies between
// the mask and the object whose canvases are given (walked outermost first).
bool SortingCanvasBetween(void* mask, MaskComponentList* canvases, const MaskSearchCallRecords& calls)
{
    // Taken once before the loop, since the mask stays the same while the canvases change.
    KorvaEngine_Transform* maskTransform = TransformOf(mask, calls);
    // The list is ordered nearest first, so counting down from size - 1 starts at the outermost
    // canvas. An empty list skips the loop and reports no canvas in between.
    for (int32_t i = canvases->size - 1; i >= 0; --i)
    {
        auto* canvas = reinterpret_cast<KorvaEngine_Canvas*>(MaskListItem(canvases, i));
        // A canvas that is the mask's own object or one of its ancestors holds the mask and cannot
        // cut it off, so its sorting flag is not even read. For Root canvas > Mask > overriding
        // Canvas > Image, the Root canvas holds the mask and is passed over, while the inner
        // canvas does not hold it and overrides sorting, so the result is true.
        if (!DescendantOrSelf(TransformOf(canvas, calls), maskTransform, calls) &&
            KorvaEngine_Canvas_get_overrideSorting(canvas, calls.overrideSorting))
            return true;
    }
    return false;
}

// A clippable's RecalculateClipping or a maskable's RecalculateMasking on
// every live component of the interface below the mask, never on its own
// object; the component class is the lookup's.
void NotifyBelow(KorvaEngine_Component* mask, TarvicClass* componentClass, TarvicClass* interfaceClass, const TarvicMethodInfo* recalculate,
                 const MaskSearchCallRecords& calls)
{
    // The lookup uses the broad component class and the interface is tested per entry further
    // down. The two classes therefore do different jobs and cannot be swapped in a call.
    MaskComponentList* components = FindComponents(mask, componentClass, false, calls);
    // The lookup also returns components on the mask's own object, so that object is fetched to
    // filter them out.
    KorvaEngine_GameObject* own = KorvaEngine_Component_get_gameObject(mask, calls.gameObjectOf);
    for (int32_t i = 0; i < components->size; ++i)
    {
        TarvicObject* component = MaskListItem(components, i);
        // The null test must stay first, because the next condition asks the entry for its game
        // object. The interface test comes last and guards the virtual call, which is only valid
        // on a component that implements the interface.
        if (MaskIsNull(component, calls.equality) ||
            MaskSame(KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(component), calls.gameObjectOf), own,
                     calls.equality) ||
            !korva_api::IsInstance(component, interfaceClass))
            continue;
        korva_api::CallVirtual<void>(component, recalculate);
    }
    KorvaEngine_UI_ListPool_Shared_Release(components, calls.poolRelease);
}

// Value initialisation sets all four fields to zero. It stands for "no usable rectangle" in the
// results here and is also the rectangle handed to a clippable that leaves its mask.
KorvaEngine_Rect ZeroRect()
{
    return KorvaEngine_Rect{};
}
} // namespace

// ---- RectVertexClipper ---------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_RectVertexClipper_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_RectVertexClipper_ctor);
    (void)method;
    // Both corner buffers are allocated once per clipper and overwritten by each GetCanvasRect
    // call, which avoids new arrays on every clipping pass. Four is the number of corners that
    // method converts, so the size and its loop belong together. They are in place before the base
    // constructor runs.
    self->m_WorldCorners =
        reinterpret_cast<decltype(self->m_WorldCorners)>(tarvic::vm::Array::NewSpecific(TV_CLASS(KorvaEngine.Vector3[]), 4));
    self->m_CanvasCorners =
        reinterpret_cast<decltype(self->m_CanvasCorners)>(tarvic::vm::Array::NewSpecific(TV_CLASS(KorvaEngine.Vector3[]), 4));
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

// Expresses the transform's rectangle in the canvas's local space: world corners first, then each
// corner through the inverse of the canvas transform. Sharing one space is what lets the
// rectangles of several masks be intersected with each other.
TV_BODY(KorvaEngine_UI_RectVertexClipper_GetCanvasRect)
{
    TV_METHOD_INIT(KorvaEngine_UI_RectVertexClipper_GetCanvasRect);
    (void)method;
    // Without a canvas there is no space to convert into. RectMask2D passes null here when its
    // ancestor search finds no canvas.
    if (MaskIsNull(c, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return ZeroRect();
    auto* world = reinterpret_cast<TarvicArray*>(self->m_WorldCorners);
    auto* canvas = reinterpret_cast<TarvicArray*>(self->m_CanvasCorners);
    KorvaEngine_RectTransform_FillWorldCorners(t, reinterpret_cast<decltype(self->m_WorldCorners)>(world),
                                               TV_METHOD(KorvaEngine.RectTransform::FillWorldCorners(KorvaEngine.Vector3[])));
    KorvaEngine_Transform* canvasTransform =
        KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(c), TV_METHOD(KorvaEngine.Component::get_transform()));
    auto* worldCorners = reinterpret_cast<KorvaEngine_Vector3*>(tarvic::vm::Array::GetFirstElementAddress(world));
    auto* canvasCorners = reinterpret_cast<KorvaEngine_Vector3*>(tarvic::vm::Array::GetFirstElementAddress(canvas));
    for (int32_t i = 0; i < 4; ++i)
        canvasCorners[i] = KorvaEngine_Transform_InverseTransformPoint(
            canvasTransform, worldCorners[i], TV_METHOD(KorvaEngine.Transform::InverseTransformPoint(KorvaEngine.Vector3)));
    KorvaEngine_Rect rect{};
    // Corner 0 gives the origin and the opposite corner 2 gives the extent. With corner 0 at (-50,
    // -20) and corner 2 at (150, 80), the rectangle starts at (-50, -20) and is 200 wide and 100
    // high. Corners 1 and 3 are converted but do not enter the result, and z is dropped.
    rect.m_XMin = canvasCorners[0].x;
    rect.m_YMin = canvasCorners[0].y;
    rect.m_Width = canvasCorners[2].x - canvasCorners[0].x;
    rect.m_Height = canvasCorners[2].y - canvasCorners[0].y;
    return rect;
}

// ---- Clipping over a chain of rect masks --------------------------------------------------

TV_BODY(KorvaEngine_UI_Clipping_FindCullAndClipWorldRect)
{
    TV_METHOD_INIT(KorvaEngine_UI_Clipping_FindCullAndClipWorldRect);
    (void)method;
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.RectMask2D>);
    // The count is read once, so the list must not change while the rectangles are combined. The
    // output flag goes to false before any exit, and only the path with a positive area sets it to
    // true.
    const int32_t count = Call<int32_t>(listClass, "get_Count", 0, rectMaskParents);
    *validRect = false;
    if (count == 0)
        return ZeroRect();
    const TarvicMethodInfo* canvasRect = TV_METHOD(KorvaEngine.UI.RectMask2D::get_canvasRect());
    // The first mask's rectangle seeds the intersection. Starting from a zero rectangle instead
    // would leave nothing to intersect. The loop then meets index 0 again, which does not narrow
    // the area further.
    KorvaEngine_Rect compound = KorvaEngine_UI_RectMask2D_get_canvasRect(
        Call<KorvaEngine_UI_RectMask2D*>(listClass, "get_Item", 1, rectMaskParents, 0), canvasRect);
    // Each get_canvasRect call repeats a canvas search up the hierarchy, so the cost of this loop
    // grows with both the number of masks and their depth.
    for (int32_t i = 0; i < count; ++i)
        compound = KorvaEngine_UI_Clipping_RectIntersect(
            compound,
            KorvaEngine_UI_RectMask2D_get_canvasRect(Call<KorvaEngine_UI_RectMask2D*>(listClass, "get_Item", 1, rectMaskParents, i),
                                                     canvasRect),
            TV_METHOD(KorvaEngine.UI.Clipping::RectIntersect(KorvaEngine.Rect, KorvaEngine.Rect)));
    // A width or height of exactly zero counts as empty as well, so masks that merely share an
    // edge leave no valid area. The caller sees this as a zero rectangle with the flag false.
    if (compound.m_Width <= 0.0f || compound.m_Height <= 0.0f)
        return ZeroRect();
    *validRect = true;
    // The size is derived again from the far edges: a start of 10 and a width of 90 give an edge
    // of 100 and a width of 90 again. Float rounding can shift the last digits, and
    // PerformClipping compares the fields exactly, so a change in this arithmetic changes what it
    // compares.
    const float xMax = compound.m_XMin + compound.m_Width;
    const float yMax = compound.m_YMin + compound.m_Height;
    KorvaEngine_Rect result{};
    result.m_XMin = compound.m_XMin;
    result.m_YMin = compound.m_YMin;
    result.m_Width = xMax - compound.m_XMin;
    result.m_Height = yMax - compound.m_YMin;
    return result;
}

// ---- RectMask2D ------------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_RectMask2D_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_RectMask2D_ctor);
    (void)method;
    // Each mask owns its clipper, so the corner buffers inside it are not shared between masks.
    // The allocation and the constructor call are separate steps, and the clipper is stored after
    // both.
    auto* clipper =
        reinterpret_cast<KorvaEngine_UI_RectVertexClipper*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.RectVertexClipper)));
    KorvaEngine_UI_RectVertexClipper_ctor(clipper, TV_METHOD(KorvaEngine.UI.RectVertexClipper::.ctor()));
    self->m_VertexClipper = clipper;
    // A hash set keeps one entry per clippable, so adding the same one twice does not make it
    // receive its clip rectangle twice.
    TarvicClass* setClass = TV_CLASS(System.Collections.Generic.HashSet<KorvaEngine.UI.IClippable>);
    TarvicObject* targets = tarvic::vm::Object::New(setClass);
    Call<void>(setClass, ".ctor", 0, targets);
    self->m_ClipTargets = reinterpret_cast<decltype(self->m_ClipTargets)>(targets);
    // This list holds the chain of masks that limits this one. PerformClipping has it refilled
    // when the recalculation flag is set and otherwise reuses it.
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.RectMask2D>);
    TarvicObject* clippers = tarvic::vm::Object::New(listClass);
    Call<void>(listClass, ".ctor", 0, clippers);
    self->m_Clippers = reinterpret_cast<decltype(self->m_Clippers)>(clippers);
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

// The outermost active canvas above the mask; no canvas gives a zero rectangle.
TV_BODY(KorvaEngine_UI_RectMask2D_get_canvasRect)
{
    TV_METHOD_INIT(KorvaEngine_UI_RectMask2D_get_canvasRect);
    (void)method;
    const MaskSearchCallRecords& calls = MaskSearchCalls(TV_CLASS(KorvaEngine.UI.MaskUtilities));
    MaskComponentList* canvases = FindComponents(self, TV_CLASS(KorvaEngine.Canvas), true, calls);
    // The search returns the nearest canvas first, so the last entry is the outermost. The pointer
    // is copied out before the list goes back to the pool, because the list's contents must not be
    // read after that.
    auto* canvas = canvases->size == 0 ? nullptr : reinterpret_cast<KorvaEngine_Canvas*>(MaskListItem(canvases, canvases->size - 1));
    KorvaEngine_UI_ListPool_Shared_Release(canvases, calls.poolRelease);
    return KorvaEngine_UI_RectVertexClipper_GetCanvasRect(
        self->m_VertexClipper, KorvaEngine_UI_RectMask2D_get_rectTransform(self, TV_METHOD(KorvaEngine.UI.RectMask2D::get_rectTransform())),
        canvas, TV_METHOD(KorvaEngine.UI.RectVertexClipper::GetCanvasRect(KorvaEngine.RectTransform, KorvaEngine.Canvas)));
}

// Looks the transform up on first use and keeps it for later calls. The cast relies on the
// object's transform being a rect transform.
TV_BODY(KorvaEngine_UI_RectMask2D_get_rectTransform)
{
    TV_METHOD_INIT(KorvaEngine_UI_RectMask2D_get_rectTransform);
    (void)method;
    if (self->m_RectTransform == nullptr)
        self->m_RectTransform = reinterpret_cast<KorvaEngine_RectTransform*>(KorvaEngine_Component_get_transform(
            reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::get_transform())));
    return self->m_RectTransform;
}

// Marks the mask chain as stale, joins the clipper registry and then tells the clippables below to
// recalculate. GetRectMaskForClippable skips masks that are not active and enabled, so a mask
// becoming enabled can change the answer for each of them.
TV_BODY(KorvaEngine_UI_RectMask2D_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_RectMask2D_OnEnable);
    (void)method;
    self->m_ShouldRecalculateClipRects = true;
    KorvaEngine_UI_ClipperRegistry_Register(reinterpret_cast<System_Object*>(self),
                                            TV_METHOD(KorvaEngine.UI.ClipperRegistry::Register(KorvaEngine.UI.IClipper)));
    KorvaEngine_UI_MaskUtilities_Notify2DMaskStateChanged(
        reinterpret_cast<KorvaEngine_Component*>(self),
        TV_METHOD(KorvaEngine.UI.MaskUtilities::Notify2DMaskStateChanged(KorvaEngine.Component)));
}

// Drops all targets and the cached chain before leaving the registry, so the mask keeps no
// references to them while disabled. The notification goes last and lets the clippables below
// recalculate; the targets get no SetClipRect call from here.
TV_BODY(KorvaEngine_UI_RectMask2D_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_RectMask2D_OnDisable);
    (void)method;
    Call<void>(TV_CLASS(System.Collections.Generic.HashSet<KorvaEngine.UI.IClippable>), "Clear", 0, self->m_ClipTargets);
    Call<void>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.RectMask2D>), "Clear", 0, self->m_Clippers);
    KorvaEngine_UI_ClipperRegistry_Unregister(reinterpret_cast<System_Object*>(self),
                                              TV_METHOD(KorvaEngine.UI.ClipperRegistry::Unregister(KorvaEngine.UI.IClipper)));
    KorvaEngine_UI_MaskUtilities_Notify2DMaskStateChanged(
        reinterpret_cast<KorvaEngine_Component*>(self),
        TV_METHOD(KorvaEngine.UI.MaskUtilities::Notify2DMaskStateChanged(KorvaEngine.Component)));
}

TV_BODY(KorvaEngine_UI_RectMask2D_IsRaycastLocationValid)
{
    TV_METHOD_INIT(KorvaEngine_UI_RectMask2D_IsRaycastLocationValid);
    (void)method;
    // A disabled mask must not block input, so it accepts any point. An enabled one accepts only
    // points inside its own rectangle; the masks above it are not consulted here.
    if (!KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(self),
                                                      TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled())))
        return true;
    return KorvaEngine_RectTransformUtility_RectangleContainsScreenPoint(
        KorvaEngine_UI_RectMask2D_get_rectTransform(self, TV_METHOD(KorvaEngine.UI.RectMask2D::get_rectTransform())), sp, eventCamera,
        TV_METHOD(KorvaEngine.RectTransformUtility::RectangleContainsScreenPoint(KorvaEngine.RectTransform, KorvaEngine.Vector2,
                                                                                 KorvaEngine.Camera)));
}

// One clipping pass: refresh the mask chain if it is stale, intersect it into one rectangle, send
// that rectangle to the targets if needed, then let the targets cull against it. The hierarchy
// events and the target changes only set flags, and their effect shows up here.
TV_BODY(KorvaEngine_UI_RectMask2D_PerformClipping)
{
    TV_METHOD_INIT(KorvaEngine_UI_RectMask2D_PerformClipping);
    (void)method;
    // Searching the hierarchy is left to the first pass after a change, so several changes between
    // two passes cost one search. The flag is cleared only after the chain has been refilled.
    if (self->m_ShouldRecalculateClipRects)
    {
        KorvaEngine_UI_MaskUtilities_GetRectMasksForClip(
            self, self->m_Clippers,
            TV_METHOD(KorvaEngine.UI.MaskUtilities::GetRectMasksForClip(KorvaEngine.UI.RectMask2D,
                                                                        System.Collections.Generic.List<KorvaEngine.UI.RectMask2D>)));
        self->m_ShouldRecalculateClipRects = false;
    }
    bool validRect = true;
    const KorvaEngine_Rect clipRect =
        KorvaEngine_UI_Clipping_FindCullAndClipWorldRect(self->m_Clippers, &validRect,
                                                         TV_METHOD(KorvaEngine.UI.Clipping::FindCullAndClipWorldRect(
                                                             System.Collections.Generic.List<KorvaEngine.UI.RectMask2D>, System.Boolean&)));
    const KorvaEngine_Rect& last = self->m_LastClipRectCanvasSpace;
    // An exact comparison of all four fields, so even a tiny movement counts as a change. It has
    // to run before the stored rectangle is overwritten below, since last refers to that field and
    // not to a copy.
    const bool changed = clipRect.m_XMin != last.m_XMin || clipRect.m_YMin != last.m_YMin || clipRect.m_Width != last.m_Width ||
                         clipRect.m_Height != last.m_Height;
    auto* targets = reinterpret_cast<MaskClipTargets*>(self->m_ClipTargets);
    const TarvicMethodInfo* getEnumerator = TV_METHOD(System.Collections.Generic.HashSet<KorvaEngine.UI.IClippable>::GetEnumerator());
    const TarvicMethodInfo* moveNext = TV_METHOD(System.Collections.Generic.HashSetEnumerator<KorvaEngine.UI.IClippable>::MoveNext());
    // The force flag covers target changes under an unchanged rectangle: a clippable that has just
    // been added has not received the current rectangle yet, and the comparison alone would skip
    // it.
    if (changed || self->m_ForceClip)
    {
        const TarvicMethodInfo* setClipRect = TV_METHOD(KorvaEngine.UI.IClippable::SetClipRect(KorvaEngine.Rect, System.Boolean));
        auto walk = System_Collections_Generic_HashSet_Shared_GetEnumerator(targets, getEnumerator);
        // The set is being enumerated while these virtual calls run, so an implementation of
        // SetClipRect must not add targets to this mask.
        while (System_Collections_Generic_HashSetEnumerator_Shared_MoveNext(&walk, moveNext))
            korva_api::CallVirtual<void>(walk.current, setClipRect, clipRect, validRect);
        self->m_LastClipRectCanvasSpace = clipRect;
        self->m_LastValidClipRect = validRect;
    }
    const TarvicMethodInfo* cull = TV_METHOD(KorvaEngine.UI.IClippable::Cull(KorvaEngine.Rect, System.Boolean));
    // Culling runs on each pass, even when the rectangle is the same, because a target can move in
    // or out of a rectangle that stands still. A fresh enumerator is needed since the first one,
    // if used, is exhausted. The stored rectangle and flag are passed, so the targets cull against
    // what they were last sent.
    auto walk = System_Collections_Generic_HashSet_Shared_GetEnumerator(targets, getEnumerator);
    while (System_Collections_Generic_HashSetEnumerator_Shared_MoveNext(&walk, moveNext))
        korva_api::CallVirtual<void>(walk.current, cull, self->m_LastClipRectCanvasSpace, korva_api::StoredBool(self->m_LastValidClipRect));
}

// Stores the target and raises two flags: one makes the next pass rebuild the mask chain, the
// other makes it send the rectangle even if that has not changed. A null target is ignored without
// raising either.
TV_BODY(KorvaEngine_UI_RectMask2D_AddClippable)
{
    TV_METHOD_INIT(KorvaEngine_UI_RectMask2D_AddClippable);
    (void)method;
    if (clippable == nullptr)
        return;
    self->m_ShouldRecalculateClipRects = true;
    System_Collections_Generic_HashSet_Shared_Add(
        reinterpret_cast<MaskClipTargets*>(self->m_ClipTargets), clippable,
        TV_METHOD(System.Collections.Generic.HashSet<KorvaEngine.UI.IClippable>::Add(KorvaEngine.UI.IClippable)));
    self->m_ForceClip = true;
}

TV_BODY(KorvaEngine_UI_RectMask2D_RemoveClippable)
{
    TV_METHOD_INIT(KorvaEngine_UI_RectMask2D_RemoveClippable);
    (void)method;
    if (clippable == nullptr)
        return;
    self->m_ShouldRecalculateClipRects = true;
    // The leaving target is told that it has no valid clip rectangle before it is taken out of the
    // set. Once removed, later passes no longer reach it, so it would otherwise keep the last
    // rectangle it was sent.
    korva_api::CallVirtual<void>(clippable, TV_METHOD(KorvaEngine.UI.IClippable::SetClipRect(KorvaEngine.Rect, System.Boolean)), ZeroRect(),
                                 false);
    System_Collections_Generic_HashSet_Shared_Remove(
        reinterpret_cast<MaskClipTargets*>(self->m_ClipTargets), clippable,
        TV_METHOD(System.Collections.Generic.HashSet<KorvaEngine.UI.IClippable>::Remove(KorvaEngine.UI.IClippable)));
    self->m_ForceClip = true;
}

// A new parent can bring different masks above this one, so the cached chain is no longer
// reliable. Nothing is searched here; the next PerformClipping does that.
TV_BODY(KorvaEngine_UI_RectMask2D_OnTransformParentChanged)
{
    (void)method;
    self->m_ShouldRecalculateClipRects = true;
}

// Canvases decide which masks belong to the chain, because one that overrides sorting cuts off the
// masks above it. A change in the canvases therefore makes the chain stale just as a new parent
// does.
TV_BODY(KorvaEngine_UI_RectMask2D_OnCanvasHierarchyChanged)
{
    (void)method;
    self->m_ShouldRecalculateClipRects = true;
}

// ---- MaskUtilities: the rect-mask half ----------------------------------------------------

TV_BODY(KorvaEngine_UI_MaskUtilities_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskUtilities_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

TV_BODY(KorvaEngine_UI_MaskUtilities_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskUtilities_cctor);
    (void)method;
    // Writes through MaskSearchRecords directly, not through MaskSearchCalls, which would request
    // the initialisation of this class from inside that very initialisation. The order of the
    // entries must follow the order of the struct's fields.
    MaskSearchRecords() = MaskSearchCallRecords{
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.Component::get_gameObject()),
        TV_METHOD(KorvaEngine.Component::get_transform()),
        TV_METHOD(KorvaEngine.Transform::get_parent()),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_METHOD(KorvaEngine.Canvas::get_overrideSorting()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>))};
}

TV_BODY(KorvaEngine_UI_MaskUtilities_Notify2DMaskStateChanged)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskUtilities_Notify2DMaskStateChanged);
    (void)method;
    const MaskSearchCallRecords& calls = MaskSearchCalls(TV_CLASS(KorvaEngine.UI.MaskUtilities));
    // Searches for plain components and filters them by IClippable, so any component type that
    // implements the interface is told, whatever its class.
    NotifyBelow(mask, TV_CLASS(KorvaEngine.Component), TV_CLASS(KorvaEngine.UI.IClippable),
                TV_METHOD(KorvaEngine.UI.IClippable::RecalculateClipping()), calls);
}

TV_BODY(KorvaEngine_UI_MaskUtilities_IsDescendantOrSelf)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskUtilities_IsDescendantOrSelf);
    (void)method;
    const MaskSearchCallRecords& calls = MaskSearchCalls(TV_CLASS(KorvaEngine.UI.MaskUtilities));
    return DescendantOrSelf(father, child, calls);
}

// Finds the rect mask that clips the given clippable, or null. The ancestors are searched nearest
// first, and the first enabled mask on another object decides the result either way.
TV_BODY(KorvaEngine_UI_MaskUtilities_GetRectMaskForClippable)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskUtilities_GetRectMaskForClippable);
    (void)method;
    const MaskSearchCallRecords& calls = MaskSearchCalls(TV_CLASS(KorvaEngine.UI.MaskUtilities));
    auto* rectTransform =
        korva_api::CallVirtual<KorvaEngine_RectTransform*>(clippable, TV_METHOD(KorvaEngine.UI.IClippable::get_rectTransform()));
    // The search includes the clippable's own object, and a rect mask there does not clip the
    // object it sits on. This is compared by game object, since the mask and the clippable are
    // different components.
    auto* own = korva_api::CallVirtual<KorvaEngine_GameObject*>(clippable, TV_METHOD(KorvaEngine.UI.IClippable::get_gameObject()));
    MaskComponentList* rectMasks = FindComponents(rectTransform, TV_CLASS(KorvaEngine.UI.RectMask2D), true, calls);
    KorvaEngine_UI_RectMask2D* found = nullptr;
    for (int32_t i = 0; i < rectMasks->size; ++i)
    {
        auto* candidate = reinterpret_cast<KorvaEngine_UI_RectMask2D*>(MaskListItem(rectMasks, i));
        if (MaskSame(KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(candidate), calls.gameObjectOf), own,
                     calls.equality) ||
            !KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(candidate),
                                                          TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled())))
            continue;
        MaskComponentList* canvases = FindComponents(rectTransform, TV_CLASS(KorvaEngine.Canvas), true, calls);
        // A canvas that cuts off the nearest mask lies below it, and so also below any mask
        // further out. That is why the search ends with null here instead of trying the next
        // candidate.
        found = SortingCanvasBetween(candidate, canvases, calls) ? nullptr : candidate;
        KorvaEngine_UI_ListPool_Shared_Release(canvases, calls.poolRelease);
        break;
    }
    KorvaEngine_UI_ListPool_Shared_Release(rectMasks, calls.poolRelease);
    return found;
}

// Fills the caller's list with the masks whose rectangles limit the clipper. The search includes
// the clipper's own object, so its own mask is part of the chain. Unlike the search for a
// clippable, a rejected mask does not end the walk, and the caller's list is cleared first so
// nothing from an earlier search remains.
TV_BODY(KorvaEngine_UI_MaskUtilities_GetRectMasksForClip)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskUtilities_GetRectMasksForClip);
    (void)method;
    const MaskSearchCallRecords& calls = MaskSearchCalls(TV_CLASS(KorvaEngine.UI.MaskUtilities));
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.RectMask2D>);
    Call<void>(listClass, "Clear", 0, masks);
    MaskComponentList* rectMasks = FindComponents(clipper, TV_CLASS(KorvaEngine.UI.RectMask2D), true, calls);
    if (rectMasks->size > 0)
    {
        // The canvases above the clipper are the same for each candidate, so they are looked up
        // once, and not at all when there is no mask.
        MaskComponentList* canvases = FindComponents(clipper, TV_CLASS(KorvaEngine.Canvas), true, calls);
        // Counting down puts the outermost mask first in the result. For mask A > overriding
        // canvas > mask B with B as the clipper, A is dropped because the canvas lies between, B
        // is kept because the canvas holds it, and the result is B alone.
        for (int32_t i = rectMasks->size - 1; i >= 0; --i)
        {
            TarvicObject* mask = MaskListItem(rectMasks, i);
            if (!korva_api::CallVirtual<bool>(mask, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())) ||
                SortingCanvasBetween(mask, canvases, calls))
                continue;
            Call<void>(listClass, "Add", 1, masks, static_cast<void*>(mask));
        }
        KorvaEngine_UI_ListPool_Shared_Release(canvases, calls.poolRelease);
    }
    KorvaEngine_UI_ListPool_Shared_Release(rectMasks, calls.poolRelease);
}

// ---- MaskUtilities: the stencil half ------------------------------------------------------

TV_BODY(KorvaEngine_UI_MaskUtilities_NotifyStencilStateChanged)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskUtilities_NotifyStencilStateChanged);
    (void)method;
    const MaskSearchCallRecords& calls = MaskSearchCalls(TV_CLASS(KorvaEngine.UI.MaskUtilities));
    // Takes the same route as the rect-mask notification, but selects components by IMaskable and
    // calls RecalculateMasking.
    NotifyBelow(mask, TV_CLASS(KorvaEngine.Component), TV_CLASS(KorvaEngine.UI.IMaskable),
                TV_METHOD(KorvaEngine.UI.IMaskable::RecalculateMasking()), calls);
}

TV_BODY(KorvaEngine_UI_MaskUtilities_FindRootSortOverrideCanvas)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskUtilities_FindRootSortOverrideCanvas);
    (void)method;
    const MaskSearchCallRecords& calls = MaskSearchCalls(TV_CLASS(KorvaEngine.UI.MaskUtilities));
    MaskComponentList* canvases = FindComponents(start, TV_CLASS(KorvaEngine.Canvas), true, calls);
    KorvaEngine_Canvas* root = nullptr;
    // Stops at the nearest canvas that overrides sorting. If none does, root is left at the last
    // entry, the outermost canvas. With inner (no override), middle (override) and outer, the
    // middle one is returned.
    for (int32_t i = 0; i < canvases->size; ++i)
    {
        root = reinterpret_cast<KorvaEngine_Canvas*>(MaskListItem(canvases, i));
        if (KorvaEngine_Canvas_get_overrideSorting(root, calls.overrideSorting))
            break;
    }
    KorvaEngine_UI_ListPool_Shared_Release(canvases, calls.poolRelease);
    // root stays null only if no canvas was found at all, so a plain pointer test is enough here.
    return root == nullptr ? nullptr : TransformOf(root, calls);
}

// Counts the ancestors that carry an enabled stencil mask with an active graphic. The start
// transform itself is not counted, while stopAfter is. For Canvas > mask A > mask B > Image with
// the canvas as stopAfter and no mask on the canvas, the Image gets 2 and mask B gets 1.
TV_BODY(KorvaEngine_UI_MaskUtilities_GetStencilDepth)
{
    TV_METHOD_INIT(KorvaEngine_UI_MaskUtilities_GetStencilDepth);
    (void)method;
    const MaskSearchCallRecords& calls = MaskSearchCalls(TV_CLASS(KorvaEngine.UI.MaskUtilities));
    // Returns before a list is taken from the pool, so there is nothing to release on this path.
    if (MaskSame(transform, stopAfter, calls.equality))
        return 0;
    const TarvicMethodInfo* componentsOf = TV_METHOD(KorvaEngine.Component::GetComponents(System.Type, System.Object));
    const TarvicMethodInfo* maskEnabled = TV_METHOD(KorvaEngine.UI.Mask::MaskEnabled());
    const TarvicMethodInfo* graphicOf = TV_METHOD(KorvaEngine.UI.Mask::get_graphic());
    const TarvicMethodInfo* isActive = TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive());
    System_Type* maskType = korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.UI.Mask));
    // One pooled list serves all ancestors in turn, and is released once after the walk.
    MaskComponentList* masks = KorvaEngine_UI_ListPool_Shared_Get(calls.poolGet);
    int32_t depth = 0;
    for (KorvaEngine_Transform* t = KorvaEngine_Transform_get_parent(transform, calls.parentOf); !MaskIsNull(t, calls.equality);
         t = KorvaEngine_Transform_get_parent(t, calls.parentOf))
    {
        KorvaEngine_Component_GetComponents_Type_Object(reinterpret_cast<KorvaEngine_Component*>(t), maskType,
                                                        reinterpret_cast<System_Object*>(masks), componentsOf);
        for (int32_t i = 0; i < masks->size; ++i)
        {
            auto* mask = reinterpret_cast<KorvaEngine_UI_Mask*>(MaskListItem(masks, i));
            // The graphic is asked for only after the mask has proved present and enabled. A mask
            // that is enabled but whose graphic is inactive does not raise the depth.
            if (!MaskIsNull(mask, calls.equality) && korva_api::CallVirtual<bool>(mask, maskEnabled) &&
                korva_api::CallVirtual<bool>(KorvaEngine_UI_Mask_get_graphic(mask, graphicOf), isActive))
            {
                ++depth;
                // Leaves only the inner loop, so an object adds at most one level even if it
                // carries several masks.
                break;
            }
        }
        // Tested after the masks of this ancestor were counted, which makes stopAfter inclusive.
        // If stopAfter is not among the ancestors, the walk ends at the top of the hierarchy.
        if (MaskSame(t, stopAfter, calls.equality))
            break;
    }
    KorvaEngine_UI_ListPool_Shared_Release(masks, calls.poolRelease);
    return depth;
}
