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
using Self = KorvaEngine_UI_ScrollRect;
using Method = const TarvicMethodInfo*;

constexpr int32_t kUnrestricted = 0;
constexpr int32_t kElastic = 1;
constexpr int32_t kClamped = 2;
constexpr int32_t kPermanent = 0;
constexpr int32_t kAutoHideAndExpandViewport = 2;
// The driven properties, for the tracker (which records nothing in the
// player): anchors, anchored position and size delta of both axes, of x, of y.
constexpr int32_t kDrivenView = 16134;
constexpr int32_t kDrivenX = 5378;
constexpr int32_t kDrivenY = 10756;

struct ScrollRectCalls
{
    Method equality = nullptr;
    Method getAnchored = nullptr;
    Method setAnchored = nullptr;
    Method getRect = nullptr;
    Method getSizeDelta = nullptr;
    Method setSizeDelta = nullptr;
    Method getAnchorMin = nullptr;
    Method setAnchorMin = nullptr;
    Method getAnchorMax = nullptr;
    Method setAnchorMax = nullptr;
    Method getPivot = nullptr;
    Method viewRect = nullptr;
    Method updateBounds = nullptr;
    Method getBounds = nullptr;
    Method calculateOffset = nullptr;
    Method setContent = nullptr;
    Method ensureLayout = nullptr;
    Method isActive = nullptr;
    Method button = nullptr;
    Method position = nullptr;
    Method pressCamera = nullptr;
    Method toLocalPoint = nullptr;
    Method trackerAdd = nullptr;
    Method trackerClear = nullptr;
    Method markLayout = nullptr;
    Method rectTransform = nullptr;
    Method updateScrollbars = nullptr;
    Method updatePrevData = nullptr;
    Method vectorInequality = nullptr;
    Method boundsInequality = nullptr;
    Method forceRebuild = nullptr;
    Method setNormalized = nullptr;
    Method normalizedPosition = nullptr;
    Method vectorInvoke = nullptr;
    Method registerLayout = nullptr;
    Method hNeeded = nullptr;
    Method vNeeded = nullptr;
    Method actionCtor = nullptr;
    Method addListener = nullptr;
    Method removeListener = nullptr;
};

ScrollRectCalls& R()
{
    static ScrollRectCalls records{};
    return records;
}

bool IsNull(void* object)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, R().equality);
}

