// SendMouseEvents: the pointer's hits of each frame through every camera and
// the press, release and hover messages they send by name.

#include <cmath>
#include <limits>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "tarvic-program.h"

namespace
{
// Slot 0 holds the GUI hit, slot 1 the hit of RaycastTry and slot 2 that of RaycastTry2D. The
// three hit arrays share this layout, so one index means the same kind of hit in each.
constexpr int32_t kPointerSlotCount = 3;
constexpr int32_t kPointerSendDontRequireReceiver = 1;

using PointerHit = KorvaEngine_SendMouseEvents_HitInfo;

// The pointer leads into the array, so writing through it changes the stored hit in place. The
// slot becomes unsigned, so a negative one would turn into a huge index.
PointerHit* PointerHitAt(TarvicArray* hits, int32_t slot)
{
    return reinterpret_cast<PointerHit*>(tarvic::vm::Array::GetElementAddress(hits, sizeof(PointerHit), uint32_t(slot)));
}

// The methods the bodies call, looked up by each body for itself.
struct PointerCalls
{
    // Both bodies fill this struct by position and all four fields have the same type, so
    // reordering them would still compile but hand the wrong method to a call.
    const TarvicMethodInfo* objectAlive;
    const TarvicMethodInfo* hitSet;
    const TarvicMethodInfo* sameHit;
    const TarvicMethodInfo* notify;
};

// Asks the engine's own bool conversion and not a plain pointer test. The cast is unchecked, so
// callers may pass only pointers to engine objects.
bool PointerAlive(void* object, const PointerCalls& calls)
{
    return KorvaEngine_Object_op_Implicit(reinterpret_cast<KorvaEngine_Object*>(object), calls.objectAlive);
}
} // namespace

// HitInfo ------------------------------------------------------------------------

TV_BODY(KorvaEngine_SendMouseEvents_HitInfo_Notify)
{
    TV_METHOD_INIT(KorvaEngine_SendMouseEvents_HitInfo_Notify);
    (void)method;
    // Only a null target is caught here; the dispatcher tests the hit with op_Implicit before it
    // sends.
    if (self->target == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // The message carries no argument, hence the null value.
    KorvaEngine_GameObject_SendMessage(
        self->target, name, nullptr, kPointerSendDontRequireReceiver,
        TV_METHOD(KorvaEngine.GameObject::SendMessage(System.String, System.Object, KorvaEngine.SendMessageOptions)));
}

TV_BODY(KorvaEngine_SendMouseEvents_HitInfo_op_Implicit)
{
    TV_METHOD_INIT(KorvaEngine_SendMouseEvents_HitInfo_op_Implicit);
    (void)method;
    // A hit counts as set only if both target and camera convert to true; the camera is not asked
    // when the target already fails.
    return KorvaEngine_Object_op_Implicit(reinterpret_cast<KorvaEngine_Object*>(exists.target),
                                          TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object))) &&
           KorvaEngine_Object_op_Implicit(reinterpret_cast<KorvaEngine_Object*>(exists.camera),
                                          TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object)));
}

TV_BODY(KorvaEngine_SendMouseEvents_HitInfo_SameHit)
{
    TV_METHOD_INIT(KorvaEngine_SendMouseEvents_HitInfo_SameHit);
    (void)method;
    // The camera counts as well: the same object reached through another camera is a different
    // hit, which the dispatcher treats as an exit and a new enter.
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(lhs.target),
                                          reinterpret_cast<KorvaEngine_Object*>(rhs.target), equality) &&
           KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(lhs.camera),
                                          reinterpret_cast<KorvaEngine_Object*>(rhs.camera), equality);
}

// SendMouseEvents ----------------------------------------------------------------

// The hit arrays are made once, of three empty hits each.
TV_BODY(KorvaEngine_SendMouseEvents_cctor)
{
    TV_METHOD_INIT(KorvaEngine_SendMouseEvents_cctor);
    (void)method;
    KorvaEngine_SendMouseEvents_StaticFields* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_SendMouseEvents_StaticFields>(TV_CLASS(KorvaEngine.SendMouseEvents));
    TarvicClass* hitClass = TV_CLASS(KorvaEngine.SendMouseEvents + HitInfo);
    statics->mouseUsedFlag = false;
    // lastHits and pressHits carry state from one run to the next, while currentHits is emptied at
    // the start of each run.
    statics->lastHits = tarvic::vm::Array::New(hitClass, kPointerSlotCount);
    statics->pressHits = tarvic::vm::Array::New(hitClass, kPointerSlotCount);
    statics->currentHits = tarvic::vm::Array::New(hitClass, kPointerSlotCount);
    // Left null so that the first DoSendMouseEvents allocates it for the camera count found then.
    statics->cameraBuffer = nullptr;
}

