// Bodies of the small engine classes: attribute constructors, the empty state
// callbacks, native-handle equality, the float limits and the first address
// of a web request.

#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// Attributes ------------------------------------------------------------------------

TV_BODY(KorvaEngine_PropertyAttribute_ctor)
{
    TV_METHOD_INIT(KorvaEngine_PropertyAttribute_ctor);
    (void)method;
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
}

TV_BODY(KorvaEngine_SpacingAttribute_ctor_0)
{
    TV_METHOD_INIT(KorvaEngine_SpacingAttribute_ctor_0);
    (void)method;
    KorvaEngine_PropertyAttribute_ctor(reinterpret_cast<KorvaEngine_PropertyAttribute*>(self),
                                       TV_METHOD(KorvaEngine.PropertyAttribute::.ctor()));
    self->height = 8.0f;
}

TV_BODY(KorvaEngine_SpacingAttribute_ctor_Single)
{
    TV_METHOD_INIT(KorvaEngine_SpacingAttribute_ctor_Single);
    (void)method;
    KorvaEngine_PropertyAttribute_ctor(reinterpret_cast<KorvaEngine_PropertyAttribute*>(self),
                                       TV_METHOD(KorvaEngine.PropertyAttribute::.ctor()));
    self->height = height;
}

TV_BODY(KorvaEngine_MultilineTextAttribute_ctor)
{
    TV_METHOD_INIT(KorvaEngine_MultilineTextAttribute_ctor);
    (void)method;
    KorvaEngine_PropertyAttribute_ctor(reinterpret_cast<KorvaEngine_PropertyAttribute*>(self),
                                       TV_METHOD(KorvaEngine.PropertyAttribute::.ctor()));
    self->minLines = minLines;
    self->maxLines = maxLines;
}

TV_BODY(KorvaEngine_FieldTooltipAttribute_ctor)
{
    TV_METHOD_INIT(KorvaEngine_FieldTooltipAttribute_ctor);
    (void)method;
    KorvaEngine_PropertyAttribute_ctor(reinterpret_cast<KorvaEngine_PropertyAttribute*>(self),
                                       TV_METHOD(KorvaEngine.PropertyAttribute::.ctor()));
    self->tooltip = tooltip;
}

TV_BODY(KorvaEngine_FieldRangeAttribute_ctor)
{
    TV_METHOD_INIT(KorvaEngine_FieldRangeAttribute_ctor);
    (void)method;
    KorvaEngine_PropertyAttribute_ctor(reinterpret_cast<KorvaEngine_PropertyAttribute*>(self),
                                       TV_METHOD(KorvaEngine.PropertyAttribute::.ctor()));
    self->min = min;
    self->max = max;
}

