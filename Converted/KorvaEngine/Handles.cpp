// Managed members of the displays, culling groups and playable handles: the
// display list the engine rebuilds, the culling events it sends, and the
// input checks and lists of a playable.

#include <cstring>

#include "ApiSupport.h"
#include "Runtime/Math/FloatConversion.h"
#include "tarvic-program.h"

namespace
{
// Stride in bytes between two records in the engine's event buffer. SendEvents asserts at compile
// time that the managed struct has this size, so a changed field stops the build instead of
// shifting the reads.
constexpr size_t kHandlesCullingEventSize = 8;
} // namespace

// ---- Display --------------------------------------------------------------------------

TV_BODY(KorvaEngine_Display_cctor)
{
    TV_METHOD_INIT(KorvaEngine_Display_cctor);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Display_StaticFields>(TV_CLASS(KorvaEngine.Display));
    TarvicArray* list = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.Display), 1);
    auto* first = reinterpret_cast<KorvaEngine_Display*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Display)));
    KorvaEngine_Display_ctor_0(first, TV_METHOD(KorvaEngine.Display::.ctor()));
    *reinterpret_cast<KorvaEngine_Display**>(tarvic::vm::Array::GetElementAddress(list, sizeof(void*), 0)) = first;
    // The list and main share one object, so list[0] and main are the same display from the start.
    // RecreateDisplayList keeps that relation when it replaces both.
    statics->list = list;
    statics->main = first;
    // With no handler stored, FireDisplaysUpdated returns without calling anything.
    statics->displaysUpdated = nullptr;
}

TV_BODY(KorvaEngine_Display_ctor_0)
{
    TV_METHOD_INIT(KorvaEngine_Display_ctor_0);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // A display made without a handle holds zero, and the size getters pass that value to the
    // engine as it is.
    self->nativeDisplay = 0;
}

TV_BODY(KorvaEngine_Display_ctor_IntPtr)
{
    TV_METHOD_INIT(KorvaEngine_Display_ctor_IntPtr);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->nativeDisplay = nativeDisplay;
}

TV_BODY(KorvaEngine_Display_get_renderWidth)
{
    TV_METHOD_INIT(KorvaEngine_Display_get_renderWidth);
    (void)method;
    // The engine call fills width and height together, and this getter keeps the width. Both start
    // at zero, so a call that writes nothing yields 0.
    int32_t w = 0;
    int32_t h = 0;
    KorvaEngine_Display_GetRenderingExtImpl(
        self->nativeDisplay, &w, &h, TV_METHOD(KorvaEngine.Display::GetRenderingExtImpl(System.IntPtr, System.Int32&, System.Int32&)));
    return w;
}

TV_BODY(KorvaEngine_Display_get_renderHeight)
{
    TV_METHOD_INIT(KorvaEngine_Display_get_renderHeight);
    (void)method;
    int32_t w = 0;
    int32_t h = 0;
    KorvaEngine_Display_GetRenderingExtImpl(
        self->nativeDisplay, &w, &h, TV_METHOD(KorvaEngine.Display::GetRenderingExtImpl(System.IntPtr, System.Int32&, System.Int32&)));
    return h;
}

TV_BODY(KorvaEngine_Display_get_nativeWidth)
{
    TV_METHOD_INIT(KorvaEngine_Display_get_nativeWidth);
    (void)method;
    int32_t w = 0;
    int32_t h = 0;
    // The native size comes from GetSystemExtImpl, while the render size comes from
    // GetRenderingExtImpl, so the two pairs of getters can give different numbers for one display.
    KorvaEngine_Display_GetSystemExtImpl(self->nativeDisplay, &w, &h,
                                         TV_METHOD(KorvaEngine.Display::GetSystemExtImpl(System.IntPtr, System.Int32&, System.Int32&)));
    return w;
}

TV_BODY(KorvaEngine_Display_get_nativeHeight)
{
    TV_METHOD_INIT(KorvaEngine_Display_get_nativeHeight);
    (void)method;
    int32_t w = 0;
    int32_t h = 0;
    KorvaEngine_Display_GetSystemExtImpl(self->nativeDisplay, &w, &h,
                                         TV_METHOD(KorvaEngine.Display::GetSystemExtImpl(System.IntPtr, System.Int32&, System.Int32&)));
    return h;
}

TV_BODY(KorvaEngine_Display_RelativeMouseAt)
{
    TV_METHOD_INIT(KorvaEngine_Display_RelativeMouseAt);
    (void)method;
    int32_t rx = 0;
    int32_t ry = 0;
    // The coordinates go through SaturatingTruncate because a plain C++ cast of a float outside
    // the int32 range is undefined. The z of the input is not read.
    const int32_t display = KorvaEngine_Display_RelativeMouseAtImpl(
        korva::SaturatingTruncate<int32_t>(inputMouseCoordinates.x), korva::SaturatingTruncate<int32_t>(inputMouseCoordinates.y), &rx, &ry,
        TV_METHOD(KorvaEngine.Display::RelativeMouseAtImpl(System.Int32, System.Int32, System.Int32&, System.Int32&)));
    // The display number travels in z beside the relative position: rx 100, ry 50 on display 1
    // come back as (100, 50, 1).
    return KorvaEngine_Vector3{static_cast<float>(rx), static_cast<float>(ry), static_cast<float>(display)};
}