void NotNull(const void* object)
{
    if (object == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
}

float& At(KorvaEngine_Vector2& v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}

float At(const KorvaEngine_Vector3& v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}

KorvaEngine_Vector2 Anchored(KorvaEngine_RectTransform* rect)
{
    return KorvaEngine_RectTransform_get_anchoredPosition(rect, R().getAnchored);
}

KorvaEngine_Rect RectOf(KorvaEngine_RectTransform* rect)
{
    return KorvaEngine_RectTransform_get_rect(rect, R().getRect);
}

KorvaEngine_RectTransform* ViewRect(Self* self)
{
    return KorvaEngine_UI_ScrollRect_get_viewRect(self, R().viewRect);
}

void UpdateBounds(Self* self)
{
    KorvaEngine_UI_ScrollRect_UpdateBounds(self, R().updateBounds);
}

KorvaEngine_Vector2 CalculateOffset(Self* self, KorvaEngine_Vector2 delta)
{
    return KorvaEngine_UI_ScrollRect_CalculateOffset(self, delta, R().calculateOffset);
}

void SetContent(Self* self, KorvaEngine_Vector2 position)
{
    korva_api::CallVirtual<void>(self, R().setContent, position);
}

bool IsActive(Self* self)
{
    return korva_api::CallVirtual<bool>(self, R().isActive);
}

bool LeftButton(KorvaEngine_EventSystems_PointerEventData* eventData)
{
    NotNull(eventData);
    return KorvaEngine_EventSystems_PointerEventData_get_button(eventData, R().button) == 0;
}

bool PointerInView(Self* self, KorvaEngine_EventSystems_PointerEventData* eventData, KorvaEngine_Vector2* local)
{
    return KorvaEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(
        ViewRect(self), KorvaEngine_EventSystems_PointerEventData_get_position(eventData, R().position),
        KorvaEngine_EventSystems_PointerEventData_get_pressEventCamera(eventData, R().pressCamera), local, R().toLocalPoint);
}

bool VectorsDiffer(KorvaEngine_Vector2 a, KorvaEngine_Vector2 b)
{
    return KorvaEngine_Vector2_op_Inequality(a, b, R().vectorInequality);
}

KorvaEngine_Bounds Box(float cx, float cy, float sx, float sy)
{
    KorvaEngine_Bounds box{};
    box.m_Center = KorvaEngine_Vector3{cx, cy, 0.0f};
    box.m_Extents = KorvaEngine_Vector3{sx * 0.5f, sy * 0.5f, 0.0f};
    return box;
}

KorvaEngine_Vector3 Min(const KorvaEngine_Bounds& b)
{
    return {b.m_Center.x - b.m_Extents.x, b.m_Center.y - b.m_Extents.y, b.m_Center.z - b.m_Extents.z};
}

KorvaEngine_Vector3 Max(const KorvaEngine_Bounds& b)
{
    return {b.m_Center.x + b.m_Extents.x, b.m_Center.y + b.m_Extents.y, b.m_Center.z + b.m_Extents.z};
}

float SizeOf(const KorvaEngine_Bounds& b, int32_t axis)
{
    return 2.0f * At(b.m_Extents, axis);
}

// The view's rect as a box of its centre and size.
KorvaEngine_Bounds ViewBox(Self* self)
{
    const KorvaEngine_Rect rect = RectOf(ViewRect(self));
    return Box(rect.m_XMin + rect.m_Width * 0.5f, rect.m_YMin + rect.m_Height * 0.5f, rect.m_Width, rect.m_Height);
}

void ViewAndContentBounds(Self* self)
{
    self->m_ViewBounds = ViewBox(self);
    self->m_ContentBounds = KorvaEngine_UI_ScrollRect_GetBounds(self, R().getBounds);
}

void Track(Self* self, KorvaEngine_RectTransform* rect, int32_t properties)
{
    KorvaEngine_DrivenRectTransformTracker_Add(&self->m_Tracker, reinterpret_cast<KorvaEngine_Object*>(self), rect, properties,
                                               R().trackerAdd);
}

KorvaEngine_RectTransform* OwnRect(Self* self)
{
    return KorvaEngine_UI_ScrollRect_get_rectTransform(self, R().rectTransform);
}

void MarkOwnLayout(Self* self)
{
    KorvaEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(OwnRect(self), R().markLayout);
}

void SetSizeDelta(KorvaEngine_RectTransform* rect, KorvaEngine_Vector2 size)
{
    KorvaEngine_RectTransform_set_sizeDelta(rect, size, R().setSizeDelta);
}

KorvaEngine_Vector2 SizeDelta(KorvaEngine_RectTransform* rect)
{
    return KorvaEngine_RectTransform_get_sizeDelta(rect, R().getSizeDelta);
}

// One axis of a bar's rect stretched over its parent, its size delta given.
void StretchAxis(KorvaEngine_RectTransform* rect, int32_t axis, float sizeDelta)
{
    KorvaEngine_Vector2 min = KorvaEngine_RectTransform_get_anchorMin(rect, R().getAnchorMin);
    At(min, axis) = 0.0f;
    KorvaEngine_RectTransform_set_anchorMin(rect, min, R().setAnchorMin);
    KorvaEngine_Vector2 max = KorvaEngine_RectTransform_get_anchorMax(rect, R().getAnchorMax);
    At(max, axis) = 1.0f;
    KorvaEngine_RectTransform_set_anchorMax(rect, max, R().setAnchorMax);
    KorvaEngine_Vector2 anchored = Anchored(rect);
    At(anchored, axis) = 0.0f;
    KorvaEngine_RectTransform_set_anchoredPosition(rect, anchored, R().setAnchored);
    KorvaEngine_Vector2 size = SizeDelta(rect);
    At(size, axis) = sizeDelta;
    SetSizeDelta(rect, size);
}

KorvaEngine_Events_KorvaAction_System_Single* Action(Self* self, Method callback, TarvicClass* actionClass)
{
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Single*>(tarvic::vm::Object::New(actionClass));
    KorvaEngine_Events_KorvaAction_System_Single_ctor(action, reinterpret_cast<System_Object*>(self), reinterpret_cast<intptr_t>(callback),
                                                      R().actionCtor);
    return action;
}

KorvaEngine_Events_KorvaEvent_System_Single* BarEvent(KorvaEngine_UI_Scrollbar* bar)
{
    NotNull(bar->m_OnValueChanged);
    return reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Single*>(bar->m_OnValueChanged);
}

// bar.onValueChanged.AddListener(self.callback)
void Listen(KorvaEngine_UI_Scrollbar* bar, Self* self, Method callback, TarvicClass* actionClass)
{
    KorvaEngine_Events_KorvaEvent_System_Single_AddListener(BarEvent(bar), Action(self, callback, actionClass), R().addListener);
}

void Unlisten(KorvaEngine_UI_Scrollbar* bar, Self* self, Method callback, TarvicClass* actionClass)
{
    KorvaEngine_Events_KorvaEvent_System_Single_RemoveListener(BarEvent(bar), Action(self, callback, actionClass), R().removeListener);
}

bool HScrollingNeeded(Self* self)
{
    return KorvaEngine_UI_ScrollRect_get_hScrollingNeeded(self, R().hNeeded);
}

bool VScrollingNeeded(Self* self)
{
    return KorvaEngine_UI_ScrollRect_get_vScrollingNeeded(self, R().vNeeded);
}
} // namespace

TV_BODY(KorvaEngine_UI_ScrollRect_ScrollRectEvent_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_ScrollRectEvent_ctor);
    (void)method;
    KorvaEngine_Events_KorvaEvent_KorvaEngine_Vector2_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEvent_KorvaEngine_Vector2*>(self),
                                                           TV_METHOD(KorvaEngine.Events.KorvaEvent<KorvaEngine.Vector2>::.ctor()));
}

TV_BODY(KorvaEngine_UI_ScrollRect_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_cctor);
    (void)method;
    ScrollRectCalls& r = R();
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
    r.isActive = TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive());
    r.button = TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_button());
    r.position = TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_position());
    r.pressCamera = TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_pressEventCamera());
    r.toLocalPoint = TV_METHOD(KorvaEngine.RectTransformUtility::ScreenPointToLocalPointInRectangle(
        KorvaEngine.RectTransform, KorvaEngine.Vector2, KorvaEngine.Camera, KorvaEngine.Vector2&));
    r.trackerAdd = TV_METHOD(KorvaEngine.DrivenRectTransformTracker::Add(KorvaEngine.Object, KorvaEngine.RectTransform,
                                                                         KorvaEngine.DrivenTransformProperties));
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
    self->m_MovementType = kElastic;
    self->m_Elasticity = 0.1f;
    self->m_Inertia = true;
    self->m_DecelerationRate = 0.135f;
    self->m_ScrollSensitivity = 1.0f;
    auto* onValueChanged =
        reinterpret_cast<KorvaEngine_UI_ScrollRect_ScrollRectEvent*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.ScrollRect + ScrollRectEvent)));
    KorvaEngine_UI_ScrollRect_ScrollRectEvent_ctor(onValueChanged, TV_METHOD(KorvaEngine.UI.ScrollRect + ScrollRectEvent::.ctor()));
    self->m_OnValueChanged = onValueChanged;
    self->m_Corners = reinterpret_cast<decltype(self->m_Corners)>(tarvic::vm::Array::NewSpecific(TV_CLASS(KorvaEngine.Vector3[]), 4));
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

