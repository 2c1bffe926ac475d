// Bodies of the scroll view, written as converted code calls its callees:
// the bounds and their arithmetic, the drag, wheel and per-frame roads, the
// normalized positions, and the scrollbars' binding, visibility and layout.

#include <cmath>
#include <limits>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
using ScrollSelf = KorvaEngine_UI_ScrollRect;
using ScrollMethod = const TarvicMethodInfo*;

// With this movement type CalculateOffset returns zero before looking at either edge, so drags,
// wheel steps and inertia are not corrected at all.
constexpr int32_t kScrollUnrestricted = 0;
// Content may pass an edge: OnDrag softens the overshoot with RubberDelta, and LateUpdate pulls
// the content back once the drag is over.
constexpr int32_t kScrollElastic = 1;
// Content stops at the edge: OnScroll, OnDrag and LateUpdate add the whole CalculateOffset
// correction to the position before writing it.
constexpr int32_t kScrollClamped = 2;
// For this visibility a bar's active state follows the axis's enabled flag; other values follow
// whether scrolling is needed.
constexpr int32_t kScrollPermanent = 0;
// The visibility that lets a bar take room from the view. UpdateCachedData turns it into
// m_HSliderExpand and m_VSliderExpand, and the layout code reads those flags instead of this
// value.
constexpr int32_t kScrollAutoHideAndExpandViewport = 2;
// The driven properties, for the tracker (which records nothing in the
// player): anchors, anchored position and size delta of both axes, of x, of y.
constexpr int32_t kScrollDrivenView = 16134;
// The x and y masks share no bits and add up to the view's mask (5378 + 10756 = 16134). A bar is
// tracked with one of them, because its other axis stays as it was set up.
constexpr int32_t kScrollDrivenX = 5378;
constexpr int32_t kScrollDrivenY = 10756;

// Method records handed as the last argument to the engine calls below. They are null until the
// static constructor fills them, so a new field here needs its assignment there before a helper
// may pass it on.
struct ScrollRectCallRecords
{
    ScrollMethod equality = nullptr;
    ScrollMethod getAnchored = nullptr;
    ScrollMethod setAnchored = nullptr;
    ScrollMethod getRect = nullptr;
    ScrollMethod getSizeDelta = nullptr;
    ScrollMethod setSizeDelta = nullptr;
    ScrollMethod getAnchorMin = nullptr;
    ScrollMethod setAnchorMin = nullptr;
    ScrollMethod getAnchorMax = nullptr;
    ScrollMethod setAnchorMax = nullptr;
    ScrollMethod getPivot = nullptr;
    ScrollMethod viewRect = nullptr;
    ScrollMethod updateBounds = nullptr;
    ScrollMethod getBounds = nullptr;
    ScrollMethod calculateOffset = nullptr;
    ScrollMethod setContent = nullptr;
    ScrollMethod ensureLayout = nullptr;
    ScrollMethod isActive = nullptr;
    ScrollMethod button = nullptr;
    ScrollMethod position = nullptr;
    ScrollMethod pressCamera = nullptr;
    ScrollMethod toLocalPoint = nullptr;
    ScrollMethod trackerAdd = nullptr;
    ScrollMethod trackerClear = nullptr;
    ScrollMethod markLayout = nullptr;
    ScrollMethod rectTransform = nullptr;
    ScrollMethod updateScrollbars = nullptr;
    ScrollMethod updatePrevData = nullptr;
    ScrollMethod vectorInequality = nullptr;
    ScrollMethod boundsInequality = nullptr;
    ScrollMethod forceRebuild = nullptr;
    ScrollMethod setNormalized = nullptr;
    ScrollMethod normalizedPosition = nullptr;
    ScrollMethod vectorInvoke = nullptr;
    ScrollMethod registerLayout = nullptr;
    ScrollMethod hNeeded = nullptr;
    ScrollMethod vNeeded = nullptr;
    ScrollMethod actionCtor = nullptr;
    ScrollMethod addListener = nullptr;
    ScrollMethod removeListener = nullptr;
};

// One table shared by the scroll views, created on the first call. It is a function-local static,
// so it exists before the static constructor writes to it, whatever the order of other static
// objects.
ScrollRectCallRecords& ScrollR()
{
    static ScrollRectCallRecords records{};
    return records;
}

// Asks the engine's object equality instead of comparing addresses, so what counts as null is
// decided by that operator. Use it for engine objects such as the content, the bars and the view;
// ScrollNotNull is the plain pointer test.
bool ScrollIsNull(void* object)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, ScrollR().equality);
}

// Turns a null pointer into the managed null reference error before a field is read or a call is
// made through it. It looks at the address alone, unlike ScrollIsNull.
void ScrollNotNull(const void* object)
{
    if (object == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
}

// Returns a reference, so callers can write one axis in place: LateUpdate and
// SetNormalizedPosition change m_Velocity through it. Axis 0 is x and any other number is y.
float& ScrollAt(KorvaEngine_Vector2& v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}

// The reading twin for three-component values, used on box corners and extents. It returns a copy,
// so nothing can be written through it, and z cannot be reached.
float ScrollAt(const KorvaEngine_Vector3& v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}

KorvaEngine_Vector2 ScrollAnchored(KorvaEngine_RectTransform* rect)
{
    return KorvaEngine_RectTransform_get_anchoredPosition(rect, ScrollR().getAnchored);
}

KorvaEngine_Rect ScrollRectOf(KorvaEngine_RectTransform* rect)
{
    return KorvaEngine_RectTransform_get_rect(rect, ScrollR().getRect);
}

// Goes through the getter, not the m_ViewRect field, because the getter fills that field on first
// use.
KorvaEngine_RectTransform* ScrollViewRect(ScrollSelf* self)
{
    return KorvaEngine_UI_ScrollRect_get_viewRect(self, ScrollR().viewRect);
}

void ScrollUpdateBounds(ScrollSelf* self)
{
    KorvaEngine_UI_ScrollRect_UpdateBounds(self, ScrollR().updateBounds);
}

KorvaEngine_Vector2 ScrollCalculateOffset(ScrollSelf* self, KorvaEngine_Vector2 delta)
{
    return KorvaEngine_UI_ScrollRect_CalculateOffset(self, delta, ScrollR().calculateOffset);
}

// A virtual call, so a derived class that overrides SetContentAnchoredPosition sees the moves made
// by the wheel, the drag and LateUpdate.
void ScrollSetContent(ScrollSelf* self, KorvaEngine_Vector2 position)
{
    korva_api::CallVirtual<void>(self, ScrollR().setContent, position);
}

// The record names the base class's IsActive, but the call is virtual and so reaches the scroll
// view's own version, which also demands a content. Callers rely on that when they use m_Content
// without a further test.
bool ScrollIsActive(ScrollSelf* self)
{
    return korva_api::CallVirtual<bool>(self, ScrollR().isActive);
}

// Raises on a null event, so it must come before other uses of eventData. The drag handlers call
// it first for that reason, and ScrollPointerInView does not repeat the test.
bool ScrollLeftButton(KorvaEngine_EventSystems_PointerEventData* eventData)
{
    ScrollNotNull(eventData);
    return KorvaEngine_EventSystems_PointerEventData_get_button(eventData, ScrollR().button) == 0;
}

// Converts the pointer's screen position to the view's local space with the camera of the press.
// Callers start `local` at zero and use it when the result is true.
bool ScrollPointerInView(ScrollSelf* self, KorvaEngine_EventSystems_PointerEventData* eventData, KorvaEngine_Vector2* local)
{
    return KorvaEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(
        ScrollViewRect(self), KorvaEngine_EventSystems_PointerEventData_get_position(eventData, ScrollR().position),
        KorvaEngine_EventSystems_PointerEventData_get_pressEventCamera(eventData, ScrollR().pressCamera), local, ScrollR().toLocalPoint);
}

// What counts as different is left to the engine's operator, so a test made with it need not agree
// with an exact comparison of the components.
bool ScrollVectorsDiffer(KorvaEngine_Vector2 a, KorvaEngine_Vector2 b)
{
    return KorvaEngine_Vector2_op_Inequality(a, b, ScrollR().vectorInequality);
}

// Takes full sizes and stores half of them, since a bounds keeps extents: a size of 200 by 100
// becomes extents of 100 and 50. The box is flat, with z at 0.
KorvaEngine_Bounds ScrollBox(float cx, float cy, float sx, float sy)
{
    KorvaEngine_Bounds box{};
    box.m_Center = KorvaEngine_Vector3{cx, cy, 0.0f};
    box.m_Extents = KorvaEngine_Vector3{sx * 0.5f, sy * 0.5f, 0.0f};
    return box;
}

// Centre minus extents: a centre of 50 with an extent of 100 gives a minimum edge at -50, and
// ScrollMax gives 150 for the same box.
KorvaEngine_Vector3 ScrollMin(const KorvaEngine_Bounds& b)
{
    return {b.m_Center.x - b.m_Extents.x, b.m_Center.y - b.m_Extents.y, b.m_Center.z - b.m_Extents.z};
}

KorvaEngine_Vector3 ScrollMax(const KorvaEngine_Bounds& b)
{
    return {b.m_Center.x + b.m_Extents.x, b.m_Center.y + b.m_Extents.y, b.m_Center.z + b.m_Extents.z};
}

// Doubles the stored half size, so the result can be compared with rect widths and heights.
float ScrollSizeOf(const KorvaEngine_Bounds& b, int32_t axis)
{
    return 2.0f * ScrollAt(b.m_Extents, axis);
}

// The view's rect as a box of its centre and size.
KorvaEngine_Bounds ScrollViewBox(ScrollSelf* self)
{
    // A rect is stored by its minimum corner and size, so half the size is added to reach the
    // centre: a minimum of -100 and a width of 200 give a centre of 0.
    const KorvaEngine_Rect rect = ScrollRectOf(ScrollViewRect(self));
    return ScrollBox(rect.m_XMin + rect.m_Width * 0.5f, rect.m_YMin + rect.m_Height * 0.5f, rect.m_Width, rect.m_Height);
}

// Takes both boxes anew, so that comparisons between them belong to the same layout. The content
// box is the measured one; growing it to the size of the view is left to UpdateBounds. The layout
// steps call this after changing the view, because the scrolling-needed tests read the stored
// boxes.
void ScrollViewAndContentBounds(ScrollSelf* self)
{
    self->m_ViewBounds = ScrollViewBox(self);
    self->m_ContentBounds = KorvaEngine_UI_ScrollRect_GetBounds(self, ScrollR().getBounds);
}

// Names this scroll view as the driver of the given properties of rect. The entries stay in
// m_Tracker until SetLayoutHorizontal starts a new pass or OnDisable clears it.
void ScrollTrack(ScrollSelf* self, KorvaEngine_RectTransform* rect, int32_t properties)
{
    KorvaEngine_DrivenRectTransformTracker_Add(&self->m_Tracker, reinterpret_cast<KorvaEngine_Object*>(self), rect, properties,
                                               ScrollR().trackerAdd);
}

KorvaEngine_RectTransform* ScrollOwnRect(ScrollSelf* self)
{
    return KorvaEngine_UI_ScrollRect_get_rectTransform(self, ScrollR().rectTransform);
}

// Marks the scroll view's own rect, not the content, so that the layout pass comes back to
// SetLayoutHorizontal and SetLayoutVertical here.
void ScrollMarkOwnLayout(ScrollSelf* self)
{
    KorvaEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(ScrollOwnRect(self), ScrollR().markLayout);
}

void ScrollSetSizeDelta(KorvaEngine_RectTransform* rect, KorvaEngine_Vector2 size)
{
    KorvaEngine_RectTransform_set_sizeDelta(rect, size, ScrollR().setSizeDelta);
}

KorvaEngine_Vector2 ScrollSizeDelta(KorvaEngine_RectTransform* rect)
{
    return KorvaEngine_RectTransform_get_sizeDelta(rect, ScrollR().getSizeDelta);
}

// One axis of a bar's rect stretched over its parent, its size delta given.
void ScrollStretchAxis(KorvaEngine_RectTransform* rect, int32_t axis, float sizeDelta)
{
    // Each of the four properties is read whole, changed on one axis and written back, which
    // leaves the bar's other axis as it was.
    KorvaEngine_Vector2 min = KorvaEngine_RectTransform_get_anchorMin(rect, ScrollR().getAnchorMin);
    ScrollAt(min, axis) = 0.0f;
    KorvaEngine_RectTransform_set_anchorMin(rect, min, ScrollR().setAnchorMin);
    KorvaEngine_Vector2 max = KorvaEngine_RectTransform_get_anchorMax(rect, ScrollR().getAnchorMax);
    ScrollAt(max, axis) = 1.0f;
    KorvaEngine_RectTransform_set_anchorMax(rect, max, ScrollR().setAnchorMax);
    KorvaEngine_Vector2 anchored = ScrollAnchored(rect);
    ScrollAt(anchored, axis) = 0.0f;
    KorvaEngine_RectTransform_set_anchoredPosition(rect, anchored, ScrollR().setAnchored);
    KorvaEngine_Vector2 size = ScrollSizeDelta(rect);
    // With the anchors at 0 and 1 the size delta is the difference from the parent's size: a
    // parent 300 wide and a delta of -17 give a bar 283 wide.
    ScrollAt(size, axis) = sizeDelta;
    ScrollSetSizeDelta(rect, size);
}

// Builds a new action bound to self and the callback's method record. Adding and removing a
// listener each make their own action, so a removal depends on the event matching target and
// method, not the same action object.
KorvaEngine_Events_KorvaAction_System_Single* ScrollAction(ScrollSelf* self, ScrollMethod callback, TarvicClass* actionClass)
{
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Single*>(tarvic::vm::Object::New(actionClass));
    KorvaEngine_Events_KorvaAction_System_Single_ctor(action, reinterpret_cast<System_Object*>(self), reinterpret_cast<intptr_t>(callback),
                                                      ScrollR().actionCtor);
    return action;
}

// Reads the field straight from the bar, so callers test the bar with ScrollIsNull first. A bar
// without an event object raises the null reference error.
KorvaEngine_Events_KorvaEvent_System_Single* ScrollBarEvent(KorvaEngine_UI_Scrollbar* bar)
{
    ScrollNotNull(bar->m_OnValueChanged);
    return reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Single*>(bar->m_OnValueChanged);
}

// bar.onValueChanged.AddListener(self.callback)
void ScrollListen(KorvaEngine_UI_Scrollbar* bar, ScrollSelf* self, ScrollMethod callback, TarvicClass* actionClass)
{
    KorvaEngine_Events_KorvaEvent_System_Single_AddListener(ScrollBarEvent(bar), ScrollAction(self, callback, actionClass),
                                                            ScrollR().addListener);
}

// Must be given the same self and callback as the ScrollListen call it undoes, since those two are
// what the new action has in common with the registered one.
void ScrollUnlisten(KorvaEngine_UI_Scrollbar* bar, ScrollSelf* self, ScrollMethod callback, TarvicClass* actionClass)
{
    KorvaEngine_Events_KorvaEvent_System_Single_RemoveListener(ScrollBarEvent(bar), ScrollAction(self, callback, actionClass),
                                                               ScrollR().removeListener);
}

// The answer comes from the stored bounds and nothing is measured here, so after a change to the
// view or content the bounds must be taken again before asking.
bool ScrollHScrollingNeeded(ScrollSelf* self)
{
    return KorvaEngine_UI_ScrollRect_get_hScrollingNeeded(self, ScrollR().hNeeded);
}

bool ScrollVScrollingNeeded(ScrollSelf* self)
{
    return KorvaEngine_UI_ScrollRect_get_vScrollingNeeded(self, ScrollR().vNeeded);
}
} // namespace

