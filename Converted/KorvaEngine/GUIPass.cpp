// Managed members of the GUI pass: the engine's calls around every OnGUI and
// every window, the skin of the pass, the exit request, textured rectangles
// fitted to their image and the display mask of an OnGUI method.

#include "ApiSupport.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Registration.h"
#include "tarvic-program.h"

namespace
{
void GUIPassCheck(const void* handle)
{
    if (handle == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
}
} // namespace

// ---- GUIUtility --------------------------------------------------------------------------

TV_BODY(KorvaEngine_GUIUtility_cctor)
{
    TV_METHOD_INIT(KorvaEngine_GUIUtility_cctor);
    (void)method;
    auto* statics =
        static_cast<KorvaEngine_GUIUtility_StaticFields*>(tarvic::vm::Class::GetStaticFieldData(TV_CLASS(KorvaEngine.GUIUtility)));
    statics->s_EditorScreenPointOffset = KorvaEngine_Vector2_get_zero(TV_METHOD(KorvaEngine.Vector2::get_zero()));
    statics->s_HasKeyboardFocus = false;
}

TV_BODY(KorvaEngine_GUIUtility_RequireGUIPass)
{
    TV_METHOD_INIT(KorvaEngine_GUIUtility_RequireGUIPass);
    (void)method;
    if (KorvaEngine_GUIUtility_Internal_GetGUIDepth(TV_METHOD(KorvaEngine.GUIUtility::Internal_GetGUIDepth())) > 0)
        return;
    tarvic::vm::Exception::Raise(
        tarvic::vm::Exception::GetArgumentException(nullptr, "GUI functions can only be called from inside OnGUI, during a GUI pass."));
}

TV_BODY(KorvaEngine_GUIUtility_get_DefaultSkin)
{
    TV_METHOD_INIT(KorvaEngine_GUIUtility_get_DefaultSkin);
    (void)method;
    const int32_t mode = tarvic::codegen::StaticFieldsOf<KorvaEngine_GUIUtility_StaticFields>(TV_CLASS(KorvaEngine.GUIUtility))->skinMode;
    return KorvaEngine_GUIUtility_Internal_GetDefaultSkin(mode, TV_METHOD(KorvaEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)));
}

TV_BODY(KorvaEngine_GUIUtility_get_hotControl)
{
    TV_METHOD_INIT(KorvaEngine_GUIUtility_get_hotControl);
    (void)method;
    return KorvaEngine_GUIUtility_Internal_GetHotControl(TV_METHOD(KorvaEngine.GUIUtility::Internal_GetHotControl()));
}

TV_BODY(KorvaEngine_GUIUtility_get_pixelsPerPoint)
{
    TV_METHOD_INIT(KorvaEngine_GUIUtility_get_pixelsPerPoint);
    (void)method;
    return KorvaEngine_GUIUtility_Internal_GetPixelsPerPoint(TV_METHOD(KorvaEngine.GUIUtility::Internal_GetPixelsPerPoint()));
}

TV_BODY(KorvaEngine_GUIUtility_BeginGUI)
{
    TV_METHOD_INIT(KorvaEngine_GUIUtility_BeginGUI);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_GUIUtility_StaticFields>(TV_CLASS(KorvaEngine.GUIUtility));
    statics->skinMode = skinMode;
    statics->passOwnerId = instanceID;
    KorvaEngine_GUI_set_currentSkin(nullptr, TV_METHOD(KorvaEngine.GUI::set_currentSkin(KorvaEngine.GUISkin)));
    statics->exitRequested = false;
    if (useGUILayout != 0)
    {
        KorvaEngine_GUILayoutUtility_SelectLayoutState(
            instanceID, false, TV_METHOD(KorvaEngine.GUILayoutUtility::SelectLayoutState(System.Int32, System.Boolean)));
        KorvaEngine_GUILayoutUtility_BeginLayout(instanceID, TV_METHOD(KorvaEngine.GUILayoutUtility::BeginLayout(System.Int32)));
    }
    KorvaEngine_GUI_set_changed(false, TV_METHOD(KorvaEngine.GUI::set_changed(System.Boolean)));
}

