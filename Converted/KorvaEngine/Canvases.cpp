// Managed members of cameras, canvases, canvas groups and canvas renderers:
// the zeroed results of the by-address calls, the camera and canvas events
// the engine fires while it renders, and the renderer's conveniences.

#include "ApiSupport.h"
#include "tarvic-program.h"

namespace
{
// The physics layer's global trigger setting.
constexpr int32_t kCanvasesQueryTriggerGlobal = 0;

// Shared by the three camera events. It takes the slot's address, not its value, so that the read
// happens here, once, with acquire order. The invoke record comes from the caller, whose body has
// the TV_METHOD_INIT that this plain function lacks.
void CanvasesFireCamera(KorvaEngine_Camera_CameraCallback** slot, KorvaEngine_Camera* cam, const TarvicMethodInfo* invoke)
{
    // The handler is kept in a local, so the delegate that was tested is the one called. If
    // another thread empties the slot in between, this firing still reaches the old handler
    // instead of calling through null. An empty slot means no call at all.
    if (KorvaEngine_Camera_CameraCallback* handler = korva_api::ReadEventSlot(slot))
        KorvaEngine_Camera_CameraCallback_Invoke(handler, cam, invoke);
}
} // namespace

// ---- Camera ---------------------------------------------------------------------------

TV_BODY(KorvaEngine_Camera_FireOnPreCull)
{
    TV_METHOD_INIT(KorvaEngine_Camera_FireOnPreCull);
    (void)method;
    // The three firing entries differ only in the static slot they pass on. They hold no lock
    // while the handler runs, so a handler may itself change the slots; the change counts from the
    // next read.
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Camera_StaticFields>(TV_CLASS(KorvaEngine.Camera));
    CanvasesFireCamera(&statics->preCullHandler, cam, TV_METHOD(KorvaEngine.Camera + CameraCallback::Invoke(KorvaEngine.Camera)));
}

TV_BODY(KorvaEngine_Camera_FireOnPreRender)
{
    TV_METHOD_INIT(KorvaEngine_Camera_FireOnPreRender);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Camera_StaticFields>(TV_CLASS(KorvaEngine.Camera));
    CanvasesFireCamera(&statics->preRenderHandler, cam, TV_METHOD(KorvaEngine.Camera + CameraCallback::Invoke(KorvaEngine.Camera)));
}

TV_BODY(KorvaEngine_Camera_FireOnPostRender)
{
    TV_METHOD_INIT(KorvaEngine_Camera_FireOnPostRender);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Camera_StaticFields>(TV_CLASS(KorvaEngine.Camera));
    CanvasesFireCamera(&statics->postRenderHandler, cam, TV_METHOD(KorvaEngine.Camera + CameraCallback::Invoke(KorvaEngine.Camera)));
}

TV_BODY(KorvaEngine_Camera_get_pixelRect)
{
    TV_METHOD_INIT(KorvaEngine_Camera_get_pixelRect);
    (void)method;
    // The internal call returns its result through a pointer. The braces set all fields to zero
    // first, so a call that writes nothing yields an empty rectangle and not whatever the stack
    // held.
    KorvaEngine_Rect value{};
    KorvaEngine_Camera_INTERNAL_get_pixelRect(self, &value, TV_METHOD(KorvaEngine.Camera::INTERNAL_get_pixelRect(KorvaEngine.Rect&)));
    return value;
}

TV_BODY(KorvaEngine_Camera_ScreenToViewportPoint)
{
    TV_METHOD_INIT(KorvaEngine_Camera_ScreenToViewportPoint);
    (void)method;
    KorvaEngine_Vector3 value{};
    // The internal call takes both vectors by reference, hence the two addresses: position is the
    // input and value the output. They have the same type, so swapping them would compile and
    // return zeros.
    KorvaEngine_Camera_INTERNAL_CALL_ScreenToViewportPoint(
        self, &position, &value,
        TV_METHOD(KorvaEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(KorvaEngine.Camera, KorvaEngine.Vector3&, KorvaEngine.Vector3&)));
    return value;
}

