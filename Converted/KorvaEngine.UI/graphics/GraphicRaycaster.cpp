// Bodies of the graphic raycaster, written as converted code calls its
// callees. The scratch lists are a field and a class-wide list, and the
// depth comparison is made once: a raycast allocates nothing.

#include <cfloat>
#include <cstdint>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "libtarvic/include/vm/Array.h"
#include "tarvic-program.h"

namespace
{
using ui_graphics::Call;
using RaycasterGraphicList = System_Collections_Generic_List_System_Object;

// Render modes as get_renderMode reports them. A mode that is neither of these two gets no special
// case in get_eventCamera: it uses the canvas's camera or, without one, the main camera.
constexpr int32_t kRaycasterOverlay = 0;
constexpr int32_t kRaycasterScreenCamera = 1;

// Asks the engine's equality operator instead of comparing pointers, so the answer follows the
// engine's idea of null. It can be true for a pointer that is not nullptr, which is why
// get_eventCamera can tell the two cases apart.
bool RaycasterIsNull(void* object, const TarvicMethodInfo* equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, equality);
}

// Reads the list's backing array directly, with no check against the list's size. The index must
// lie in 0 to size - 1, as both loops here ensure. The array is fetched anew on each call, so a
// list that grew and swapped its array in between is still read correctly.
TarvicObject* RaycasterItem(RaycasterGraphicList* list, int32_t index)
{
    return reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetFirstElementAddress(list->items))[index];
}

// Used in two ways below: its sign tells whether two directions agree, and a quotient of two dots
// gives the distance along a ray to a plane.
float RaycasterDot(const KorvaEngine_Vector3& a, const KorvaEngine_Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

// Sets the defaults before it runs the base constructor: reversed graphics are ignored, no
// blocking test is made, and the instance gets its own result list, which later raycasts clear and
// refill.
TV_BODY(KorvaEngine_UI_GraphicRaycaster_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_GraphicRaycaster_ctor);
    (void)method;
    self->m_IgnoreReversedGraphics = true;
    self->m_BlockingObjects = 0;
    // -1 sets all 32 bits, so the mask leaves out no layer until it is changed.
    self->m_BlockingMask.m_Bits = -1;
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Graphic>);
    TarvicObject* results = tarvic::vm::Object::New(listClass);
    Call<void>(listClass, ".ctor", 0, results);
    self->m_RaycastResults = reinterpret_cast<decltype(self->m_RaycastResults)>(results);
    KorvaEngine_EventSystems_BaseRaycaster_ctor(reinterpret_cast<KorvaEngine_EventSystems_BaseRaycaster*>(self),
                                                TV_METHOD(KorvaEngine.EventSystems.BaseRaycaster::.ctor()));
}

// Builds the two statics that the static Raycast overload depends on: the sorting list shared by
// all raycasters and the depth comparison. That overload runs ClassInit before it touches them, so
// they are filled by then.
TV_BODY(KorvaEngine_UI_GraphicRaycaster_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_GraphicRaycaster_cctor);
    (void)method;
    auto* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_GraphicRaycaster_StaticFields>(TV_CLASS(KorvaEngine.UI.GraphicRaycaster));
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Graphic>);
    TarvicObject* sorted = tarvic::vm::Object::New(listClass);
    Call<void>(listClass, ".ctor", 0, sorted);
    statics->s_SortedGraphics = reinterpret_cast<decltype(statics->s_SortedGraphics)>(sorted);
    TarvicClass* comparisonClass = TV_CLASS(System.Comparison<KorvaEngine.UI.Graphic>);
    TarvicObject* comparison = tarvic::vm::Object::New(comparisonClass);
    // The two constructor arguments are the delegate's target and its method. The target is null
    // because CompareDepth is static, and the method record travels as a pointer-sized integer.
    Call<void>(comparisonClass, ".ctor", 2, comparison, static_cast<void*>(nullptr),
               reinterpret_cast<intptr_t>(
                   TV_METHOD(KorvaEngine.UI.GraphicRaycaster::CompareDepth(KorvaEngine.UI.Graphic, KorvaEngine.UI.Graphic))));
    statics->s_SortByDepth = reinterpret_cast<decltype(statics->s_SortByDepth)>(comparison);
}