// Adds nothing of its own: the object is set up by the constructor of the generic event it derives
// from.
TV_BODY(KorvaEngine_UI_ScrollRect_ScrollRectEvent_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_ScrollRectEvent_ctor);
    (void)method;
    KorvaEngine_Events_KorvaEvent_KorvaEngine_Vector2_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEvent_KorvaEngine_Vector2*>(self),
                                                           TV_METHOD(KorvaEngine.Events.KorvaEvent<KorvaEngine.Vector2>::.ctor()));
}

// Fills the shared table before the instance methods use it. Bodies that look up further methods
// or classes themselves open with TV_METHOD_INIT; those without it work from this table alone, so
// giving one of them its own lookup means adding that line too.
TV_BODY(KorvaEngine_UI_ScrollRect_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_cctor);
    (void)method;
    ScrollRectCallRecords& r = ScrollR();
    r.getAnchored = TV_METHOD(KorvaEngine.RectTransform::get_anchoredPosition());
    r.setAnchored = TV_METHOD(KorvaEngine.RectTransform::set_anchoredPosition(KorvaEngine.Vector2));
    r.getRect = TV_METHOD(KorvaEngine.RectTransform::get_rect());
    r.getSizeDelta = TV_METHOD(KorvaEngine.RectTransform::get_sizeDelta());
    r.setSizeDelta = TV_METHOD(KorvaEngine.RectTransform::set_sizeDelta(KorvaEngine.Vector2));
    r.getAnchorMin = TV_METHOD(KorvaEngine.RectTransform::get_anchorMin());
    r.setAnchorMin = TV_METHOD(KorvaEngine.RectTransform::set_anchorMin(KorvaEngine.Vector2));
    r.getAnchorMax = TV_METHOD(KorvaEngine.RectTransform::get_anchorMax());
    r.setAnchorMax = TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2));
    r.getPivot = TV_METHOD(KorvaEngine.RectTransform::get_pivot());
    r.viewRect = TV_METHOD(KorvaEngine.UI.ScrollRect::get_viewRect());
    r.updateBounds = TV_METHOD(KorvaEngine.UI.ScrollRect::UpdateBounds());
    r.getBounds = TV_METHOD(KorvaEngine.UI.ScrollRect::GetBounds());
    r.calculateOffset = TV_METHOD(KorvaEngine.UI.ScrollRect::CalculateOffset(KorvaEngine.Vector2));
    r.setContent = TV_METHOD(KorvaEngine.UI.ScrollRect::SetContentAnchoredPosition(KorvaEngine.Vector2));
    r.ensureLayout = TV_METHOD(KorvaEngine.UI.ScrollRect::EnsureLayoutHasRebuilt());
    // Taken from the base class on purpose of dispatch: ScrollIsActive calls it virtually, while
    // the scroll view's own IsActive calls the base body directly and would otherwise call itself.
    r.isActive = TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive());
    r.button = TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_button());
    r.position = TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_position());
    r.pressCamera = TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_pressEventCamera());
    r.toLocalPoint = TV_METHOD(KorvaEngine.RectTransformUtility::ScreenPointToLocalPointInRectangle(
        KorvaEngine.RectTransform, KorvaEngine.Vector2, KorvaEngine.Camera, KorvaEngine.Vector2&));
    r.trackerAdd = TV_METHOD(
        KorvaEngine.DrivenRectTransformTracker::Add(KorvaEngine.Object, KorvaEngine.RectTransform, KorvaEngine.DrivenTransformProperties));
    r.trackerClear = TV_METHOD(KorvaEngine.DrivenRectTransformTracker::Clear());
    r.markLayout = TV_METHOD(KorvaEngine.UI.LayoutRebuilder::MarkLayoutForRebuild(KorvaEngine.RectTransform));
    r.rectTransform = TV_METHOD(KorvaEngine.UI.ScrollRect::get_rectTransform());
    r.updateScrollbars = TV_METHOD(KorvaEngine.UI.ScrollRect::UpdateScrollbars(KorvaEngine.Vector2));
    r.updatePrevData = TV_METHOD(KorvaEngine.UI.ScrollRect::UpdatePrevData());
    r.vectorInequality = TV_METHOD(KorvaEngine.Vector2::op_Inequality(KorvaEngine.Vector2, KorvaEngine.Vector2));
    r.boundsInequality = TV_METHOD(KorvaEngine.Bounds::op_Inequality(KorvaEngine.Bounds, KorvaEngine.Bounds));
    r.forceRebuild = TV_METHOD(KorvaEngine.UI.LayoutRebuilder::ForceRebuildLayoutImmediate(KorvaEngine.RectTransform));
    r.setNormalized = TV_METHOD(KorvaEngine.UI.ScrollRect::SetNormalizedPosition(System.Single, System.Int32));
    r.normalizedPosition = TV_METHOD(KorvaEngine.UI.ScrollRect::get_normalizedPosition());
    r.vectorInvoke = TV_METHOD(KorvaEngine.Events.KorvaEvent<KorvaEngine.Vector2>::Invoke(KorvaEngine.Vector2));
    r.registerLayout = TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(KorvaEngine.UI.ICanvasElement));
    r.hNeeded = TV_METHOD(KorvaEngine.UI.ScrollRect::get_hScrollingNeeded());
    r.vNeeded = TV_METHOD(KorvaEngine.UI.ScrollRect::get_vScrollingNeeded());
    r.actionCtor = TV_METHOD(KorvaEngine.Events.KorvaAction<System.Single>::.ctor(System.Object, System.IntPtr));
    r.addListener = TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Single>::AddListener(KorvaEngine.Events.KorvaAction<System.Single>));
    r.removeListener =
        TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Single>::RemoveListener(KorvaEngine.Events.KorvaAction<System.Single>));
    r.equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
}