// The native pass ends even when a step before it raised.
TV_BODY(KorvaEngine_GUIUtility_EndGUI)
{
    TV_METHOD_INIT(KorvaEngine_GUIUtility_EndGUI);
    (void)method;
    const TarvicMethodInfo* exitGUI = TV_METHOD(KorvaEngine.GUIUtility::Internal_ExitGUI());
    try
    {
        KorvaEngine_Event* current = KorvaEngine_Event_get_current(TV_METHOD(KorvaEngine.Event::get_current()));
        GUIPassCheck(current);
        const int32_t type = KorvaEngine_Event_get_type(current, TV_METHOD(KorvaEngine.Event::get_type()));
        if (layoutType != 0 && type == 8)
        {
            if (layoutType == 1)
                KorvaEngine_GUILayoutUtility_LayoutRoot(TV_METHOD(KorvaEngine.GUILayoutUtility::LayoutRoot()));
            else if (layoutType == 2)
                KorvaEngine_GUILayoutUtility_LayoutToScreen(TV_METHOD(KorvaEngine.GUILayoutUtility::LayoutToScreen()));
        }
        const int32_t owner =
            tarvic::codegen::StaticFieldsOf<KorvaEngine_GUIUtility_StaticFields>(TV_CLASS(KorvaEngine.GUIUtility))->passOwnerId;
        KorvaEngine_GUILayoutUtility_SelectLayoutState(
            owner, false, TV_METHOD(KorvaEngine.GUILayoutUtility::SelectLayoutState(System.Int32, System.Boolean)));
        KorvaEngine_GUIContent_ReleaseScratch(TV_METHOD(KorvaEngine.GUIContent::ReleaseScratch()));
    }
    catch (...)
    {
        KorvaEngine_GUIUtility_Internal_ExitGUI(exitGUI);
        throw;
    }
    KorvaEngine_GUIUtility_Internal_ExitGUI(exitGUI);
}

TV_BODY(KorvaEngine_GUIUtility_EndGUIFromException)
{
    TV_METHOD_INIT(KorvaEngine_GUIUtility_EndGUIFromException);
    (void)method;
    if (!KorvaEngine_GUIUtility_IsExitRequest(exception, TV_METHOD(KorvaEngine.GUIUtility::IsExitRequest(System.Exception))))
        return false;
    KorvaEngine_GUIUtility_Internal_ExitGUI(TV_METHOD(KorvaEngine.GUIUtility::Internal_ExitGUI()));
    return true;
}

// Exact classes: a subclass of the exit exception is no request.
TV_BODY(KorvaEngine_GUIUtility_IsExitRequest)
{
    TV_METHOD_INIT(KorvaEngine_GUIUtility_IsExitRequest);
    (void)method;
    TarvicClass* wrapper = TV_CLASS(System.Reflection.TargetInvocationException);
    TarvicClass* exit = TV_CLASS(KorvaEngine.GUIPassExitException);
    for (System_Exception* at = exception; at != nullptr; at = at->inner_exception)
    {
        TarvicClass* klass = reinterpret_cast<TarvicObject*>(at)->klass;
        if (klass != wrapper)
            return klass == exit;
        if (at->inner_exception == nullptr)
            return false;
    }
    return false;
}

// ---- GUI ------------------------------------------------------------------------------------

TV_BODY(KorvaEngine_GUI_cctor)
{
    TV_METHOD_INIT(KorvaEngine_GUI_cctor);
    (void)method;
    auto* statics = static_cast<KorvaEngine_GUI_StaticFields*>(tarvic::vm::Class::GetStaticFieldData(TV_CLASS(KorvaEngine.GUI)));
    const TarvicMethodInfo* hash = TV_METHOD(System.String::GetHashCode());
    statics->s_ScrollStepSize = 10.0f;
    statics->s_NextScrollStepTime = System_DateTime_get_Now(TV_METHOD(System.DateTime::get_Now()));
    statics->s_HotTextField = -1;
    statics->s_BoxHash = System_String_GetHashCode(TV_STR("Box"), hash);
    statics->s_RepeatButtonHash = System_String_GetHashCode(TV_STR("repeatButton"), hash);
    statics->s_ToggleHash = System_String_GetHashCode(TV_STR("Toggle"), hash);
    statics->s_ButtonGridHash = System_String_GetHashCode(TV_STR("ButtonGrid"), hash);
    statics->s_SliderHash = System_String_GetHashCode(TV_STR("Slider"), hash);
    statics->s_BeginGroupHash = System_String_GetHashCode(TV_STR("BeginGroup"), hash);
    statics->s_ScrollviewHash = System_String_GetHashCode(TV_STR("scrollView"), hash);
    statics->m_CurrentSkin = nullptr;
    auto* stack = reinterpret_cast<System_Collections_Stack*>(tarvic::vm::Object::New(TV_CLASS(System.Collections.Stack)));
    System_Collections_Stack_ctor_0(stack, TV_METHOD(System.Collections.Stack::.ctor()));
    statics->s_ScrollViewStates = stack;
}