// ---- Properties --------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_ScrollRect_get_content)
{
    (void)method;
    return self->m_Content;
}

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
    Method listener = TV_METHOD(KorvaEngine.UI.ScrollRect::SetHorizontalNormalizedPosition(System.Single));
    if (!IsNull(self->m_HorizontalScrollbar))
        Unlisten(self->m_HorizontalScrollbar, self, listener, actionClass);
    self->m_HorizontalScrollbar = value;
    if (!IsNull(self->m_HorizontalScrollbar))
        Listen(self->m_HorizontalScrollbar, self, listener, actionClass);
    KorvaEngine_UI_ScrollRect_SetDirtyCaching(self, TV_METHOD(KorvaEngine.UI.ScrollRect::SetDirtyCaching()));
}

TV_BODY(KorvaEngine_UI_ScrollRect_set_verticalScrollbar)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_set_verticalScrollbar);
    (void)method;
    TarvicClass* actionClass = TV_CLASS(KorvaEngine.Events.KorvaAction<System.Single>);
    Method listener = TV_METHOD(KorvaEngine.UI.ScrollRect::SetVerticalNormalizedPosition(System.Single));
    if (!IsNull(self->m_VerticalScrollbar))
        Unlisten(self->m_VerticalScrollbar, self, listener, actionClass);
    self->m_VerticalScrollbar = value;
    if (!IsNull(self->m_VerticalScrollbar))
        Listen(self->m_VerticalScrollbar, self, listener, actionClass);
    KorvaEngine_UI_ScrollRect_SetDirtyCaching(self, TV_METHOD(KorvaEngine.UI.ScrollRect::SetDirtyCaching()));
}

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
    if (self->m_ViewRect == nullptr)
        self->m_ViewRect = self->m_Viewport;
    if (IsNull(self->m_ViewRect))
        self->m_ViewRect = reinterpret_cast<KorvaEngine_RectTransform*>(
            korva_api::CastTo(KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                  TV_METHOD(KorvaEngine.Component::get_transform())),
                              TV_CLASS(KorvaEngine.RectTransform)));
    return self->m_ViewRect;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_rectTransform)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_get_rectTransform);
    (void)method;
    if (IsNull(self->m_Rect))
        self->m_Rect = reinterpret_cast<KorvaEngine_RectTransform*>(KorvaEngine_Component_GetComponent_Type(
            reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.RectTransform)),
            TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))));
    return self->m_Rect;
}

TV_BODY(KorvaEngine_UI_ScrollRect_Rebuild)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_Rebuild);
    (void)method;
    if (executing == 0)
        KorvaEngine_UI_ScrollRect_UpdateCachedData(self, TV_METHOD(KorvaEngine.UI.ScrollRect::UpdateCachedData()));
    if (executing == 2)
    {
        UpdateBounds(self);
        KorvaEngine_UI_ScrollRect_UpdateScrollbars(self, KorvaEngine_Vector2{0.0f, 0.0f}, R().updateScrollbars);
        KorvaEngine_UI_ScrollRect_UpdatePrevData(self, R().updatePrevData);
        self->m_HasRebuiltLayout = true;
    }
}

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
    Method transformOf = TV_METHOD(KorvaEngine.Component::get_transform());
    Method parentOf = TV_METHOD(KorvaEngine.Transform::get_parent());
    const auto barRect = [&](KorvaEngine_UI_Scrollbar* bar) -> KorvaEngine_RectTransform*
    {
        if (IsNull(bar))
            return nullptr;
        KorvaEngine_Transform* t = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(bar), transformOf);
        return korva_api::IsInstance(t, rectClass) ? reinterpret_cast<KorvaEngine_RectTransform*>(t) : nullptr;
    };
    KorvaEngine_Transform* own = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self), transformOf);
    self->m_HorizontalScrollbarRect = barRect(self->m_HorizontalScrollbar);
    self->m_VerticalScrollbarRect = barRect(self->m_VerticalScrollbar);
    const auto childOfOwn = [&](KorvaEngine_RectTransform* rect)
    {
        return IsNull(rect) ||
               KorvaEngine_Object_op_Equality(
                   reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Transform_get_parent(reinterpret_cast<KorvaEngine_Transform*>(rect), parentOf)),
                   reinterpret_cast<KorvaEngine_Object*>(own), R().equality);
    };
    const bool viewIsChild = KorvaEngine_Object_op_Equality(
        reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Transform_get_parent(reinterpret_cast<KorvaEngine_Transform*>(ViewRect(self)), parentOf)),
        reinterpret_cast<KorvaEngine_Object*>(own), R().equality);
    const bool allChildren = viewIsChild && childOfOwn(self->m_HorizontalScrollbarRect) && childOfOwn(self->m_VerticalScrollbarRect);
    self->m_HSliderExpand = allChildren && !IsNull(self->m_HorizontalScrollbarRect) &&
                            self->m_HorizontalScrollbarVisibility == kAutoHideAndExpandViewport;
    self->m_VSliderExpand =
        allChildren && !IsNull(self->m_VerticalScrollbarRect) && self->m_VerticalScrollbarVisibility == kAutoHideAndExpandViewport;
    self->m_HSliderHeight = IsNull(self->m_HorizontalScrollbarRect) ? 0.0f : RectOf(self->m_HorizontalScrollbarRect).m_Height;
    self->m_VSliderWidth = IsNull(self->m_VerticalScrollbarRect) ? 0.0f : RectOf(self->m_VerticalScrollbarRect).m_Width;
}