namespace
{
// The canvas's value when it is screen-space overlay, else no priority.
int32_t RaycasterOverlayPriority(KorvaEngine_Canvas* canvas, int32_t value, const TarvicMethodInfo* renderMode)
{
    // INT32_MIN is the lowest int32_t, so a canvas that is not an overlay cannot rank above one
    // that is.
    return KorvaEngine_Canvas_get_renderMode(canvas, renderMode) == kRaycasterOverlay ? value : INT32_MIN;
}
} // namespace

// An overlay canvas answers with its sorting order, so order 5 gives 5; a canvas in another mode
// gives INT32_MIN, and its sorting order is not even read.
TV_BODY(KorvaEngine_UI_GraphicRaycaster_get_sortOrderPriority)
{
    TV_METHOD_INIT(KorvaEngine_UI_GraphicRaycaster_get_sortOrderPriority);
    (void)method;
    KorvaEngine_Canvas* canvas = KorvaEngine_UI_GraphicRaycaster_get_canvas(self, TV_METHOD(KorvaEngine.UI.GraphicRaycaster::get_canvas()));
    if (KorvaEngine_Canvas_get_renderMode(canvas, TV_METHOD(KorvaEngine.Canvas::get_renderMode())) != kRaycasterOverlay)
        return INT32_MIN;
    return RaycasterOverlayPriority(canvas, KorvaEngine_Canvas_get_sortingOrder(canvas, TV_METHOD(KorvaEngine.Canvas::get_sortingOrder())),
                                    TV_METHOD(KorvaEngine.Canvas::get_renderMode()));
}

// Same rule as get_sortOrderPriority, with the canvas's render order as the value.
TV_BODY(KorvaEngine_UI_GraphicRaycaster_get_renderOrderPriority)
{
    TV_METHOD_INIT(KorvaEngine_UI_GraphicRaycaster_get_renderOrderPriority);
    (void)method;
    KorvaEngine_Canvas* canvas = KorvaEngine_UI_GraphicRaycaster_get_canvas(self, TV_METHOD(KorvaEngine.UI.GraphicRaycaster::get_canvas()));
    if (KorvaEngine_Canvas_get_renderMode(canvas, TV_METHOD(KorvaEngine.Canvas::get_renderMode())) != kRaycasterOverlay)
        return INT32_MIN;
    return RaycasterOverlayPriority(canvas, KorvaEngine_Canvas_get_renderOrder(canvas, TV_METHOD(KorvaEngine.Canvas::get_renderOrder())),
                                    TV_METHOD(KorvaEngine.Canvas::get_renderMode()));
}

TV_BODY(KorvaEngine_UI_GraphicRaycaster_get_ignoreReversedGraphics)
{
    (void)method;
    return korva_api::StoredBool(self->m_IgnoreReversedGraphics);
}

TV_BODY(KorvaEngine_UI_GraphicRaycaster_set_ignoreReversedGraphics)
{
    (void)method;
    self->m_IgnoreReversedGraphics = value;
}

// The number selects the physics tests in Raycast: 0 for none, 1 for 2D, 2 for 3D and 3 for both.
// The setter stores what it is given without a range check; a value outside this set makes neither
// cast.
TV_BODY(KorvaEngine_UI_GraphicRaycaster_get_blockingObjects)
{
    (void)method;
    return self->m_BlockingObjects;
}

TV_BODY(KorvaEngine_UI_GraphicRaycaster_set_blockingObjects)
{
    (void)method;
    self->m_BlockingObjects = value;
}

