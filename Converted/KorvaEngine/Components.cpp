// Bodies of the component, game-object and script-behaviour operations that
// supply defaults or route through the owning game object, and of the polled
// yield.

#include "ApiSupport.h"
#include "tarvic-program.h"

namespace
{
// The array lookups below differ only in these three flags. For children they are recursive true
// and upwards false, for parents both are true, and for the object's own components both are
// false. The internal record is handed in because this plain function has no TV_METHOD_INIT of its
// own.
TarvicArray* ComponentArrayOf(KorvaEngine_GameObject* gameObject, System_Type* type, bool recursive, bool includeInactive, bool upwards,
                              const TarvicMethodInfo* internal)
{
    // No result list is passed (the null), and the result is taken from the return value. The cast
    // changes only the C++ type: no element is copied or checked here, so a caller that needs an
    // array of its own element class must convert it, as CastObjectArray does.
    return reinterpret_cast<TarvicArray*>(
        KorvaEngine_GameObject_GetComponentsInternal(gameObject, type, false, recursive, includeInactive, upwards, nullptr, internal));
}
} // namespace

// Component -------------------------------------------------------------------------

TV_BODY(KorvaEngine_Component_GetComponent_Type)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponent_Type);
    (void)method;
    // A component has no lookup of its own here. It asks its game object, so each component on one
    // object gets the same answer for the same type.
    return KorvaEngine_GameObject_GetComponent_Type(
        KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())), type,
        TV_METHOD(KorvaEngine.GameObject::GetComponent(System.Type)));
}

TV_BODY(KorvaEngine_Component_GetComponentInChildren_Type_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponentInChildren_Type_Boolean);
    (void)method;
    // includeInactive is passed on unchanged; the overload below differs only in fixing it to
    // false.
    return KorvaEngine_GameObject_GetComponentInChildren_Type_Boolean(
        KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())), t, includeInactive,
        TV_METHOD(KorvaEngine.GameObject::GetComponentInChildren(System.Type, System.Boolean)));
}

TV_BODY(KorvaEngine_Component_GetComponentInChildren_Type)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponentInChildren_Type);
    (void)method;
    // This calls the game object's two-argument form directly and not the component overload
    // above, so a change made in that overload does not reach this one.
    return KorvaEngine_GameObject_GetComponentInChildren_Type_Boolean(
        KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())), t, false,
        TV_METHOD(KorvaEngine.GameObject::GetComponentInChildren(System.Type, System.Boolean)));
}

TV_BODY(KorvaEngine_Component_GetComponentsInChildren_Type_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponentsInChildren_Type_Boolean);
    (void)method;
    // The literal true asks for the whole subtree and the literal false, after includeInactive,
    // keeps the search downwards. The flags are plain bools in a row, so a swapped pair compiles
    // and searches the wrong way.
    return ComponentArrayOf(KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())), t, true,
                            includeInactive, false,
                            TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean,
                                                                                    System.Boolean, System.Boolean, System.Object)));
}

TV_BODY(KorvaEngine_Component_GetComponentsInChildren_Type)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponentsInChildren_Type);
    (void)method;
    // The two false values mean different things: the first leaves inactive objects out, the
    // second keeps the search downwards.
    return ComponentArrayOf(KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())), t, true, false,
                            false,
                            TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean,
                                                                                    System.Boolean, System.Boolean, System.Object)));
}

TV_BODY(KorvaEngine_Component_GetComponentInParent_Type)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponentInParent_Type);
    (void)method;
    // The single-result parent lookup has no includeInactive argument; that choice exists only in
    // the array form below.
    return KorvaEngine_GameObject_GetComponentInParent(
        KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())), t,
        TV_METHOD(KorvaEngine.GameObject::GetComponentInParent(System.Type)));
}

TV_BODY(KorvaEngine_Component_GetComponentsInParent_Type_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponentsInParent_Type_Boolean);
    (void)method;
    // recursive stays true for parents too. upwards only turns the direction, so clearing
    // recursive here would not give the same request.
    return ComponentArrayOf(KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())), t, true,
                            includeInactive, true,
                            TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean,
                                                                                    System.Boolean, System.Boolean, System.Object)));
}