TV_BODY(KorvaEngine_UI_ScrollRect_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_OnEnable);
    (void)method;
    KorvaEngine_EventSystems_UIBehaviour_OnEnable(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                  TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::OnEnable()));
    TarvicClass* actionClass = TV_CLASS(KorvaEngine.Events.KorvaAction<System.Single>);
    if (!IsNull(self->m_HorizontalScrollbar))
        Listen(self->m_HorizontalScrollbar, self,
                                TV_METHOD(KorvaEngine.UI.ScrollRect::SetHorizontalNormalizedPosition(System.Single)), actionClass);
    if (!IsNull(self->m_VerticalScrollbar))
        Listen(self->m_VerticalScrollbar, self,
                                TV_METHOD(KorvaEngine.UI.ScrollRect::SetVerticalNormalizedPosition(System.Single)), actionClass);
    KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForLayoutRebuild(reinterpret_cast<KorvaEngine_UI_ICanvasElement*>(self),
                                                                              R().registerLayout);
}

TV_BODY(KorvaEngine_UI_ScrollRect_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_OnDisable);
    (void)method;
    KorvaEngine_UI_CanvasUpdateRegistry_UnRegisterCanvasElementForRebuild(
        reinterpret_cast<KorvaEngine_UI_ICanvasElement*>(self),
        TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(KorvaEngine.UI.ICanvasElement)));
    TarvicClass* actionClass = TV_CLASS(KorvaEngine.Events.KorvaAction<System.Single>);
    if (!IsNull(self->m_HorizontalScrollbar))
        Unlisten(self->m_HorizontalScrollbar, self,
                                  TV_METHOD(KorvaEngine.UI.ScrollRect::SetHorizontalNormalizedPosition(System.Single)), actionClass);
    if (!IsNull(self->m_VerticalScrollbar))
        Unlisten(self->m_VerticalScrollbar, self,
                                  TV_METHOD(KorvaEngine.UI.ScrollRect::SetVerticalNormalizedPosition(System.Single)), actionClass);
    self->m_HasRebuiltLayout = false;
    KorvaEngine_DrivenRectTransformTracker_Clear(&self->m_Tracker, R().trackerClear);
    self->m_Velocity = KorvaEngine_Vector2{0.0f, 0.0f};
    MarkOwnLayout(self);
    KorvaEngine_EventSystems_UIBehaviour_OnDisable(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                   TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::OnDisable()));
}

TV_BODY(KorvaEngine_UI_ScrollRect_IsActive)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_IsActive);
    (void)method;
    return KorvaEngine_EventSystems_UIBehaviour_IsActive(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                         TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())) &&
           !IsNull(self->m_Content);
}

TV_BODY(KorvaEngine_UI_ScrollRect_EnsureLayoutHasRebuilt)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_EnsureLayoutHasRebuilt);
    (void)method;
    if (!self->m_HasRebuiltLayout &&
        !KorvaEngine_UI_CanvasUpdateRegistry_IsRebuildingLayout(TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::IsRebuildingLayout())))
        KorvaEngine_Canvas_UpdateCanvasesNow(TV_METHOD(KorvaEngine.Canvas::UpdateCanvasesNow()));
}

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
    if (!IsActive(self))
        return;
    KorvaEngine_UI_ScrollRect_EnsureLayoutHasRebuilt(self, R().ensureLayout);
    UpdateBounds(self);
    NotNull(data);
    KorvaEngine_Vector2 delta =
        KorvaEngine_EventSystems_PointerEventData_get_scrollDelta(data, TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_scrollDelta()));
    delta.y *= -1.0f;
    if (self->m_Vertical && !self->m_Horizontal)
    {
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (self->m_Horizontal && !self->m_Vertical)
    {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    const KorvaEngine_Vector2 anchored = Anchored(self->m_Content);
    KorvaEngine_Vector2 position{anchored.x + delta.x * self->m_ScrollSensitivity, anchored.y + delta.y * self->m_ScrollSensitivity};
    if (self->m_MovementType == kClamped)
    {
        const KorvaEngine_Vector2 offset = CalculateOffset(self, KorvaEngine_Vector2{position.x - anchored.x, position.y - anchored.y});
        position.x += offset.x;
        position.y += offset.y;
    }
    SetContent(self, position);
    UpdateBounds(self);
}

TV_BODY(KorvaEngine_UI_ScrollRect_OnInitializePotentialDrag)
{
    (void)method;
    if (!LeftButton(eventData))
        return;
    self->m_Velocity = KorvaEngine_Vector2{0.0f, 0.0f};
}

TV_BODY(KorvaEngine_UI_ScrollRect_OnBeginDrag)
{
    (void)method;
    if (!LeftButton(eventData) || !IsActive(self))
        return;
    UpdateBounds(self);
    self->m_PointerStartLocalCursor = KorvaEngine_Vector2{0.0f, 0.0f};
    KorvaEngine_Vector2 local{};
    if (PointerInView(self, eventData, &local))
        self->m_PointerStartLocalCursor = local;
    self->m_ContentStartPosition = Anchored(self->m_Content);
    self->m_Dragging = true;
}

TV_BODY(KorvaEngine_UI_ScrollRect_OnEndDrag)
{
    (void)method;
    if (!LeftButton(eventData))
        return;
    self->m_Dragging = false;
}

// Past an elastic edge the content lags behind the pointer by the rubber band.
TV_BODY(KorvaEngine_UI_ScrollRect_OnDrag)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_OnDrag);
    (void)method;
    if (!LeftButton(eventData) || !IsActive(self))
        return;
    KorvaEngine_Vector2 local{};
    if (!PointerInView(self, eventData, &local))
        return;
    UpdateBounds(self);
    KorvaEngine_Vector2 position{self->m_ContentStartPosition.x + local.x - self->m_PointerStartLocalCursor.x,
                                 self->m_ContentStartPosition.y + local.y - self->m_PointerStartLocalCursor.y};
    const KorvaEngine_Vector2 anchored = Anchored(self->m_Content);
    const KorvaEngine_Vector2 offset = CalculateOffset(self, KorvaEngine_Vector2{position.x - anchored.x, position.y - anchored.y});
    position.x += offset.x;
    position.y += offset.y;
    if (self->m_MovementType == kElastic)
    {
        Method rubber = TV_METHOD(KorvaEngine.UI.ScrollRect::RubberDelta(System.Single, System.Single));
        if (offset.x != 0.0f)
            position.x -= KorvaEngine_UI_ScrollRect_RubberDelta(offset.x, SizeOf(self->m_ViewBounds, 0), rubber);
        if (offset.y != 0.0f)
            position.y -= KorvaEngine_UI_ScrollRect_RubberDelta(offset.y, SizeOf(self->m_ViewBounds, 1), rubber);
    }
    SetContent(self, position);
}

