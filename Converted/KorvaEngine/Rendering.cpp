// Managed members of materials, fonts, gradients, animation curves and the
// screen drawing: property names turned into ids on every call, the font's
// texture-rebuilt event and the native owners' constructors and finalisers.

#include "ApiSupport.h"
#include "tarvic-program.h"

// ---- Material -------------------------------------------------------------------------

TV_BODY(KorvaEngine_Material_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Material_ctor);
    (void)method;
    // The base constructor runs first, so the object part of self is set up before the native call
    // below attaches a material to it. The call receives self as the object to fill and source as
    // the one to copy from; source is passed on without a test here, null included.
    KorvaEngine_Object_ctor(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::.ctor()));
    KorvaEngine_Material_Internal_CreateWithMaterial(
        self, source, TV_METHOD(KorvaEngine.Material::Internal_CreateWithMaterial(KorvaEngine.Material, KorvaEngine.Material)));
}

// Reads the texture through the string overload below, so it follows the same path as a caller
// passing "_MainTex" by hand. No other property name is tried.
TV_BODY(KorvaEngine_Material_get_mainTexture)
{
    TV_METHOD_INIT(KorvaEngine_Material_get_mainTexture);
    (void)method;
    return KorvaEngine_Material_GetTexture_String(self, TV_STR("_MainTex"), TV_METHOD(KorvaEngine.Material::GetTexture(System.String)));
}

TV_BODY(KorvaEngine_Material_GetTexture_String)
{
    TV_METHOD_INIT(KorvaEngine_Material_GetTexture_String);
    (void)method;
    // The id comes from the shader class and not from this material, so the lookup says nothing
    // about whether the material has the property. A caller that already holds the id can use the
    // Int32 overload and skip this step.
    const int32_t id = KorvaEngine_Shader_PropertyToID(propertyName, TV_METHOD(KorvaEngine.Shader::PropertyToID(System.String)));
    return KorvaEngine_Material_GetTexture_Int32(self, id, TV_METHOD(KorvaEngine.Material::GetTexture(System.Int32)));
}

TV_BODY(KorvaEngine_Material_SetFloat_String_Single)
{
    TV_METHOD_INIT(KorvaEngine_Material_SetFloat_String_Single);
    (void)method;
    const int32_t id = KorvaEngine_Shader_PropertyToID(propertyName, TV_METHOD(KorvaEngine.Shader::PropertyToID(System.String)));
    // The value goes on unchanged; no range is applied here.
    KorvaEngine_Material_SetFloat_Int32_Single(self, id, value, TV_METHOD(KorvaEngine.Material::SetFloat(System.Int32, System.Single)));
}

// Stores an integer by way of the float setter, so the material receives a float under that name.
TV_BODY(KorvaEngine_Material_SetInt)
{
    TV_METHOD_INIT(KorvaEngine_Material_SetInt);
    (void)method;
    const int32_t id = KorvaEngine_Shader_PropertyToID(propertyName, TV_METHOD(KorvaEngine.Shader::PropertyToID(System.String)));
    // A float holds every integer exactly only up to 16777216 in magnitude. Beyond that the cast
    // rounds: 16777217 is stored as 16777216, so large ids or bit masks do not survive.
    KorvaEngine_Material_SetFloat_Int32_Single(self, id, static_cast<float>(value),
                                               TV_METHOD(KorvaEngine.Material::SetFloat(System.Int32, System.Single)));
}

TV_BODY(KorvaEngine_Material_HasProperty_String)
{
    TV_METHOD_INIT(KorvaEngine_Material_HasProperty_String);
    (void)method;
    const int32_t id = KorvaEngine_Shader_PropertyToID(propertyName, TV_METHOD(KorvaEngine.Shader::PropertyToID(System.String)));
    // This is the overload that asks the material itself; the id alone would not answer the
    // question.
    return KorvaEngine_Material_HasProperty_Int32(self, id, TV_METHOD(KorvaEngine.Material::HasProperty(System.Int32)));
}

// ---- Font -----------------------------------------------------------------------------

TV_BODY(KorvaEngine_Font_add_textureRebuilt)
{
    TV_METHOD_INIT(KorvaEngine_Font_add_textureRebuilt);
    (void)method;
    // The slot is static, so one handler list serves all fonts, and a handler stays referenced
    // from it until it is removed.
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Font_StaticFields>(TV_CLASS(KorvaEngine.Font));
    const TarvicMethodInfo* combine = TV_METHOD(System.Delegate::Combine(System.Delegate, System.Delegate));
    // The lambda combines with the value it is handed as seen, not with a separate read of the
    // slot, so the new list is built from what the helper saw. Combine returns the other operand
    // when one is null, so the first subscription needs no special case.
    korva_api::UpdateEventSlot(
        &statics->textureRebuilt, TV_CLASS(KorvaEngine.Font + TextureRebuiltHandler),
        [&](KorvaEngine_Font_TextureRebuiltHandler* seen)
        { return System_Delegate_Combine(reinterpret_cast<System_Delegate*>(seen), reinterpret_cast<System_Delegate*>(value), combine); });
}