// m_Horizontal = m_Vertical = m_Inertia = true; m_MovementType = Elastic;
// m_Elasticity = 0.1; m_DecelerationRate = 0.135; m_ScrollSensitivity = 1;
// m_OnValueChanged = new ScrollRectEvent(); m_Corners = new Vector3[4].
TV_BODY(KorvaEngine_UI_ScrollRect_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_ctor);
    (void)method;
    self->m_Horizontal = true;
    self->m_Vertical = true;
    self->m_MovementType = kScrollElastic;
    self->m_Elasticity = 0.1f;
    self->m_Inertia = true;
    self->m_DecelerationRate = 0.135f;
    self->m_ScrollSensitivity = 1.0f;
    // The event object is allocated, then constructed, then stored, so the field does not hold an
    // unconstructed event.
    auto* onValueChanged = reinterpret_cast<KorvaEngine_UI_ScrollRect_ScrollRectEvent*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.ScrollRect + ScrollRectEvent)));
    KorvaEngine_UI_ScrollRect_ScrollRectEvent_ctor(onValueChanged, TV_METHOD(KorvaEngine.UI.ScrollRect + ScrollRectEvent::.ctor()));
    self->m_OnValueChanged = onValueChanged;
    // Four places for the four corners of the content's rect. GetBounds fills the same array on
    // each call, which spares an allocation for every bounds update.
    self->m_Corners = reinterpret_cast<decltype(self->m_Corners)>(tarvic::vm::Array::NewSpecific(TV_CLASS(KorvaEngine.Vector3[]), 4));
    // The base constructor comes last because C# runs field initialisers before the base
    // constructor; code in the base would already see the defaults above.
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

// ---- Properties --------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_ScrollRect_get_content)
{
    (void)method;
    return self->m_Content;
}

// Stores the reference and marks nothing dirty. The new content is measured when UpdateBounds next
// runs, which LateUpdate does every frame it has a content.
TV_BODY(KorvaEngine_UI_ScrollRect_set_content)
{
    (void)method;
    self->m_Content = value;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_horizontal)
{
    (void)method;
    return self->m_Horizontal;
}

// Takes effect at the next use: SetContentAnchoredPosition then keeps the content's current x, and
// CalculateOffset reports no x correction while the axis is off.
TV_BODY(KorvaEngine_UI_ScrollRect_set_horizontal)
{
    (void)method;
    self->m_Horizontal = value;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_vertical)
{
    (void)method;
    return self->m_Vertical;
}

TV_BODY(KorvaEngine_UI_ScrollRect_set_vertical)
{
    (void)method;
    self->m_Vertical = value;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_movementType)
{
    (void)method;
    return self->m_MovementType;
}

TV_BODY(KorvaEngine_UI_ScrollRect_set_movementType)
{
    (void)method;
    self->m_MovementType = value;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_elasticity)
{
    (void)method;
    return self->m_Elasticity;
}

// LateUpdate hands this to DampTowards as its smoothing time, so it matters when an elastic view
// is being pulled back to an edge and plays no part in the rubber band of a drag.
TV_BODY(KorvaEngine_UI_ScrollRect_set_elasticity)
{
    (void)method;
    self->m_Elasticity = value;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_inertia)
{
    (void)method;
    return self->m_Inertia;
}

// Without inertia LateUpdate takes no velocity from a drag and zeroes what velocity there is; the
// pull back to an elastic edge still works.
TV_BODY(KorvaEngine_UI_ScrollRect_set_inertia)
{
    (void)method;
    self->m_Inertia = value;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_decelerationRate)
{
    (void)method;
    return self->m_DecelerationRate;
}

// The share of the velocity left after one second. At the default 0.135 a velocity of 1000 falls
// to 135 in a second, however many frames that second has.
TV_BODY(KorvaEngine_UI_ScrollRect_set_decelerationRate)
{
    (void)method;
    self->m_DecelerationRate = value;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_scrollSensitivity)
{
    (void)method;
    return self->m_ScrollSensitivity;
}

// Multiplies the wheel's delta into units of anchored position. Drags do not use it, as they
// follow the pointer one to one.
TV_BODY(KorvaEngine_UI_ScrollRect_set_scrollSensitivity)
{
    (void)method;
    self->m_ScrollSensitivity = value;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_onValueChanged)
{
    (void)method;
    return self->m_OnValueChanged;
}

// LateUpdate raises the null reference error if this is null when it has a change to report, so a
// replacement should be a real event object.
TV_BODY(KorvaEngine_UI_ScrollRect_set_onValueChanged)
{
    (void)method;
    self->m_OnValueChanged = value;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_velocity)
{
    (void)method;
    return self->m_Velocity;
}

// In units per second, as LateUpdate multiplies it by the elapsed time. During a drag with inertia
// the value is blended with the measured drag speed, so a velocity set then soon fades.
TV_BODY(KorvaEngine_UI_ScrollRect_set_velocity)
{
    (void)method;
    self->m_Velocity = value;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_viewport)
{
    (void)method;
    return self->m_Viewport;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_horizontalScrollbar)
{
    (void)method;
    return self->m_HorizontalScrollbar;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_verticalScrollbar)
{
    (void)method;
    return self->m_VerticalScrollbar;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_horizontalScrollbarVisibility)
{
    (void)method;
    return self->m_HorizontalScrollbarVisibility;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_verticalScrollbarVisibility)
{
    (void)method;
    return self->m_VerticalScrollbarVisibility;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_horizontalScrollbarSpacing)
{
    (void)method;
    return self->m_HorizontalScrollbarSpacing;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_verticalScrollbarSpacing)
{
    (void)method;
    return self->m_VerticalScrollbarSpacing;
}

TV_BODY(KorvaEngine_UI_ScrollRect_set_viewport)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_set_viewport);
    (void)method;
    self->m_Viewport = value;
    KorvaEngine_UI_ScrollRect_SetDirtyCaching(self, TV_METHOD(KorvaEngine.UI.ScrollRect::SetDirtyCaching()));
}

// The old bar loses its listener, the new one gains it.
TV_BODY(KorvaEngine_UI_ScrollRect_set_horizontalScrollbar)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_set_horizontalScrollbar);
    (void)method;
    TarvicClass* actionClass = TV_CLASS(KorvaEngine.Events.KorvaAction<System.Single>);
    ScrollMethod listener = TV_METHOD(KorvaEngine.UI.ScrollRect::SetHorizontalNormalizedPosition(System.Single));
    // Unbinding has to happen while the field still holds the old bar. Either bar may be null, so
    // both steps have their own test.
    if (!ScrollIsNull(self->m_HorizontalScrollbar))
        ScrollUnlisten(self->m_HorizontalScrollbar, self, listener, actionClass);
    self->m_HorizontalScrollbar = value;
    if (!ScrollIsNull(self->m_HorizontalScrollbar))
        ScrollListen(self->m_HorizontalScrollbar, self, listener, actionClass);
    // The bar's rect, its height and its right to shrink the view are cached by UpdateCachedData,
    // so a plain SetDirty would leave those of the old bar in use.
    KorvaEngine_UI_ScrollRect_SetDirtyCaching(self, TV_METHOD(KorvaEngine.UI.ScrollRect::SetDirtyCaching()));
}

TV_BODY(KorvaEngine_UI_ScrollRect_set_verticalScrollbar)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_set_verticalScrollbar);
    (void)method;
    TarvicClass* actionClass = TV_CLASS(KorvaEngine.Events.KorvaAction<System.Single>);
    ScrollMethod listener = TV_METHOD(KorvaEngine.UI.ScrollRect::SetVerticalNormalizedPosition(System.Single));
    // Same order as for the horizontal bar: unbind the old one, store, bind the new one. The
    // listener differs, since each bar drives its own axis.
    if (!ScrollIsNull(self->m_VerticalScrollbar))
        ScrollUnlisten(self->m_VerticalScrollbar, self, listener, actionClass);
    self->m_VerticalScrollbar = value;
    if (!ScrollIsNull(self->m_VerticalScrollbar))
        ScrollListen(self->m_VerticalScrollbar, self, listener, actionClass);
    KorvaEngine_UI_ScrollRect_SetDirtyCaching(self, TV_METHOD(KorvaEngine.UI.ScrollRect::SetDirtyCaching()));
}

// Goes through SetDirtyCaching because m_HSliderExpand is worked out from this value in
// UpdateCachedData and would otherwise keep its old answer.
TV_BODY(KorvaEngine_UI_ScrollRect_set_horizontalScrollbarVisibility)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_set_horizontalScrollbarVisibility);
    (void)method;
    self->m_HorizontalScrollbarVisibility = value;
    KorvaEngine_UI_ScrollRect_SetDirtyCaching(self, TV_METHOD(KorvaEngine.UI.ScrollRect::SetDirtyCaching()));
}

TV_BODY(KorvaEngine_UI_ScrollRect_set_verticalScrollbarVisibility)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_set_verticalScrollbarVisibility);
    (void)method;
    self->m_VerticalScrollbarVisibility = value;
    KorvaEngine_UI_ScrollRect_SetDirtyCaching(self, TV_METHOD(KorvaEngine.UI.ScrollRect::SetDirtyCaching()));
}