TV_BODY(KorvaEngine_UI_ScrollRect_SetContentAnchoredPosition)
{
    (void)method;
    const KorvaEngine_Vector2 anchored = Anchored(self->m_Content);
    if (!self->m_Horizontal)
        position.x = anchored.x;
    if (!self->m_Vertical)
        position.y = anchored.y;
    if (VectorsDiffer(position, anchored))
    {
        KorvaEngine_RectTransform_set_anchoredPosition(self->m_Content, position, R().setAnchored);
        UpdateBounds(self);
    }
}

// A frame with no elapsed time (paused, the first, or a stepped clock
// between steps) keeps the old velocity instead of dividing by zero.
TV_BODY(KorvaEngine_UI_ScrollRect_LateUpdate)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_LateUpdate);
    (void)method;
    if (IsNull(self->m_Content))
        return;
    KorvaEngine_UI_ScrollRect_EnsureLayoutHasRebuilt(self, R().ensureLayout);
    KorvaEngine_UI_ScrollRect_UpdateScrollbarVisibility(self, TV_METHOD(KorvaEngine.UI.ScrollRect::UpdateScrollbarVisibility()));
    UpdateBounds(self);
    const float deltaTime = KorvaEngine_Time_get_unscaledDeltaTime(TV_METHOD(KorvaEngine.Time::get_unscaledDeltaTime()));
    KorvaEngine_Vector2 offset = CalculateOffset(self, KorvaEngine_Vector2{0.0f, 0.0f});
    const KorvaEngine_Vector2 zero{0.0f, 0.0f};
    if (!self->m_Dragging && (VectorsDiffer(offset, zero) || VectorsDiffer(self->m_Velocity, zero)))
    {
        const KorvaEngine_Vector2 anchored = Anchored(self->m_Content);
        KorvaEngine_Vector2 position = anchored;
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            float& velocity = At(self->m_Velocity, axis);
            if (self->m_MovementType == kElastic && At(offset, axis) != 0.0f)
            {
                float speed = velocity;
                KorvaEngine_Vector2 current = anchored;
                At(position, axis) = KorvaEngine_Mathf_DampTowards(
                    At(current, axis), At(current, axis) + At(offset, axis), &speed, self->m_Elasticity,
                    std::numeric_limits<float>::infinity(), deltaTime,
                    TV_METHOD(KorvaEngine.Mathf::DampTowards(System.Single, System.Single, System.Single&, System.Single, System.Single,
                                                             System.Single)));
                if (std::fabs(speed) < 1.0f)
                    speed = 0.0f;
                velocity = speed;
            }
            else if (self->m_Inertia)
            {
                velocity *= std::pow(self->m_DecelerationRate, deltaTime);
                if (std::fabs(velocity) < 1.0f)
                    velocity = 0.0f;
                At(position, axis) += velocity * deltaTime;
            }
            else
                velocity = 0.0f;
        }
        if (VectorsDiffer(self->m_Velocity, zero))
        {
            if (self->m_MovementType == kClamped)
            {
                offset = CalculateOffset(self, KorvaEngine_Vector2{position.x - anchored.x, position.y - anchored.y});
                position.x += offset.x;
                position.y += offset.y;
            }
            SetContent(self, position);
        }
    }
    if (self->m_Dragging && self->m_Inertia && deltaTime > 0.0f)
    {
        const KorvaEngine_Vector2 anchored = Anchored(self->m_Content);
        const KorvaEngine_Vector2 newVelocity{(anchored.x - self->m_PrevPosition.x) / deltaTime,
                                              (anchored.y - self->m_PrevPosition.y) / deltaTime};
        const float t = std::min(deltaTime * 10.0f, 1.0f);
        self->m_Velocity = KorvaEngine_Vector2{self->m_Velocity.x + (newVelocity.x - self->m_Velocity.x) * t,
                                               self->m_Velocity.y + (newVelocity.y - self->m_Velocity.y) * t};
    }
    if (KorvaEngine_Bounds_op_Inequality(self->m_ViewBounds, self->m_PrevViewBounds, R().boundsInequality) ||
        KorvaEngine_Bounds_op_Inequality(self->m_ContentBounds, self->m_PrevContentBounds, R().boundsInequality) ||
        VectorsDiffer(Anchored(self->m_Content), self->m_PrevPosition))
    {
        KorvaEngine_UI_ScrollRect_UpdateScrollbars(self, offset, R().updateScrollbars);
        NotNull(self->m_OnValueChanged);
        KorvaEngine_Events_KorvaEvent_KorvaEngine_Vector2_Invoke(
            reinterpret_cast<KorvaEngine_Events_KorvaEvent_KorvaEngine_Vector2*>(self->m_OnValueChanged),
            KorvaEngine_UI_ScrollRect_get_normalizedPosition(self, R().normalizedPosition), R().vectorInvoke);
        KorvaEngine_UI_ScrollRect_UpdatePrevData(self, R().updatePrevData);
    }
}

TV_BODY(KorvaEngine_UI_ScrollRect_UpdatePrevData)
{
    (void)method;
    self->m_PrevPosition = IsNull(self->m_Content) ? KorvaEngine_Vector2{0.0f, 0.0f} : Anchored(self->m_Content);
    self->m_PrevViewBounds = self->m_ViewBounds;
    self->m_PrevContentBounds = self->m_ContentBounds;
}

