#pragma once

// The engine side of what managed code asks of engine objects: the managed
// wrapper bound to each engine object, the native objects behind scriptable
// objects, component and object searches by managed type, script messages by
// name to a game object, its ancestors or its descendants, destruction on a
// script's request and the delayed invocations of script behaviours. Main
// thread only; wrappers are bound under the object-creation lock.

#include <cstddef>
#include <cstdint>

#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Strings/EngineString.h"

class GameObject;
class MonoBehaviour;

// ---- Wrappers ----------------------------------------------------------------

// The cached wrapper, else a new one of the class bound to the object's native
// type or its nearest base (script components get theirs from their script);
// null for null or when no class is bound.
ScriptingObjectPtr ScriptingWrapperFor(Object* object);
// A new object of the class, no constructor run, bound to the engine object;
// the wrapper the binding gives, or null.
ScriptingObjectPtr CreateScriptingWrapperForObject(ScriptingClassPtr klass, Object& object);
// The same, then the parameterless constructor, its exception handed back.
ScriptingObjectPtr CreateScriptingWrapperAndConstruct(ScriptingClassPtr klass, Object& object, ScriptingExceptionPtr* exception);
// The object's wrapper when it already has one (the new one stays unbound);
// otherwise binds the new one.
ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object& object);
// 0 for a null wrapper or one without object.
InstanceID GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper);
// Null for 0; else the object (loaded when needed) through ScriptingWrapperFor.
ScriptingObjectPtr GetScriptingWrapperForInstanceID(InstanceID instanceID);

// ---- Scriptable objects --------------------------------------------------------

// Each makes a native MonoBehaviour without game object, binds it, resets it and
// (unless told otherwise) wakes it. The results are the managed instance, null
// when none could be made or when the object did not survive its awake.

// Null for a null type or one without class.
ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType, bool awake);
// Through the scripting manager's script of that class name; errors name the
// class when there is no such script, it has no class or it is not a
// ScriptableObject script.
ScriptingObjectPtr CreateScriptableObjectByName(const char* className);
// The engine side of a ScriptableObject made with new: warns, then gives the
// managed object a native object. Nothing when it has one already.
void CreateNativeObjectForScriptableObject(ScriptingObjectPtr instance);
// The object's reset-to-defaults and reset-and-notify, then, with awake, its
// awake with mode 4.
void ResetAndAwakeScriptObject(Object& object, bool awake = true);

// ---- Component search ----------------------------------------------------------

struct ComponentSearchRequest
{
    GameObject* gameObject = nullptr;
    ScriptingObjectPtr searchType = nullptr;
    // A managed generic list to fill; null when the result is returned.
    ScriptingObjectPtr resultsList = nullptr;
    uint8_t recursive = 0;
    uint8_t singleResult = 0;
    uint8_t includeInactive = 0;
    // 0 children, 1 parents.
    int32_t direction = 0;
    // The returned array's element class is the search type's class, else Component.
    uint8_t typedArray = 0;
};

// The wrapper of the first match (single result), else a new array of the
// matches' wrappers, or null after filling the results list. Raises
// ArgumentException "Type cannot be null." for a null search type.
ScriptingObjectPtr FindComponentsOfType(const ComponentSearchRequest& request);
// The wrappers of every component of this game object in component order, as
// a search of type Component fills a list, written into the room; the number
// written. When the components outnumber the capacity nothing is written and
// their count comes back, so a caller with a little room takes the list road
// for a longer one.
size_t CollectComponentWrappers(const GameObject& gameObject, ScriptingObjectPtr* room, size_t capacity);
// This game object's first component of the type, including inactive ones.
ScriptingObjectPtr FindComponentOfTypeFast(GameObject& gameObject, ScriptingObjectPtr systemType);
// An engine component class of that name first, else the script class of that
// name; the first component of it on this game object, or null.
ScriptingObjectPtr FindComponentByTypeName(GameObject& gameObject, const char* typeName);

// ---- Object search -------------------------------------------------------------

enum FindObjectsMode : int32_t
{
    kFindAllObjects = 0,
    kFindSceneObjectsOnly = 1,
};
// Every live object of the type by ascending instance identifier, without those
// of hide flag 4; scene objects only leaves out objects of files and what is
// not active in the hierarchy, but keeps ScriptableObject instances. Null, with
// an error, for a type that is no engine object type.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, FindObjectsMode mode);

// ---- Messages ------------------------------------------------------------------

// Calls the instance method of that name, with the value when it takes one, on
// every script component of an active game object; true when one had it. A
// receiver that destroys the game object ends the message there. The options
// argument (whether a receiver is required) is not used: a message nobody
// receives is dropped silently.
bool SendScriptMessageToGameObject(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value, int32_t options);
bool SendScriptMessageToGameObject(GameObject& gameObject, const EngineString& methodName, ScriptingObjectPtr value, int32_t options);
// The game object, then its ancestors one by one.
bool SendScriptMessageUpwards(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value, int32_t options);
bool SendScriptMessageUpwards(GameObject& gameObject, const EngineString& methodName, ScriptingObjectPtr value, int32_t options);
// The game object, then every descendant depth-first; the children of each
// game object are taken before anything is sent to them.
bool BroadcastScriptMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value, int32_t options);
bool BroadcastScriptMessage(GameObject& gameObject, const EngineString& methodName, ScriptingObjectPtr value, int32_t options);

// ---- Destruction ---------------------------------------------------------------

// Destroys the object after the delay through the delayed calls; with no delay
// it first disables the behaviour, or the behaviours of the game object and of
// its direct children. Nothing for 0 or an object that does not exist.
void DestroyObjectFromScript(InstanceID instanceID, float delay);
// Destroys at once; assets are never allowed, whatever the argument says.
void DestroyObjectImmediateFromScript(Object* object, bool allowDestroyingAssets);

// ---- Delayed invocations -------------------------------------------------------

// Calls the behaviour's parameterless method of that name after the delay, and
// then every repeat rate seconds unless the rate is 0. Raises KorvaException
// "Invoke repeat rate has to be larger than 0.00001F)" for a repeat rate neither
// above 0.00001 nor exactly 0, registering nothing.
void InvokeScriptMethodDelayed(MonoBehaviour& behaviour, ScriptingStringPtr methodName, float delay, float repeatRate);
void CancelScriptMethodInvoke(MonoBehaviour& behaviour, const char* methodName);
void CancelAllScriptMethodInvokes(MonoBehaviour& behaviour);
bool IsInvokingScriptMethod(MonoBehaviour& behaviour, const char* methodName);
bool IsInvokingAnyScriptMethod(MonoBehaviour& behaviour);
