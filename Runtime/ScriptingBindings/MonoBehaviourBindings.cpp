// Internal calls of KorvaEngine.MonoBehaviour: delayed invokes, coroutines and
// the GUI-layout flag (every body resolves the behaviour first), and the
// release of a KorvaEngine.Coroutine's record.

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"

// Script calls arrive with managed wrappers, which are turned into native objects before the
// engine is asked. The invoke calls resolve straight to a MonoBehaviour, while the coroutine calls
// resolve to a plain Object and test its instance ID and class before casting down. When that test
// fails, starting a coroutine or stopping one by routine raises an argument exception, but
// stopping by name or stopping all does nothing. A started coroutine goes back to the script as a
// managed object, whose record later returns to the engine through ReleaseCoroutine.
struct KorvaEngine_Coroutine;
struct KorvaEngine_MonoBehaviour;

namespace
{
// A wrapper of the MonoBehaviour class may be bound to another behaviour; only
// a registered script behaviour runs coroutines.
bool IsRegisteredMonoBehaviour(const Object& object)
{
    // An instance ID of 0 means the object is not registered, so it fails even when its class is
    // right. The static_casts to MonoBehaviour below check nothing themselves and rely on this
    // answer.
    return object.GetInstanceID() != 0 && object.IsDerivedFrom(MonoBehaviour::GetClassRecordStatic());
}

// The start calls cast right after this returns, so they count on the raise leaving the call.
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
    // The last argument is the repeat rate, fixed at 0 here, while InvokeRepeating passes the
    // script's own rate to the same function. The name goes on as the managed string itself, not
    // as a converted copy.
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
    // The converted name is a temporary that lives until the end of this statement, so its pointer
    // holds for the call but must not be kept.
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

KorvaEngine_Coroutine* StartCoroutine_Auto_Internal(KorvaEngine_MonoBehaviour* self, System_Object* routine)
{
    ::Object& behaviour = bindings::ResolveNativeObject<::Object>(self);
    // The null check comes before the class check, so a null routine on an unregistered object is
    // reported as null, not as a bad argument.
    RaiseIfNull(routine);
    RequireMonoBehaviourToStart(behaviour);
    // The cast down is valid only because the check above has passed.
    return bindings::AsLayout<KorvaEngine_Coroutine>(
        static_cast<::MonoBehaviour&>(behaviour).StartCoroutineManaged(bindings::AsScriptingObject(routine)));
}

KorvaEngine_Coroutine* StartCoroutine(KorvaEngine_MonoBehaviour* self, System_String* methodName, System_Object* value)
{
    ::Object& behaviour = bindings::ResolveNativeObject<::Object>(self);
    RaiseIfNull(methodName);
    RequireMonoBehaviourToStart(behaviour);
    // The null name has been refused by now, but value is not checked: a null argument goes on to
    // the coroutine.
    const EngineString name = bindings::ToEngineString(methodName);
    return bindings::AsLayout<KorvaEngine_Coroutine>(
        static_cast<::MonoBehaviour&>(behaviour).StartCoroutineByName(name.c_str(), bindings::AsScriptingObject(value)));
}

// No argument checks here; a behaviour of another class has no coroutines.
void StopCoroutine(KorvaEngine_MonoBehaviour* self, System_String* methodName)
{
    ::Object& behaviour = bindings::ResolveNativeObject<::Object>(self);
    // A failed test is skipped silently here, unlike in the two calls that stop by routine.
    if (IsRegisteredMonoBehaviour(behaviour))
        static_cast<::MonoBehaviour&>(behaviour).StopCoroutineByName(bindings::ToEngineString(methodName).c_str());
}

void StopCoroutineViaEnumerator_Auto(KorvaEngine_MonoBehaviour* self, System_Object* routine)
{
    ::Object& behaviour = bindings::ResolveNativeObject<::Object>(self);
    RaiseIfNull(routine);
    RequireMonoBehaviourToStop(behaviour);
    static_cast<::MonoBehaviour&>(behaviour).StopCoroutineByEnumerator(bindings::AsScriptingObject(routine));
}

void StopCoroutine_Auto(KorvaEngine_MonoBehaviour* self, KorvaEngine_Coroutine* routine)
{
    ::Object& behaviour = bindings::ResolveNativeObject<::Object>(self);
    // RecordOrNull gives null for a null wrapper and also for one whose record has been released,
    // so both raise the same null error.
    auto* coroutine = RaiseIfNull(bindings::RecordOrNull<::Coroutine>(routine));
    RequireMonoBehaviourToStop(behaviour);
    static_cast<::MonoBehaviour&>(behaviour).StopCoroutine(coroutine);
}

void StopAllCoroutines(KorvaEngine_MonoBehaviour* self)
{
    ::Object& behaviour = bindings::ResolveNativeObject<::Object>(self);
    if (IsRegisteredMonoBehaviour(behaviour))
        static_cast<::MonoBehaviour&>(behaviour).StopAllCoroutines();
}

int32_t get_useGUILayout(KorvaEngine_MonoBehaviour* self)
{
    return bindings::BooleanResult(bindings::ResolveNativeObject<::MonoBehaviour>(self).GetUseGUILayout());
}

void set_useGUILayout(KorvaEngine_MonoBehaviour* self, int32_t value)
{
    // Any non-zero integer counts as true, so 2 reaches the setter as true.
    bindings::ResolveNativeObject<::MonoBehaviour>(self).SetUseGUILayout(value != 0);
}
} // namespace korva::icalls::KorvaEngine::MonoBehaviour

namespace korva::icalls::KorvaEngine::Coroutine
{
// The managed object's finalizer hands its record back. The object forgets
// the record first, as it may be gone after, so that a second call does
// nothing.
void ReleaseCoroutine(KorvaEngine_Coroutine* self)
{
    ::Coroutine::ReleaseFromManagedObject(bindings::TakeRecord<::Coroutine>(self));
}
} // namespace korva::icalls::KorvaEngine::Coroutine
