// Internal calls of KorvaEngine.MonoBehaviour: delayed invokes, coroutines and
// the GUI-layout flag. Every body resolves the behaviour first.

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"

struct KorvaEngine_Coroutine;
struct KorvaEngine_MonoBehaviour;

namespace
{
// A wrapper of the MonoBehaviour class may be bound to another behaviour; only
// a registered script behaviour runs coroutines.
bool IsRegisteredMonoBehaviour(const Object& object)
{
    return object.GetInstanceID() != 0 && object.IsDerivedFrom(MonoBehaviour::GetClassRecordStatic());
}

void RequireMonoBehaviourToStart(const Object& object)
{
    if (!IsRegisteredMonoBehaviour(object))
        RaiseArgumentException("Coroutines can only be started from a MonoBehaviour");
}

void RequireMonoBehaviourToStop(const Object& object)
{
    if (!IsRegisteredMonoBehaviour(object))
        RaiseArgumentException("Coroutines can only be stopped on a MonoBehaviour");
}
} // namespace

namespace korva::icalls::KorvaEngine::MonoBehaviour
{
void Invoke(KorvaEngine_MonoBehaviour* self, System_String* methodName, float time)
{
    ::MonoBehaviour& behaviour = bindings::ResolveNativeObject<::MonoBehaviour>(self);
    InvokeScriptMethodDelayed(behaviour, reinterpret_cast<ScriptingStringPtr>(methodName), time, 0.0f);
}

// The repeat rate is checked by the scheduling itself.
void InvokeRepeating(KorvaEngine_MonoBehaviour* self, System_String* methodName, float time, float repeatRate)
{
    ::MonoBehaviour& behaviour = bindings::ResolveNativeObject<::MonoBehaviour>(self);
    InvokeScriptMethodDelayed(behaviour, reinterpret_cast<ScriptingStringPtr>(methodName), time, repeatRate);
}

void CancelInvoke(KorvaEngine_MonoBehaviour* self, System_String* methodName)
{
    ::MonoBehaviour& behaviour = bindings::ResolveNativeObject<::MonoBehaviour>(self);
    CancelScriptMethodInvoke(behaviour, bindings::ToEngineString(methodName).c_str());
}

void Internal_CancelInvokeAll(KorvaEngine_MonoBehaviour* self)
{
    CancelAllScriptMethodInvokes(bindings::ResolveNativeObject<::MonoBehaviour>(self));
}

int32_t IsInvoking(KorvaEngine_MonoBehaviour* self, System_String* methodName)
{
    ::MonoBehaviour& behaviour = bindings::ResolveNativeObject<::MonoBehaviour>(self);
    return bindings::BooleanResult(IsInvokingScriptMethod(behaviour, bindings::ToEngineString(methodName).c_str()));
}

int32_t Internal_IsInvokingAll(KorvaEngine_MonoBehaviour* self)
{
    return bindings::BooleanResult(IsInvokingAnyScriptMethod(bindings::ResolveNativeObject<::MonoBehaviour>(self)));
}

// Coroutines are not built yet: the coroutine bodies check their arguments as
// they will then, and afterwards start or stop nothing.

KorvaEngine_Coroutine* StartCoroutine_Auto_Internal(KorvaEngine_MonoBehaviour* self, System_Object* routine)
{
    const ::Object& behaviour = bindings::ResolveNativeObject<::Object>(self);
    RaiseIfNull(routine);
    RequireMonoBehaviourToStart(behaviour);
    return nullptr;
}

KorvaEngine_Coroutine* StartCoroutine(KorvaEngine_MonoBehaviour* self, System_String* methodName, System_Object* value)
{
    (void)value;
    const ::Object& behaviour = bindings::ResolveNativeObject<::Object>(self);
    RaiseIfNull(methodName);
    RequireMonoBehaviourToStart(behaviour);
    return nullptr;
}

void StopCoroutine(KorvaEngine_MonoBehaviour* self, System_String* methodName)
{
    (void)methodName;
    bindings::ResolveNativeObject<::Object>(self);
}

void StopCoroutineViaEnumerator_Auto(KorvaEngine_MonoBehaviour* self, System_Object* routine)
{
    const ::Object& behaviour = bindings::ResolveNativeObject<::Object>(self);
    RaiseIfNull(routine);
    RequireMonoBehaviourToStop(behaviour);
}

void StopCoroutine_Auto(KorvaEngine_MonoBehaviour* self, KorvaEngine_Coroutine* routine)
{
    const ::Object& behaviour = bindings::ResolveNativeObject<::Object>(self);
    const ScriptingObjectPtr handle = bindings::AsScriptingObject(routine);
    RaiseIfNull(handle != nullptr ? bindings::ReadRecordField(handle) : nullptr);
    RequireMonoBehaviourToStop(behaviour);
}

void StopAllCoroutines(KorvaEngine_MonoBehaviour* self)
{
    bindings::ResolveNativeObject<::Object>(self);
}

int32_t get_useGUILayout(KorvaEngine_MonoBehaviour* self)
{
    return bindings::BooleanResult(bindings::ResolveNativeObject<::MonoBehaviour>(self).GetUseGUILayout());
}

void set_useGUILayout(KorvaEngine_MonoBehaviour* self, int32_t value)
{
    bindings::ResolveNativeObject<::MonoBehaviour>(self).SetUseGUILayout(value != 0);
}
} // namespace korva::icalls::KorvaEngine::MonoBehaviour