// Looks the canvas up on first use and keeps it. The engine's equality decides whether the kept
// reference still counts, so a failed lookup or a reference that has become null for the engine
// leads to a new lookup on the next call. The result can be null, and Raycast tests for that.
TV_BODY(KorvaEngine_UI_GraphicRaycaster_get_canvas)
{
    TV_METHOD_INIT(KorvaEngine_UI_GraphicRaycaster_get_canvas);
    (void)method;
    if (RaycasterIsNull(self->m_Canvas, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        self->m_Canvas = reinterpret_cast<KorvaEngine_Canvas*>(KorvaEngine_Component_GetComponent_Type(
            reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.Canvas)),
            TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))));
    return self->m_Canvas;
}

// None for an overlay canvas and for a camera canvas without its camera;
// otherwise the canvas's camera while it lives, else the main camera.
TV_BODY(KorvaEngine_UI_GraphicRaycaster_get_eventCamera)
{
    TV_METHOD_INIT(KorvaEngine_UI_GraphicRaycaster_get_eventCamera);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    KorvaEngine_Canvas* canvas = KorvaEngine_UI_GraphicRaycaster_get_canvas(self, TV_METHOD(KorvaEngine.UI.GraphicRaycaster::get_canvas()));
    const int32_t mode = KorvaEngine_Canvas_get_renderMode(canvas, TV_METHOD(KorvaEngine.Canvas::get_renderMode()));
    KorvaEngine_Camera* camera = KorvaEngine_Canvas_get_worldCamera(canvas, TV_METHOD(KorvaEngine.Canvas::get_worldCamera()));
    // This is a plain pointer test. In screen-camera mode a reference that is not nullptr passes
    // it even if the engine's equality calls it null, and then ends at the main camera below.
    if (mode == kRaycasterOverlay || (mode == kRaycasterScreenCamera && camera == nullptr))
        return nullptr;
    if (!RaycasterIsNull(camera, equality))
        return camera;
    return KorvaEngine_Camera_get_main(TV_METHOD(KorvaEngine.Camera::get_main()));
}

// Orders by descending depth. With depths 7 and 3 the second is smaller, the result is -1 and the
// graphic of depth 7 comes first. Comparing rather than subtracting keeps extreme depths from
// overflowing. Equal depths give 0, which leaves their order to Sort.
TV_BODY(KorvaEngine_UI_GraphicRaycaster_CompareDepth)
{
    TV_METHOD_INIT(KorvaEngine_UI_GraphicRaycaster_CompareDepth);
    (void)method;
    const TarvicMethodInfo* depth = TV_METHOD(KorvaEngine.UI.Graphic::get_depth());
    const int32_t first = KorvaEngine_UI_Graphic_get_depth(g1, depth);
    const int32_t second = KorvaEngine_UI_Graphic_get_depth(g2, depth);
    return second < first ? -1 : (second > first ? 1 : 0);
}

