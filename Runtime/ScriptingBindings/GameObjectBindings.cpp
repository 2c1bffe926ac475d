// Internal calls of KorvaEngine.GameObject: creation, layer, activation, tags,
// messages and component lookup.

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Tags/TagManager.h"

// Each call here turns managed arguments into native ones, runs an engine operation and converts
// the result back. Most methods that take an existing wrapper start with ResolveNativeObject;
// GetComponentFastPath reads the native object optionally because it has a result slot to fill
// before raising. Booleans cross the boundary as int32_t, where any non-zero input counts as true.
// The general component searches all go through FindComponentsOfType and differ only in the
// request they fill in, while the fast path and the collecting call use lookups of their own.
struct KorvaEngine_Component;
struct KorvaEngine_GameObject;
struct KorvaEngine_Transform;
struct System_Array;
struct TarvicArray;

namespace
{
// The source lines the tag setter's log entries carry.
constexpr int32_t kTagNullLogLine = 340;
constexpr int32_t kTagUndefinedLogLine = 346;
} // namespace

namespace korva::icalls::KorvaEngine::GameObject
{
void Internal_CreateGameObject(KorvaEngine_GameObject* mono, System_String* name)
{
    ::GameObject* gameObject = nullptr;
    // A null name is passed on as nullptr and an empty one as a pointer to an empty string, so
    // CreateGameObjectWithName can tell the two apart.
    if (bindings::IsNullString(name))
        gameObject = CreateGameObjectWithName(nullptr);
    else
        gameObject = CreateGameObjectWithName(bindings::ToEngineString(name).c_str());
    // The wrapper can be connected only once the native object exists. When creation gives null,
    // this call leaves the wrapper as it came in.
    if (gameObject != nullptr)
        ConnectScriptingWrapperToObject(bindings::AsScriptingObject(mono), *gameObject);
}

KorvaEngine_Transform* get_transform(KorvaEngine_GameObject* self)
{
    ::GameObject& gameObject = bindings::ResolveNativeObject<::GameObject>(self);
    // The first component is always the Transform.
    ::Object* transform = gameObject.GetComponentCount() > 0 ? gameObject.GetComponentAtIndex(0) : nullptr;
    // With no components the wrapper is asked for a null object. Nothing here checks the type of
    // component 0, so code that reorders components has to keep the Transform in front.
    return bindings::WrapperAs<KorvaEngine_Transform>(transform);
}

int32_t get_layer(KorvaEngine_GameObject* self)
{
    return static_cast<int32_t>(bindings::ResolveNativeObject<::GameObject>(self).GetLayer());
}

void set_layer(KorvaEngine_GameObject* self, int32_t value)
{
    // The cast keeps the bits: 5 stays 5, while -1 reaches SetLayer as 4294967295.
    bindings::ResolveNativeObject<::GameObject>(self).SetLayer(static_cast<uint32_t>(value));
}

void SetActive(KorvaEngine_GameObject* self, int32_t value)
{
    bindings::ResolveNativeObject<::GameObject>(self).SetActive(value != 0);
}

int32_t get_activeSelf(KorvaEngine_GameObject* self)
{
    return bindings::BooleanResult(bindings::ResolveNativeObject<::GameObject>(self).IsSelfActive());
}

int32_t get_activeInHierarchy(KorvaEngine_GameObject* self)
{
    return bindings::BooleanResult(bindings::ResolveNativeObject<::GameObject>(self).IsActiveInHierarchy());
}

System_String* get_tag(KorvaEngine_GameObject* self)
{
    const ::GameObject& gameObject = bindings::ResolveNativeObject<::GameObject>(self);
    const TagManager* tags = GetTagManagerPtr();
    // A missing tag manager yields an empty name, so it ends in the same exception as a tag number
    // without a name.
    const EngineString name = tags != nullptr ? tags->TagToString(gameObject.GetTag()) : EngineString();
    if (name.empty())
        RaiseKorvaException("GameObject has undefined tag!");
    return bindings::NewManagedString(name);
}

// Misspelt tags are logged, not raised: the tag stays as it was.
void set_tag(KorvaEngine_GameObject* self, System_String* value)
{
    ::GameObject& gameObject = bindings::ResolveNativeObject<::GameObject>(self);
    // Null is tested before the conversion so that a null name and an undefined one get different
    // messages. Both entries carry the instance ID, which ties them to this game object.
    if (bindings::IsNullString(value))
    {
        LogMessage("Tag: tag name is null.", 0, "", kTagNullLogLine, kLogModeError, gameObject.GetInstanceID());
        return;
    }
    const EngineString name = bindings::ToEngineString(value);
    const int32_t tag = bindings::TagNumberOf(name);
    // The test has to come before the cast to uint16_t below: -1 would turn into 65535 there and
    // be stored as if it were a real tag.
    if (tag == -1)
    {
        LogMessage(Format("Tag: %s is not defined.", name.c_str()), 0, "", kTagUndefinedLogLine, kLogModeError, gameObject.GetInstanceID());
        return;
    }
    gameObject.SetTag(static_cast<uint16_t>(tag));
}

TarvicArray* FindGameObjectsWithTag(System_String* tag)
{
    // The name is resolved to its number once, before the walk, so each node costs an integer
    // comparison and not a string one.
    const uint32_t number = bindings::TagToStringOrFail(tag);
    dynamic_array<::Object*> found(MemLabel::TempAlloc);
    if (ActiveGameObjectLists* lists = GetActiveGameObjectLists())
    {
        // The list is circular and lists->tagged is its head, not an entry. With two objects the
        // walk goes head, A, B and stops on meeting the head again; an empty list whose head
        // points to itself stops at once. The null test also ends the walk on a head that was
        // never linked.
        for (ActiveGameObjectNode* node = lists->tagged.next; node != nullptr && node != &lists->tagged; node = node->next)
        {
            if (node->owner != nullptr && node->owner->GetTag() == number)
                found.push_back(node->owner);
        }
    }
    const ScriptingManager* manager = GetScriptingManager();
    // The array is typed by the scripting class registered for the native GameObject. Without a
    // scripting manager the element class is null and is passed on like that.
    ScriptingClassPtr elementClass =
        manager != nullptr ? manager->FindScriptingClassForNativeType(::GameObject::GetClassRecordStatic()) : nullptr;
    // The managed array has to be built before returning, because found holds its pointers in
    // temporary storage that ends with this function. No match still makes the call, with size 0.
    return bindings::NewObjectArray(elementClass, found.data(), found.size());
}

void SendMessage(KorvaEngine_GameObject* self, System_String* methodName, System_Object* value, int32_t options)
{
    ::GameObject& gameObject = bindings::ResolveNativeObject<::GameObject>(self);
    // The converted method name is a temporary that lives until this call returns, so its c_str()
    // pointer must not be kept beyond it.
    SendScriptMessageToGameObject(gameObject, bindings::ToEngineString(methodName).c_str(), bindings::AsScriptingObject(value), options);
}

KorvaEngine_Component* Internal_AddComponentWithType(KorvaEngine_GameObject* self, System_Type* componentType)
{
    ::GameObject& gameObject = bindings::ResolveNativeObject<::GameObject>(self);
    return reinterpret_cast<KorvaEngine_Component*>(AddComponentFromScript(&gameObject, reinterpret_cast<ScriptingObject*>(componentType)));
}

KorvaEngine_Component* GetComponent(KorvaEngine_GameObject* self, System_Type* type)
{
    ::GameObject& gameObject = bindings::ResolveNativeObject<::GameObject>(self);
    // Only this object is searched: recursive is left out of the request, unlike in the child and
    // parent lookups. Inactive objects are included, so a component is found on a deactivated
    // object too.
    return bindings::AsLayout<KorvaEngine_Component>(FindComponentsOfType({.gameObject = &gameObject,
                                                                           .searchType = bindings::AsScriptingObject(type),
                                                                           .singleResult = 1,
                                                                           .includeInactive = 1,
                                                                           .direction = 0,
                                                                           .typedArray = 1}));
}

// The managed caller passes the address one past its result variable: the
// result (null when the game object is gone, before the raise) goes into the
// pointer-sized slot just before it.
KorvaEngine_Component* GetComponentFastPath(KorvaEngine_GameObject* self, System_Type* type, intptr_t oneFurtherThanResultValue)
{
    // The subtraction is in units of a pointer, not bytes: with 8-byte pointers an argument of
    // 0x1008 gives the slot 0x1000.
    ScriptingObjectPtr* const slot = reinterpret_cast<ScriptingObjectPtr*>(oneFurtherThanResultValue) - 1;
    ::GameObject* gameObject = bindings::ReadOptionalNativeObject<::GameObject>(self);
    if (gameObject == nullptr)
    {
        *slot = nullptr;
        // The slot is cleared first because nothing after the raise runs; the lookup below
        // dereferences gameObject and relies on that.
        RaiseNullExceptionObject(bindings::AsScriptingObject(self));
    }
    // The result travels twice, through the slot and as the return value, and both must stay the
    // same reference.
    const ScriptingObjectPtr found = FindComponentOfTypeFast(*gameObject, bindings::AsScriptingObject(type));
    *slot = found;
    return bindings::AsLayout<KorvaEngine_Component>(found);
}

KorvaEngine_Component* GetComponentInChildren(KorvaEngine_GameObject* self, System_Type* type, int32_t includeInactive)
{
    ::GameObject& gameObject = bindings::ResolveNativeObject<::GameObject>(self);
    // The flag is compared with 0 before it is narrowed: a plain cast to uint8_t would turn 256
    // into 0 and lose a true value.
    return bindings::AsLayout<KorvaEngine_Component>(FindComponentsOfType({.gameObject = &gameObject,
                                                                           .searchType = bindings::AsScriptingObject(type),
                                                                           .recursive = 1,
                                                                           .singleResult = 1,
                                                                           .includeInactive = static_cast<uint8_t>(includeInactive != 0),
                                                                           .direction = 0,
                                                                           .typedArray = 1}));
}

KorvaEngine_Component* GetComponentInParent(KorvaEngine_GameObject* self, System_Type* type)
{
    ::GameObject& gameObject = bindings::ResolveNativeObject<::GameObject>(self);
    // Direction 1 is what sets this apart from the child search, which passes 0; both are
    // recursive. Inactive objects are left out here, and the caller has no flag to change that.
    return bindings::AsLayout<KorvaEngine_Component>(FindComponentsOfType({.gameObject = &gameObject,
                                                                           .searchType = bindings::AsScriptingObject(type),
                                                                           .recursive = 1,
                                                                           .singleResult = 1,
                                                                           .includeInactive = 0,
                                                                           .direction = 1,
                                                                           .typedArray = 1}));
}

// Without a results list the found components come back as an array; with one
// the list holds them and the result is null.
System_Array* GetComponentsInternal(KorvaEngine_GameObject* self, System_Type* type, int32_t useSearchTypeAsArrayReturnType,
                                    int32_t recursive, int32_t includeInactive, int32_t reverse, System_Object* resultList)
{
    ::GameObject& gameObject = bindings::ResolveNativeObject<::GameObject>(self);
    const ScriptingObjectPtr list = bindings::AsScriptingObject(resultList);
    // This is the general form of the lookups above, with singleResult 0 so that every match is
    // gathered. A non-zero reverse gives direction 1, the value GetComponentInParent uses, so
    // together with recursive it searches towards the parents.
    const ScriptingObjectPtr found = FindComponentsOfType({.gameObject = &gameObject,
                                                           .searchType = bindings::AsScriptingObject(type),
                                                           .resultsList = list,
                                                           .recursive = static_cast<uint8_t>(recursive != 0),
                                                           .singleResult = 0,
                                                           .includeInactive = static_cast<uint8_t>(includeInactive != 0),
                                                           .direction = reverse != 0 ? 1 : 0,
                                                           .typedArray = static_cast<uint8_t>(useSearchTypeAsArrayReturnType != 0)});
    return list != nullptr ? nullptr : bindings::AsLayout<System_Array>(found);
}

// The dispatch of UI events asks for its handlers among these without a list.
int32_t Internal_CollectComponents(KorvaEngine_GameObject* self, intptr_t room, int32_t capacity)
{
    ::GameObject& gameObject = bindings::ResolveNativeObject<::GameObject>(self);
    // The argument room is the address of a caller-owned buffer with space for capacity object
    // pointers. A zero or negative capacity becomes 0, since converting -1 straight to size_t
    // would give the largest possible size and remove the limit.
    const size_t count =
        CollectComponentWrappers(gameObject, reinterpret_cast<ScriptingObjectPtr*>(room), capacity > 0 ? size_t(capacity) : 0);
    return static_cast<int32_t>(count);
}
} // namespace korva::icalls::KorvaEngine::GameObject