TV_BODY(KorvaEngine_Camera_ScreenPointToRay)
{
    TV_METHOD_INIT(KorvaEngine_Camera_ScreenPointToRay);
    (void)method;
    // The zeroed ray has a zero direction, which a caller would see if the internal call left the
    // output alone.
    KorvaEngine_Ray value{};
    KorvaEngine_Camera_INTERNAL_CALL_ScreenPointToRay(
        self, &position, &value,
        TV_METHOD(KorvaEngine.Camera::INTERNAL_CALL_ScreenPointToRay(KorvaEngine.Camera, KorvaEngine.Vector3&, KorvaEngine.Ray&)));
    return value;
}

TV_BODY(KorvaEngine_Camera_RaycastTry)
{
    TV_METHOD_INIT(KorvaEngine_Camera_RaycastTry);
    (void)method;
    // The internal call needs a trigger setting that this method's callers cannot give, so the
    // global one is filled in. The object found is the direct return value, so no zeroed local is
    // needed here.
    return KorvaEngine_Camera_INTERNAL_CALL_RaycastTry(
        self, &ray, distance, layerMask, kCanvasesQueryTriggerGlobal,
        TV_METHOD(KorvaEngine.Camera::INTERNAL_CALL_RaycastTry(KorvaEngine.Camera, KorvaEngine.Ray&, System.Single, System.Int32,
                                                               KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Camera_RaycastTry2D)
{
    TV_METHOD_INIT(KorvaEngine_Camera_RaycastTry2D);
    (void)method;
    // The 2D call has no trigger argument; otherwise it takes the same ray, distance and layer
    // mask.
    return KorvaEngine_Camera_INTERNAL_CALL_RaycastTry2D(
        self, &ray, distance, layerMask,
        TV_METHOD(KorvaEngine.Camera::INTERNAL_CALL_RaycastTry2D(KorvaEngine.Camera, KorvaEngine.Ray&, System.Single, System.Int32)));
}

// ---- Canvas ---------------------------------------------------------------------------

TV_BODY(KorvaEngine_Canvas_add_willRenderCanvases)
{
    TV_METHOD_INIT(KorvaEngine_Canvas_add_willRenderCanvases);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Canvas_StaticFields>(TV_CLASS(KorvaEngine.Canvas));
    // The record is fetched once, before the loop, and the lambda reuses it on each retry.
    const TarvicMethodInfo* combine = TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate));
    // The lambda can run more than once, so it must do nothing but compute the new delegate from
    // seen. Say the slot holds A and this thread adds B: it computes A+B, but another thread has
    // stored A+C first. The exchange fails, seen becomes A+C, and the second pass stores A+C+B, so
    // neither handler is lost. For an empty slot Combine returns value itself.
    korva_api::UpdateEventSlot(
        &statics->willRenderCanvases, TV_CLASS(KorvaEngine.Canvas + WillRenderCanvases),
        [&](KorvaEngine_Canvas_WillRenderCanvases* seen)
        { return System_Delegate_Combine(reinterpret_cast<System_Delegate*>(seen), reinterpret_cast<System_Delegate*>(value), combine); });
}

TV_BODY(KorvaEngine_Canvas_remove_willRenderCanvases)
{
    TV_METHOD_INIT(KorvaEngine_Canvas_remove_willRenderCanvases);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Canvas_StaticFields>(TV_CLASS(KorvaEngine.Canvas));
    const TarvicMethodInfo* remove = TV_METHOD(System.Delegate::Remove(System.Delegate, System.Delegate));
    // Remove returns null when the last handler goes. The cast step lets null through, so the slot
    // becomes empty again and SendWillRenderCanvases skips its call. A handler that was never
    // added leaves the list as it was, and the same delegate is stored back.
    korva_api::UpdateEventSlot(
        &statics->willRenderCanvases, TV_CLASS(KorvaEngine.Canvas + WillRenderCanvases),
        [&](KorvaEngine_Canvas_WillRenderCanvases* seen)
        { return System_Delegate_Remove(reinterpret_cast<System_Delegate*>(seen), reinterpret_cast<System_Delegate*>(value), remove); });
}

TV_BODY(KorvaEngine_Canvas_SendWillRenderCanvases)
{
    TV_METHOD_INIT(KorvaEngine_Canvas_SendWillRenderCanvases);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Canvas_StaticFields>(TV_CLASS(KorvaEngine.Canvas));
    // The slot is read once into a local, as in CanvasesFireCamera. Handlers added or removed
    // while this delegate runs do not alter the list being called, because delegates are immutable
    // and an update stores a new one.
    if (KorvaEngine_Canvas_WillRenderCanvases* handler = korva_api::ReadEventSlot(&statics->willRenderCanvases))
        KorvaEngine_Canvas_WillRenderCanvases_Invoke(handler, TV_METHOD(KorvaEngine.Canvas + WillRenderCanvases::Invoke()));
}

TV_BODY(KorvaEngine_Canvas_UpdateCanvasesNow)
{
    TV_METHOD_INIT(KorvaEngine_Canvas_UpdateCanvasesNow);
    (void)method;
    // The update is the event itself: the handlers run on the calling thread and have finished
    // when this returns. With no handler registered the call has no effect.
    KorvaEngine_Canvas_SendWillRenderCanvases(TV_METHOD(KorvaEngine.Canvas::SendWillRenderCanvases()));
}

// ---- Canvas group and renderer ----------------------------------------------------------

TV_BODY(KorvaEngine_CanvasGroup_AcceptsRaycast)
{
    TV_METHOD_INIT(KorvaEngine_CanvasGroup_AcceptsRaycast);
    (void)method;
    (void)sp;
    (void)eventCamera;
    // Neither the point nor the camera is looked at, so a group gives the same answer for the
    // whole screen; the blocksRaycasts setting alone decides.
    return KorvaEngine_CanvasGroup_get_blocksRaycasts(self, TV_METHOD(KorvaEngine.CanvasGroup::get_blocksRaycasts()));
}

TV_BODY(KorvaEngine_CanvasRenderer_SetColor)
{
    TV_METHOD_INIT(KorvaEngine_CanvasRenderer_SetColor);
    (void)method;
    // The colour goes by address because the internal call is declared with Color&; this direction
    // only hands it in, while GetColor below passes the address of its result.
    KorvaEngine_CanvasRenderer_INTERNAL_CALL_SetColor(
        self, &color, TV_METHOD(KorvaEngine.CanvasRenderer::INTERNAL_CALL_SetColor(KorvaEngine.CanvasRenderer, KorvaEngine.Color&)));
}

TV_BODY(KorvaEngine_CanvasRenderer_GetColor)
{
    TV_METHOD_INIT(KorvaEngine_CanvasRenderer_GetColor);
    (void)method;
    KorvaEngine_Color value{};
    KorvaEngine_CanvasRenderer_INTERNAL_CALL_GetColor(
        self, &value, TV_METHOD(KorvaEngine.CanvasRenderer::INTERNAL_CALL_GetColor(KorvaEngine.CanvasRenderer, KorvaEngine.Color&)));
    return value;
}

TV_BODY(KorvaEngine_CanvasRenderer_EnableRectClipping)
{
    TV_METHOD_INIT(KorvaEngine_CanvasRenderer_EnableRectClipping);
    (void)method;
    KorvaEngine_CanvasRenderer_INTERNAL_CALL_EnableRectClipping(
        self, &rect,
        TV_METHOD(KorvaEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping(KorvaEngine.CanvasRenderer, KorvaEngine.Rect&)));
}

TV_BODY(KorvaEngine_CanvasRenderer_SetMaterial_Material_Texture)
{
    TV_METHOD_INIT(KorvaEngine_CanvasRenderer_SetMaterial_Material_Texture);
    (void)method;
    const int32_t count = KorvaEngine_CanvasRenderer_get_materialCount(self, TV_METHOD(KorvaEngine.CanvasRenderer::get_materialCount()));
    // The count is raised to at least 1 before slot 0 is set, so that the slot exists by then. It
    // is never lowered: 0 becomes 1, while 3 stays 3 and the materials in slots 1 and 2 are left
    // alone.
    KorvaEngine_CanvasRenderer_set_materialCount(self, count > 1 ? count : 1,
                                                 TV_METHOD(KorvaEngine.CanvasRenderer::set_materialCount(System.Int32)));
    KorvaEngine_CanvasRenderer_SetMaterial_Material_Int32(
        self, material, 0, TV_METHOD(KorvaEngine.CanvasRenderer::SetMaterial(KorvaEngine.Material, System.Int32)));
    KorvaEngine_CanvasRenderer_SetTexture(self, texture, TV_METHOD(KorvaEngine.CanvasRenderer::SetTexture(KorvaEngine.Texture)));
}

TV_BODY(KorvaEngine_CanvasRenderer_SplitUIVertexStreams_Object_Object_Object_Object_Object_Object_Object_Object)
{
    TV_METHOD_INIT(KorvaEngine_CanvasRenderer_SplitUIVertexStreams_Object_Object_Object_Object_Object_Object_Object_Object);
    (void)method;
    // Splitting takes two internal calls, first the vertex attributes and then the indices. Both
    // read from the same verts, so verts must not be changed in between.
    KorvaEngine_CanvasRenderer_SplitUIVertexStreamsInternal(
        verts, positions, colors, uv0S, uv1S, normals, tangents,
        TV_METHOD(KorvaEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object, System.Object, System.Object, System.Object,
                                                                           System.Object, System.Object, System.Object)));
    KorvaEngine_CanvasRenderer_SplitIndiciesStreamsInternal(
        verts, indicies, TV_METHOD(KorvaEngine.CanvasRenderer::SplitIndiciesStreamsInternal(System.Object, System.Object)));
}