// Collects the canvas's graphics under the pointer in the shared list, sorts them by depth and
// appends them to results. It does not clear results, so the caller decides whether older entries
// stay.
TV_BODY(KorvaEngine_UI_GraphicRaycaster_Raycast_Canvas_Camera_Vector2_List_Graphic)
{
    TV_METHOD_INIT(KorvaEngine_UI_GraphicRaycaster_Raycast_Canvas_Camera_Vector2_List_Graphic);
    (void)method;
    TarvicClass* raycasterClass = TV_CLASS(KorvaEngine.UI.GraphicRaycaster);
    // Has to come before the statics are read, since the static constructor creates the list and
    // the comparison used below.
    tarvic::vm::Runtime::ClassInit(raycasterClass);
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_GraphicRaycaster_StaticFields>(raycasterClass);
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Graphic>);
    auto* graphics = KorvaEngine_UI_GraphicRegistry_GetGraphicsForCanvas(
        canvas, TV_METHOD(KorvaEngine.UI.GraphicRegistry::GetGraphicsForCanvas(KorvaEngine.Canvas)));
    TarvicClass* setClass = TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.Graphic>);
    const int32_t count = Call<int32_t>(setClass, "get_Count", 0, graphics);
    auto* sorted = reinterpret_cast<RaycasterGraphicList*>(statics->s_SortedGraphics);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* graphic = Call<KorvaEngine_UI_Graphic*>(setClass, "get_Item", 1, graphics, i);
        // The tests run from simple to specific: first depth and the raycast flag, then the
        // rectangle, then the graphic's own Raycast. A depth of -1 takes a graphic out at once.
        if (KorvaEngine_UI_Graphic_get_depth(graphic, TV_METHOD(KorvaEngine.UI.Graphic::get_depth())) == -1 ||
            !korva_api::CallVirtual<bool>(graphic, TV_METHOD(KorvaEngine.UI.Graphic::get_raycastTarget())))
            continue;
        // The camera may be null here, as it is for an overlay canvas; the point is then tested
        // without one.
        if (!KorvaEngine_RectTransformUtility_RectangleContainsScreenPoint(
                KorvaEngine_UI_Graphic_get_rectTransform(graphic, TV_METHOD(KorvaEngine.UI.Graphic::get_rectTransform())), pointerPosition,
                eventCamera,
                TV_METHOD(KorvaEngine.RectTransformUtility::RectangleContainsScreenPoint(KorvaEngine.RectTransform, KorvaEngine.Vector2,
                                                                                         KorvaEngine.Camera))))
            continue;
        // A virtual call, so a derived graphic can refuse a point that lies inside its rectangle.
        if (!korva_api::CallVirtual<bool>(graphic, TV_METHOD(KorvaEngine.UI.Graphic::Raycast(KorvaEngine.Vector2, KorvaEngine.Camera)),
                                          pointerPosition, eventCamera))
            continue;
        Call<void>(listClass, "Add", 1, sorted, static_cast<void*>(graphic));
    }
    Call<void>(listClass, "Sort", 1, sorted, static_cast<void*>(statics->s_SortByDepth));
    // Copied after the sort, so the greatest depth is appended first.
    for (int32_t i = 0; i < sorted->size; ++i)
        Call<void>(listClass, "Add", 1, results, static_cast<void*>(RaycasterItem(sorted, i)));
    // The list is shared between raycasters and has to be empty when the next raycast starts;
    // entries left here would turn up as hits on another canvas.
    Call<void>(listClass, "Clear", 0, sorted);
}

