// Bodies of the physics raycasters and the cache of the physics queries,
// written as converted code calls its callees.

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Method.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Type.h"
#include "tarvic-program.h"

namespace
{
// Asks the engine's own equality operator instead of comparing the pointer, so an object the
// operator reports as equal to null counts as missing even when its pointer is not zero. The
// equality argument must be the method record of that same operator, since it is passed straight
// on.
bool RaycasterNull(void* object, const TarvicMethodInfo* equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, equality);
}

// The public static method of the class with that name and exactly these
// parameter types (by-reference ones end in "&"); null when there is none.
const TarvicMethodInfo* RaycasterQuery(TarvicClass* klass, const char* name, std::initializer_list<const char*> parameters)
{
    // A class that could not be found by name arrives here as null and simply yields no query, so
    // the cache constructor needs no check of its own.
    if (klass == nullptr)
        return nullptr;
    // GetMethods keeps its place in this variable between calls. It must start as null and be left
    // alone inside the loop, which ends when no method is left.
    void* iterator = nullptr;
    while (const TarvicMethodInfo* candidate = tarvic::vm::Class::GetMethods(klass, &iterator))
    {
        // The count test does more than save time: it keeps the index used below within the
        // candidate's parameters, and it stops an overload that merely begins with the wanted
        // types from matching.
        if (std::strcmp(tarvic::vm::Method::GetName(candidate), name) != 0 || tarvic::vm::Method::IsInstance(candidate) ||
            tarvic::vm::Method::GetParamCount(candidate) != parameters.size())
            continue;
        bool same = true;
        uint32_t index = 0;
        // Once one type differs, the short circuit skips the remaining lookups and index stops
        // advancing. That is harmless, because same can't become true again for this candidate.
        for (const char* expected : parameters)
            same = same && tarvic::vm::Type::GetName(tarvic::vm::Method::GetParam(candidate, index++),
                                                     tarvic::vm::TypeNameFormat::FullName) == expected;
        if (same)
            return candidate;
    }
    return nullptr;
}

// A callable of the class bound to the static method, or null without one.
template <typename D> D* RaycasterCallable(TarvicClass* callableClass, const TarvicMethodInfo* target, const TarvicMethodInfo* constructor)
{
    // A missing query turns into a null callable, not an error. The Raycast bodies test for that
    // null before they invoke anything.
    if (target == nullptr)
        return nullptr;
    // New only makes the object, so the constructor is then run on it by hand through its entry.
    // It receives a null target, because the query is static and has no instance, and the method
    // record packed into an integer.
    auto* made = tarvic::vm::Object::New(callableClass);
    tarvic::vm::CallEntry<void>(tarvic::vm::MetadataCache::GetObjectEntry(constructor), made, constructor, static_cast<void*>(nullptr),
                                reinterpret_cast<intptr_t>(target));
    return reinterpret_cast<D*>(made);
}
} // namespace

TV_BODY(KorvaEngine_EventSystems_PhysicsRaycaster_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PhysicsRaycaster_ctor);
    (void)method;
    // -1 sets all 32 bits, so a new raycaster filters nothing: the camera's culling mask ANDed
    // with -1 is the culling mask itself. The field is set before the base constructor runs, so
    // code reached from there already sees the full mask.
    self->m_EventMask.m_Bits = -1;
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

// The cache is refilled while empty, so a camera added later is found.
TV_BODY(KorvaEngine_EventSystems_PhysicsRaycaster_get_eventCamera)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PhysicsRaycaster_get_eventCamera);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    // The engine's equality decides whether the cached camera still counts. If it reports the
    // stored one as null, the component lookup runs again and overwrites the field.
    if (RaycasterNull(self->m_EventCamera, equality))
        self->m_EventCamera = reinterpret_cast<KorvaEngine_Camera*>(KorvaEngine_Component_GetComponent_Type(
            reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.Camera)),
            TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))));
    // The second test is needed because the lookup may have found no camera on this object. The
    // main camera returned below is not stored, so each later call looks for an own camera first.
    // That fallback can be null too, which is why callers test the result.
    if (!RaycasterNull(self->m_EventCamera, equality))
        return self->m_EventCamera;
    return KorvaEngine_Camera_get_main(TV_METHOD(KorvaEngine.Camera::get_main()));
}