TV_BODY(KorvaEngine_Component_GetComponentsInParent_Type)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponentsInParent_Type);
    (void)method;
    // Same request as the overload above with includeInactive false.
    return ComponentArrayOf(KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())), t, true, false,
                            true,
                            TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean,
                                                                                    System.Boolean, System.Boolean, System.Object)));
}

TV_BODY(KorvaEngine_Component_GetComponents_Type)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponents_Type);
    (void)method;
    // This is the one lookup with recursive false. includeInactive is true here, unlike the false
    // default of the child and parent forms, so the request does not leave out components for
    // being inactive.
    return ComponentArrayOf(KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())), type, false,
                            true, false,
                            TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean,
                                                                                    System.Boolean, System.Boolean, System.Object)));
}

TV_BODY(KorvaEngine_Component_GetComponents_Type_Object)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponents_Type_Object);
    (void)method;
    // This form returns nothing: what it finds is delivered through the results object the caller
    // supplies. It also calls the component's own internal lookup, where the array form first
    // fetches the game object.
    KorvaEngine_Component_GetComponentsForListInternal(
        self, type, results, TV_METHOD(KorvaEngine.Component::GetComponentsForListInternal(System.Type, System.Object)));
}

TV_BODY(KorvaEngine_Component_get_tag)
{
    TV_METHOD_INIT(KorvaEngine_Component_get_tag);
    (void)method;
    // The tag belongs to the game object, not to the component, so two components on one object
    // read the same tag.
    return KorvaEngine_GameObject_get_tag(KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())),
                                          TV_METHOD(KorvaEngine.GameObject::get_tag()));
}

TV_BODY(KorvaEngine_Component_set_tag)
{
    TV_METHOD_INIT(KorvaEngine_Component_set_tag);
    (void)method;
    // Setting the tag through one component therefore changes it for each other component of that
    // object.
    KorvaEngine_GameObject_set_tag(KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())), value,
                                   TV_METHOD(KorvaEngine.GameObject::set_tag(System.String)));
}

// The message overloads: value null and options 0 unless given.

TV_BODY(KorvaEngine_Component_SendMessageUpwards_String_Object)
{
    TV_METHOD_INIT(KorvaEngine_Component_SendMessageUpwards_String_Object);
    (void)method;
    // The short overloads call the full one directly and not each other, so each states both
    // defaults itself and a changed default has to be edited in each of them.
    KorvaEngine_Component_SendMessageUpwards_String_Object_SendMessageOptions(
        self, methodName, value, 0,
        TV_METHOD(KorvaEngine.Component::SendMessageUpwards(System.String, System.Object, KorvaEngine.SendMessageOptions)));
}

TV_BODY(KorvaEngine_Component_SendMessageUpwards_String)
{
    TV_METHOD_INIT(KorvaEngine_Component_SendMessageUpwards_String);
    (void)method;
    // The receiver cannot tell this from the overload above called with a null value, as both pass
    // the same arguments.
    KorvaEngine_Component_SendMessageUpwards_String_Object_SendMessageOptions(
        self, methodName, nullptr, 0,
        TV_METHOD(KorvaEngine.Component::SendMessageUpwards(System.String, System.Object, KorvaEngine.SendMessageOptions)));
}

// This overload keeps an options argument apart from the value. With only the String and Object
// form, C# would box the options and send them as the message's value.
TV_BODY(KorvaEngine_Component_SendMessageUpwards_String_SendMessageOptions)
{
    TV_METHOD_INIT(KorvaEngine_Component_SendMessageUpwards_String_SendMessageOptions);
    (void)method;
    KorvaEngine_Component_SendMessageUpwards_String_Object_SendMessageOptions(
        self, methodName, nullptr, options,
        TV_METHOD(KorvaEngine.Component::SendMessageUpwards(System.String, System.Object, KorvaEngine.SendMessageOptions)));
}

