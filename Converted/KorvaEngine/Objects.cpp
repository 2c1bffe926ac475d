// Managed members of the object classes that forward to their internal calls.

#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// Passes managed calls on engine objects to lower-level calls, filling in what the shorter
// signatures leave out: a zero, a null name, or a local that receives a result. The constructors
// run the System.Object constructor first and then hand the same instance to the creating call.
// Transform getters give a local's address to the internal call and return the local by value,
// while setters give the address of their own parameter. Two bodies make a decision of their own:
// setting a parent may log a warning first, and the driven-properties notice is sent only when
// there is a listener.
TV_BODY(KorvaEngine_Object_Destroy_Object)
{
    TV_METHOD_INIT(KorvaEngine_Object_Destroy_Object);
    (void)method;
    // The short overload is the two-argument one with 0.0f in the Single slot, so a change to that
    // overload reaches callers of this one too. obj is passed on unchecked.
    KorvaEngine_Object_Destroy_Object_Single(obj, 0.0f, TV_METHOD(KorvaEngine.Object::Destroy(KorvaEngine.Object, System.Single)));
}

TV_BODY(KorvaEngine_MonoBehaviour_CancelInvoke_0)
{
    TV_METHOD_INIT(KorvaEngine_MonoBehaviour_CancelInvoke_0);
    (void)method;
    KorvaEngine_MonoBehaviour_Internal_CancelInvokeAll(self, TV_METHOD(KorvaEngine.MonoBehaviour::Internal_CancelInvokeAll()));
}

TV_BODY(KorvaEngine_MonoBehaviour_IsInvoking_0)
{
    TV_METHOD_INIT(KorvaEngine_MonoBehaviour_IsInvoking_0);
    (void)method;
    // The answer comes straight from the internal call and nothing is cached here, so each query
    // asks again.
    return KorvaEngine_MonoBehaviour_Internal_IsInvokingAll(self, TV_METHOD(KorvaEngine.MonoBehaviour::Internal_IsInvokingAll()));
}

TV_BODY(KorvaEngine_ScriptableObject_ctor)
{
    TV_METHOD_INIT(KorvaEngine_ScriptableObject_ctor);
    (void)method;
    // The base constructor takes a System_Object*, hence the cast. It runs before the internal
    // call receives the instance, keeping the managed order of base first.
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // The object already exists by now: the constructor allocates nothing and passes self as an
    // ordinary argument for the internal call to work on.
    KorvaEngine_ScriptableObject_Internal_CreateScriptableObject(
        self, TV_METHOD(KorvaEngine.ScriptableObject::Internal_CreateScriptableObject(KorvaEngine.ScriptableObject)));
}

TV_BODY(KorvaEngine_GameObject_ctor_0)
{
    TV_METHOD_INIT(KorvaEngine_GameObject_ctor_0);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // nullptr means that no name was given, which is not the same as an empty string. What to do
    // about a missing name is left to the internal call.
    KorvaEngine_GameObject_Internal_CreateGameObject(
        self, nullptr, TV_METHOD(KorvaEngine.GameObject::Internal_CreateGameObject(KorvaEngine.GameObject, System.String)));
}

TV_BODY(KorvaEngine_GameObject_ctor_String)
{
    TV_METHOD_INIT(KorvaEngine_GameObject_ctor_String);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // name is not checked, so constructing with a null name makes exactly the same call as the
    // constructor without parameters.
    KorvaEngine_GameObject_Internal_CreateGameObject(
        self, name, TV_METHOD(KorvaEngine.GameObject::Internal_CreateGameObject(KorvaEngine.GameObject, System.String)));
}

// The transform's values cross by address, as its internal calls take them.

TV_BODY(KorvaEngine_Transform_get_position)
{
    TV_METHOD_INIT(KorvaEngine_Transform_get_position);
    (void)method;
    // The empty braces zero the local, so if the internal call left it unwritten the caller would
    // get (0, 0, 0) and not stale stack contents.
    KorvaEngine_Vector3 value{};
    KorvaEngine_Transform_INTERNAL_get_position(self, &value,
                                                TV_METHOD(KorvaEngine.Transform::INTERNAL_get_position(KorvaEngine.Vector3&)));
    return value;
}

TV_BODY(KorvaEngine_Transform_set_position)
{
    TV_METHOD_INIT(KorvaEngine_Transform_set_position);
    (void)method;
    // The address is that of this body's parameter, so it is good only while the call runs and
    // must not be kept beyond it.
    KorvaEngine_Transform_INTERNAL_set_position(self, &value,
                                                TV_METHOD(KorvaEngine.Transform::INTERNAL_set_position(KorvaEngine.Vector3&)));
}

TV_BODY(KorvaEngine_Transform_get_localPosition)
{
    TV_METHOD_INIT(KorvaEngine_Transform_get_localPosition);
    (void)method;
    // The local position has its own internal call; it is not worked out here from the world
    // position and the parent.
    KorvaEngine_Vector3 value{};
    KorvaEngine_Transform_INTERNAL_get_localPosition(self, &value,
                                                     TV_METHOD(KorvaEngine.Transform::INTERNAL_get_localPosition(KorvaEngine.Vector3&)));
    return value;
}

TV_BODY(KorvaEngine_Transform_set_localPosition)
{
    TV_METHOD_INIT(KorvaEngine_Transform_set_localPosition);
    (void)method;
    KorvaEngine_Transform_INTERNAL_set_localPosition(self, &value,
                                                     TV_METHOD(KorvaEngine.Transform::INTERNAL_set_localPosition(KorvaEngine.Vector3&)));
}