// The spacing is read directly by the layout steps and is not part of the cached data, so marking
// the layout is enough.
TV_BODY(KorvaEngine_UI_ScrollRect_set_horizontalScrollbarSpacing)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_set_horizontalScrollbarSpacing);
    (void)method;
    self->m_HorizontalScrollbarSpacing = value;
    KorvaEngine_UI_ScrollRect_SetDirty(self, TV_METHOD(KorvaEngine.UI.ScrollRect::SetDirty()));
}

TV_BODY(KorvaEngine_UI_ScrollRect_set_verticalScrollbarSpacing)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_set_verticalScrollbarSpacing);
    (void)method;
    self->m_VerticalScrollbarSpacing = value;
    KorvaEngine_UI_ScrollRect_SetDirty(self, TV_METHOD(KorvaEngine.UI.ScrollRect::SetDirty()));
}

// A view that is neither the viewport nor a rect transform raises the
// invalid-cast error here.
TV_BODY(KorvaEngine_UI_ScrollRect_get_viewRect)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_get_viewRect);
    (void)method;
    // Two different tests follow each other. The pointer test takes the viewport the first time;
    // the engine's null test then falls back to the scroll view's own transform when that gave
    // nothing usable. The result is kept in m_ViewRect for later calls.
    if (self->m_ViewRect == nullptr)
        self->m_ViewRect = self->m_Viewport;
    if (ScrollIsNull(self->m_ViewRect))
        self->m_ViewRect = reinterpret_cast<KorvaEngine_RectTransform*>(
            korva_api::CastTo(KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                  TV_METHOD(KorvaEngine.Component::get_transform())),
                              TV_CLASS(KorvaEngine.RectTransform)));
    return self->m_ViewRect;
}

// Looks the component up once and keeps it. The lookup is repeated when the engine's null test
// rejects the kept value.
TV_BODY(KorvaEngine_UI_ScrollRect_get_rectTransform)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_get_rectTransform);
    (void)method;
    if (ScrollIsNull(self->m_Rect))
        self->m_Rect = reinterpret_cast<KorvaEngine_RectTransform*>(KorvaEngine_Component_GetComponent_Type(
            reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.RectTransform)),
            TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))));
    return self->m_Rect;
}

// Does work for two of the stages it is called with. Stage 0 refreshes the cached bar data that
// the layout steps read; stage 2 takes the result of the layout into the bounds and the bars.
// Other values of executing do nothing.
TV_BODY(KorvaEngine_UI_ScrollRect_Rebuild)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_Rebuild);
    (void)method;
    if (executing == 0)
        KorvaEngine_UI_ScrollRect_UpdateCachedData(self, TV_METHOD(KorvaEngine.UI.ScrollRect::UpdateCachedData()));
    if (executing == 2)
    {
        // The order matters: the bars are computed from the new bounds, and the bounds are then
        // stored as the previous ones, so LateUpdate does not report the rebuild as a scroll. The
        // zero offset leaves the bar sizes unshrunk.
        ScrollUpdateBounds(self);
        KorvaEngine_UI_ScrollRect_UpdateScrollbars(self, KorvaEngine_Vector2{0.0f, 0.0f}, ScrollR().updateScrollbars);
        KorvaEngine_UI_ScrollRect_UpdatePrevData(self, ScrollR().updatePrevData);
        // From here until OnDisable, EnsureLayoutHasRebuilt has nothing to do.
        self->m_HasRebuiltLayout = true;
    }
}

// Empty, like GraphicUpdateComplete, because Rebuild has already done what this class needs from
// the update.
TV_BODY(KorvaEngine_UI_ScrollRect_LayoutComplete)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_UI_ScrollRect_GraphicUpdateComplete)
{
    (void)self;
    (void)method;
}

// Only bars and a view that are children of the scroll rect can expand it.
TV_BODY(KorvaEngine_UI_ScrollRect_UpdateCachedData)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_UpdateCachedData);
    (void)method;
    TarvicClass* rectClass = TV_CLASS(KorvaEngine.RectTransform);
    ScrollMethod transformOf = TV_METHOD(KorvaEngine.Component::get_transform());
    ScrollMethod parentOf = TV_METHOD(KorvaEngine.Transform::get_parent());
    const auto barRect = [&](KorvaEngine_UI_Scrollbar* bar) -> KorvaEngine_RectTransform*
    {
        // No bar, or a bar whose transform is not a rect transform, ends up as a null rect. The
        // code below then gives it a thickness of 0 and no right to expand.
        if (ScrollIsNull(bar))
            return nullptr;
        KorvaEngine_Transform* t = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(bar), transformOf);
        return korva_api::IsInstance(t, rectClass) ? reinterpret_cast<KorvaEngine_RectTransform*>(t) : nullptr;
    };
    // The scroll view's own transform, against which the parents of the view and the bars are
    // compared.
    KorvaEngine_Transform* own = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self), transformOf);
    self->m_HorizontalScrollbarRect = barRect(self->m_HorizontalScrollbar);
    self->m_VerticalScrollbarRect = barRect(self->m_VerticalScrollbar);
    const auto childOfOwn = [&](KorvaEngine_RectTransform* rect)
    {
        // A missing bar passes the test, so a scroll view with a single bar can still let that bar
        // take room from the view.
        return ScrollIsNull(rect) || KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Transform_get_parent(
                                                                        reinterpret_cast<KorvaEngine_Transform*>(rect), parentOf)),
                                                                    reinterpret_cast<KorvaEngine_Object*>(own), ScrollR().equality);
    };
    // When no viewport is set, the view is the scroll view's own transform, whose parent is
    // something else. This is then false and neither bar can shrink the view.
    const bool viewIsChild = KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Transform_get_parent(
                                                                reinterpret_cast<KorvaEngine_Transform*>(ScrollViewRect(self)), parentOf)),
                                                            reinterpret_cast<KorvaEngine_Object*>(own), ScrollR().equality);
    const bool allChildren = viewIsChild && childOfOwn(self->m_HorizontalScrollbarRect) && childOfOwn(self->m_VerticalScrollbarRect);
    // The children test covers the view and both bars together: one bar placed elsewhere in the
    // hierarchy stops the other from expanding the view too.
    self->m_HSliderExpand = allChildren && !ScrollIsNull(self->m_HorizontalScrollbarRect) &&
                            self->m_HorizontalScrollbarVisibility == kScrollAutoHideAndExpandViewport;
    self->m_VSliderExpand = allChildren && !ScrollIsNull(self->m_VerticalScrollbarRect) &&
                            self->m_VerticalScrollbarVisibility == kScrollAutoHideAndExpandViewport;
    // The thickness across the scrolling direction: height for the horizontal bar, width for the
    // vertical one. It is read here once, and the layout steps use the stored number, so resizing
    // a bar shows after the next run of this method.
    self->m_HSliderHeight = ScrollIsNull(self->m_HorizontalScrollbarRect) ? 0.0f : ScrollRectOf(self->m_HorizontalScrollbarRect).m_Height;
    self->m_VSliderWidth = ScrollIsNull(self->m_VerticalScrollbarRect) ? 0.0f : ScrollRectOf(self->m_VerticalScrollbarRect).m_Width;
}

TV_BODY(KorvaEngine_UI_ScrollRect_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_OnEnable);
    (void)method;
    // The base class goes first here and last in OnDisable, so the scroll view's own work is done
    // between the two.
    KorvaEngine_EventSystems_UIBehaviour_OnEnable(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                  TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::OnEnable()));
    TarvicClass* actionClass = TV_CLASS(KorvaEngine.Events.KorvaAction<System.Single>);
    if (!ScrollIsNull(self->m_HorizontalScrollbar))
        ScrollListen(self->m_HorizontalScrollbar, self,
                     TV_METHOD(KorvaEngine.UI.ScrollRect::SetHorizontalNormalizedPosition(System.Single)), actionClass);
    if (!ScrollIsNull(self->m_VerticalScrollbar))
        ScrollListen(self->m_VerticalScrollbar, self, TV_METHOD(KorvaEngine.UI.ScrollRect::SetVerticalNormalizedPosition(System.Single)),
                     actionClass);
    // Asks for a rebuild of this element, which leads to Rebuild: stage 0 fills the cached bar
    // data and stage 2 sets m_HasRebuiltLayout.
    KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForLayoutRebuild(reinterpret_cast<System_Object*>(self),
                                                                              ScrollR().registerLayout);
}

TV_BODY(KorvaEngine_UI_ScrollRect_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_OnDisable);
    (void)method;
    // Taken off the rebuild list before the rest is undone, so that a pending rebuild does not run
    // on a disabled view.
    KorvaEngine_UI_CanvasUpdateRegistry_UnRegisterCanvasElementForRebuild(
        reinterpret_cast<System_Object*>(self),
        TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(KorvaEngine.UI.ICanvasElement)));
    TarvicClass* actionClass = TV_CLASS(KorvaEngine.Events.KorvaAction<System.Single>);
    if (!ScrollIsNull(self->m_HorizontalScrollbar))
        ScrollUnlisten(self->m_HorizontalScrollbar, self,
                       TV_METHOD(KorvaEngine.UI.ScrollRect::SetHorizontalNormalizedPosition(System.Single)), actionClass);
    if (!ScrollIsNull(self->m_VerticalScrollbar))
        ScrollUnlisten(self->m_VerticalScrollbar, self, TV_METHOD(KorvaEngine.UI.ScrollRect::SetVerticalNormalizedPosition(System.Single)),
                       actionClass);
    // Makes the first EnsureLayoutHasRebuilt after the next enabling update the canvases instead
    // of trusting bounds from before.
    self->m_HasRebuiltLayout = false;
    KorvaEngine_DrivenRectTransformTracker_Clear(&self->m_Tracker, ScrollR().trackerClear);
    // Without this a view disabled in mid-glide would go on gliding when it is enabled again.
    self->m_Velocity = KorvaEngine_Vector2{0.0f, 0.0f};
    ScrollMarkOwnLayout(self);
    KorvaEngine_EventSystems_UIBehaviour_OnDisable(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                   TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::OnDisable()));
}

// Adds the content to the base class's conditions. The wheel and drag handlers and the two dirty
// methods stop here when there is none, which is why the handlers may use m_Content afterwards.
TV_BODY(KorvaEngine_UI_ScrollRect_IsActive)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_IsActive);
    (void)method;
    return KorvaEngine_EventSystems_UIBehaviour_IsActive(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                         TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())) &&
           !ScrollIsNull(self->m_Content);
}

