// Internal calls of KorvaEngine.Animator: its controller and triggers.

#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/Services/Animation.h"

struct KorvaEngine_Animator;
struct KorvaEngine_RuntimeAnimatorController;

namespace
{
// The trigger operations report a parameter that is missing or of another
// type by the animator's own message.
void ReportAnimatorTriggerResult(::Object& animator, int32_t result, System_String* name)
{
    // Success is silent, and the name is converted to an engine string only when there is
    // something to report.
    if (result != kAnimatorParameterSuccess)
        GetAnimationServices().ReportParameterError(animator, result, korva::bindings::ToEngineString(name));
}
} // namespace

namespace korva::icalls::KorvaEngine::Animator
{
// Returns the script-side wrapper of the controller, not the native object.
KorvaEngine_RuntimeAnimatorController* get_runtimeAnimatorController(KorvaEngine_Animator* self)
{
    ::Object& animator = bindings::ResolveNativeObject<::Object>(self);
    return bindings::WrapperAs<KorvaEngine_RuntimeAnimatorController>(GetAnimationServices().GetRuntimeAnimatorController(animator));
}

int32_t StringToHash(System_String* name)
{
    // The managed string is handed over as it is; the cast only changes the pointer's type and
    // makes no engine copy.
    return GetAnimationServices().StringToHash(reinterpret_cast<ScriptingStringPtr>(name));
}

// The trigger is found by the hash of its name. The name itself is passed along only for the error
// report, since a hash alone would not tell the script author which parameter failed.
void SetTriggerString(KorvaEngine_Animator* self, System_String* name)
{
    ::Object& animator = bindings::ResolveNativeObject<::Object>(self);
    AnimationServices& animation = GetAnimationServices();
    ReportAnimatorTriggerResult(animator,
                                animation.SetTrigger(animator, animation.StringToHash(reinterpret_cast<ScriptingStringPtr>(name))), name);
}

void ResetTriggerString(KorvaEngine_Animator* self, System_String* name)
{
    ::Object& animator = bindings::ResolveNativeObject<::Object>(self);
    AnimationServices& animation = GetAnimationServices();
    // ResetTrigger runs first, as an argument of the report, so the call has taken effect or
    // failed before anything is logged.
    ReportAnimatorTriggerResult(animator,
                                animation.ResetTrigger(animator, animation.StringToHash(reinterpret_cast<ScriptingStringPtr>(name))), name);
}
} // namespace korva::icalls::KorvaEngine::Animator