// The size shrinks while the content is overstretched; the value goes
// through the bar's setter, whose event comes back within the tolerance.
TV_BODY(KorvaEngine_UI_ScrollRect_UpdateScrollbars)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_UpdateScrollbars);
    (void)method;
    Method setSize = TV_METHOD(KorvaEngine.UI.Scrollbar::set_size(System.Single));
    Method setValue = TV_METHOD(KorvaEngine.UI.Scrollbar::set_value(System.Single));
    Method clamp = TV_METHOD(KorvaEngine.Mathf::ClampUnit(System.Single));
    const auto update = [&](KorvaEngine_UI_Scrollbar* bar, int32_t axis, float offsetOnAxis, Method normalized)
    {
        if (IsNull(bar))
            return;
        const float contentSize = SizeOf(self->m_ContentBounds, axis);
        const float size =
            contentSize > 0.0f ? KorvaEngine_Mathf_ClampUnit((SizeOf(self->m_ViewBounds, axis) - std::fabs(offsetOnAxis)) / contentSize, clamp)
                               : 1.0f;
        KorvaEngine_UI_Scrollbar_set_size(bar, size, setSize);
        KorvaEngine_UI_Scrollbar_set_value(bar, korva_api::CallVirtual<float>(self, normalized), setValue);
    };
    update(self->m_HorizontalScrollbar, 0, offset.x, TV_METHOD(KorvaEngine.UI.ScrollRect::get_horizontalNormalizedPosition()));
    update(self->m_VerticalScrollbar, 1, offset.y, TV_METHOD(KorvaEngine.UI.ScrollRect::get_verticalNormalizedPosition()));
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_normalizedPosition)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_get_normalizedPosition);
    (void)method;
    return KorvaEngine_Vector2{
        KorvaEngine_UI_ScrollRect_get_horizontalNormalizedPosition(self, TV_METHOD(KorvaEngine.UI.ScrollRect::get_horizontalNormalizedPosition())),
        KorvaEngine_UI_ScrollRect_get_verticalNormalizedPosition(self, TV_METHOD(KorvaEngine.UI.ScrollRect::get_verticalNormalizedPosition()))};
}

TV_BODY(KorvaEngine_UI_ScrollRect_set_normalizedPosition)
{
    (void)method;
    KorvaEngine_UI_ScrollRect_SetNormalizedPosition(self, value.x, 0, R().setNormalized);
    KorvaEngine_UI_ScrollRect_SetNormalizedPosition(self, value.y, 1, R().setNormalized);
}

// Content no larger than the view reads 0 or 1 only.
TV_BODY(KorvaEngine_UI_ScrollRect_get_horizontalNormalizedPosition)
{
    (void)method;
    UpdateBounds(self);
    const float contentMin = Min(self->m_ContentBounds).x, viewMin = Min(self->m_ViewBounds).x;
    const float contentSize = SizeOf(self->m_ContentBounds, 0), viewSize = SizeOf(self->m_ViewBounds, 0);
    if (contentSize <= viewSize)
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

TV_BODY(KorvaEngine_UI_ScrollRect_set_horizontalNormalizedPosition)
{
    (void)method;
    KorvaEngine_UI_ScrollRect_SetNormalizedPosition(self, value, 0, R().setNormalized);
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_verticalNormalizedPosition)
{
    (void)method;
    UpdateBounds(self);
    const float contentMin = Min(self->m_ContentBounds).y, viewMin = Min(self->m_ViewBounds).y;
    const float contentSize = SizeOf(self->m_ContentBounds, 1), viewSize = SizeOf(self->m_ViewBounds, 1);
    if (contentSize <= viewSize)
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

TV_BODY(KorvaEngine_UI_ScrollRect_set_verticalNormalizedPosition)
{
    (void)method;
    KorvaEngine_UI_ScrollRect_SetNormalizedPosition(self, value, 1, R().setNormalized);
}

TV_BODY(KorvaEngine_UI_ScrollRect_SetHorizontalNormalizedPosition)
{
    (void)method;
    KorvaEngine_UI_ScrollRect_SetNormalizedPosition(self, value, 0, R().setNormalized);
}

TV_BODY(KorvaEngine_UI_ScrollRect_SetVerticalNormalizedPosition)
{
    (void)method;
    KorvaEngine_UI_ScrollRect_SetNormalizedPosition(self, value, 1, R().setNormalized);
}

// Moves the local position, not the anchored one, and only by more than
// 0.01; the value is not clamped.
TV_BODY(KorvaEngine_UI_ScrollRect_SetNormalizedPosition)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_SetNormalizedPosition);
    (void)method;
    KorvaEngine_UI_ScrollRect_EnsureLayoutHasRebuilt(self, R().ensureLayout);
    UpdateBounds(self);
    const float hidden = SizeOf(self->m_ContentBounds, axis) - SizeOf(self->m_ViewBounds, axis);
    const float contentMinTarget = At(Min(self->m_ViewBounds), axis) - value * hidden;
    NotNull(self->m_Content);
    auto* content = reinterpret_cast<KorvaEngine_Transform*>(self->m_Content);
    KorvaEngine_Vector3 local = KorvaEngine_Transform_get_localPosition(content, TV_METHOD(KorvaEngine.Transform::get_localPosition()));
    float& along = axis == 0 ? local.x : local.y;
    const float newLocal = along + contentMinTarget - At(Min(self->m_ContentBounds), axis);
    if (std::fabs(newLocal - along) > 0.01f)
    {
        along = newLocal;
        KorvaEngine_Transform_set_localPosition(content, local, TV_METHOD(KorvaEngine.Transform::set_localPosition(KorvaEngine.Vector3)));
        At(self->m_Velocity, axis) = 0.0f;
        UpdateBounds(self);
    }
}