TV_BODY(KorvaEngine_EventSystems_PhysicsRaycaster_get_depth)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PhysicsRaycaster_get_depth);
    (void)method;
    // The getter is called virtually through the base declaration, so a derived raycaster that
    // overrides it supplies its own camera here, as it does in get_finalEventMask and ScreenRay.
    auto* camera = korva_api::CallVirtual<KorvaEngine_Camera*>(self, TV_METHOD(KorvaEngine.EventSystems.BaseRaycaster::get_eventCamera()));
    // Without a camera the depth is the fixed value 16777215.
    if (RaycasterNull(camera, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return 0xFFFFFF;
    // The cast drops the fraction toward zero, so cameras at depths 1.2 and 1.8 both report 1, and
    // -0.5 reports 0.
    return int32_t(KorvaEngine_Camera_get_depth(camera, TV_METHOD(KorvaEngine.Camera::get_depth())));
}

TV_BODY(KorvaEngine_EventSystems_PhysicsRaycaster_get_finalEventMask)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PhysicsRaycaster_get_finalEventMask);
    (void)method;
    auto* camera = korva_api::CallVirtual<KorvaEngine_Camera*>(self, TV_METHOD(KorvaEngine.EventSystems.BaseRaycaster::get_eventCamera()));
    // Without a camera all bits are set and m_EventMask is not applied either.
    if (RaycasterNull(camera, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return -1;
    // A layer survives only if both the camera draws it and the event mask allows it: a culling
    // mask of 0111 with an event mask of 0101 gives 0101.
    return KorvaEngine_Camera_get_cullingMask(camera, TV_METHOD(KorvaEngine.Camera::get_cullingMask())) & self->m_EventMask.m_Bits;
}

TV_BODY(KorvaEngine_EventSystems_PhysicsRaycaster_get_eventMask)
{
    (void)method;
    return self->m_EventMask;
}

// The value is stored as given and takes effect at the next get_finalEventMask call. With a camera
// present, a mask of 0 makes that call return 0.
TV_BODY(KorvaEngine_EventSystems_PhysicsRaycaster_set_eventMask)
{
    (void)method;
    self->m_EventMask = value;
}

// All hits along the camera's ray within its clip range, nearer first.
TV_BODY(KorvaEngine_EventSystems_PhysicsRaycaster_Raycast)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PhysicsRaycaster_Raycast);
    (void)method;
    KorvaEngine_Ray ray{};
    float distance = 0.0f;
    KorvaEngine_Camera* camera = KorvaEngine_EventSystems_PhysicsRaycaster_ScreenRay(
        reinterpret_cast<KorvaEngine_EventSystems_PhysicsRaycaster*>(self), eventData, &ray, &distance,
        TV_METHOD(KorvaEngine.EventSystems.PhysicsRaycaster::ScreenRay(KorvaEngine.EventSystems.PointerEventData, KorvaEngine.Ray&,
                                                                       System.Single&)));
    // A null camera means ScreenRay wrote neither ray nor distance, so nothing below may use them.
    // This test also comes before the list check, so a null list raises only when there is a
    // camera.
    if (camera == nullptr)
        return;
    if (resultAppendList == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // No null check is needed here: ScreenRay returns a camera only after it has checked
    // eventData.
    const KorvaEngine_Vector2 position = eventData->position_k_BackingField;
    KorvaEngine_UI_ReflectionMethodsCache* cache =
        KorvaEngine_UI_ReflectionMethodsCache_get_Singleton(TV_METHOD(KorvaEngine.UI.ReflectionMethodsCache::get_Singleton()));
    // The callable is null when the cache found no matching query. The list is then left as it
    // was.
    if (cache->raycast3DAll == nullptr)
        return;
    const int32_t mask = korva_api::CallVirtual<int32_t>(self, TV_METHOD(KorvaEngine.EventSystems.PhysicsRaycaster::get_finalEventMask()));
    TarvicArray* hits = KorvaEngine_UI_ReflectionMethodsCache_RaycastAllCallback_Invoke(
        cache->raycast3DAll, ray, distance, mask,
        TV_METHOD(KorvaEngine.UI.ReflectionMethodsCache + RaycastAllCallback::Invoke(KorvaEngine.Ray, System.Single, System.Int32)));
    // A null array from the query is treated as zero hits, and the element address is taken only
    // when there is at least one element.
    const uint32_t count = hits != nullptr ? tarvic::vm::Array::GetLength(hits) : 0;
    auto* sorted = count > 0 ? reinterpret_cast<KorvaEngine_RaycastHit*>(tarvic::vm::Array::GetFirstElementAddress(hits)) : nullptr;
    // An insertion sort in place: the hits stay in the array the collector sees.
    for (uint32_t i = 1; i < count; ++i)
    {
        // The current hit is copied out first, because the shifts below overwrite its slot.
        // Distances 5, 2, 5, 1 become 2, 5, 5, 1, stay so for the second 5, and end as 1, 2, 5, 5.
        KorvaEngine_RaycastHit hit = sorted[i];
        uint32_t j = i;
        // The strict comparison stops at an equal distance, so hits equally far away keep the
        // order the query gave them. With <= they would swap.
        for (; j > 0 && hit.m_Distance < sorted[j - 1].m_Distance; --j)
            sorted[j] = sorted[j - 1];
        sorted[j] = hit;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        // Starting from zeros matters: sortingLayer and sortingOrder are not set for 3D hits and
        // therefore stay 0.
        KorvaEngine_EventSystems_RaycastResult result{};
        // A hit without a collider is still appended, only with a null game object.
        result.m_GameObject = sorted[i].m_Collider == nullptr
                                  ? nullptr
                                  : KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(sorted[i].m_Collider),
                                                                         TV_METHOD(KorvaEngine.Component::get_gameObject()));
        result.module = reinterpret_cast<KorvaEngine_EventSystems_BaseRaycaster*>(self);
        result.distance = sorted[i].m_Distance;
        result.worldPosition = sorted[i].m_Point;
        result.worldNormal = sorted[i].m_Normal;
        result.screenPosition = position;
        // The index is the list's size before this entry is added, so numbering continues over
        // results already in the list. With three entries present, the first hit here gets 3 and
        // the next 4.
        result.index = float(resultAppendList->size);
        System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult_Add(
            resultAppendList, result,
            TV_METHOD(
                System.Collections.Generic.List<KorvaEngine.EventSystems.RaycastResult>::Add(KorvaEngine.EventSystems.RaycastResult)));
    }
}