// Makes sure the bounds about to be read come from a finished layout. The second condition keeps a
// call made during a layout rebuild from starting another canvas update inside it.
TV_BODY(KorvaEngine_UI_ScrollRect_EnsureLayoutHasRebuilt)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_EnsureLayoutHasRebuilt);
    (void)method;
    if (!self->m_HasRebuiltLayout &&
        !KorvaEngine_UI_CanvasUpdateRegistry_IsRebuildingLayout(TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::IsRebuildingLayout())))
        KorvaEngine_Canvas_UpdateCanvasesNow(TV_METHOD(KorvaEngine.Canvas::UpdateCanvasesNow()));
}

// Ends a glide but not the pull of an elastic edge: LateUpdate still moves content that rests past
// an edge, because it tests the offset as well as the velocity.
TV_BODY(KorvaEngine_UI_ScrollRect_StopMovement)
{
    (void)method;
    self->m_Velocity = KorvaEngine_Vector2{0.0f, 0.0f};
}

// The wheel sets no velocity; only a clamped view is held at its edges.
TV_BODY(KorvaEngine_UI_ScrollRect_OnScroll)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_OnScroll);
    (void)method;
    if (!ScrollIsActive(self))
        return;
    // Layout first, then bounds: the clamping further down compares the stored boxes, and they
    // must describe the content where it is now.
    KorvaEngine_UI_ScrollRect_EnsureLayoutHasRebuilt(self, ScrollR().ensureLayout);
    ScrollUpdateBounds(self);
    ScrollNotNull(data);
    KorvaEngine_Vector2 delta = KorvaEngine_EventSystems_PointerEventData_get_scrollDelta(
        data, TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_scrollDelta()));
    // The wheel's y and the content's y run opposite ways: a delta of 1 at sensitivity 1 lowers
    // the content's anchored y by 1.
    delta.y *= -1.0f;
    if (self->m_Vertical && !self->m_Horizontal)
    {
        // With one axis enabled the larger of the two deltas drives it, so a sideways wheel can
        // scroll a vertical list: (3, -1) after the sign change becomes (0, 3). With both axes
        // enabled the delta is used as it is.
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (self->m_Horizontal && !self->m_Vertical)
    {
        // The mirror case for a horizontal view: an ordinary wheel's y delta moves the content
        // sideways when it is the larger one.
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    const KorvaEngine_Vector2 anchored = ScrollAnchored(self->m_Content);
    KorvaEngine_Vector2 position{anchored.x + delta.x * self->m_ScrollSensitivity, anchored.y + delta.y * self->m_ScrollSensitivity};
    if (self->m_MovementType == kScrollClamped)
    {
        // CalculateOffset expects a move relative to the stored bounds, so it is given the
        // difference from the current position, not the target itself. Adding its answer puts the
        // content exactly at the edge it would have passed.
        const KorvaEngine_Vector2 offset =
            ScrollCalculateOffset(self, KorvaEngine_Vector2{position.x - anchored.x, position.y - anchored.y});
        position.x += offset.x;
        position.y += offset.y;
    }
    // The setter drops the change on a disabled axis. An elastic view may be set past its edge
    // here; LateUpdate then brings it back.
    ScrollSetContent(self, position);
    ScrollUpdateBounds(self);
}

TV_BODY(KorvaEngine_UI_ScrollRect_OnInitializePotentialDrag)
{
    (void)method;
    if (!ScrollLeftButton(eventData))
        return;
    // A left press stops a gliding content before it is known whether the press becomes a drag.
    self->m_Velocity = KorvaEngine_Vector2{0.0f, 0.0f};
}

TV_BODY(KorvaEngine_UI_ScrollRect_OnBeginDrag)
{
    (void)method;
    if (!ScrollLeftButton(eventData) || !ScrollIsActive(self))
        return;
    // Refreshed before the two starting points are taken, so the drag begins with bounds that
    // match the content's present place.
    ScrollUpdateBounds(self);
    // Zero is the fallback when the pointer cannot be converted to the view's space; the value is
    // replaced just below when it can.
    self->m_PointerStartLocalCursor = KorvaEngine_Vector2{0.0f, 0.0f};
    KorvaEngine_Vector2 local{};
    if (ScrollPointerInView(self, eventData, &local))
        self->m_PointerStartLocalCursor = local;
    // Together with the pointer's start this fixes the origin of the drag. OnDrag works from these
    // two instead of adding up small steps, so rounding does not build up.
    self->m_ContentStartPosition = ScrollAnchored(self->m_Content);
    // While this is set LateUpdate leaves the content's place to the drag and measures its
    // velocity instead.
    self->m_Dragging = true;
}

// Does not ask whether the view is active, so a drag ends even if the content has gone in the
// meantime. The velocity is left alone, and with inertia the content glides on from it.
TV_BODY(KorvaEngine_UI_ScrollRect_OnEndDrag)
{
    (void)method;
    if (!ScrollLeftButton(eventData))
        return;
    self->m_Dragging = false;
}

// Past an elastic edge the content lags behind the pointer by the rubber band.
TV_BODY(KorvaEngine_UI_ScrollRect_OnDrag)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_OnDrag);
    (void)method;
    if (!ScrollLeftButton(eventData) || !ScrollIsActive(self))
        return;
    KorvaEngine_Vector2 local{};
    // When the pointer cannot be placed in the view, the content stays where the last drag event
    // left it.
    if (!ScrollPointerInView(self, eventData, &local))
        return;
    ScrollUpdateBounds(self);
    // Start of the content plus the way the pointer has gone: a content that began at 10 with the
    // pointer at 50 belongs at 40 once the pointer is at 80.
    KorvaEngine_Vector2 position{self->m_ContentStartPosition.x + local.x - self->m_PointerStartLocalCursor.x,
                                 self->m_ContentStartPosition.y + local.y - self->m_PointerStartLocalCursor.y};
    const KorvaEngine_Vector2 anchored = ScrollAnchored(self->m_Content);
    const KorvaEngine_Vector2 offset = ScrollCalculateOffset(self, KorvaEngine_Vector2{position.x - anchored.x, position.y - anchored.y});
    // This puts the target on the edge if it lay beyond it. For a clamped view that is the final
    // place; for an unrestricted one the offset is zero and the target stands.
    position.x += offset.x;
    position.y += offset.y;
    if (self->m_MovementType == kScrollElastic)
    {
        ScrollMethod rubber = TV_METHOD(KorvaEngine.UI.ScrollRect::RubberDelta(System.Single, System.Single));
        // Gives back part of the correction. With a view 200 wide and the target 100 past the
        // edge, the offset is -100 and RubberDelta returns about -43.1, so the content ends 43.1
        // past the edge instead of 100. An axis with no offset skips the call.
        if (offset.x != 0.0f)
            position.x -= KorvaEngine_UI_ScrollRect_RubberDelta(offset.x, ScrollSizeOf(self->m_ViewBounds, 0), rubber);
        if (offset.y != 0.0f)
            position.y -= KorvaEngine_UI_ScrollRect_RubberDelta(offset.y, ScrollSizeOf(self->m_ViewBounds, 1), rubber);
    }
    ScrollSetContent(self, position);
}

TV_BODY(KorvaEngine_UI_ScrollRect_SetContentAnchoredPosition)
{
    (void)method;
    // A disabled axis takes its present value back, so whatever the caller computed for it is
    // dropped. This is where the wheel, drag and glide share the rule that a disabled axis does
    // not move.
    const KorvaEngine_Vector2 anchored = ScrollAnchored(self->m_Content);
    if (!self->m_Horizontal)
        position.x = anchored.x;
    if (!self->m_Vertical)
        position.y = anchored.y;
    // An unchanged position is not written, which avoids touching the transform and measuring the
    // bounds again for nothing.
    if (ScrollVectorsDiffer(position, anchored))
    {
        KorvaEngine_RectTransform_set_anchoredPosition(self->m_Content, position, ScrollR().setAnchored);
        ScrollUpdateBounds(self);
    }
}