// Grows with the overstretch but never reaches the view size; sign(0) is +1.
TV_BODY(KorvaEngine_UI_ScrollRect_RubberDelta)
{
    (void)method;
    const float sign = overStretching < 0.0f ? -1.0f : 1.0f;
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

TV_BODY(KorvaEngine_UI_ScrollRect_OnRectTransformDimensionsChange)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_OnRectTransformDimensionsChange);
    (void)method;
    KorvaEngine_UI_ScrollRect_SetDirty(self, TV_METHOD(KorvaEngine.UI.ScrollRect::SetDirty()));
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_hScrollingNeeded)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_get_hScrollingNeeded);
    (void)method;
    if (KorvaEngine_Application_get_isPlaying(TV_METHOD(KorvaEngine.Application::get_isPlaying())))
        return SizeOf(self->m_ContentBounds, 0) > SizeOf(self->m_ViewBounds, 0) + 0.01f;
    return true;
}

TV_BODY(KorvaEngine_UI_ScrollRect_get_vScrollingNeeded)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_get_vScrollingNeeded);
    (void)method;
    if (KorvaEngine_Application_get_isPlaying(TV_METHOD(KorvaEngine.Application::get_isPlaying())))
        return SizeOf(self->m_ContentBounds, 1) > SizeOf(self->m_ViewBounds, 1) + 0.01f;
    return true;
}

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
    KorvaEngine_DrivenRectTransformTracker_Clear(&self->m_Tracker, R().trackerClear);
    KorvaEngine_RectTransform* view = ViewRect(self);
    if (self->m_HSliderExpand || self->m_VSliderExpand)
    {
        Track(self, view, kDrivenView);
        KorvaEngine_RectTransform_set_anchorMin(view, KorvaEngine_Vector2{0.0f, 0.0f}, R().setAnchorMin);
        KorvaEngine_RectTransform_set_anchorMax(view, KorvaEngine_Vector2{1.0f, 1.0f}, R().setAnchorMax);
        SetSizeDelta(view, KorvaEngine_Vector2{0.0f, 0.0f});
        KorvaEngine_RectTransform_set_anchoredPosition(view, KorvaEngine_Vector2{0.0f, 0.0f}, R().setAnchored);
        KorvaEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(self->m_Content, R().forceRebuild);
        ViewAndContentBounds(self);
    }
    if (self->m_VSliderExpand && VScrollingNeeded(self))
    {
        SetSizeDelta(view, KorvaEngine_Vector2{-(self->m_VSliderWidth + self->m_VerticalScrollbarSpacing), SizeDelta(view).y});
        KorvaEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(self->m_Content, R().forceRebuild);
        ViewAndContentBounds(self);
    }
    if (self->m_HSliderExpand && HScrollingNeeded(self))
    {
        SetSizeDelta(view, KorvaEngine_Vector2{SizeDelta(view).x, -(self->m_HSliderHeight + self->m_HorizontalScrollbarSpacing)});
        ViewAndContentBounds(self);
    }
    const KorvaEngine_Vector2 size = SizeDelta(view);
    if (self->m_VSliderExpand && VScrollingNeeded(self) && size.x == 0.0f && size.y < 0.0f)
        SetSizeDelta(view, KorvaEngine_Vector2{-(self->m_VSliderWidth + self->m_VerticalScrollbarSpacing), size.y});
}

TV_BODY(KorvaEngine_UI_ScrollRect_SetLayoutVertical)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_SetLayoutVertical);
    (void)method;
    KorvaEngine_UI_ScrollRect_UpdateScrollbarLayout(self, TV_METHOD(KorvaEngine.UI.ScrollRect::UpdateScrollbarLayout()));
    ViewAndContentBounds(self);
}

TV_BODY(KorvaEngine_UI_ScrollRect_UpdateScrollbarVisibility)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_UpdateScrollbarVisibility);
    (void)method;
    Method one = TV_METHOD(KorvaEngine.UI.ScrollRect::UpdateOneScrollbarVisibility(
        System.Boolean, System.Boolean, KorvaEngine.UI.ScrollRect + ScrollbarVisibility, KorvaEngine.UI.Scrollbar));
    KorvaEngine_UI_ScrollRect_UpdateOneScrollbarVisibility(VScrollingNeeded(self), self->m_Vertical, self->m_VerticalScrollbarVisibility,
                                                           self->m_VerticalScrollbar, one);
    KorvaEngine_UI_ScrollRect_UpdateOneScrollbarVisibility(HScrollingNeeded(self), self->m_Horizontal,
                                                           self->m_HorizontalScrollbarVisibility, self->m_HorizontalScrollbar, one);
}

// The active state is written only when it differs from the object's own.
TV_BODY(KorvaEngine_UI_ScrollRect_UpdateOneScrollbarVisibility)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_UpdateOneScrollbarVisibility);
    (void)method;
    if (IsNull(scrollbar))
        return;
    const bool active = scrollbarVisibility == kPermanent ? xAxisEnabled : xScrollingNeeded;
    KorvaEngine_GameObject* object =
        KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(scrollbar), TV_METHOD(KorvaEngine.Component::get_gameObject()));
    NotNull(object);
    if (KorvaEngine_GameObject_get_activeSelf(object, TV_METHOD(KorvaEngine.GameObject::get_activeSelf())) != active)
        KorvaEngine_GameObject_SetActive(object, active, TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean)));
}

// Each bar stops short of the other only while the other is shown.
TV_BODY(KorvaEngine_UI_ScrollRect_UpdateScrollbarLayout)
{
    (void)method;
    if (self->m_VSliderExpand && !IsNull(self->m_HorizontalScrollbar))
    {
        Track(self, self->m_HorizontalScrollbarRect, kDrivenX);
        StretchAxis(self->m_HorizontalScrollbarRect, 0,
                    VScrollingNeeded(self) ? -(self->m_VSliderWidth + self->m_VerticalScrollbarSpacing) : 0.0f);
    }
    if (self->m_HSliderExpand && !IsNull(self->m_VerticalScrollbar))
    {
        Track(self, self->m_VerticalScrollbarRect, kDrivenY);
        StretchAxis(self->m_VerticalScrollbarRect, 1,
                    HScrollingNeeded(self) ? -(self->m_HSliderHeight + self->m_HorizontalScrollbarSpacing) : 0.0f);
    }
}