TV_BODY(KorvaEngine_ReturnTypeRuleAttribute_ctor_Enum)
{
    TV_METHOD_INIT(KorvaEngine_ReturnTypeRuleAttribute_ctor_Enum);
    (void)method;
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
    if (rule == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    const TarvicVirtualInvokeData text =
        tarvic::vm::Object::GetVirtualInvokeData(reinterpret_cast<TarvicObject*>(rule), TV_METHOD(System.Object::ToString()));
    self->m_Rule = tarvic::vm::CallEntry<System_String*>(text.methodPtr, rule, text.method);
}

TV_BODY(KorvaEngine_ReturnTypeRuleAttribute_ctor_String)
{
    TV_METHOD_INIT(KorvaEngine_ReturnTypeRuleAttribute_ctor_String);
    (void)method;
    System_Attribute_ctor(reinterpret_cast<System_Attribute*>(self), TV_METHOD(System.Attribute::.ctor()));
    self->m_Rule = rule;
}

TV_BODY(KorvaEngine_ReturnTypeRuleAttribute_ToString)
{
    (void)method;
    return self->m_Rule;
}

// StateMachineBehaviour: every callback is empty until a script overrides it.

TV_BODY(KorvaEngine_StateMachineBehaviour_OnStateEnter_Animator_AnimatorStateInfo_Int32)
{
    (void)self;
    (void)method;
    (void)animator;
    (void)stateInfo;
    (void)layerIndex;
}

TV_BODY(KorvaEngine_StateMachineBehaviour_OnStateEnter_Animator_AnimatorStateInfo_Int32_AnimatorControllerPlayable)
{
    (void)self;
    (void)method;
    (void)animator;
    (void)stateInfo;
    (void)layerIndex;
    (void)controller;
}

TV_BODY(KorvaEngine_StateMachineBehaviour_OnStateExit_Animator_AnimatorStateInfo_Int32)
{
    (void)self;
    (void)method;
    (void)animator;
    (void)stateInfo;
    (void)layerIndex;
}

TV_BODY(KorvaEngine_StateMachineBehaviour_OnStateExit_Animator_AnimatorStateInfo_Int32_AnimatorControllerPlayable)
{
    (void)self;
    (void)method;
    (void)animator;
    (void)stateInfo;
    (void)layerIndex;
    (void)controller;
}

TV_BODY(KorvaEngine_StateMachineBehaviour_OnStateUpdate_Animator_AnimatorStateInfo_Int32)
{
    (void)self;
    (void)method;
    (void)animator;
    (void)stateInfo;
    (void)layerIndex;
}

TV_BODY(KorvaEngine_StateMachineBehaviour_OnStateUpdate_Animator_AnimatorStateInfo_Int32_AnimatorControllerPlayable)
{
    (void)self;
    (void)method;
    (void)animator;
    (void)stateInfo;
    (void)layerIndex;
    (void)controller;
}

TV_BODY(KorvaEngine_StateMachineBehaviour_OnStateMove_Animator_AnimatorStateInfo_Int32)
{
    (void)self;
    (void)method;
    (void)animator;
    (void)stateInfo;
    (void)layerIndex;
}

TV_BODY(KorvaEngine_StateMachineBehaviour_OnStateMove_Animator_AnimatorStateInfo_Int32_AnimatorControllerPlayable)
{
    (void)self;
    (void)method;
    (void)animator;
    (void)stateInfo;
    (void)layerIndex;
    (void)controller;
}

TV_BODY(KorvaEngine_StateMachineBehaviour_OnStateIK_Animator_AnimatorStateInfo_Int32)
{
    (void)self;
    (void)method;
    (void)animator;
    (void)stateInfo;
    (void)layerIndex;
}

TV_BODY(KorvaEngine_StateMachineBehaviour_OnStateIK_Animator_AnimatorStateInfo_Int32_AnimatorControllerPlayable)
{
    (void)self;
    (void)method;
    (void)animator;
    (void)stateInfo;
    (void)layerIndex;
    (void)controller;
}

TV_BODY(KorvaEngine_StateMachineBehaviour_OnStateMachineEnter_Animator_Int32)
{
    (void)self;
    (void)method;
    (void)animator;
    (void)stateMachinePathHash;
}

TV_BODY(KorvaEngine_StateMachineBehaviour_OnStateMachineEnter_Animator_Int32_AnimatorControllerPlayable)
{
    (void)self;
    (void)method;
    (void)animator;
    (void)stateMachinePathHash;
    (void)controller;
}

TV_BODY(KorvaEngine_StateMachineBehaviour_OnStateMachineExit_Animator_Int32)
{
    (void)self;
    (void)method;
    (void)animator;
    (void)stateMachinePathHash;
}

TV_BODY(KorvaEngine_StateMachineBehaviour_OnStateMachineExit_Animator_Int32_AnimatorControllerPlayable)
{
    (void)self;
    (void)method;
    (void)animator;
    (void)stateMachinePathHash;
    (void)controller;
}

// NativeHandleReference -------------------------------------------------------------

TV_BODY(KorvaEngine_NativeHandleReference_ctor)
{
    TV_METHOD_INIT(KorvaEngine_NativeHandleReference_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

// Both null: equal; one null: equal when the other's handle is zero.
TV_BODY(KorvaEngine_NativeHandleReference_op_Equality)
{
    (void)method;
    if (x == nullptr && y == nullptr)
        return true;
    if (x == nullptr)
        return y->m_Handle == 0;
    if (y == nullptr)
        return x->m_Handle == 0;
    return x->m_Handle == y->m_Handle;
}

TV_BODY(KorvaEngine_NativeHandleReference_op_Inequality)
{
    TV_METHOD_INIT(KorvaEngine_NativeHandleReference_op_Inequality);
    (void)method;
    return !KorvaEngine_NativeHandleReference_op_Equality(
        x, y,
        TV_METHOD(KorvaEngine.NativeHandleReference::op_Equality(KorvaEngine.NativeHandleReference, KorvaEngine.NativeHandleReference)));
}

TV_BODY(KorvaEngine_NativeHandleReference_Equals)
{
    TV_METHOD_INIT(KorvaEngine_NativeHandleReference_Equals);
    (void)method;
    auto* reference = reinterpret_cast<KorvaEngine_NativeHandleReference*>(
        tarvic::vm::Object::IsInst(reinterpret_cast<TarvicObject*>(other), TV_CLASS(KorvaEngine.NativeHandleReference)));
    return KorvaEngine_NativeHandleReference_op_Equality(
        reference, self,
        TV_METHOD(KorvaEngine.NativeHandleReference::op_Equality(KorvaEngine.NativeHandleReference, KorvaEngine.NativeHandleReference)));
}

TV_BODY(KorvaEngine_NativeHandleReference_GetHashCode)
{
    (void)method;
    return static_cast<int32_t>(self->m_Handle);
}

// FloatLimits -----------------------------------------------------------------------

TV_BODY(KorvaEngine_FloatLimits_cctor)
{
    TV_METHOD_INIT(KorvaEngine_FloatLimits_cctor);
    (void)method;
    auto* statics =
        static_cast<KorvaEngine_FloatLimits_StaticFields*>(tarvic::vm::Class::GetStaticFieldData(TV_CLASS(KorvaEngine.FloatLimits)));
    statics->kMinNormal = 1.17549435e-38f;
    System_Threading_Thread_MemoryBarrier(TV_METHOD(System.Threading.Thread::MemoryBarrier()));
    statics->kMinDenormal = 1.4e-45f;
    System_Threading_Thread_MemoryBarrier(TV_METHOD(System.Threading.Thread::MemoryBarrier()));
    statics->IsFlushToZeroEnabled = true;
}

// ObjectStack -----------------------------------------------------------------------

TV_BODY(KorvaEngine_ObjectStack_ctor)
{
    TV_METHOD_INIT(KorvaEngine_ObjectStack_ctor);
    (void)method;
    System_Collections_Stack_ctor_0(reinterpret_cast<System_Collections_Stack*>(self), TV_METHOD(System.Collections.Stack::.ctor()));
}

// UrlUtility ------------------------------------------------------------------------

TV_BODY(KorvaEngine_UrlUtility_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UrlUtility_cctor);
    (void)method;
    auto* statics =
        static_cast<KorvaEngine_UrlUtility_StaticFields*>(tarvic::vm::Class::GetStaticFieldData(TV_CLASS(KorvaEngine.UrlUtility)));
    auto* scheme =
        reinterpret_cast<System_Text_RegularExpressions_Regex*>(tarvic::vm::Object::New(TV_CLASS(System.Text.RegularExpressions.Regex)));
    System_Text_RegularExpressions_Regex_ctor_String(scheme, TV_STR("^[A-Za-z][A-Za-z0-9+.-]*:"),
                                                     TV_METHOD(System.Text.RegularExpressions.Regex::.ctor(System.String)));
    statics->s_Scheme = scheme;
}

// Uri target = new Uri(targetUrl, targetUrl[0] == '/' ? UriKind.Relative : UriKind.RelativeOrAbsolute);
// if (target.IsAbsoluteUri) return targetUrl;
// return new Uri(new Uri(localUrl, UriKind.Absolute), target).AbsoluteUri;
TV_BODY(KorvaEngine_UrlUtility_MakeInitialUrl)
{
    TV_METHOD_INIT(KorvaEngine_UrlUtility_MakeInitialUrl);
    (void)method;
    if (targetUrl == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    const uint16_t first = System_String_get_Item(targetUrl, 0, TV_METHOD(System.String::get_Item(System.Int32)));
    const TarvicMethodInfo* withKind = TV_METHOD(System.Uri::.ctor(System.String, System.UriKind));
    auto* target = reinterpret_cast<System_Uri*>(tarvic::vm::Object::New(TV_CLASS(System.Uri)));
    System_Uri_ctor_String_UriKind(target, targetUrl, first == '/' ? 2 : 0, withKind);
    if (System_Uri_get_IsAbsoluteUri(target, TV_METHOD(System.Uri::get_IsAbsoluteUri())))
        return targetUrl;
    auto* local = reinterpret_cast<System_Uri*>(tarvic::vm::Object::New(TV_CLASS(System.Uri)));
    System_Uri_ctor_String_UriKind(local, localUrl, 1, withKind);
    auto* combined = reinterpret_cast<System_Uri*>(tarvic::vm::Object::New(TV_CLASS(System.Uri)));
    System_Uri_ctor_Uri_Uri(combined, local, target, TV_METHOD(System.Uri::.ctor(System.Uri, System.Uri)));
    return System_Uri_get_AbsoluteUri(combined, TV_METHOD(System.Uri::get_AbsoluteUri()));
}

// RenderTexture ---------------------------------------------------------------------

TV_BODY(KorvaEngine_RenderTexture_get_width)
{
    TV_METHOD_INIT(KorvaEngine_RenderTexture_get_width);
    (void)method;
    return KorvaEngine_RenderTexture_Internal_GetWidth(self,
                                                       TV_METHOD(KorvaEngine.RenderTexture::Internal_GetWidth(KorvaEngine.RenderTexture)));
}

TV_BODY(KorvaEngine_RenderTexture_get_height)
{
    TV_METHOD_INIT(KorvaEngine_RenderTexture_get_height);
    (void)method;
    return KorvaEngine_RenderTexture_Internal_GetHeight(
        self, TV_METHOD(KorvaEngine.RenderTexture::Internal_GetHeight(KorvaEngine.RenderTexture)));
}

// SkeletonBone ----------------------------------------------------------------------

TV_BODY(KorvaEngine_SkeletonBone_get_transformModified)
{
    (void)self;
    (void)method;
    return 0;
}

TV_BODY(KorvaEngine_SkeletonBone_set_transformModified)
{
    (void)self;
    (void)value;
    (void)method;
}