TV_BODY(KorvaEngine_EventSystems_Physics2DRaycaster_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_Physics2DRaycaster_ctor);
    (void)method;
    // The parent constructor does all the setup, including the initial mask of -1.
    KorvaEngine_EventSystems_PhysicsRaycaster_ctor(reinterpret_cast<KorvaEngine_EventSystems_PhysicsRaycaster*>(self),
                                                   TV_METHOD(KorvaEngine.EventSystems.PhysicsRaycaster::.ctor()));
}

// The 2D hits in the physics' order, each with the sorting layer and order
// of the hit object's renderer (0 without one).
TV_BODY(KorvaEngine_EventSystems_Physics2DRaycaster_Raycast)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_Physics2DRaycaster_Raycast);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    KorvaEngine_Ray ray{};
    float distance = 0.0f;
    KorvaEngine_Camera* camera = KorvaEngine_EventSystems_PhysicsRaycaster_ScreenRay(
        reinterpret_cast<KorvaEngine_EventSystems_PhysicsRaycaster*>(self), eventData, &ray, &distance,
        TV_METHOD(KorvaEngine.EventSystems.PhysicsRaycaster::ScreenRay(KorvaEngine.EventSystems.PointerEventData, KorvaEngine.Ray&,
                                                                       System.Single&)));
    if (camera == nullptr)
        return;
    if (resultAppendList == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    const KorvaEngine_Vector2 position = eventData->position_k_BackingField;
    KorvaEngine_UI_ReflectionMethodsCache* cache =
        KorvaEngine_UI_ReflectionMethodsCache_get_Singleton(TV_METHOD(KorvaEngine.UI.ReflectionMethodsCache::get_Singleton()));
    // As in the 3D case, a query that was not found ends the call with the list untouched.
    if (cache->getRayIntersectionAll == nullptr)
        return;
    const int32_t mask = korva_api::CallVirtual<int32_t>(self, TV_METHOD(KorvaEngine.EventSystems.PhysicsRaycaster::get_finalEventMask()));
    TarvicArray* hits = KorvaEngine_UI_ReflectionMethodsCache_GetRayIntersectionAllCallback_Invoke(
        cache->getRayIntersectionAll, ray, distance, mask,
        TV_METHOD(KorvaEngine.UI.ReflectionMethodsCache +
                  GetRayIntersectionAllCallback::Invoke(KorvaEngine.Ray, System.Single, System.Int32)));
    const uint32_t count = hits != nullptr ? tarvic::vm::Array::GetLength(hits) : 0;
    // Most rays hit nothing: the camera's position is read only for a hit.
    if (count == 0)
        return;
    KorvaEngine_Transform* cameraTransform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(camera),
                                                                                 TV_METHOD(KorvaEngine.Component::get_transform()));
    const KorvaEngine_Vector3 cameraPosition =
        KorvaEngine_Transform_get_position(cameraTransform, TV_METHOD(KorvaEngine.Transform::get_position()));
    for (uint32_t i = 0; i < count; ++i)
    {
        // Read by index each time: a renderer lookup may let the collector run.
        const KorvaEngine_RaycastHit2D hit =
            reinterpret_cast<KorvaEngine_RaycastHit2D*>(tarvic::vm::Array::GetFirstElementAddress(hits))[i];
        KorvaEngine_EventSystems_RaycastResult result{};
        // Without a collider the entry keeps a null game object and zero sorting values, but is
        // still appended with its position and distance.
        if (hit.m_Collider != nullptr)
        {
            result.m_GameObject = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(hit.m_Collider),
                                                                       TV_METHOD(KorvaEngine.Component::get_gameObject()));
            // The renderer is looked up from the collider's own component, and its absence is
            // judged by the engine's equality, so sorting values are read only from a renderer the
            // engine counts as present.
            auto* renderer = reinterpret_cast<KorvaEngine_Renderer*>(KorvaEngine_Component_GetComponent_Type(
                reinterpret_cast<KorvaEngine_Component*>(hit.m_Collider), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.Renderer)),
                TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))));
            if (!RaycasterNull(renderer, equality))
            {
                result.sortingLayer =
                    KorvaEngine_Renderer_get_sortingLayerID(renderer, TV_METHOD(KorvaEngine.Renderer::get_sortingLayerID()));
                result.sortingOrder = KorvaEngine_Renderer_get_sortingOrder(renderer, TV_METHOD(KorvaEngine.Renderer::get_sortingOrder()));
            }
        }
        result.module = reinterpret_cast<KorvaEngine_EventSystems_BaseRaycaster*>(self);
        // The distance is worked out from the camera's position, not taken from the hit. A 2D
        // point has no depth and counts as z 0, so the z difference is the camera's own z. A
        // camera at (3, 4, -12) and a hit at (0, 0) give the root of 9 + 16 + 144, which is 13.
        const float dx = cameraPosition.x - hit.m_Point.x;
        const float dy = cameraPosition.y - hit.m_Point.y;
        const float dz = cameraPosition.z;
        result.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        result.worldPosition = KorvaEngine_Vector3{hit.m_Point.x, hit.m_Point.y, 0.0f};
        result.worldNormal = KorvaEngine_Vector3{hit.m_Normal.x, hit.m_Normal.y, 0.0f};
        result.screenPosition = position;
        result.index = float(resultAppendList->size);
        System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult_Add(
            resultAppendList, result,
            TV_METHOD(
                System.Collections.Generic.List<KorvaEngine.EventSystems.RaycastResult>::Add(KorvaEngine.EventSystems.RaycastResult)));
    }
}