TV_BODY(KorvaEngine_SendMouseEvents_SetMouseMoved)
{
    TV_METHOD_INIT(KorvaEngine_SendMouseEvents_SetMouseMoved);
    (void)method;
    // The next run of DoSendMouseEvents then skips the camera pass and dispatches empty hits. An
    // object hovered until then gets OnHoverExit, and no new object is entered.
    tarvic::codegen::StaticFieldsOf<KorvaEngine_SendMouseEvents_StaticFields>(TV_CLASS(KorvaEngine.SendMouseEvents))->mouseUsedFlag = true;
}

TV_BODY(KorvaEngine_SendMouseEvents_DoSendMouseEvents)
{
    TV_METHOD_INIT(KorvaEngine_SendMouseEvents_DoSendMouseEvents);
    (void)method;
    const PointerCalls calls{TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object)),
                             TV_METHOD(KorvaEngine.SendMouseEvents + HitInfo::op_Implicit(KorvaEngine.SendMouseEvents + HitInfo)),
                             TV_METHOD(KorvaEngine.SendMouseEvents +
                                       HitInfo::SameHit(KorvaEngine.SendMouseEvents + HitInfo, KorvaEngine.SendMouseEvents + HitInfo)),
                             TV_METHOD(KorvaEngine.SendMouseEvents + HitInfo::Notify(System.String))};
    KorvaEngine_SendMouseEvents_StaticFields* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_SendMouseEvents_StaticFields>(TV_CLASS(KorvaEngine.SendMouseEvents));
    // Read once, so every camera is tested against the same position.
    const KorvaEngine_Vector3 pointer = KorvaEngine_Input_get_mousePosition(TV_METHOD(KorvaEngine.Input::get_mousePosition()));

    const int32_t count = KorvaEngine_Camera_get_allCamerasCount(TV_METHOD(KorvaEngine.Camera::get_allCamerasCount()));
    // The buffer is reused while the count stays the same. The null test must come first, since
    // the length is read from the buffer.
    if (statics->cameraBuffer == nullptr || int32_t(tarvic::vm::Array::GetLength(statics->cameraBuffer)) != count)
    {
        // A negative count has to be stopped before it is used as an array length.
        if (count < 0)
            tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetOverflowException("Arithmetic operation resulted in an overflow."));
        statics->cameraBuffer = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.Camera), count);
    }
    // Refilled on every run, because the cameras can change while their number does not.
    KorvaEngine_Camera_GetAllCameras(statics->cameraBuffer, TV_METHOD(KorvaEngine.Camera::GetAllCameras(KorvaEngine.Camera[])));

    TarvicArray* current = statics->currentHits;
    const int32_t slots = int32_t(tarvic::vm::Array::GetLength(current));
    // Emptied before the flag is tested, so a skipped camera pass dispatches empty hits and not
    // those of the run before.
    for (int32_t slot = 0; slot < slots; ++slot)
        *PointerHitAt(current, slot) = PointerHit{};

    if (!statics->mouseUsedFlag)
    {
        TarvicArray* cameras = statics->cameraBuffer;
        const uint32_t cameraCount = tarvic::vm::Array::GetLength(cameras);
        const TarvicMethodInfo* getComponent = TV_METHOD(KorvaEngine.Component::GetComponent<KorvaEngine.GUILayer>());
        // The cameras share the three slots, so a later camera's hit replaces an earlier one's;
        // the order in the buffer decides which wins.
        for (uint32_t i = 0; i < cameraCount; ++i)
        {
            auto* camera = *reinterpret_cast<KorvaEngine_Camera**>(tarvic::vm::Array::GetElementAddress(cameras, sizeof(void*), i));
            if (!PointerAlive(camera, calls))
                continue;
            // With skipRTCameras set, a camera that has a live target texture takes no part.
            if (skipRTCameras != 0 &&
                PointerAlive(KorvaEngine_Camera_get_targetTexture(camera, TV_METHOD(KorvaEngine.Camera::get_targetTexture())), calls))
                continue;
            // Only x and y of the pointer are tested, and a camera whose rectangle does not
            // contain them changes no slot.
            KorvaEngine_Rect rect = KorvaEngine_Camera_get_pixelRect(camera, TV_METHOD(KorvaEngine.Camera::get_pixelRect()));
            if (!KorvaEngine_Rect_Contains_Vector2(&rect, KorvaEngine_Vector2{pointer.x, pointer.y},
                                                   TV_METHOD(KorvaEngine.Rect::Contains(KorvaEngine.Vector2))))
                continue;

            // GUI slot: a camera without a live GUI layer leaves it as it was.
            auto* layer = reinterpret_cast<KorvaEngine_GUILayer*>(
                KorvaEngine_Component_GetComponent_Object_0(reinterpret_cast<KorvaEngine_Component*>(camera), getComponent));
            if (PointerAlive(layer, calls))
            {
                // The hit test takes its position by address, so it gets a copy and the shared
                // pointer position stays as read.
                KorvaEngine_Vector3 position = pointer;
                auto* element = KorvaEngine_GUILayer_INTERNAL_CALL_HitTest(
                    layer, &position, TV_METHOD(KorvaEngine.GUILayer::INTERNAL_CALL_HitTest(KorvaEngine.GUILayer, KorvaEngine.Vector3&)));
                // A live layer that hits nothing empties the slot, wiping a GUI hit found by an
                // earlier camera.
                if (PointerAlive(element, calls))
                {
                    PointerHitAt(current, 0)->target = KorvaEngine_Component_get_gameObject(
                        reinterpret_cast<KorvaEngine_Component*>(element), TV_METHOD(KorvaEngine.Component::get_gameObject()));
                    PointerHitAt(current, 0)->camera = camera;
                }
                else
                {
                    *PointerHitAt(current, 0) = PointerHit{};
                }
            }

            // A zero mask ends this camera's turn after the GUI test; slots 1 and 2 keep what
            // earlier cameras found.
            const int32_t eventMask = KorvaEngine_Camera_get_eventMask(camera, TV_METHOD(KorvaEngine.Camera::get_eventMask()));
            if (eventMask == 0)
                continue;
            const KorvaEngine_Ray ray =
                KorvaEngine_Camera_ScreenPointToRay(camera, pointer, TV_METHOD(KorvaEngine.Camera::ScreenPointToRay(KorvaEngine.Vector3)));
            // The ray is made long enough to cover the span between the clip planes along z. Near
            // 1, far 101 and dz 0.5 give 100 / 0.5 = 200; dz -0.5 gives 200 as well. When dz is
            // about zero the division is avoided and the length is infinite.
            const float dz = ray.m_Direction.z;
            const float nearClip = KorvaEngine_Camera_get_nearClipPlane(camera, TV_METHOD(KorvaEngine.Camera::get_nearClipPlane()));
            const float farClip = KorvaEngine_Camera_get_farClipPlane(camera, TV_METHOD(KorvaEngine.Camera::get_farClipPlane()));
            // The absolute value: a camera looking along -z would otherwise cast a
            // ray of negative length that hits nothing.
            const float distance =
                KorvaEngine_Mathf_Approximately(0.0f, dz, TV_METHOD(KorvaEngine.Mathf::Approximately(System.Single, System.Single)))
                    ? std::numeric_limits<float>::infinity()
                    : std::fabs((farClip - nearClip) / dz);
            // A bit must be set in both masks to count: 0110 and 0011 leave 0010.
            const int32_t mask = KorvaEngine_Camera_get_cullingMask(camera, TV_METHOD(KorvaEngine.Camera::get_cullingMask())) & eventMask;
            const int32_t clearFlags = KorvaEngine_Camera_get_clearFlags(camera, TV_METHOD(KorvaEngine.Camera::get_clearFlags()));
            // Decides what a miss means below: with flag values 1 and 2 it empties the slot, with
            // others the hit of an earlier camera stands.
            const bool clears = clearFlags == 1 || clearFlags == 2;

            // The two casts are independent: one camera can fill slots 1 and 2 in the same run,
            // and both hits then get their messages.
            KorvaEngine_GameObject* hit3D = KorvaEngine_Camera_RaycastTry(
                camera, ray, distance, mask, TV_METHOD(KorvaEngine.Camera::RaycastTry(KorvaEngine.Ray, System.Single, System.Int32)));
            if (hit3D != nullptr)
                *PointerHitAt(current, 1) = PointerHit{hit3D, camera};
            else if (clears)
                *PointerHitAt(current, 1) = PointerHit{};

            KorvaEngine_GameObject* hit2D = KorvaEngine_Camera_RaycastTry2D(
                camera, ray, distance, mask, TV_METHOD(KorvaEngine.Camera::RaycastTry2D(KorvaEngine.Ray, System.Single, System.Int32)));
            if (hit2D != nullptr)
                *PointerHitAt(current, 2) = PointerHit{hit2D, camera};
            else if (clears)
                *PointerHitAt(current, 2) = PointerHit{};
        }
    }

    const TarvicMethodInfo* dispatch =
        TV_METHOD(KorvaEngine.SendMouseEvents::DispatchHitEvents(System.Int32, KorvaEngine.SendMouseEvents + HitInfo));
    // Empty slots are dispatched too, because release and hover exit have to be noticed when
    // nothing is under the pointer.
    for (int32_t slot = 0; slot < slots; ++slot)
        KorvaEngine_SendMouseEvents_DispatchHitEvents(slot, *PointerHitAt(current, slot), dispatch);
    // The flag lasts for one run, so the next one casts again unless SetMouseMoved is called anew.
    statics->mouseUsedFlag = false;
}