TV_BODY(KorvaEngine_Font_remove_textureRebuilt)
{
    TV_METHOD_INIT(KorvaEngine_Font_remove_textureRebuilt);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Font_StaticFields>(TV_CLASS(KorvaEngine.Font));
    const TarvicMethodInfo* remove = TV_METHOD(System.Delegate::Remove(System.Delegate, System.Delegate));
    // Remove takes out the last match only: with A, B, A in the list, removing A leaves A, B. An
    // unknown handler leaves the list as it was, and removing the last one gives null, which the
    // invoker below tests for.
    korva_api::UpdateEventSlot(
        &statics->textureRebuilt, TV_CLASS(KorvaEngine.Font + TextureRebuiltHandler),
        [&](KorvaEngine_Font_TextureRebuiltHandler* seen)
        { return System_Delegate_Remove(reinterpret_cast<System_Delegate*>(seen), reinterpret_cast<System_Delegate*>(value), remove); });
}

// A handler that raises stops the rest and the font's own callback.
TV_BODY(KorvaEngine_Font_InvokeTextureRebuilt_Internal)
{
    TV_METHOD_INIT(KorvaEngine_Font_InvokeTextureRebuilt_Internal);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Font_StaticFields>(TV_CLASS(KorvaEngine.Font));
    // The slot is read once into a local, which is both tested and invoked. Delegates are
    // immutable, so a handler that subscribes or unsubscribes during the call changes the next
    // rebuild, not this one.
    if (KorvaEngine_Font_TextureRebuiltHandler* handlers = korva_api::ReadEventSlot(&statics->textureRebuilt))
        KorvaEngine_Font_TextureRebuiltHandler_Invoke(handlers, font,
                                                      TV_METHOD(KorvaEngine.Font + TextureRebuiltHandler::Invoke(KorvaEngine.Font)));
    // The check stands after the shared handlers, so with a null font they have already run and
    // received null before the exception is raised. It guards the field read below.
    if (font == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // The font's own callback runs last and takes no argument, unlike the shared handlers, which
    // are told which font was rebuilt.
    if (KorvaEngine_Font_TextureRebuildCallback* own = font->m_FontTextureRebuildCallback)
        KorvaEngine_Font_TextureRebuildCallback_Invoke(own, TV_METHOD(KorvaEngine.Font + TextureRebuildCallback::Invoke()));
}

// ---- Native owners ----------------------------------------------------------------------

TV_BODY(KorvaEngine_Gradient_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Gradient_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    KorvaEngine_Gradient_Init(self, TV_METHOD(KorvaEngine.Gradient::Init()));
}

// try { Cleanup(); } finally { base.Finalize(); }
TV_BODY(KorvaEngine_Gradient_Finalize)
{
    TV_METHOD_INIT(KorvaEngine_Gradient_Finalize);
    (void)method;
    try
    {
        // C++ has no finally, so the base finaliser is written twice: once in the catch and once
        // after the block. Exactly one of them is reached on either path.
        KorvaEngine_Gradient_Cleanup(self, TV_METHOD(KorvaEngine.Gradient::Cleanup()));
    }
    catch (const TarvicExceptionWrapper&)
    {
        System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
        // Rethrows the same exception once the base finaliser has finished, so a failed cleanup
        // still reaches the caller.
        throw;
    }
    // Kept outside the try: if this call raised inside it, the catch would run the base finaliser
    // a second time.
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
}

TV_BODY(KorvaEngine_AnimationCurve_ctor_KeyframeArray)
{
    TV_METHOD_INIT(KorvaEngine_AnimationCurve_ctor_KeyframeArray);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // The key array goes straight to Init, which does the rest of the construction; neither its
    // length nor null is tested here.
    KorvaEngine_AnimationCurve_Init(self, keys, TV_METHOD(KorvaEngine.AnimationCurve::Init(KorvaEngine.Keyframe[])));
}

TV_BODY(KorvaEngine_AnimationCurve_ctor_0)
{
    TV_METHOD_INIT(KorvaEngine_AnimationCurve_ctor_0);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // The parameterless form shares Init with the constructor above and gives the same result as
    // passing it a null array.
    KorvaEngine_AnimationCurve_Init(self, nullptr, TV_METHOD(KorvaEngine.AnimationCurve::Init(KorvaEngine.Keyframe[])));
}

// try { Cleanup(); } finally { base.Finalize(); }
TV_BODY(KorvaEngine_AnimationCurve_Finalize)
{
    TV_METHOD_INIT(KorvaEngine_AnimationCurve_Finalize);
    (void)method;
    try
    {
        KorvaEngine_AnimationCurve_Cleanup(self, TV_METHOD(KorvaEngine.AnimationCurve::Cleanup()));
    }
    catch (const TarvicExceptionWrapper&)
    {
        System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
        throw;
    }
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
}

TV_BODY(KorvaEngine_Graphics_cctor)
{
    TV_METHOD_INIT(KorvaEngine_Graphics_cctor);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Graphics_StaticFields>(TV_CLASS(KorvaEngine.Graphics));
    // The limit is asked for once, when the static constructor runs, and kept in the static field;
    // later readers get that stored value without another call.
    statics->kMaxDrawMeshInstanceCount =
        KorvaEngine_Graphics_Internal_GetMaxDrawMeshInstanceCount(TV_METHOD(KorvaEngine.Graphics::Internal_GetMaxDrawMeshInstanceCount()));
}