TV_BODY(KorvaEngine_Component_SendMessage_String_Object)
{
    TV_METHOD_INIT(KorvaEngine_Component_SendMessage_String_Object);
    (void)method;
    // Same defaults as for SendMessageUpwards, but each family ends in its own full overload, so
    // the defaults of one can change without the others.
    KorvaEngine_Component_SendMessage_String_Object_SendMessageOptions(
        self, methodName, value, 0,
        TV_METHOD(KorvaEngine.Component::SendMessage(System.String, System.Object, KorvaEngine.SendMessageOptions)));
}

TV_BODY(KorvaEngine_Component_SendMessage_String)
{
    TV_METHOD_INIT(KorvaEngine_Component_SendMessage_String);
    (void)method;
    KorvaEngine_Component_SendMessage_String_Object_SendMessageOptions(
        self, methodName, nullptr, 0,
        TV_METHOD(KorvaEngine.Component::SendMessage(System.String, System.Object, KorvaEngine.SendMessageOptions)));
}

TV_BODY(KorvaEngine_Component_SendMessage_String_SendMessageOptions)
{
    TV_METHOD_INIT(KorvaEngine_Component_SendMessage_String_SendMessageOptions);
    (void)method;
    // The value is fixed to null here; a caller that needs both a value and options has to use the
    // full overload.
    KorvaEngine_Component_SendMessage_String_Object_SendMessageOptions(
        self, methodName, nullptr, options,
        TV_METHOD(KorvaEngine.Component::SendMessage(System.String, System.Object, KorvaEngine.SendMessageOptions)));
}

TV_BODY(KorvaEngine_Component_BroadcastMessage_String_Object)
{
    TV_METHOD_INIT(KorvaEngine_Component_BroadcastMessage_String_Object);
    (void)method;
    // parameter takes the place that value has in the other two families, and it may be null.
    KorvaEngine_Component_BroadcastMessage_String_Object_SendMessageOptions(
        self, methodName, parameter, 0,
        TV_METHOD(KorvaEngine.Component::BroadcastMessage(System.String, System.Object, KorvaEngine.SendMessageOptions)));
}

TV_BODY(KorvaEngine_Component_BroadcastMessage_String)
{
    TV_METHOD_INIT(KorvaEngine_Component_BroadcastMessage_String);
    (void)method;
    KorvaEngine_Component_BroadcastMessage_String_Object_SendMessageOptions(
        self, methodName, nullptr, 0,
        TV_METHOD(KorvaEngine.Component::BroadcastMessage(System.String, System.Object, KorvaEngine.SendMessageOptions)));
}

TV_BODY(KorvaEngine_Component_BroadcastMessage_String_SendMessageOptions)
{
    TV_METHOD_INIT(KorvaEngine_Component_BroadcastMessage_String_SendMessageOptions);
    (void)method;
    // options comes last in the full overload, after the null that fills the value's place.
    KorvaEngine_Component_BroadcastMessage_String_Object_SendMessageOptions(
        self, methodName, nullptr, options,
        TV_METHOD(KorvaEngine.Component::BroadcastMessage(System.String, System.Object, KorvaEngine.SendMessageOptions)));
}

// GameObject, MonoBehaviour ---------------------------------------------------------

TV_BODY(KorvaEngine_GameObject_AddComponent_Type)
{
    TV_METHOD_INIT(KorvaEngine_GameObject_AddComponent_Type);
    (void)method;
    // The type is not checked here, neither for null nor for being a component class; it reaches
    // the internal call as given, and that call's result is returned unchanged.
    return KorvaEngine_GameObject_Internal_AddComponentWithType(
        self, componentType, TV_METHOD(KorvaEngine.GameObject::Internal_AddComponentWithType(System.Type)));
}