// A content smaller than the view is grown to it around its pivot.
TV_BODY(KorvaEngine_UI_ScrollRect_UpdateBounds)
{
    (void)method;
    ViewAndContentBounds(self);
    if (IsNull(self->m_Content))
        return;
    const KorvaEngine_Vector2 pivot = KorvaEngine_RectTransform_get_pivot(self->m_Content, R().getPivot);
    float* centre[2] = {&self->m_ContentBounds.m_Center.x, &self->m_ContentBounds.m_Center.y};
    float* extents[2] = {&self->m_ContentBounds.m_Extents.x, &self->m_ContentBounds.m_Extents.y};
    const float pivots[2] = {pivot.x, pivot.y};
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        const float excess = SizeOf(self->m_ViewBounds, axis) - 2.0f * *extents[axis];
        if (excess > 0.0f)
        {
            *centre[axis] -= excess * (pivots[axis] - 0.5f);
            *extents[axis] = At(self->m_ViewBounds.m_Extents, axis);
        }
    }
}

TV_BODY(KorvaEngine_UI_ScrollRect_GetBounds)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_GetBounds);
    (void)method;
    if (IsNull(self->m_Content))
        return KorvaEngine_Bounds{};
    KorvaEngine_RectTransform_FillWorldCorners(self->m_Content, self->m_Corners,
                                               TV_METHOD(KorvaEngine.RectTransform::FillWorldCorners(KorvaEngine.Vector3[])));
    auto* corners =
        reinterpret_cast<KorvaEngine_Vector3*>(tarvic::vm::Array::GetFirstElementAddress(reinterpret_cast<TarvicArray*>(self->m_Corners)));
    const KorvaEngine_Matrix4x4 toView = KorvaEngine_Transform_get_worldToLocalMatrix(
        reinterpret_cast<KorvaEngine_Transform*>(ViewRect(self)), TV_METHOD(KorvaEngine.Transform::get_worldToLocalMatrix()));
    constexpr float kLargest = std::numeric_limits<float>::max();
    KorvaEngine_Vector3 min{kLargest, kLargest, kLargest}, max{-kLargest, -kLargest, -kLargest};
    for (int32_t i = 0; i < 4; ++i)
    {
        const KorvaEngine_Vector3& p = corners[i];
        const KorvaEngine_Vector3 v{toView.e00 * p.x + toView.e01 * p.y + toView.e02 * p.z + toView.e03,
                                    toView.e10 * p.x + toView.e11 * p.y + toView.e12 * p.z + toView.e13,
                                    toView.e20 * p.x + toView.e21 * p.y + toView.e22 * p.z + toView.e23};
        min = {std::min(v.x, min.x), std::min(v.y, min.y), std::min(v.z, min.z)};
        max = {std::max(v.x, max.x), std::max(v.y, max.y), std::max(v.z, max.z)};
    }
    KorvaEngine_Bounds box{};
    box.m_Center = min;
    KorvaEngine_Bounds_Encapsulate(&box, max, TV_METHOD(KorvaEngine.Bounds::Encapsulate(KorvaEngine.Vector3)));
    return box;
}

// The horizontal test looks at the minimum edge first, the vertical one at
// the maximum edge first.
TV_BODY(KorvaEngine_UI_ScrollRect_CalculateOffset)
{
    (void)method;
    KorvaEngine_Vector2 offset{0.0f, 0.0f};
    if (self->m_MovementType == kUnrestricted)
        return offset;
    const KorvaEngine_Vector3 viewMin = Min(self->m_ViewBounds), viewMax = Max(self->m_ViewBounds);
    KorvaEngine_Vector3 min = Min(self->m_ContentBounds), max = Max(self->m_ContentBounds);
    if (self->m_Horizontal)
    {
        min.x += delta.x;
        max.x += delta.x;
        if (min.x > viewMin.x)
            offset.x = viewMin.x - min.x;
        else if (max.x < viewMax.x)
            offset.x = viewMax.x - max.x;
    }
    if (self->m_Vertical)
    {
        min.y += delta.y;
        max.y += delta.y;
        if (max.y < viewMax.y)
            offset.y = viewMax.y - max.y;
        else if (min.y > viewMin.y)
            offset.y = viewMin.y - min.y;
    }
    return offset;
}

TV_BODY(KorvaEngine_UI_ScrollRect_SetDirty)
{
    (void)method;
    if (IsActive(self))
        MarkOwnLayout(self);
}

TV_BODY(KorvaEngine_UI_ScrollRect_SetDirtyCaching)
{
    (void)method;
    if (!IsActive(self))
        return;
    KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForLayoutRebuild(reinterpret_cast<KorvaEngine_UI_ICanvasElement*>(self),
                                                                              R().registerLayout);
    MarkOwnLayout(self);
}

TV_BODY(KorvaEngine_UI_ScrollRect_KorvaEngine_UI_ICanvasElement_get_transform)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_KorvaEngine_UI_ICanvasElement_get_transform);
    (void)method;
    return KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::get_transform()));
}

TV_BODY(KorvaEngine_UI_ScrollRect_KorvaEngine_UI_ICanvasElement_IsDestroyed)
{
    TV_METHOD_INIT(KorvaEngine_UI_ScrollRect_KorvaEngine_UI_ICanvasElement_IsDestroyed);
    (void)method;
    return KorvaEngine_EventSystems_UIBehaviour_IsDestroyed(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                            TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsDestroyed()));
}