TV_BODY(KorvaEngine_GUI_get_currentSkin)
{
    TV_METHOD_INIT(KorvaEngine_GUI_get_currentSkin);
    (void)method;
    KorvaEngine_GUIUtility_RequireGUIPass(TV_METHOD(KorvaEngine.GUIUtility::RequireGUIPass()));
    return tarvic::codegen::StaticFieldsOf<KorvaEngine_GUI_StaticFields>(TV_CLASS(KorvaEngine.GUI))->m_CurrentSkin;
}

TV_BODY(KorvaEngine_GUI_set_currentSkin)
{
    TV_METHOD_INIT(KorvaEngine_GUI_set_currentSkin);
    (void)method;
    KorvaEngine_GUIUtility_RequireGUIPass(TV_METHOD(KorvaEngine.GUIUtility::RequireGUIPass()));
    KorvaEngine_GUI_ApplySkin(value, TV_METHOD(KorvaEngine.GUI::ApplySkin(KorvaEngine.GUISkin)));
}

// A null or destroyed skin stands for the default skin of the pass's mode.
TV_BODY(KorvaEngine_GUI_ApplySkin)
{
    TV_METHOD_INIT(KorvaEngine_GUI_ApplySkin);
    (void)method;
    if (!KorvaEngine_Object_op_Implicit(reinterpret_cast<KorvaEngine_Object*>(skin),
                                        TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object))))
        skin = KorvaEngine_GUIUtility_get_DefaultSkin(TV_METHOD(KorvaEngine.GUIUtility::get_DefaultSkin()));
    tarvic::codegen::StaticFieldsOf<KorvaEngine_GUI_StaticFields>(TV_CLASS(KorvaEngine.GUI))->m_CurrentSkin = skin;
    GUIPassCheck(skin);
    KorvaEngine_GUISkin_Activate(skin, TV_METHOD(KorvaEngine.GUISkin::Activate()));
}

TV_BODY(KorvaEngine_GUI_get_color)
{
    TV_METHOD_INIT(KorvaEngine_GUI_get_color);
    (void)method;
    KorvaEngine_Color value{};
    KorvaEngine_GUI_INTERNAL_get_color(&value, TV_METHOD(KorvaEngine.GUI::INTERNAL_get_color(KorvaEngine.Color&)));
    return value;
}

TV_BODY(KorvaEngine_GUI_set_color)
{
    TV_METHOD_INIT(KorvaEngine_GUI_set_color);
    (void)method;
    KorvaEngine_GUI_INTERNAL_set_color(&value, TV_METHOD(KorvaEngine.GUI::INTERNAL_set_color(KorvaEngine.Color&)));
}

TV_BODY(KorvaEngine_GUI_DrawTexture_Rect_Texture)
{
    TV_METHOD_INIT(KorvaEngine_GUI_DrawTexture_Rect_Texture);
    (void)method;
    KorvaEngine_GUI_DrawTexture_Rect_Texture_TextureFit_Boolean_Single(
        position, image, 0, true, 0.0f,
        TV_METHOD(
            KorvaEngine.GUI::DrawTexture(KorvaEngine.Rect, KorvaEngine.Texture, KorvaEngine.TextureFit, System.Boolean, System.Single)));
}

TV_BODY(KorvaEngine_GUI_DrawTexture_Rect_Texture_TextureFit)
{
    TV_METHOD_INIT(KorvaEngine_GUI_DrawTexture_Rect_Texture_TextureFit);
    (void)method;
    KorvaEngine_GUI_DrawTexture_Rect_Texture_TextureFit_Boolean_Single(
        position, image, fit, true, 0.0f,
        TV_METHOD(
            KorvaEngine.GUI::DrawTexture(KorvaEngine.Rect, KorvaEngine.Texture, KorvaEngine.TextureFit, System.Boolean, System.Single)));
}

TV_BODY(KorvaEngine_GUI_DrawTexture_Rect_Texture_TextureFit_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_GUI_DrawTexture_Rect_Texture_TextureFit_Boolean);
    (void)method;
    KorvaEngine_GUI_DrawTexture_Rect_Texture_TextureFit_Boolean_Single(
        position, image, fit, alphaBlend, 0.0f,
        TV_METHOD(
            KorvaEngine.GUI::DrawTexture(KorvaEngine.Rect, KorvaEngine.Texture, KorvaEngine.TextureFit, System.Boolean, System.Single)));
}