// Passes the pointer through a row of gates (canvas, display, viewport), finds how far away the
// nearest accepted physics blocker is, gathers the graphics under the pointer and appends a result
// for those that face the viewer and lie in front of the blocker. A gate that fails returns with
// nothing appended.
TV_BODY(KorvaEngine_UI_GraphicRaycaster_Raycast_PointerEventData_List_RaycastResult)
{
    TV_METHOD_INIT(KorvaEngine_UI_GraphicRaycaster_Raycast_PointerEventData_List_RaycastResult);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    KorvaEngine_Canvas* canvas = KorvaEngine_UI_GraphicRaycaster_get_canvas(self, TV_METHOD(KorvaEngine.UI.GraphicRaycaster::get_canvas()));
    // Comes before the argument check, so without a canvas null arguments raise nothing.
    if (RaycasterIsNull(canvas, equality))
        return;
    if (eventData == nullptr || resultAppendList == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();

    // The display check: a pointer on another display than the canvas's
    // belongs to that display; where the platform cannot tell (all zero)
    // the pointer's own position stands.
    const KorvaEngine_Vector2 pointer = eventData->position_k_BackingField;
    KorvaEngine_Vector3 eventPosition = KorvaEngine_Display_RelativeMouseAt(
        KorvaEngine_Vector3{pointer.x, pointer.y, 0.0f}, TV_METHOD(KorvaEngine.Display::RelativeMouseAt(KorvaEngine.Vector3)));
    const int32_t displayIndex = KorvaEngine_Canvas_get_targetDisplay(canvas, TV_METHOD(KorvaEngine.Canvas::get_targetDisplay()));
    // The z of the relative position is read as a display number. A pointer with z 1 over a canvas
    // that targets display 0 stops here.
    if (eventPosition.z != float(displayIndex))
        return;
    // On display 0 the event's own x and y are used; on another display the relative coordinates
    // stay.
    if (eventPosition.z == 0.0f)
        eventPosition = KorvaEngine_Vector3{pointer.x, pointer.y, 0.0f};

    // Called virtually, so a derived raycaster can supply its own camera. A null camera selects
    // the plain screen arithmetic here and a distance of 0 for the hits further down.
    KorvaEngine_Camera* camera =
        korva_api::CallVirtual<KorvaEngine_Camera*>(self, TV_METHOD(KorvaEngine.UI.GraphicRaycaster::get_eventCamera()));
    KorvaEngine_Vector2 viewport{};
    if (camera == nullptr)
    {
        float w = float(KorvaEngine_Screen_get_width(TV_METHOD(KorvaEngine.Screen::get_width())));
        float h = float(KorvaEngine_Screen_get_height(TV_METHOD(KorvaEngine.Screen::get_height())));
        TarvicClass* displayClass = TV_CLASS(KorvaEngine.Display);
        tarvic::vm::Runtime::ClassInit(displayClass);
        TarvicArray* displays = tarvic::codegen::StaticFieldsOf<KorvaEngine_Display_StaticFields>(displayClass)->list;
        // The test for a positive index comes first, so the cast to unsigned cannot turn a
        // negative index into a large one. Display 0, a missing list and an index past its end
        // keep the screen's size.
        if (displayIndex > 0 && displays != nullptr && uint32_t(displayIndex) < tarvic::vm::Array::GetLength(displays))
        {
            auto* display = reinterpret_cast<KorvaEngine_Display**>(tarvic::vm::Array::GetFirstElementAddress(displays))[displayIndex];
            w = float(KorvaEngine_Display_get_nativeWidth(display, TV_METHOD(KorvaEngine.Display::get_nativeWidth())));
            h = float(KorvaEngine_Display_get_nativeHeight(display, TV_METHOD(KorvaEngine.Display::get_nativeHeight())));
        }
        // Scales to the range 0 to 1: x 960 on a width of 1920 gives 0.5.
        viewport = KorvaEngine_Vector2{eventPosition.x / w, eventPosition.y / h};
    }
    else
    {
        const KorvaEngine_Vector3 point = KorvaEngine_Camera_ScreenToViewportPoint(
            camera, eventPosition, TV_METHOD(KorvaEngine.Camera::ScreenToViewportPoint(KorvaEngine.Vector3)));
        viewport = KorvaEngine_Vector2{point.x, point.y};
    }
    // The borders 0 and 1 count as inside. On a width of 1920, x 1930 gives about 1.005 and is
    // rejected.
    if (viewport.x < 0.0f || viewport.x > 1.0f || viewport.y < 0.0f || viewport.y > 1.0f)
        return;

    // Stands for no blocker: an ordinary distance is below FLT_MAX and passes the comparison in
    // the loop.
    float hitDistance = FLT_MAX;
    KorvaEngine_Ray ray{};
    if (camera != nullptr)
        ray = KorvaEngine_Camera_ScreenPointToRay(camera, eventPosition,
                                                  TV_METHOD(KorvaEngine.Camera::ScreenPointToRay(KorvaEngine.Vector3)));
    const int32_t renderMode = KorvaEngine_Canvas_get_renderMode(canvas, TV_METHOD(KorvaEngine.Canvas::get_renderMode()));
    // An overlay canvas skips the physics casts whatever the blocking setting is.
    if (renderMode != kRaycasterOverlay && self->m_BlockingObjects != 0)
    {
        float distance = 100.0f;
        // The cast covers the camera's depth range: near 0.5 and far 1000 give 999.5. Without a
        // camera the length stays 100.
        if (camera != nullptr)
            distance = KorvaEngine_Camera_get_farClipPlane(camera, TV_METHOD(KorvaEngine.Camera::get_farClipPlane())) -
                       KorvaEngine_Camera_get_nearClipPlane(camera, TV_METHOD(KorvaEngine.Camera::get_nearClipPlane()));
        KorvaEngine_UI_ReflectionMethodsCache* cache =
            KorvaEngine_UI_ReflectionMethodsCache_get_Singleton(TV_METHOD(KorvaEngine.UI.ReflectionMethodsCache::get_Singleton()));
        // A null delegate in the cache skips its cast, for 3D here as for 2D below.
        if ((self->m_BlockingObjects == 2 || self->m_BlockingObjects == 3) && cache->raycast3D != nullptr)
        {
            KorvaEngine_RaycastHit hit{};
            if (KorvaEngine_UI_ReflectionMethodsCache_Raycast3DCallback_Invoke(
                    cache->raycast3D, ray, &hit, distance, self->m_BlockingMask.m_Bits,
                    TV_METHOD(KorvaEngine.UI.ReflectionMethodsCache +
                              Raycast3DCallback::Invoke(KorvaEngine.Ray, KorvaEngine.RaycastHit&, System.Single, System.Int32))))
                hitDistance = hit.m_Distance;
        }
        if ((self->m_BlockingObjects == 1 || self->m_BlockingObjects == 3) && cache->raycast2D != nullptr)
        {
            // The 2D cast takes the x and y of the ray and drops z.
            const KorvaEngine_RaycastHit2D hit = KorvaEngine_UI_ReflectionMethodsCache_Raycast2DCallback_Invoke(
                cache->raycast2D, KorvaEngine_Vector2{ray.m_Origin.x, ray.m_Origin.y},
                KorvaEngine_Vector2{ray.m_Direction.x, ray.m_Direction.y}, distance, self->m_BlockingMask.m_Bits,
                TV_METHOD(KorvaEngine.UI.ReflectionMethodsCache +
                          Raycast2DCallback::Invoke(KorvaEngine.Vector2, KorvaEngine.Vector2, System.Single, System.Int32)));
            // A null collider means that nothing was hit. The fraction is a share of the cast
            // length: 0.25 of 200 gives a distance of 50.
            if (hit.m_Collider != nullptr)
                hitDistance = hit.m_Fraction * distance;
        }
    }

    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Graphic>);
    // Needed because the overload called next appends to the list.
    Call<void>(listClass, "Clear", 0, self->m_RaycastResults);
    KorvaEngine_UI_GraphicRaycaster_Raycast_Canvas_Camera_Vector2_List_Graphic(
        canvas, camera, KorvaEngine_Vector2{eventPosition.x, eventPosition.y}, self->m_RaycastResults,
        TV_METHOD(KorvaEngine.UI.GraphicRaycaster::Raycast(KorvaEngine.Canvas, KorvaEngine.Camera, KorvaEngine.Vector2,
                                                           System.Collections.Generic.List<KorvaEngine.UI.Graphic>)));
    auto* collected = reinterpret_cast<RaycasterGraphicList*>(self->m_RaycastResults);
    const KorvaEngine_Vector3 forward{0.0f, 0.0f, 1.0f};
    const TarvicMethodInfo* rotate = TV_METHOD(KorvaEngine.Quaternion::op_Multiply(KorvaEngine.Quaternion, KorvaEngine.Vector3));
    for (int32_t i = 0; i < collected->size; ++i)
    {
        auto* graphic = reinterpret_cast<KorvaEngine_Component*>(RaycasterItem(collected, i));
        KorvaEngine_GameObject* go = KorvaEngine_Component_get_gameObject(graphic, TV_METHOD(KorvaEngine.Component::get_gameObject()));
        KorvaEngine_Transform* transform = KorvaEngine_GameObject_get_transform(go, TV_METHOD(KorvaEngine.GameObject::get_transform()));
        if (korva_api::StoredBool(self->m_IgnoreReversedGraphics))
        {
            const KorvaEngine_Vector3 facing = KorvaEngine_Quaternion_op_Multiply_Quaternion_Vector3(
                KorvaEngine_Transform_get_rotation(transform, TV_METHOD(KorvaEngine.Transform::get_rotation())), forward, rotate);
            // Without a camera the viewer looks along world z.
            KorvaEngine_Vector3 viewer = forward;
            if (camera != nullptr)
                viewer = KorvaEngine_Quaternion_op_Multiply_Quaternion_Vector3(
                    KorvaEngine_Transform_get_rotation(
                        KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(camera),
                                                            TV_METHOD(KorvaEngine.Component::get_transform())),
                        TV_METHOD(KorvaEngine.Transform::get_rotation())),
                    forward, rotate);
            // Both vectors are forward directions, so a graphic that faces the viewer gives a
            // positive dot. Unrotated against world z gives 1; turned half round gives -1 and is
            // skipped. Edge-on, at 0, is skipped too.
            if (!(RaycasterDot(viewer, facing) > 0.0f))
                continue;
        }
        float distance = 0.0f;
        if (camera != nullptr && renderMode != kRaycasterOverlay)
        {
            const KorvaEngine_Vector3 normal =
                KorvaEngine_Transform_get_forward(transform, TV_METHOD(KorvaEngine.Transform::get_forward()));
            const KorvaEngine_Vector3 position =
                KorvaEngine_Transform_get_position(transform, TV_METHOD(KorvaEngine.Transform::get_position()));
            const KorvaEngine_Vector3 toPlane{position.x - ray.m_Origin.x, position.y - ray.m_Origin.y, position.z - ray.m_Origin.z};
            // Distance along the ray to the graphic's plane. With the ray starting at z -10 along
            // +z and a graphic at z 5 facing +z, this is 15 / 1 = 15. A negative value means the
            // plane lies behind the ray's origin.
            distance = RaycasterDot(normal, toPlane) / RaycasterDot(normal, ray.m_Direction);
            if (distance < 0.0f)
                continue;
        }
        // A graphic at exactly the blocker's distance counts as blocked.
        if (distance >= hitDistance)
            continue;
        KorvaEngine_EventSystems_RaycastResult result{};
        result.m_GameObject = go;
        result.module = reinterpret_cast<KorvaEngine_EventSystems_BaseRaycaster*>(self);
        result.distance = distance;
        result.screenPosition = KorvaEngine_Vector2{eventPosition.x, eventPosition.y};
        // The list's size before the append, so the numbering continues over entries already in
        // the list: with four present, the next hit gets index 4.
        result.index = float(resultAppendList->size);
        result.depth = KorvaEngine_UI_Graphic_get_depth(reinterpret_cast<KorvaEngine_UI_Graphic*>(graphic),
                                                        TV_METHOD(KorvaEngine.UI.Graphic::get_depth()));
        result.sortingLayer = KorvaEngine_Canvas_get_sortingLayerID(canvas, TV_METHOD(KorvaEngine.Canvas::get_sortingLayerID()));
        result.sortingOrder = KorvaEngine_Canvas_get_sortingOrder(canvas, TV_METHOD(KorvaEngine.Canvas::get_sortingOrder()));
        System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult_Add(
            resultAppendList, result,
            TV_METHOD(
                System.Collections.Generic.List<KorvaEngine.EventSystems.RaycastResult>::Add(KorvaEngine.EventSystems.RaycastResult)));
    }
}