// An empty array replaces the list and then raises, as main has no element.
TV_BODY(KorvaEngine_Display_RecreateDisplayList)
{
    TV_METHOD_INIT(KorvaEngine_Display_RecreateDisplayList);
    (void)method;
    // Tested before the statics are touched, so a null array leaves the old list and main in
    // place.
    if (nativeDisplay == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Display_StaticFields>(TV_CLASS(KorvaEngine.Display));
    const uint32_t length = tarvic::vm::Array::GetLength(nativeDisplay);
    TarvicArray* list = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.Display), int32_t(length));
    // The new list is visible before its elements are filled. If the loop raises part way, the
    // list is already the new one while main is still the old display.
    statics->list = list;
    for (uint32_t i = 0; i < length; ++i)
    {
        // A new object is built for each handle, and old Display objects are not reused. Code that
        // kept a reference to one still holds the old object with its old handle.
        auto* display = reinterpret_cast<KorvaEngine_Display*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Display)));
        KorvaEngine_Display_ctor_IntPtr(
            display, *reinterpret_cast<intptr_t*>(tarvic::vm::Array::GetElementAddress(nativeDisplay, sizeof(intptr_t), i)),
            TV_METHOD(KorvaEngine.Display::.ctor(System.IntPtr)));
        *reinterpret_cast<KorvaEngine_Display**>(tarvic::vm::Array::GetElementAddress(list, sizeof(void*), i)) = display;
    }
    // The statement below reads element 0, which an empty list does not have.
    if (length == 0)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetIndexOutOfRangeException());
    statics->main = *reinterpret_cast<KorvaEngine_Display**>(tarvic::vm::Array::GetElementAddress(list, sizeof(void*), 0));
}

TV_BODY(KorvaEngine_Display_FireDisplaysUpdated)
{
    TV_METHOD_INIT(KorvaEngine_Display_FireDisplaysUpdated);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Display_StaticFields>(TV_CLASS(KorvaEngine.Display));
    // The slot is read once into a local, so the null test and the call use the same handler even
    // if the event changes in between.
    if (KorvaEngine_Display_DisplaysUpdatedHandler* handler = korva_api::ReadEventSlot(&statics->displaysUpdated))
        KorvaEngine_Display_DisplaysUpdatedHandler_Invoke(handler, TV_METHOD(KorvaEngine.Display + DisplaysUpdatedHandler::Invoke()));
}

// ---- Culling group ----------------------------------------------------------------------

TV_BODY(KorvaEngine_CullingGroup_SendEvents)
{
    TV_METHOD_INIT(KorvaEngine_CullingGroup_SendEvents);
    (void)method;
    if (cullingGroup == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // A count of zero or below ends here, before the buffer pointer is used, so eventsPtr matters
    // only when there is a record to send.
    if (cullingGroup->onStateChanged == nullptr || count < 1)
        return;
    const auto* records = reinterpret_cast<const unsigned char*>(eventsPtr);
    for (int32_t i = 0; i < count; ++i)
    {
        // A callback that cleared the field makes the next call raise.
        KorvaEngine_CullingGroup_StateChanged* handler = cullingGroup->onStateChanged;
        if (handler == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        KorvaEngine_CullingGroupEvent record;
        static_assert(sizeof record == kHandlesCullingEventSize);
        // Copying the bytes into a local avoids any demand on the buffer's alignment. Record 2,
        // for example, starts at byte 16.
        std::memcpy(&record, records + kHandlesCullingEventSize * static_cast<size_t>(i), sizeof record);
        KorvaEngine_CullingGroup_StateChanged_Invoke(
            handler, record, TV_METHOD(KorvaEngine.CullingGroup + StateChanged::Invoke(KorvaEngine.CullingGroupEvent)));
    }
}

// try { if (m_Ptr != IntPtr.Zero) FinalizerFailure(); } finally { base.Finalize(); }
TV_BODY(KorvaEngine_CullingGroup_Finalize)
{
    TV_METHOD_INIT(KorvaEngine_CullingGroup_Finalize);
    (void)method;
    // C++ has no finally, so the base finalizer is called in two places: in the catch when a
    // managed exception passes through, and after the block otherwise. It runs once on either
    // path.
    try
    {
        // A handle that is still nonzero at finalization is reported through FinalizerFailure. A
        // zero handle goes straight to the base finalizer.
        if (self->m_Ptr != 0)
            KorvaEngine_CullingGroup_FinalizerFailure(self, TV_METHOD(KorvaEngine.CullingGroup::FinalizerFailure()));
    }
    catch (const TarvicExceptionWrapper&)
    {
        System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
        // The bare throw passes on the same exception, now that the base finalizer has run.
        throw;
    }
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
}