TV_BODY(KorvaEngine_CanvasRenderer_SplitUIVertexStreams_Object_Object_Object_Object_Object_Object_Object)
{
    TV_METHOD_INIT(KorvaEngine_CanvasRenderer_SplitUIVertexStreams_Object_Object_Object_Object_Object_Object_Object);
    (void)method;
    // The overload without an index list makes only the first of the two calls. Code added for the
    // vertex attributes has to go into both overloads, as neither calls the other.
    KorvaEngine_CanvasRenderer_SplitUIVertexStreamsInternal(
        verts, positions, colors, uv0S, uv1S, normals, tangents,
        TV_METHOD(KorvaEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object, System.Object, System.Object, System.Object,
                                                                           System.Object, System.Object, System.Object)));
}

TV_BODY(KorvaEngine_CanvasRenderer_CreateUIVertexStream)
{
    TV_METHOD_INIT(KorvaEngine_CanvasRenderer_CreateUIVertexStream);
    (void)method;
    // The opposite direction needs a single call, which takes the index list as its last argument.
    // The lists are all passed as plain objects, so the compiler cannot notice two of them
    // swapped.
    KorvaEngine_CanvasRenderer_CreateUIVertexStreamInternal(
        verts, positions, colors, uv0S, uv1S, normals, tangents, indicies,
        TV_METHOD(KorvaEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object, System.Object, System.Object, System.Object,
                                                                           System.Object, System.Object, System.Object, System.Object)));
}

TV_BODY(KorvaEngine_CanvasGroup_IsRaycastLocationValid)
{
    TV_METHOD_INIT(KorvaEngine_CanvasGroup_IsRaycastLocationValid);
    (void)method;
    // This goes through AcceptsRaycast and so ends at blocksRaycasts as well; a change to the rule
    // belongs there and reaches both entries.
    return KorvaEngine_CanvasGroup_AcceptsRaycast(
        self, sp, eventCamera, TV_METHOD(KorvaEngine.CanvasGroup::AcceptsRaycast(KorvaEngine.Vector2, KorvaEngine.Camera)));
}