TV_BODY(KorvaEngine_SendMouseEvents_DispatchHitEvents)
{
    TV_METHOD_INIT(KorvaEngine_SendMouseEvents_DispatchHitEvents);
    (void)method;
    const PointerCalls calls{TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object)),
                             TV_METHOD(KorvaEngine.SendMouseEvents + HitInfo::op_Implicit(KorvaEngine.SendMouseEvents + HitInfo)),
                             TV_METHOD(KorvaEngine.SendMouseEvents +
                                       HitInfo::SameHit(KorvaEngine.SendMouseEvents + HitInfo, KorvaEngine.SendMouseEvents + HitInfo)),
                             TV_METHOD(KorvaEngine.SendMouseEvents + HitInfo::Notify(System.String))};
    KorvaEngine_SendMouseEvents_StaticFields* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_SendMouseEvents_StaticFields>(TV_CLASS(KorvaEngine.SendMouseEvents));
    // True for the run in which the button goes down, and tested before held, so that run sends
    // OnPress and no OnPressDrag.
    const bool down = KorvaEngine_Input_GetMouseButtonDown(0, TV_METHOD(KorvaEngine.Input::GetMouseButtonDown(System.Int32)));
    const bool held = KorvaEngine_Input_GetMouseButton(0, TV_METHOD(KorvaEngine.Input::GetMouseButton(System.Int32)));
    // Points into the static array, so the press recorded here is still known in later runs.
    PointerHit* press = PointerHitAt(statics->pressHits, i);
    if (down)
    {
        // A press over nothing sends no message and records nothing.
        if (KorvaEngine_SendMouseEvents_HitInfo_op_Implicit(hit, calls.hitSet))
        {
            *press = hit;
            KorvaEngine_SendMouseEvents_HitInfo_Notify(press, TV_STR("OnPress"), calls.notify);
        }
    }
    else if (!held)
    {
        // This branch runs whenever the button is up; clearing the press after its release keeps
        // the messages from repeating.
        if (KorvaEngine_SendMouseEvents_HitInfo_op_Implicit(*press, calls.hitSet))
        {
            // Sent only if the pointer is still on the pressed target through the same camera, and
            // before OnRelease, which follows wherever the pointer is.
            if (KorvaEngine_SendMouseEvents_HitInfo_SameHit(hit, *press, calls.sameHit))
                KorvaEngine_SendMouseEvents_HitInfo_Notify(press, TV_STR("OnReleaseOnTarget"), calls.notify);
            KorvaEngine_SendMouseEvents_HitInfo_Notify(press, TV_STR("OnRelease"), calls.notify);
            // A press whose target is gone stays recorded until the next one.
            *press = PointerHit{};
        }
    }
    else if (KorvaEngine_SendMouseEvents_HitInfo_op_Implicit(*press, calls.hitSet))
    {
        // Goes to the object first pressed, even when the pointer has since moved off it.
        KorvaEngine_SendMouseEvents_HitInfo_Notify(press, TV_STR("OnPressDrag"), calls.notify);
    }

    // Hover follows the press part, so an object reached and pressed in one run gets OnPress,
    // OnHoverEnter, OnHoverStay. The old hit is needed for the exit message and is replaced only
    // at the end.
    PointerHit* last = PointerHitAt(statics->lastHits, i);
    if (KorvaEngine_SendMouseEvents_HitInfo_SameHit(hit, *last, calls.sameHit))
    {
        // Two empty hits can also compare as the same, so the hit must be set before a message is
        // sent.
        if (KorvaEngine_SendMouseEvents_HitInfo_op_Implicit(hit, calls.hitSet))
            KorvaEngine_SendMouseEvents_HitInfo_Notify(&hit, TV_STR("OnHoverStay"), calls.notify);
    }
    else
    {
        // The old object hears of the exit before the new one hears of the enter; one that no
        // longer counts as set gets no message.
        if (KorvaEngine_SendMouseEvents_HitInfo_op_Implicit(*last, calls.hitSet))
            KorvaEngine_SendMouseEvents_HitInfo_Notify(last, TV_STR("OnHoverExit"), calls.notify);
        if (KorvaEngine_SendMouseEvents_HitInfo_op_Implicit(hit, calls.hitSet))
        {
            KorvaEngine_SendMouseEvents_HitInfo_Notify(&hit, TV_STR("OnHoverEnter"), calls.notify);
            // A newly entered object gets its first OnHoverStay in the same run, not in the next.
            KorvaEngine_SendMouseEvents_HitInfo_Notify(&hit, TV_STR("OnHoverStay"), calls.notify);
        }
    }
    *PointerHitAt(statics->lastHits, i) = hit;
}