// A frame with no elapsed time (paused, the first, or a stepped clock
// between steps) keeps the old velocity instead of dividing by zero.
TV_BODY(KorvaEngine_UI_ScrollRect_LateUpdate)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_LateUpdate);
    (void)method;
    // Without a content there is nothing to move or report, and the calls below use m_Content
    // without testing it.
    if (ScrollIsNull(self->m_Content))
        return;
    KorvaEngine_UI_ScrollRect_EnsureLayoutHasRebuilt(self, ScrollR().ensureLayout);
    // Bar visibility is judged from the bounds as stored so far; the line after it measures them
    // for the rest of this frame.
    KorvaEngine_UI_ScrollRect_UpdateScrollbarVisibility(self, TV_METHOD(KorvaEngine.UI.ScrollRect::UpdateScrollbarVisibility()));
    ScrollUpdateBounds(self);
    const float deltaTime = KorvaEngine_Time_get_unscaledDeltaTime(TV_METHOD(KorvaEngine.Time::get_unscaledDeltaTime()));
    // Asked with no move, this is how far the content now lies past an edge. The variable is used
    // again below: a clamped glide replaces it, and the scrollbars receive whichever value it then
    // holds.
    KorvaEngine_Vector2 offset = ScrollCalculateOffset(self, KorvaEngine_Vector2{0.0f, 0.0f});
    const KorvaEngine_Vector2 zero{0.0f, 0.0f};
    // A drag sets the position itself, so gliding and pulling back wait until it ends.
    if (!self->m_Dragging && (ScrollVectorsDiffer(offset, zero) || ScrollVectorsDiffer(self->m_Velocity, zero)))
    {
        // Both axes start from this one reading, and the clamp below measures the whole step
        // against it.
        const KorvaEngine_Vector2 anchored = ScrollAnchored(self->m_Content);
        KorvaEngine_Vector2 position = anchored;
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            // A reference into m_Velocity, so the assignments in this loop change the stored
            // velocity of the axis.
            float& velocity = ScrollAt(self->m_Velocity, axis);
            if (self->m_MovementType == kScrollElastic && ScrollAt(offset, axis) != 0.0f)
            {
                // The pull-back aims at the current position plus the offset, which is the edge.
                // DampTowards works on a copy of the speed and the result goes back into the
                // field, so a glide that runs past the edge turns into the pull without a jump in
                // speed.
                float speed = velocity;
                KorvaEngine_Vector2 current = anchored;
                ScrollAt(position, axis) =
                    KorvaEngine_Mathf_DampTowards(ScrollAt(current, axis), ScrollAt(current, axis) + ScrollAt(offset, axis), &speed,
                                                  self->m_Elasticity, std::numeric_limits<float>::infinity(), deltaTime,
                                                  TV_METHOD(KorvaEngine.Mathf::DampTowards(System.Single, System.Single, System.Single&,
                                                                                           System.Single, System.Single, System.Single)));
                // Speeds under 1 unit per second count as rest; otherwise the approach to the edge
                // would go on in ever smaller steps.
                if (std::fabs(speed) < 1.0f)
                    speed = 0.0f;
                velocity = speed;
            }
            else if (self->m_Inertia)
            {
                // Raising the rate to the elapsed time makes the decay independent of the frame
                // rate: at 0.135 half a second leaves about 0.367 of the speed, and two halves
                // leave 0.135. The slowed speed is the one used for this frame's step.
                velocity *= std::pow(self->m_DecelerationRate, deltaTime);
                if (std::fabs(velocity) < 1.0f)
                    velocity = 0.0f;
                ScrollAt(position, axis) += velocity * deltaTime;
            }
            else
                velocity = 0.0f;
        }
        // The new position is written when some velocity is left on either axis. In the frame
        // where the last one is cut to zero, the position computed above is not used.
        if (ScrollVectorsDiffer(self->m_Velocity, zero))
        {
            if (self->m_MovementType == kScrollClamped)
            {
                // Shortens the whole step to end at the edge. The velocity is kept, and it decays
                // over the following frames while the content stands at the edge.
                offset = ScrollCalculateOffset(self, KorvaEngine_Vector2{position.x - anchored.x, position.y - anchored.y});
                position.x += offset.x;
                position.y += offset.y;
            }
            ScrollSetContent(self, position);
        }
    }
    // Measures the drag's speed so there is something to glide on after release. It compares
    // against m_PrevPosition, so it has to run before UpdatePrevData further down.
    if (self->m_Dragging && self->m_Inertia && deltaTime > 0.0f)
    {
        const KorvaEngine_Vector2 anchored = ScrollAnchored(self->m_Content);
        const KorvaEngine_Vector2 newVelocity{(anchored.x - self->m_PrevPosition.x) / deltaTime,
                                              (anchored.y - self->m_PrevPosition.y) / deltaTime};
        // Blends a tenth of a second's worth of history: a frame of 0.02 s moves the velocity a
        // fifth of the way to the new one. A steady 4 units per such frame is 200 per second and
        // gives 40, then 72, and so on. The limit of 1 stops a long frame from overshooting.
        const float t = std::min(deltaTime * 10.0f, 1.0f);
        self->m_Velocity = KorvaEngine_Vector2{self->m_Velocity.x + (newVelocity.x - self->m_Velocity.x) * t,
                                               self->m_Velocity.y + (newVelocity.y - self->m_Velocity.y) * t};
    }
    // A resized view or content is reported like a scroll, since it changes the normalized
    // position and the bar sizes just as a move does.
    if (KorvaEngine_Bounds_op_Inequality(self->m_ViewBounds, self->m_PrevViewBounds, ScrollR().boundsInequality) ||
        KorvaEngine_Bounds_op_Inequality(self->m_ContentBounds, self->m_PrevContentBounds, ScrollR().boundsInequality) ||
        ScrollVectorsDiffer(ScrollAnchored(self->m_Content), self->m_PrevPosition))
    {
        KorvaEngine_UI_ScrollRect_UpdateScrollbars(self, offset, ScrollR().updateScrollbars);
        // The bars are already up to date when the event is raised, so its listeners see bars that
        // agree with the reported position.
        ScrollNotNull(self->m_OnValueChanged);
        KorvaEngine_Events_KorvaEvent_KorvaEngine_Vector2_Invoke(
            reinterpret_cast<KorvaEngine_Events_KorvaEvent_KorvaEngine_Vector2*>(self->m_OnValueChanged),
            KorvaEngine_UI_ScrollRect_get_normalizedPosition(self, ScrollR().normalizedPosition), ScrollR().vectorInvoke);
        // Runs after the event, so a move made by a listener is taken into the stored state and
        // does not count as a new change in the next frame.
        KorvaEngine_UI_ScrollRect_UpdatePrevData(self, ScrollR().updatePrevData);
    }
}

// Records the state that the next LateUpdate compares with, and the place from which it measures
// the drag speed. Without a content the position is stored as zero.
TV_BODY(KorvaEngine_UI_ScrollRect_UpdatePrevData)
{
    (void)method;
    self->m_PrevPosition = ScrollIsNull(self->m_Content) ? KorvaEngine_Vector2{0.0f, 0.0f} : ScrollAnchored(self->m_Content);
    self->m_PrevViewBounds = self->m_ViewBounds;
    self->m_PrevContentBounds = self->m_ContentBounds;
}

// The size shrinks while the content is overstretched; the value goes
// through the bar's setter, whose event comes back within the tolerance.
TV_BODY(KorvaEngine_UI_ScrollRect_UpdateScrollbars)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_UpdateScrollbars);
    (void)method;
    ScrollMethod setSize = TV_METHOD(KorvaEngine.UI.Scrollbar::set_size(System.Single));
    ScrollMethod setValue = TV_METHOD(KorvaEngine.UI.Scrollbar::set_value(System.Single));
    ScrollMethod clamp = TV_METHOD(KorvaEngine.Mathf::ClampUnit(System.Single));
    const auto update = [&](KorvaEngine_UI_Scrollbar* bar, int32_t axis, float offsetOnAxis, ScrollMethod normalized)
    {
        if (ScrollIsNull(bar))
            return;
        // A content of zero size would mean a division by zero, so the bar is then simply full.
        // Otherwise a view of 100 over a content of 400 gives 0.25, and an overstretch of 20
        // reduces it to 0.2.
        const float contentSize = ScrollSizeOf(self->m_ContentBounds, axis);
        const float size =
            contentSize > 0.0f
                ? KorvaEngine_Mathf_ClampUnit((ScrollSizeOf(self->m_ViewBounds, axis) - std::fabs(offsetOnAxis)) / contentSize, clamp)
                : 1.0f;
        // The size is set before the value, and the value comes from a virtual call, so a derived
        // class may define its own normalized position.
        KorvaEngine_UI_Scrollbar_set_size(bar, size, setSize);
        KorvaEngine_UI_Scrollbar_set_value(bar, korva_api::CallVirtual<float>(self, normalized), setValue);
    };
    update(self->m_HorizontalScrollbar, 0, offset.x, TV_METHOD(KorvaEngine.UI.ScrollRect::get_horizontalNormalizedPosition()));
    update(self->m_VerticalScrollbar, 1, offset.y, TV_METHOD(KorvaEngine.UI.ScrollRect::get_verticalNormalizedPosition()));
}

// The x is the horizontal and the y the vertical position. Each getter refreshes the bounds
// itself, so the caller need not.
TV_BODY(KorvaEngine_UI_ScrollRect_get_normalizedPosition)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_get_normalizedPosition);
    (void)method;
    return KorvaEngine_Vector2{KorvaEngine_UI_ScrollRect_get_horizontalNormalizedPosition(
                                   self, TV_METHOD(KorvaEngine.UI.ScrollRect::get_horizontalNormalizedPosition())),
                               KorvaEngine_UI_ScrollRect_get_verticalNormalizedPosition(
                                   self, TV_METHOD(KorvaEngine.UI.ScrollRect::get_verticalNormalizedPosition()))};
}

TV_BODY(KorvaEngine_UI_ScrollRect_set_normalizedPosition)
{
    (void)method;
    // The axes are set one after the other. Each call measures the bounds anew, so the second
    // works from the place the first left the content in.
    KorvaEngine_UI_ScrollRect_SetNormalizedPosition(self, value.x, 0, ScrollR().setNormalized);
    KorvaEngine_UI_ScrollRect_SetNormalizedPosition(self, value.y, 1, ScrollR().setNormalized);
}