// An image 0 pixels high with aspect 0 gives an infinite or undefined
// aspect, which goes on as it is.
TV_BODY(KorvaEngine_GUI_DrawTexture_Rect_Texture_TextureFit_Boolean_Single)
{
    TV_METHOD_INIT(KorvaEngine_GUI_DrawTexture_Rect_Texture_TextureFit_Boolean_Single);
    (void)method;
    KorvaEngine_GUIUtility_RequireGUIPass(TV_METHOD(KorvaEngine.GUIUtility::RequireGUIPass()));
    KorvaEngine_Event* current = KorvaEngine_Event_get_current(TV_METHOD(KorvaEngine.Event::get_current()));
    GUIPassCheck(current);
    if (KorvaEngine_Event_get_type(current, TV_METHOD(KorvaEngine.Event::get_type())) != 7)
        return;
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(image), nullptr,
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
    {
        KorvaEngine_DebugLog_LogWarning_Object(reinterpret_cast<System_Object*>(TV_STR("GUI.DrawTexture was given no texture to draw.")),
                                               TV_METHOD(KorvaEngine.DebugLog::LogWarning(System.Object)));
        return;
    }
    if (imageAspect == 0.0f)
    {
        const int32_t width = korva_api::CallVirtual<int32_t>(image, TV_METHOD(KorvaEngine.Texture::get_width()));
        const int32_t height = korva_api::CallVirtual<int32_t>(image, TV_METHOD(KorvaEngine.Texture::get_height()));
        imageAspect = float(width) / float(height);
    }
    KorvaEngine_Material* material = alphaBlend ? KorvaEngine_GUI_get_blendMaterial(TV_METHOD(KorvaEngine.GUI::get_blendMaterial()))
                                                : KorvaEngine_GUI_get_blitMaterial(TV_METHOD(KorvaEngine.GUI::get_blitMaterial()));
    KorvaEngine_InternalDrawTextureArguments arguments{};
    arguments.texture = image;
    arguments.leftBorder = 0;
    arguments.rightBorder = 0;
    arguments.topBorder = 0;
    arguments.bottomBorder = 0;
    arguments.color = KorvaEngine_Color32_op_Implicit_Color(KorvaEngine_GUI_get_color(TV_METHOD(KorvaEngine.GUI::get_color())),
                                                            TV_METHOD(KorvaEngine.Color32::op_Implicit(KorvaEngine.Color)));
    arguments.mat = material;
    KorvaEngine_GUI_FitTextureRects(position, fit, imageAspect, &arguments.screenRect, &arguments.sourceRect,
                                    TV_METHOD(KorvaEngine.GUI::FitTextureRects(KorvaEngine.Rect, KorvaEngine.TextureFit, System.Single,
                                                                               KorvaEngine.Rect&, KorvaEngine.Rect&)));
    KorvaEngine_Graphics_DrawTexture(&arguments, TV_METHOD(KorvaEngine.Graphics::DrawTexture(KorvaEngine.InternalDrawTextureArguments&)));
}

TV_BODY(KorvaEngine_GUI_FitTextureRects)
{
    TV_METHOD_INIT(KorvaEngine_GUI_FitTextureRects);
    (void)method;
    const float destinationAspect = position.m_Width / position.m_Height;
    const KorvaEngine_Rect whole{0.0f, 0.0f, 1.0f, 1.0f};
    switch (fit)
    {
    case 0:
        *screenRect = position;
        *sourceRect = whole;
        return true;
    case 1:
        *screenRect = position;
        if (destinationAspect <= imageAspect)
        {
            const float f = destinationAspect / imageAspect;
            *sourceRect = KorvaEngine_Rect{0.5f - f * 0.5f, 0.0f, f, 1.0f};
        }
        else
        {
            const float f = imageAspect / destinationAspect;
            *sourceRect = KorvaEngine_Rect{0.0f, (1.0f - f) * 0.5f, 1.0f, f};
        }
        return true;
    case 2:
        if (destinationAspect <= imageAspect)
        {
            const float f = destinationAspect / imageAspect;
            *screenRect = KorvaEngine_Rect{position.m_XMin, position.m_YMin + (1.0f - f) * position.m_Height * 0.5f, position.m_Width,
                                           f * position.m_Height};
        }
        else
        {
            const float f = imageAspect / destinationAspect;
            *screenRect = KorvaEngine_Rect{position.m_XMin + (1.0f - f) * position.m_Width * 0.5f, position.m_YMin, f * position.m_Width,
                                           position.m_Height};
        }
        *sourceRect = whole;
        return true;
    default:
        return false;
    }
}