TV_BODY(KorvaEngine_Transform_get_rotation)
{
    TV_METHOD_INIT(KorvaEngine_Transform_get_rotation);
    (void)method;
    // Zeroing gives (0, 0, 0, 0), which is not the identity rotation (0, 0, 0, 1). A usable result
    // therefore depends on the internal call filling in all four components.
    KorvaEngine_Quaternion value{};
    KorvaEngine_Transform_INTERNAL_get_rotation(self, &value,
                                                TV_METHOD(KorvaEngine.Transform::INTERNAL_get_rotation(KorvaEngine.Quaternion&)));
    return value;
}

TV_BODY(KorvaEngine_Transform_set_rotation)
{
    TV_METHOD_INIT(KorvaEngine_Transform_set_rotation);
    (void)method;
    // The quaternion goes through as given; nothing here normalises it.
    KorvaEngine_Transform_INTERNAL_set_rotation(self, &value,
                                                TV_METHOD(KorvaEngine.Transform::INTERNAL_set_rotation(KorvaEngine.Quaternion&)));
}

TV_BODY(KorvaEngine_Transform_get_localRotation)
{
    TV_METHOD_INIT(KorvaEngine_Transform_get_localRotation);
    (void)method;
    KorvaEngine_Quaternion value{};
    KorvaEngine_Transform_INTERNAL_get_localRotation(self, &value,
                                                     TV_METHOD(KorvaEngine.Transform::INTERNAL_get_localRotation(KorvaEngine.Quaternion&)));
    return value;
}

TV_BODY(KorvaEngine_Transform_set_localRotation)
{
    TV_METHOD_INIT(KorvaEngine_Transform_set_localRotation);
    (void)method;
    KorvaEngine_Transform_INTERNAL_set_localRotation(self, &value,
                                                     TV_METHOD(KorvaEngine.Transform::INTERNAL_set_localRotation(KorvaEngine.Quaternion&)));
}

TV_BODY(KorvaEngine_Transform_get_localScale)
{
    TV_METHOD_INIT(KorvaEngine_Transform_get_localScale);
    (void)method;
    // The starting value is a scale of (0, 0, 0), not the neutral (1, 1, 1), so it only serves as
    // storage for the internal call to overwrite.
    KorvaEngine_Vector3 value{};
    KorvaEngine_Transform_INTERNAL_get_localScale(self, &value,
                                                  TV_METHOD(KorvaEngine.Transform::INTERNAL_get_localScale(KorvaEngine.Vector3&)));
    return value;
}

TV_BODY(KorvaEngine_Transform_set_localScale)
{
    TV_METHOD_INIT(KorvaEngine_Transform_set_localScale);
    (void)method;
    KorvaEngine_Transform_INTERNAL_set_localScale(self, &value,
                                                  TV_METHOD(KorvaEngine.Transform::INTERNAL_set_localScale(KorvaEngine.Vector3&)));
}

TV_BODY(KorvaEngine_Transform_get_parent)
{
    TV_METHOD_INIT(KorvaEngine_Transform_get_parent);
    (void)method;
    // Reading has no special case for rect transforms, unlike set_parent below, so no warning is
    // logged here.
    return KorvaEngine_Transform_get_parentInternal(self, TV_METHOD(KorvaEngine.Transform::get_parentInternal()));
}

// A rect transform keeps its world pose here too, which rarely keeps its
// layout; the warning says so, and the reparenting happens anyway.
TV_BODY(KorvaEngine_Transform_set_parent)
{
    TV_METHOD_INIT(KorvaEngine_Transform_set_parent);
    (void)method;
    // The null test must come first because GetClass needs an object to look at. The classes are
    // compared for equality, so an instance of a class derived from RectTransform would not
    // trigger the warning.
    if (self != nullptr && tarvic::vm::Object::GetClass(reinterpret_cast<TarvicObject*>(self)) == TV_CLASS(KorvaEngine.RectTransform))
        KorvaEngine_DebugLog_LogWarning_Object_Object(
            reinterpret_cast<System_Object*>(
                TV_STR("Setting the parent of a RectTransform through the parent property keeps its world pose; call "
                       "SetParent(parent, false) to keep its layout.")),
            reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.DebugLog::LogWarning(System.Object, KorvaEngine.Object)));
    // This runs on both paths, with or without the warning. A null self skips only the warning and
    // still arrives here, and value is passed on without a null check.
    KorvaEngine_Transform_set_parentInternal(self, value, TV_METHOD(KorvaEngine.Transform::set_parentInternal(KorvaEngine.Transform)));
}

TV_BODY(KorvaEngine_RectTransform_SendReapplyDrivenProperties)
{
    TV_METHOD_INIT(KorvaEngine_RectTransform_SendReapplyDrivenProperties);
    (void)method;
    // The listeners sit in a static field, so one delegate serves all rect transforms. It is read
    // once into a local, so the test and the invocation below use the same delegate even if the
    // field changes in between.
    KorvaEngine_RectTransform_DrivenPropertiesHandler* listeners =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_RectTransform_StaticFields>(TV_CLASS(KorvaEngine.RectTransform))
            ->drivenPropertiesListeners;
    // A delegate field with no subscribers is null, and invoking it would fail, so without
    // listeners the notice is simply dropped. Otherwise the listeners receive driven, the
    // transform concerned.
    if (listeners != nullptr)
        KorvaEngine_RectTransform_DrivenPropertiesHandler_Invoke(
            listeners, driven, TV_METHOD(KorvaEngine.RectTransform + DrivenPropertiesHandler::Invoke(KorvaEngine.RectTransform)));
}