// Content no larger than the view reads 0 or 1 only.
TV_BODY(KorvaEngine_UI_ScrollRect_get_horizontalNormalizedPosition)
{
    (void)method;
    // Position 0 means the left edges meet and 1 means the right edges meet. A view from 0 to 100
    // over a content from -60 to 240 reads 60 / 200 = 0.3. An overstretched content reads below 0
    // or above 1.
    ScrollUpdateBounds(self);
    const float contentMin = ScrollMin(self->m_ContentBounds).x, viewMin = ScrollMin(self->m_ViewBounds).x;
    const float contentSize = ScrollSizeOf(self->m_ContentBounds, 0), viewSize = ScrollSizeOf(self->m_ViewBounds, 0);
    // Also catches equal sizes, where the division below would be by zero.
    if (contentSize <= viewSize)
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

TV_BODY(KorvaEngine_UI_ScrollRect_set_horizontalNormalizedPosition)
{
    (void)method;
    KorvaEngine_UI_ScrollRect_SetNormalizedPosition(self, value, 0, ScrollR().setNormalized);
}

// Counted from the bottom: 0 when the lower edges meet and 1 when the upper edges meet. A view
// from 0 to 100 over a content from -200 to 100 reads 200 / 200 = 1, the top of a list.
TV_BODY(KorvaEngine_UI_ScrollRect_get_verticalNormalizedPosition)
{
    (void)method;
    ScrollUpdateBounds(self);
    const float contentMin = ScrollMin(self->m_ContentBounds).y, viewMin = ScrollMin(self->m_ViewBounds).y;
    const float contentSize = ScrollSizeOf(self->m_ContentBounds, 1), viewSize = ScrollSizeOf(self->m_ViewBounds, 1);
    if (contentSize <= viewSize)
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

TV_BODY(KorvaEngine_UI_ScrollRect_set_verticalNormalizedPosition)
{
    (void)method;
    KorvaEngine_UI_ScrollRect_SetNormalizedPosition(self, value, 1, ScrollR().setNormalized);
}

// The method a horizontal bar calls when its value changes. ScrollAction binds it as an action
// taking one float, so its parameters must stay as they are. The vertical twin below serves the
// other bar.
TV_BODY(KorvaEngine_UI_ScrollRect_SetHorizontalNormalizedPosition)
{
    (void)method;
    KorvaEngine_UI_ScrollRect_SetNormalizedPosition(self, value, 0, ScrollR().setNormalized);
}

TV_BODY(KorvaEngine_UI_ScrollRect_SetVerticalNormalizedPosition)
{
    (void)method;
    KorvaEngine_UI_ScrollRect_SetNormalizedPosition(self, value, 1, ScrollR().setNormalized);
}

// Moves the local position, not the anchored one, and only by more than
// 0.01; the value is not clamped.
TV_BODY(KorvaEngine_UI_ScrollRect_SetNormalizedPosition)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_SetNormalizedPosition);
    (void)method;
    // Callers may come from outside the frame loop, before a first layout, so the layout and the
    // bounds are brought up to date before the arithmetic.
    KorvaEngine_UI_ScrollRect_EnsureLayoutHasRebuilt(self, ScrollR().ensureLayout);
    ScrollUpdateBounds(self);
    // The length of content that lies outside the view. UpdateBounds grows a small content to the
    // view's size, so this is then 0 and every value leads to the same place.
    const float hidden = ScrollSizeOf(self->m_ContentBounds, axis) - ScrollSizeOf(self->m_ViewBounds, axis);
    // Where the content's minimum edge has to lie: with a view starting at 0, 200 hidden and a
    // value of 0.3, that is -60.
    const float contentMinTarget = ScrollAt(ScrollMin(self->m_ViewBounds), axis) - value * hidden;
    // Measuring tolerates a missing content, moving it does not, so the error is raised here.
    ScrollNotNull(self->m_Content);
    auto* content = reinterpret_cast<KorvaEngine_Transform*>(self->m_Content);
    KorvaEngine_Vector3 local = KorvaEngine_Transform_get_localPosition(content, TV_METHOD(KorvaEngine.Transform::get_localPosition()));
    float& along = axis == 0 ? local.x : local.y;
    // Shifts the local position by the distance between the wanted and the present minimum edge.
    // `along` refers into `local`, so the other two components go back unchanged when the vector
    // is written.
    const float newLocal = along + contentMinTarget - ScrollAt(ScrollMin(self->m_ContentBounds), axis);
    // The threshold also ends the round trip with the bars: when UpdateScrollbars sets a value and
    // the bar calls back, the move is too small to count, and the velocity of a running glide is
    // not zeroed.
    if (std::fabs(newLocal - along) > 0.01f)
    {
        along = newLocal;
        KorvaEngine_Transform_set_localPosition(content, local, TV_METHOD(KorvaEngine.Transform::set_localPosition(KorvaEngine.Vector3)));
        // A jump to a given place ends the glide on this axis; the other axis keeps its speed.
        ScrollAt(self->m_Velocity, axis) = 0.0f;
        ScrollUpdateBounds(self);
    }
}

// Grows with the overstretch but never reaches the view size; sign(0) is +1.
TV_BODY(KorvaEngine_UI_ScrollRect_RubberDelta)
{
    (void)method;
    // The sign is put back at the end because the curve is computed from the absolute distance.
    const float sign = overStretching < 0.0f ? -1.0f : 1.0f;
    // For a view of 200 an overstretch of 100 gives about 43.1 and one of 1000 about 146.7, so the
    // resistance grows the further the pointer pulls.
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

// A change of size marks the layout and no more; the cached bar sizes and expand flags are not
// worked out again by this road.
TV_BODY(KorvaEngine_UI_ScrollRect_OnRectTransformDimensionsChange)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_OnRectTransformDimensionsChange);
    (void)method;
    KorvaEngine_UI_ScrollRect_SetDirty(self, TV_METHOD(KorvaEngine.UI.ScrollRect::SetDirty()));
}

// While playing, the content must exceed the view by more than 0.01, so rounding in the layout
// does not make a bar appear: 100.005 against 100 needs no scrolling. Outside play it answers
// true, whatever the bounds.
TV_BODY(KorvaEngine_UI_ScrollRect_get_hScrollingNeeded)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_get_hScrollingNeeded);
    (void)method;
    if (KorvaEngine_Application_get_isPlaying(TV_METHOD(KorvaEngine.Application::get_isPlaying())))
        return ScrollSizeOf(self->m_ContentBounds, 0) > ScrollSizeOf(self->m_ViewBounds, 0) + 0.01f;
    return true;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_vScrollingNeeded)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_get_vScrollingNeeded);
    (void)method;
    if (KorvaEngine_Application_get_isPlaying(TV_METHOD(KorvaEngine.Application::get_isPlaying())))
        return ScrollSizeOf(self->m_ContentBounds, 1) > ScrollSizeOf(self->m_ViewBounds, 1) + 0.01f;
    return true;
}

// Nothing to prepare here or in the vertical twin, since the size getters below return constants.
TV_BODY(KorvaEngine_UI_ScrollRect_CalculateLayoutInputHorizontal)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_UI_ScrollRect_CalculateLayoutInputVertical)
{
    (void)self;
    (void)method;
}

// This and the five size getters after it return -1 whatever the content measures, so the size of
// the content does not become a size request of the scroll view.
TV_BODY(KorvaEngine_UI_ScrollRect_get_minWidth)
{
    (void)self;
    (void)method;
    return -1.0f;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_preferredWidth)
{
    (void)self;
    (void)method;
    return -1.0f;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_flexibleWidth)
{
    (void)self;
    (void)method;
    return -1.0f;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_minHeight)
{
    (void)self;
    (void)method;
    return -1.0f;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_preferredHeight)
{
    (void)self;
    (void)method;
    return -1.0f;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_flexibleHeight)
{
    (void)self;
    (void)method;
    return -1.0f;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_layoutPriority)
{
    (void)self;
    (void)method;
    return -1;
}

// The view at full size when a bar may need room, then shortened for each
// bar that scrolling needs; the vertical bar is looked at again when the
// horizontal one made the view shorter.
TV_BODY(KorvaEngine_UI_ScrollRect_SetLayoutHorizontal)
{
    (void)method;
    // Each layout pass starts with an empty tracker and enters again what it drives, so a bar that
    // no longer expands the view leaves no entry behind.
    KorvaEngine_DrivenRectTransformTracker_Clear(&self->m_Tracker, ScrollR().trackerClear);
    KorvaEngine_RectTransform* view = ScrollViewRect(self);
    // If neither bar may take room from the view, the view's anchors and size are left as they
    // were set up.
    if (self->m_HSliderExpand || self->m_VSliderExpand)
    {
        ScrollTrack(self, view, kScrollDrivenView);
        KorvaEngine_RectTransform_set_anchorMin(view, KorvaEngine_Vector2{0.0f, 0.0f}, ScrollR().setAnchorMin);
        KorvaEngine_RectTransform_set_anchorMax(view, KorvaEngine_Vector2{1.0f, 1.0f}, ScrollR().setAnchorMax);
        ScrollSetSizeDelta(view, KorvaEngine_Vector2{0.0f, 0.0f});
        KorvaEngine_RectTransform_set_anchoredPosition(view, KorvaEngine_Vector2{0.0f, 0.0f}, ScrollR().setAnchored);
        // The content may size itself by the view, so it is laid out again inside the full-size
        // view before it is measured for the tests below.
        KorvaEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(self->m_Content, ScrollR().forceRebuild);
        ScrollViewAndContentBounds(self);
    }
    // The vertical bar comes first because it narrows the view. With a bar 20 wide and a spacing
    // of -3 the width delta is -17, and the height delta is kept.
    if (self->m_VSliderExpand && ScrollVScrollingNeeded(self))
    {
        ScrollSetSizeDelta(view, KorvaEngine_Vector2{-(self->m_VSliderWidth + self->m_VerticalScrollbarSpacing), ScrollSizeDelta(view).y});
        // A narrower view can make the content taller or change its width, so the horizontal test
        // has to see a new layout and new bounds.
        KorvaEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(self->m_Content, ScrollR().forceRebuild);
        ScrollViewAndContentBounds(self);
    }
    // Takes the height of the horizontal bar and its spacing off the view and keeps the width
    // delta set above. The bounds are measured again for the last test.
    if (self->m_HSliderExpand && ScrollHScrollingNeeded(self))
    {
        ScrollSetSizeDelta(view,
                           KorvaEngine_Vector2{ScrollSizeDelta(view).x, -(self->m_HSliderHeight + self->m_HorizontalScrollbarSpacing)});
        ScrollViewAndContentBounds(self);
    }
    const KorvaEngine_Vector2 size = ScrollSizeDelta(view);
    // A zero width delta says the vertical bar was not needed before, and a negative height delta
    // says the horizontal bar has since taken room. A content 90 high fits a view of 100 but not
    // the 80 left above a bar of 20, so the vertical bar gets its room now.
    if (self->m_VSliderExpand && ScrollVScrollingNeeded(self) && size.x == 0.0f && size.y < 0.0f)
        ScrollSetSizeDelta(view, KorvaEngine_Vector2{-(self->m_VSliderWidth + self->m_VerticalScrollbarSpacing), size.y});
}

TV_BODY(KorvaEngine_UI_ScrollRect_SetLayoutVertical)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_SetLayoutVertical);
    (void)method;
    // Runs after the horizontal pass has settled the view, because the length of each bar depends
    // on whether the other is needed. The bounds are then taken once more to match the finished
    // layout.
    KorvaEngine_UI_ScrollRect_UpdateScrollbarLayout(self, TV_METHOD(KorvaEngine.UI.ScrollRect::UpdateScrollbarLayout()));
    ScrollViewAndContentBounds(self);
}