// Shared by both Raycast bodies. The returned camera doubles as the success flag: ray and distance
// are written only when it is not null, and the caller keeps using the same camera afterwards.
TV_BODY(KorvaEngine_EventSystems_PhysicsRaycaster_ScreenRay)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_PhysicsRaycaster_ScreenRay);
    (void)method;
    auto* camera = korva_api::CallVirtual<KorvaEngine_Camera*>(self, TV_METHOD(KorvaEngine.EventSystems.BaseRaycaster::get_eventCamera()));
    // The camera is tested before eventData, so without a camera even a null event returns quietly
    // instead of raising.
    if (RaycasterNull(camera, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return nullptr;
    if (eventData == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // The pointer position becomes a screen point with z 0. The length written to distance is the
    // far plane minus the near plane: 1000 and 0.3 give 999.7.
    const KorvaEngine_Vector2 position = eventData->position_k_BackingField;
    *ray = KorvaEngine_Camera_ScreenPointToRay(camera, KorvaEngine_Vector3{position.x, position.y, 0.0f},
                                               TV_METHOD(KorvaEngine.Camera::ScreenPointToRay(KorvaEngine.Vector3)));
    *distance = KorvaEngine_Camera_get_farClipPlane(camera, TV_METHOD(KorvaEngine.Camera::get_farClipPlane())) -
                KorvaEngine_Camera_get_nearClipPlane(camera, TV_METHOD(KorvaEngine.Camera::get_nearClipPlane()));
    return camera;
}

// The four queries, in this order, by name and exact parameter types.
TV_BODY(KorvaEngine_UI_ReflectionMethodsCache_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_ReflectionMethodsCache_ctor);
    (void)method;
    // The engine's base object class serves only to reach its image, in which both physics classes
    // are then looked up by name. A lookup that yields null leaves the callables of that class
    // null and does not disturb the other class.
    const TarvicImage* engine = tarvic::vm::Class::GetImage(TV_CLASS(KorvaEngine.Object));
    TarvicClass* physics = tarvic::vm::Class::FromName(engine, "KorvaEngine", "Physics");
    TarvicClass* physics2D = tarvic::vm::Class::FromName(engine, "KorvaEngine", "Physics2D");
    self->raycast3D = RaycasterCallable<KorvaEngine_UI_ReflectionMethodsCache_Raycast3DCallback>(
        TV_CLASS(KorvaEngine.UI.ReflectionMethodsCache + Raycast3DCallback),
        RaycasterQuery(physics, "Raycast", {"KorvaEngine.Ray", "KorvaEngine.RaycastHit&", "System.Single", "System.Int32"}),
        TV_METHOD(KorvaEngine.UI.ReflectionMethodsCache + Raycast3DCallback::.ctor(System.Object, System.IntPtr)));
    self->raycast2D = RaycasterCallable<KorvaEngine_UI_ReflectionMethodsCache_Raycast2DCallback>(
        TV_CLASS(KorvaEngine.UI.ReflectionMethodsCache + Raycast2DCallback),
        RaycasterQuery(physics2D, "Raycast", {"KorvaEngine.Vector2", "KorvaEngine.Vector2", "System.Single", "System.Int32"}),
        TV_METHOD(KorvaEngine.UI.ReflectionMethodsCache + Raycast2DCallback::.ctor(System.Object, System.IntPtr)));
    // The parameter types must agree with the arguments the 3D Raycast body passes to Invoke: ray,
    // distance, mask. The 2D query below takes the same three.
    self->raycast3DAll = RaycasterCallable<KorvaEngine_UI_ReflectionMethodsCache_RaycastAllCallback>(
        TV_CLASS(KorvaEngine.UI.ReflectionMethodsCache + RaycastAllCallback),
        RaycasterQuery(physics, "RaycastAll", {"KorvaEngine.Ray", "System.Single", "System.Int32"}),
        TV_METHOD(KorvaEngine.UI.ReflectionMethodsCache + RaycastAllCallback::.ctor(System.Object, System.IntPtr)));
    self->getRayIntersectionAll = RaycasterCallable<KorvaEngine_UI_ReflectionMethodsCache_GetRayIntersectionAllCallback>(
        TV_CLASS(KorvaEngine.UI.ReflectionMethodsCache + GetRayIntersectionAllCallback),
        RaycasterQuery(physics2D, "GetRayIntersectionAll", {"KorvaEngine.Ray", "System.Single", "System.Int32"}),
        TV_METHOD(KorvaEngine.UI.ReflectionMethodsCache + GetRayIntersectionAllCallback::.ctor(System.Object, System.IntPtr)));
}

TV_BODY(KorvaEngine_UI_ReflectionMethodsCache_get_Singleton)
{
    TV_METHOD_INIT(KorvaEngine_UI_ReflectionMethodsCache_get_Singleton);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_ReflectionMethodsCache_StaticFields>(
        TV_CLASS(KorvaEngine.UI.ReflectionMethodsCache));
    // The cache is built on first use and then shared by all raycasters. Its queries are resolved
    // only in the constructor, so a callable that came out null is not looked up again by later
    // calls.
    if (statics->s_ReflectionMethodsCache == nullptr)
    {
        auto* cache = reinterpret_cast<KorvaEngine_UI_ReflectionMethodsCache*>(
            tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.ReflectionMethodsCache)));
        // The constructor runs before the field is assigned. If it raises, the field stays null
        // and the next call starts afresh, instead of handing out a half-filled cache.
        KorvaEngine_UI_ReflectionMethodsCache_ctor(cache, TV_METHOD(KorvaEngine.UI.ReflectionMethodsCache::.ctor()));
        statics->s_ReflectionMethodsCache = cache;
    }
    return statics->s_ReflectionMethodsCache;
}