TV_BODY(KorvaEngine_MonoBehaviour_StartCoroutine_IEnumerator)
{
    TV_METHOD_INIT(KorvaEngine_MonoBehaviour_StartCoroutine_IEnumerator);
    (void)method;
    // The coroutine handle is returned to the caller, who can stop the routine with it through the
    // Coroutine overload of StopCoroutine, or with the enumerator through the IEnumerator
    // overload.
    return KorvaEngine_MonoBehaviour_StartCoroutine_Auto_Internal(
        self, routine, TV_METHOD(KorvaEngine.MonoBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)));
}

TV_BODY(KorvaEngine_MonoBehaviour_StartCoroutine_Auto)
{
    TV_METHOD_INIT(KorvaEngine_MonoBehaviour_StartCoroutine_Auto);
    (void)method;
    // This makes the same call as the entry above without going through it, so the two have to be
    // changed together to stay alike.
    return KorvaEngine_MonoBehaviour_StartCoroutine_Auto_Internal(
        self, routine, TV_METHOD(KorvaEngine.MonoBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)));
}

TV_BODY(KorvaEngine_MonoBehaviour_StartCoroutine_String)
{
    TV_METHOD_INIT(KorvaEngine_MonoBehaviour_StartCoroutine_String);
    (void)method;
    // Starting by name goes through the two-argument overload with a null value, not through the
    // enumerator path above.
    return KorvaEngine_MonoBehaviour_StartCoroutine_String_Object(
        self, methodName, nullptr, TV_METHOD(KorvaEngine.MonoBehaviour::StartCoroutine(System.String, System.Object)));
}

TV_BODY(KorvaEngine_MonoBehaviour_StopCoroutine_IEnumerator)
{
    TV_METHOD_INIT(KorvaEngine_MonoBehaviour_StopCoroutine_IEnumerator);
    (void)method;
    // Here routine is the enumerator, while in the next method the same name means the Coroutine
    // handle. The types choose the overload, and each has its own internal call.
    KorvaEngine_MonoBehaviour_StopCoroutineViaEnumerator_Auto(
        self, routine, TV_METHOD(KorvaEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)));
}

TV_BODY(KorvaEngine_MonoBehaviour_StopCoroutine_Coroutine)
{
    TV_METHOD_INIT(KorvaEngine_MonoBehaviour_StopCoroutine_Coroutine);
    (void)method;
    KorvaEngine_MonoBehaviour_StopCoroutine_Auto(self, routine,
                                                 TV_METHOD(KorvaEngine.MonoBehaviour::StopCoroutine_Auto(KorvaEngine.Coroutine)));
}

TV_BODY(KorvaEngine_MonoBehaviour_print)
{
    TV_METHOD_INIT(KorvaEngine_MonoBehaviour_print);
    (void)method;
    // The message goes on as an object, without being turned into a string here, so a null or a
    // boxed number reaches the log call as it is.
    KorvaEngine_DebugLog_Log(message, TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

// ScriptedYield ------------------------------------------------------------

TV_BODY(KorvaEngine_ScriptedYield_ctor)
{
    TV_METHOD_INIT(KorvaEngine_ScriptedYield_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

TV_BODY(KorvaEngine_ScriptedYield_get_Current)
{
    (void)self;
    (void)method;
    // Current has no value to hand over at any step. The wait is expressed by MoveNext alone, and
    // whoever drives the enumerator gets null each time.
    return nullptr;
}

TV_BODY(KorvaEngine_ScriptedYield_MoveNext)
{
    TV_METHOD_INIT(KorvaEngine_ScriptedYield_MoveNext);
    (void)method;
    // The call is virtual because the condition belongs to the derived class. It is asked again at
    // each step and no answer is kept: if stillWaiting gives true, true, false, MoveNext returns
    // true twice and then false, which ends the wait. The property should therefore be cheap and
    // able to stand repeated calls.
    return korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.ScriptedYield::get_stillWaiting()));
}

// MoveNext keeps no position, so there is nothing to rewind. A derived class that stores
// something, such as a start time, has to reset it itself.
TV_BODY(KorvaEngine_ScriptedYield_Reset)
{
    (void)self;
    (void)method;
}