// Hands each bar the need, the enabled flag and the visibility of its own axis. The need comes
// from the stored bounds, which are not refreshed here.
TV_BODY(KorvaEngine_UI_ScrollRect_UpdateScrollbarVisibility)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_UpdateScrollbarVisibility);
    (void)method;
    ScrollMethod one = TV_METHOD(KorvaEngine.UI.ScrollRect::UpdateOneScrollbarVisibility(
        System.Boolean, System.Boolean, KorvaEngine.UI.ScrollRect + ScrollbarVisibility, KorvaEngine.UI.Scrollbar));
    KorvaEngine_UI_ScrollRect_UpdateOneScrollbarVisibility(ScrollVScrollingNeeded(self), self->m_Vertical,
                                                           self->m_VerticalScrollbarVisibility, self->m_VerticalScrollbar, one);
    KorvaEngine_UI_ScrollRect_UpdateOneScrollbarVisibility(ScrollHScrollingNeeded(self), self->m_Horizontal,
                                                           self->m_HorizontalScrollbarVisibility, self->m_HorizontalScrollbar, one);
}

// The active state is written only when it differs from the object's own.
TV_BODY(KorvaEngine_UI_ScrollRect_UpdateOneScrollbarVisibility)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_UpdateOneScrollbarVisibility);
    (void)method;
    if (ScrollIsNull(scrollbar))
        return;
    // A permanent bar is shown while its axis is enabled, even if the content fits. With the other
    // visibilities the need alone decides. The parameters are named after x but serve both axes.
    const bool active = scrollbarVisibility == kScrollPermanent ? xAxisEnabled : xScrollingNeeded;
    KorvaEngine_GameObject* object = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(scrollbar),
                                                                          TV_METHOD(KorvaEngine.Component::get_gameObject()));
    ScrollNotNull(object);
    if (KorvaEngine_GameObject_get_activeSelf(object, TV_METHOD(KorvaEngine.GameObject::get_activeSelf())) != active)
        KorvaEngine_GameObject_SetActive(object, active, TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean)));
}

// Each bar stops short of the other only while the other is shown.
TV_BODY(KorvaEngine_UI_ScrollRect_UpdateScrollbarLayout)
{
    (void)method;
    // The horizontal bar is laid out when the vertical one may expand the view, since that is when
    // its length depends on the other bar.
    if (self->m_VSliderExpand && !ScrollIsNull(self->m_HorizontalScrollbar))
    {
        ScrollTrack(self, self->m_HorizontalScrollbarRect, kScrollDrivenX);
        // Full width, less the vertical bar and its spacing if that bar is needed: a width of 20
        // and a spacing of -3 give a size delta of -17.
        ScrollStretchAxis(self->m_HorizontalScrollbarRect, 0,
                          ScrollVScrollingNeeded(self) ? -(self->m_VSliderWidth + self->m_VerticalScrollbarSpacing) : 0.0f);
    }
    if (self->m_HSliderExpand && !ScrollIsNull(self->m_VerticalScrollbar))
    {
        ScrollTrack(self, self->m_VerticalScrollbarRect, kScrollDrivenY);
        // The same on y: the vertical bar gives up the height of the horizontal bar and its
        // spacing while horizontal scrolling is needed.
        ScrollStretchAxis(self->m_VerticalScrollbarRect, 1,
                          ScrollHScrollingNeeded(self) ? -(self->m_HSliderHeight + self->m_HorizontalScrollbarSpacing) : 0.0f);
    }
}

// A content smaller than the view is grown to it around its pivot.
TV_BODY(KorvaEngine_UI_ScrollRect_UpdateBounds)
{
    (void)method;
    ScrollViewAndContentBounds(self);
    // Without a content the empty box from GetBounds stays in place and there is no pivot to read.
    if (ScrollIsNull(self->m_Content))
        return;
    const KorvaEngine_Vector2 pivot = KorvaEngine_RectTransform_get_pivot(self->m_Content, ScrollR().getPivot);
    // These point into m_ContentBounds, so the loop below changes the stored box itself.
    float* centre[2] = {&self->m_ContentBounds.m_Center.x, &self->m_ContentBounds.m_Center.y};
    float* extents[2] = {&self->m_ContentBounds.m_Extents.x, &self->m_ContentBounds.m_Extents.y};
    const float pivots[2] = {pivot.x, pivot.y};
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        // How much larger the view is than the content. A view of 100 over a content from 0 to 60
        // has an excess of 40. With pivot 0 the centre moves from 30 to 50 and the box becomes 0
        // to 100; with pivot 1 it moves to 10 and the box becomes -40 to 60. Thanks to this the
        // edge tests treat a small content like one that exactly fills the view.
        const float excess = ScrollSizeOf(self->m_ViewBounds, axis) - 2.0f * *extents[axis];
        if (excess > 0.0f)
        {
            *centre[axis] -= excess * (pivots[axis] - 0.5f);
            *extents[axis] = ScrollAt(self->m_ViewBounds.m_Extents, axis);
        }
    }
}

TV_BODY(KorvaEngine_UI_ScrollRect_GetBounds)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_GetBounds);
    (void)method;
    // An empty box at the origin stands for a missing content, so callers can go on without a test
    // of their own.
    if (ScrollIsNull(self->m_Content))
        return KorvaEngine_Bounds{};
    // The corners come in world space and are then carried into the view's local space, where the
    // view's own box lives. This takes in the scale and rotation between the two.
    KorvaEngine_RectTransform_FillWorldCorners(self->m_Content, self->m_Corners,
                                               TV_METHOD(KorvaEngine.RectTransform::FillWorldCorners(KorvaEngine.Vector3[])));
    auto* corners =
        reinterpret_cast<KorvaEngine_Vector3*>(tarvic::vm::Array::GetFirstElementAddress(reinterpret_cast<TarvicArray*>(self->m_Corners)));
    const KorvaEngine_Matrix4x4 toView = KorvaEngine_Transform_get_worldToLocalMatrix(
        reinterpret_cast<KorvaEngine_Transform*>(ScrollViewRect(self)), TV_METHOD(KorvaEngine.Transform::get_worldToLocalMatrix()));
    constexpr float kLargest = std::numeric_limits<float>::max();
    // Starts with the limits reversed, so the first corner replaces them whatever its value.
    KorvaEngine_Vector3 min{kLargest, kLargest, kLargest}, max{-kLargest, -kLargest, -kLargest};
    for (int32_t i = 0; i < 4; ++i)
    {
        const KorvaEngine_Vector3& p = corners[i];
        // Multiplies by the upper three rows of the matrix, with the fourth column as the
        // translation.
        const KorvaEngine_Vector3 v{toView.e00 * p.x + toView.e01 * p.y + toView.e02 * p.z + toView.e03,
                                    toView.e10 * p.x + toView.e11 * p.y + toView.e12 * p.z + toView.e13,
                                    toView.e20 * p.x + toView.e21 * p.y + toView.e22 * p.z + toView.e23};
        min = {std::min(v.x, min.x), std::min(v.y, min.y), std::min(v.z, min.z)};
        max = {std::max(v.x, max.x), std::max(v.y, max.y), std::max(v.z, max.z)};
    }
    KorvaEngine_Bounds box{};
    // The box starts as a point at the minimum corner and is then stretched to take in the maximum
    // one, which leaves it spanning exactly the two.
    box.m_Center = min;
    KorvaEngine_Bounds_Encapsulate(&box, max, TV_METHOD(KorvaEngine.Bounds::Encapsulate(KorvaEngine.Vector3)));
    return box;
}

// The horizontal test looks at the minimum edge first, the vertical one at
// the maximum edge first.
TV_BODY(KorvaEngine_UI_ScrollRect_CalculateOffset)
{
    (void)method;
    // The answer is the correction to add after a move by delta: zero while the view stays
    // covered. Axes that are disabled keep zero.
    KorvaEngine_Vector2 offset{0.0f, 0.0f};
    if (self->m_MovementType == kScrollUnrestricted)
        return offset;
    const KorvaEngine_Vector3 viewMin = ScrollMin(self->m_ViewBounds), viewMax = ScrollMax(self->m_ViewBounds);
    KorvaEngine_Vector3 min = ScrollMin(self->m_ContentBounds), max = ScrollMax(self->m_ContentBounds);
    if (self->m_Horizontal)
    {
        // The content's edges after the planned move. A view from 0 to 100 and a content that
        // would lie from 10 to 210 leave a gap of 10 at the left, so the offset is -10. Once
        // UpdateBounds has made the content at least as large as the view, a gap can open on one
        // side at a time.
        min.x += delta.x;
        max.x += delta.x;
        if (min.x > viewMin.x)
            offset.x = viewMin.x - min.x;
        else if (max.x < viewMax.x)
            offset.x = viewMax.x - max.x;
    }
    if (self->m_Vertical)
    {
        // The same test with the upper edge first: a content too short for the view would be held
        // at the top, where the horizontal test holds it at the left.
        min.y += delta.y;
        max.y += delta.y;
        if (max.y < viewMax.y)
            offset.y = viewMax.y - max.y;
        else if (min.y > viewMin.y)
            offset.y = viewMin.y - min.y;
    }
    return offset;
}

// The light road: marks the layout and leaves the cached bar data alone. An inactive view is
// skipped.
TV_BODY(KorvaEngine_UI_ScrollRect_SetDirty)
{
    (void)method;
    if (ScrollIsActive(self))
        ScrollMarkOwnLayout(self);
}

// The heavier road, for changes to what UpdateCachedData reads. Registering this element brings on
// Rebuild, whose stage 0 refreshes that data before the marked layout uses it. An inactive view is
// skipped, as OnEnable registers it anyway.
TV_BODY(KorvaEngine_UI_ScrollRect_SetDirtyCaching)
{
    (void)method;
    if (!ScrollIsActive(self))
        return;
    KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForLayoutRebuild(reinterpret_cast<System_Object*>(self),
                                                                              ScrollR().registerLayout);
    ScrollMarkOwnLayout(self);
}

// Gives the canvas update code the element's transform through the interface; it is the
// component's own transform, not the view or the content.
TV_BODY(KorvaEngine_UI_ScrollRect_KorvaEngine_UI_ICanvasElement_get_transform)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_KorvaEngine_UI_ICanvasElement_get_transform);
    (void)method;
    return KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                               TV_METHOD(KorvaEngine.Component::get_transform()));
}

// Answers through the base class, so the canvas update code can ask about the element without
// knowing its type.
TV_BODY(KorvaEngine_UI_ScrollRect_KorvaEngine_UI_ICanvasElement_IsDestroyed)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_KorvaEngine_UI_ICanvasElement_IsDestroyed);
    (void)method;
    return KorvaEngine_EventSystems_UIBehaviour_IsDestroyed(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                            TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsDestroyed()));
}