TV_BODY(KorvaEngine_GUI_CallWindowDelegate)
{
    TV_METHOD_INIT(KorvaEngine_GUI_CallWindowDelegate);
    (void)method;
    KorvaEngine_GUILayoutUtility_SelectLayoutState(
        id, true, TV_METHOD(KorvaEngine.GUILayoutUtility::SelectLayoutState(System.Int32, System.Boolean)));
    KorvaEngine_GUISkin* remembered = KorvaEngine_GUI_get_currentSkin(TV_METHOD(KorvaEngine.GUI::get_currentSkin()));
    KorvaEngine_Event* current = KorvaEngine_Event_get_current(TV_METHOD(KorvaEngine.Event::get_current()));
    GUIPassCheck(current);
    const bool layout = KorvaEngine_Event_get_type(current, TV_METHOD(KorvaEngine.Event::get_type())) == 8;
    TarvicArray* constraints = nullptr;
    if (layout)
    {
        if (forceRect != 0)
        {
            constraints = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.GUILayoutConstraint), 2);
            auto** items =
                reinterpret_cast<KorvaEngine_GUILayoutConstraint**>(tarvic::vm::Array::GetElementAddress(constraints, sizeof(void*), 0));
            items[0] = KorvaEngine_GUILayoutConstraint_MakeFixedWidth(
                width, TV_METHOD(KorvaEngine.GUILayoutConstraint::MakeFixedWidth(System.Single)));
            items[1] = KorvaEngine_GUILayoutConstraint_MakeFixedHeight(
                height, TV_METHOD(KorvaEngine.GUILayoutConstraint::MakeFixedHeight(System.Single)));
        }
    }
    else
        style = KorvaEngine_GUIStyle_get_none(TV_METHOD(KorvaEngine.GUIStyle::get_none()));
    KorvaEngine_GUILayoutUtility_BeginWindowLayout(
        id, style, constraints,
        TV_METHOD(KorvaEngine.GUILayoutUtility::BeginWindowLayout(System.Int32, KorvaEngine.GUIStyle, KorvaEngine.GUILayoutConstraint[])));
    KorvaEngine_GUI_set_currentSkin(skin, TV_METHOD(KorvaEngine.GUI::set_currentSkin(KorvaEngine.GUISkin)));
    GUIPassCheck(func);
    KorvaEngine_GUI_WindowFunction_Invoke(func, id, TV_METHOD(KorvaEngine.GUI + WindowFunction::Invoke(System.Int32)));
    if (layout)
        KorvaEngine_GUILayoutUtility_LayoutRoot(TV_METHOD(KorvaEngine.GUILayoutUtility::LayoutRoot()));
    KorvaEngine_GUI_set_currentSkin(remembered, TV_METHOD(KorvaEngine.GUI::set_currentSkin(KorvaEngine.GUISkin)));
}

// ---- The exit request and the display mask ----------------------------------------------------

TV_BODY(KorvaEngine_GUIPassExitException_ctor)
{
    TV_METHOD_INIT(KorvaEngine_GUIPassExitException_ctor);
    (void)method;
    System_Exception_ctor_0(reinterpret_cast<System_Exception*>(self), TV_METHOD(System.Exception::.ctor()));
}

// Instance methods, public or not (52); the first attribute of exactly the
// attribute's class gives the mask.
TV_BODY(KorvaEngine_GUITargetAttribute_GetGUITargetAttrValue)
{
    TV_METHOD_INIT(KorvaEngine_GUITargetAttribute_GetGUITargetAttrValue);
    (void)method;
    GUIPassCheck(klass_);
    System_Reflection_MethodInfo* found = System_Type_GetMethod_String_BindingFlags(
        klass_, methodName, 52, TV_METHOD(System.Type::GetMethod(System.String, System.Reflection.BindingFlags)));
    if (found == nullptr)
        return -1;
    const TarvicCustomAttributesCache* cache = tarvic::vm::Reflection::GetAttributeObjectsFor(reinterpret_cast<TarvicObject*>(found));
    TarvicClass* target = TV_CLASS(KorvaEngine.GUITargetAttribute);
    for (int32_t i = 0; cache != nullptr && i < cache->count; ++i)
    {
        if (cache->attributes[i]->klass == target)
            return reinterpret_cast<KorvaEngine_GUITargetAttribute*>(cache->attributes[i])->targetMask;
    }
    return -1;
}

TV_BODY(KorvaEngine_GUITargetAttribute_ctor)
{
    TV_METHOD_INIT(KorvaEngine_GUITargetAttribute_ctor);
    (void)method;
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
    self->targetMask = targetMask;
}
