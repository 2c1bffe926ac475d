// Internal calls of KorvaEngine.Component and KorvaEngine.Behaviour.

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"

// Serves the managed Component and Behaviour calls by resolving the wrapper to a native object and
// passing the work to it or to its game object. Lookups, tags and messages go through
// RequireComponentGameObject, which raises when the component is not attached. get_gameObject and
// GetComponentFastPath deal with a missing game object in their own ways. The Behaviour calls work
// on the component itself and need no game object here.
struct KorvaEngine_Behaviour;
struct KorvaEngine_Component;
struct KorvaEngine_GameObject;
struct KorvaEngine_Transform;

namespace
{
// The game object of a component that must have one. The lookups by name and
// the messages have nothing to work on without one, so they raise like the
// transform getter does instead of touching a null game object.
GameObject& RequireComponentGameObject(KorvaEngine_Component* self)
{
    // Resolving the wrapper comes first, so the attachment test runs only on a native component
    // that was found. The reference returned is never null, which lets callers use it without
    // another test.
    GameObject* gameObject = korva::bindings::ResolveNativeObject<Korva::Component>(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseKorvaException("The component is not attached to any game object!");
    return *gameObject;
}
} // namespace

namespace korva::icalls::KorvaEngine::Component
{
KorvaEngine_Transform* get_transform(KorvaEngine_Component* self)
{
    ::GameObject& gameObject = RequireComponentGameObject(self);
    // The first component is always the Transform.
    ::Object* transform = gameObject.GetComponentCount() > 0 ? gameObject.GetComponentAtIndex(0) : nullptr;
    // A game object with no components gives a null transform here instead of an out-of-range read
    // at index 0.
    return bindings::WrapperAs<KorvaEngine_Transform>(transform);
}

KorvaEngine_GameObject* get_gameObject(KorvaEngine_Component* self)
{
    // Being unattached is not an error for this getter: the pointer goes on to WrapperAs even when
    // it is null, where the other lookups would raise.
    return bindings::WrapperAs<KorvaEngine_GameObject>(bindings::ResolveNativeObject<::Korva::Component>(self).GetGameObjectPtr());
}

// The managed caller passes the address one past its result variable: the
// result (null when the component or its game object is missing, before the
// raise) goes into the pointer-sized slot just before it.
KorvaEngine_Component* GetComponentFastPath(KorvaEngine_Component* self, System_Type* type, intptr_t oneFurtherThanResultValue)
{
    // The subtraction works in units of one pointer. On a 64-bit platform an argument of 0x1008
    // therefore gives the slot at 0x1000.
    ScriptingObjectPtr* const slot = reinterpret_cast<ScriptingObjectPtr*>(oneFurtherThanResultValue) - 1;
    ::Korva::Component* component = bindings::ReadOptionalNativeObject<::Korva::Component>(self);
    ::GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
    {
        *slot = nullptr;
        // The slot must be cleared before this raise, because control does not go on to the search
        // below, which dereferences the game object.
        RaiseNullExceptionObject(bindings::AsScriptingObject(self));
    }
    const ScriptingObjectPtr found = FindComponentOfTypeFast(*gameObject, bindings::AsScriptingObject(type));
    *slot = found;
    // The same reference goes out twice, through the slot and as the return value, so the two must
    // not come to differ.
    return bindings::AsLayout<KorvaEngine_Component>(found);
}

KorvaEngine_Component* GetComponent(KorvaEngine_Component* self, System_String* type)
{
    ::GameObject& gameObject = RequireComponentGameObject(self);
    // The converted name lives until the end of this full expression, so the c_str() pointer is
    // valid for the whole lookup but must not be kept beyond it. The message calls below depend on
    // the same rule.
    return bindings::AsLayout<KorvaEngine_Component>(FindComponentByTypeName(gameObject, bindings::ToEngineString(type).c_str()));
}

void GetComponentsForListInternal(KorvaEngine_Component* self, System_Type* searchType, System_Object* resultList)
{
    ::GameObject& gameObject = RequireComponentGameObject(self);
    // Matches go into the caller's list, so nothing is returned. The request covers this one game
    // object without recursion, takes inactive components as well, and does not stop at a single
    // result.
    FindComponentsOfType({.gameObject = &gameObject,
                          .searchType = bindings::AsScriptingObject(searchType),
                          .resultsList = bindings::AsScriptingObject(resultList),
                          .recursive = 0,
                          .singleResult = 0,
                          .includeInactive = 1,
                          .direction = 0,
                          .typedArray = 0});
}

int32_t CompareTag(KorvaEngine_Component* self, System_String* tag)
{
    const ::GameObject& gameObject = RequireComponentGameObject(self);
    // The managed string is converted first and then compared with the object's tag in the
    // engine's own form, so no managed string is made for the tag.
    return bindings::BooleanResult(bindings::TagToStringOrFail(tag) == gameObject.GetTag());
}

void SendMessage(KorvaEngine_Component* self, System_String* methodName, System_Object* value, int32_t options)
{
    ::GameObject& gameObject = RequireComponentGameObject(self);
    SendScriptMessageToGameObject(gameObject, bindings::ToEngineString(methodName).c_str(), bindings::AsScriptingObject(value), options);
}

void SendMessageUpwards(KorvaEngine_Component* self, System_String* methodName, System_Object* value, int32_t options)
{
    ::GameObject& gameObject = RequireComponentGameObject(self);
    // Checks and conversions are the same as in SendMessage; only the engine function that picks
    // the receivers differs, here and in BroadcastMessage.
    SendScriptMessageUpwards(gameObject, bindings::ToEngineString(methodName).c_str(), bindings::AsScriptingObject(value), options);
}

void BroadcastMessage(KorvaEngine_Component* self, System_String* methodName, System_Object* parameter, int32_t options)
{
    ::GameObject& gameObject = RequireComponentGameObject(self);
    BroadcastScriptMessage(gameObject, bindings::ToEngineString(methodName).c_str(), bindings::AsScriptingObject(parameter), options);
}
} // namespace korva::icalls::KorvaEngine::Component

namespace korva::icalls::KorvaEngine::Behaviour
{
int32_t get_enabled(KorvaEngine_Behaviour* self)
{
    return bindings::BooleanResult(bindings::ResolveNativeObject<::Korva::Component>(self).GetEnabled());
}

void set_enabled(KorvaEngine_Behaviour* self, int32_t value)
{
    bindings::ResolveNativeObject<::Korva::Component>(self).SetEnabled(value != 0);
}

int32_t get_isActiveAndEnabled(KorvaEngine_Behaviour* self)
{
    // Reports whether the behaviour is currently added to its manager instead of combining
    // separate flags. The wrapper is resolved as Behaviour, not as Component as in the two calls
    // above, because that state is asked of the Behaviour type.
    return bindings::BooleanResult(bindings::ResolveNativeObject<::Behaviour>(self).IsAddedToManager());
}
} // namespace korva::icalls::KorvaEngine::Behaviour
