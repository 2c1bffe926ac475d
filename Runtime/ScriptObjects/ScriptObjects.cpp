/*
 * Carries out what scripts ask of engine objects: creating scriptable objects, finding components
 * and objects, sending messages, destroying, and invoking methods after a delay. A component
 * search first classifies the requested type, then walks game objects with that classification and
 * turns the matches into managed wrappers. Two caches speed this up, a per-thread last
 * classification and a process-wide table of interface answers, both keyed by the manager's table
 * stamp. Messages, waking and disabling can run script code that destroys objects, so those paths
 * keep instance identifiers and look objects up again afterwards.
 */
#include "Runtime/ScriptObjects/ScriptObjects.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/ScopedAllocation.h"
#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/LazyScriptMethodCache.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// ---- Script objects ----------------------------------------------------------

// A native MonoBehaviour without game object, with a new instance identifier;
// null while the class is not registered.
MonoBehaviour* NewScriptObjectCarrier()
{
    Object* object = CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
    return static_cast<MonoBehaviour*>(object);
}

// Resets and wakes the carrier; its managed instance, or null when a script
// method it ran destroyed it (the carrier is gone then).
ScriptingObjectPtr ResetAndAwakeCarrier(MonoBehaviour& behaviour, bool awake)
{
    // Taken before any script method runs, because afterwards the reference may point to a
    // destroyed object that must not be read.
    const InstanceID instanceID = behaviour.GetInstanceID();
    ResetAndAwakeScriptObject(behaviour, awake);
    // Compares addresses only, so nothing is read through the reference until the lookup has
    // confirmed that the carrier is still there.
    if (Object::IDToPointer(instanceID) != &behaviour)
        return nullptr;
    return behaviour.GetInstance();
}

// ---- Component search --------------------------------------------------------

enum ComponentSearchKind : int32_t
{
    // Decided by the type index alone, which makes it the cheapest kind; classification prefers it
    // over the other two.
    kComponentSearchNativeType = 0,
    kComponentSearchScriptClass = 1,
    kComponentSearchInterface = 2,
};

// The result of one classification, passed through the whole walk so that the type is not examined
// again for each component.
struct ComponentSearchType
{
    // The default also covers a null class, and ComponentMatchesSearch answers false for that
    // combination.
    ComponentSearchKind kind = kComponentSearchScriptClass;
    ScriptingClassPtr klass = nullptr;
    // Kind 0: the native class whose range matches.
    const ClassRecord* nativeType = nullptr;
    // The manager the answers came from and its tables' stamp; null when none.
    const ScriptingManager* manager = nullptr;
    // Has meaning only beside a non-null manager; together they tie a remembered interface answer
    // to one state of the tables.
    uint32_t tablesStamp = 0;
};

// The last classification made on this thread: dispatch and layout search
// one game object after another for the same type, and the native type of a
// class changes only with the manager's tables, whose stamp is part of the key.
struct LastComponentSearchType
{
    // Starts as null and is compared only with non-null classes, so the first classification on a
    // thread is always a miss.
    ScriptingClassPtr klass = nullptr;
    const ScriptingManager* manager = nullptr;
    uint32_t tablesStamp = 0;
    bool isInterface = false;
    const ClassRecord* nativeType = nullptr;
};

// Native types are bound to classes only, so an interface is not looked up
// among them.
ComponentSearchType ClassifyComponentSearchType(ScriptingObjectPtr systemType)
{
    // One entry per thread needs no lock, and threads searching for different types do not push
    // out each other's entry.
    thread_local LastComponentSearchType s_Last;
    ComponentSearchType type;
    type.klass = scripting_class_from_system_type(systemType);
    const ScriptingManager* manager = GetScriptingManager();
    bool isInterface = false;
    // When the class or the manager is missing, the remembered entry is neither read nor replaced.
    if (type.klass != nullptr && manager != nullptr)
    {
        const uint32_t stamp = manager->GetNativeTypeTablesStamp();
        // All three parts must agree; a changed stamp forces a new lookup even for the same class
        // and manager.
        if (s_Last.klass != type.klass || s_Last.manager != manager || s_Last.tablesStamp != stamp)
        {
            const bool lastIsInterface = scripting_class_is_interface(type.klass);
            s_Last = {type.klass, manager, stamp, lastIsInterface,
                      lastIsInterface ? nullptr : manager->GetNativeTypeForScriptingClass(type.klass)};
        }
        isInterface = s_Last.isInterface;
        type.nativeType = s_Last.nativeType;
        // Set only on this path, so a null manager later tells NativeComponentImplements to leave
        // the shared table alone.
        type.manager = manager;
        type.tablesStamp = stamp;
    }
    else
    {
        // Whether a class is an interface can be told without a manager, so interface searches are
        // still classified correctly here.
        isInterface = type.klass != nullptr && scripting_class_is_interface(type.klass);
    }
    // A native type takes precedence, and an interface never has one at this point. A class that
    // is neither bound to a native type nor an interface keeps the default script-class kind.
    if (type.nativeType != nullptr)
        type.kind = kComponentSearchNativeType;
    else if (isInterface)
        type.kind = kComponentSearchInterface;
    return type;
}

// Works from the type index the game object stores, so the component itself need not be touched.
bool IsScriptComponentForSearch(uint32_t typeIndex)
{
    return ClassRecord::IsDerivedFrom(typeIndex, MonoBehaviour::GetClassRecordStatic());
}

// A native component's class answers an interface search by its runtime type
// alone, through the managed class its type is bound to.
bool NativeComponentImplementsNow(const ComponentSearchType& type, const Korva::Component& component)
{
    // The classification may carry no manager, in which case the current one is asked; if there is
    // none either, the answer is false.
    const ScriptingManager* manager = type.manager != nullptr ? type.manager : GetScriptingManager();
    ScriptingClassPtr klass = manager != nullptr ? manager->FindScriptingClassForNativeType(component.GetClassRecord()) : nullptr;
    return klass != nullptr && scripting_class_is_subclass_of(klass, type.klass);
}

// One remembered answer; made once per key and never freed, so a published
// pointer stays readable.
struct RememberedNativeAnswer
{
    // The first four fields form the key. They are compared by value and never changed after
    // construction, which is what allows reading them without the lock.
    ScriptingClassPtr interface;
    const ScriptingManager* manager;
    uint32_t typeIndex;
    uint32_t tablesStamp;
    bool implements;
};

constexpr size_t kRememberedNativeSlots = 256;

struct RememberedNativeAnswers
{
    // Guards the list of answers only; the slots are atomics and are read without it.
    std::mutex lock;
    // Every answer made, under the lock: a slot that two keys share hands
    // them back without making more.
    std::vector<std::unique_ptr<RememberedNativeAnswer>> made;
    // All slots start as null, which AnswerMatches treats as a miss.
    std::array<std::atomic<const RememberedNativeAnswer*>, kRememberedNativeSlots> slots{};
};

RememberedNativeAnswers& NativeAnswers()
{
    // Allocated once and never deleted, so the table stays usable for threads still searching
    // while static objects are being destroyed.
    static RememberedNativeAnswers* s_Answers = new RememberedNativeAnswers();
    return *s_Answers;
}

// Compares the complete key, since different keys can land in the same slot and the slot number
// alone proves nothing.
bool AnswerMatches(const RememberedNativeAnswer* answer, const ComponentSearchType& type, uint32_t typeIndex)
{
    return answer != nullptr && answer->interface == type.klass && answer->typeIndex == typeIndex && answer->manager == type.manager &&
           answer->tablesStamp == type.tablesStamp;
}

// Layout asks every child's transform for the same few interfaces: the
// answers are read without a lock, published with release and read with acquire.
bool NativeComponentImplements(const ComponentSearchType& type, const Korva::Component& component, uint32_t typeIndex)
{
    // Without a manager there is no stamp to tell when an answer goes out of date, so it is worked
    // out each time and not stored.
    if (type.manager == nullptr)
        return NativeComponentImplementsNow(type, component);
    RememberedNativeAnswers& answers = NativeAnswers();
    // The type index is mixed in before the multiply: the slot comes from the
    // top bits, so the native types of one object asked for one interface get
    // slots of their own rather than taking one slot from each other in turn.
    const uint64_t key =
        ((uint64_t(reinterpret_cast<uintptr_t>(type.klass)) ^ (uint64_t(typeIndex) << 40)) + typeIndex) * 0x9E3779B97F4A7C15ull;
    // The shift leaves the top eight bits, 0 to 255, so with 256 slots the modulus changes
    // nothing; it keeps the index in range if the slot count is made smaller.
    std::atomic<const RememberedNativeAnswer*>& slot = answers.slots[size_t(key >> 56) % kRememberedNativeSlots];
    // The acquire pairs with the release at the end of this method: a thread that sees the pointer
    // also sees the finished fields behind it.
    const RememberedNativeAnswer* known = slot.load(std::memory_order_acquire);
    if (AnswerMatches(known, type, typeIndex))
        return known->implements;
    // Worked out outside the lock: the class set-up it may do takes locks of its own.
    const bool implements = NativeComponentImplementsNow(type, component);
    // Several threads may miss on the same key and work out the answer at once. The first to get
    // the lock adds it and the others find it in the list, so each key is added at most once.
    std::lock_guard<std::mutex> guard(answers.lock);
    const RememberedNativeAnswer* found = nullptr;
    for (const auto& answer : answers.made)
        if (AnswerMatches(answer.get(), type, typeIndex))
            found = answer.get();
    if (found == nullptr)
    {
        answers.made.push_back(std::make_unique<RememberedNativeAnswer>(
            RememberedNativeAnswer{type.klass, type.manager, typeIndex, type.tablesStamp, implements}));
        found = answers.made.back().get();
    }
    // Overwrites whatever answer held the slot. The displaced one remains in the list, so a thread
    // still reading it is unaffected, and a later miss on its key brings it back.
    slot.store(found, std::memory_order_release);
    return implements;
}

bool ComponentMatchesSearch(const ComponentSearchType& type, Korva::Component& component, uint32_t typeIndex)
{
    switch (type.kind)
    {
    case kComponentSearchNativeType:
        // The pointer can be dereferenced because classification picks this kind only when it
        // found a native type.
        return ClassRecord::IsDerivedFrom(typeIndex, *type.nativeType);
    case kComponentSearchScriptClass:
    {
        // The type index is checked before the cast below, which is valid for script components
        // only.
        if (type.klass == nullptr || !IsScriptComponentForSearch(typeIndex))
            return false;
        ScriptingClassPtr klass = static_cast<MonoBehaviour&>(component).GetClass();
        // A script component whose class is unavailable does not match, instead of passing null on
        // to the class test.
        return klass != nullptr && scripting_class_has_parent(klass, type.klass);
    }
    case kComponentSearchInterface:
    {
        // Script components answer by their own managed class, which differs between components
        // sharing one native type, so the table keyed by type index cannot serve them.
        if (IsScriptComponentForSearch(typeIndex))
        {
            ScriptingClassPtr klass = static_cast<MonoBehaviour&>(component).GetClass();
            return klass != nullptr && scripting_class_is_subclass_of(klass, type.klass);
        }
        return NativeComponentImplements(type, component, typeIndex);
    }
    }
    return false;
}

// Walks game objects for one request: the first match, or every match in walk
// order. Nothing here runs managed code, so the hierarchy holds still.
class ComponentSearchWalk
{
public:
    // Keeps a reference to the classification, so the caller's object must outlive the walk.
    ComponentSearchWalk(const ComponentSearchType& type, bool singleResult, bool includeInactive)
        : m_Type(type), m_SingleResult(singleResult), m_IncludeInactive(includeInactive), m_Matches(MemLabel::TempAlloc)
    {
        // Searches find a few components: they stay in the walk's own room,
        // and only a longer list takes heap memory.
        m_Matches.assign_external(m_Room.data(), m_Room.data() + m_Room.size());
        // Empties the list of the room's sixteen unfilled slots so that the first match goes into
        // slot 0.
        m_Matches.clear();
    }
    // The match list points into this object's own room, so a copied walk would refer to the
    // memory of the original.
    ComponentSearchWalk(const ComponentSearchWalk&) = delete;
    ComponentSearchWalk& operator=(const ComponentSearchWalk&) = delete;

    // True once a single-result walk has its match.
    bool SearchGameObject(const GameObject& gameObject)
    {
        // Reading the count once is enough here because no script code can add or remove
        // components during the walk.
        const size_t count = gameObject.GetComponentCount();
        for (size_t i = 0; i < count; ++i)
        {
            Korva::Component* component = gameObject.GetComponentAtIndex(i);
            // The index comes from the game object's own table, and the matching methods decide by
            // it which casts are allowed.
            const auto typeIndex = static_cast<uint32_t>(gameObject.GetComponentTypeIndexAtIndex(i));
            if (component == nullptr || !ComponentMatchesSearch(m_Type, *component, typeIndex))
                continue;
            if (m_SingleResult)
            {
                // A single result goes here and not into the list, so Matches stays empty for such
                // a walk.
                m_First = component;
                return true;
            }
            m_Matches.push_back(component);
        }
        return false;
    }

    // Every game object is searched whatever its state; a child's subtree is
    // entered only when the child itself is active or inactive ones are wanted.
    bool SearchDescendants(const GameObject& gameObject)
    {
        // The game object comes before its children and each child's subtree before the next
        // sibling, which fixes both the order of the results and which match counts as first.
        if (SearchGameObject(gameObject))
            return true;
        const Transform* transform = gameObject.QueryTransform();
        if (transform == nullptr)
            return false;
        for (const Transform* child : transform->GetChildren())
        {
            const GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            // Looks at the child's own flag, not at its state in the hierarchy: below an inactive
            // starting object an active child is still searched, while an inactive child hides its
            // active children too unless inactive ones are wanted.
            if (childObject == nullptr || (!childObject->IsSelfActive() && !m_IncludeInactive))
                continue;
            if (SearchDescendants(*childObject))
                return true;
        }
        return false;
    }

    // This game object and its ancestors, each unless it is inactive in the
    // hierarchy and inactive ones are not wanted.
    bool SearchAncestors(const GameObject& gameObject)
    {
        for (const GameObject* current = &gameObject; current != nullptr;)
        {
            // An inactive object is passed over but the climb goes on: starting at a switched-off
            // child of an active parent, the child is skipped and the parent is searched.
            if ((m_IncludeInactive || current->IsActiveInHierarchy()) && SearchGameObject(*current))
                return true;
            const Transform* transform = current->QueryTransform();
            const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
            // Becomes null at the root, or where there is no transform, and that ends the loop.
            current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        }
        return false;
    }

    // Null both when nothing matched and when the walk was collecting every match.
    Korva::Component* First() const { return m_First; }
    const dynamic_array<Korva::Component*>& Matches() const { return m_Matches; }

private:
    const ComponentSearchType& m_Type;
    bool m_SingleResult;
    bool m_IncludeInactive;
    Korva::Component* m_First = nullptr;
    // Left unfilled: only the matches' own slots are ever read.
    std::array<Korva::Component*, 16> m_Room;
    dynamic_array<Korva::Component*> m_Matches;
};

// The converted core library's generic list, read and written in place.
struct ComponentSearchResultsList
{
    // The managed object is accessed through this struct by a plain cast, so the sizes and order
    // of the fields must agree with the managed list exactly.
    uint8_t header[16];
    ScriptingArrayPtr items;
    int32_t size;
    int32_t version;
};

void FillResultsList(ScriptingObjectPtr resultsList, ScriptingClassPtr elementClass, const dynamic_array<Korva::Component*>& matches)
{
    auto* list = reinterpret_cast<ComponentSearchResultsList*>(resultsList);
    const auto count = static_cast<int32_t>(matches.size());
    ScriptingArrayPtr items = list->items;
    // An array that is long enough is reused, so repeated searches into the same list need not
    // allocate one each time.
    if (items == nullptr || GetScriptingArraySize(items) < static_cast<uint32_t>(count))
    {
        // The old elements need no copying, since every slot of the new array is written below.
        items = scripting_array_new(elementClass, sizeof(ScriptingObjectPtr), count);
        list->items = items;
    }
    for (int32_t i = 0; i < count; ++i)
        SetScriptingArrayObjectElement(items, i, ScriptingWrapperFor(matches[static_cast<size_t>(i)]));
    // Slots behind the matches are cleared so that the list does not keep earlier results alive.
    // With room for 8 and 2 matches, slots 0 and 1 are filled, 2 to 7 become null and the size
    // becomes 2.
    const auto length = static_cast<int32_t>(GetScriptingArraySize(items));
    for (int32_t i = count; i < length; ++i)
        SetScriptingArrayObjectElement(items, i, nullptr);
    list->size = count;
    // The generic list's enumerators compare this number, so an enumeration begun before the
    // refill notices that the contents changed.
    ++list->version;
}

// ---- Messages ----------------------------------------------------------------

bool MessageTargetStillExists(const GameObject& gameObject, InstanceID instanceID)
{
    // Uses only the address of the game object and reads nothing from it, so it may be called with
    // a reference to one that has just been destroyed.
    return instanceID != 0 && Object::IDToPointer(instanceID) == &gameObject;
}

GameObject* ResolveBroadcastChild(InstanceID instanceID)
{
    // A child destroyed since its identifier was noted gives null, and the broadcast passes over
    // it.
    Object* object = DereferenceInstanceID(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(GameObject::GetClassRecordStatic()))
        return nullptr;
    return static_cast<GameObject*>(object);
}

bool BroadcastToHierarchy(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value, int32_t options)
{
    // Must be read before sending, because the receivers may leave the reference dangling.
    const InstanceID instanceID = gameObject.GetInstanceID();
    bool received = SendScriptMessageToGameObject(gameObject, methodName, value, options);
    // A receiver that destroyed the game object took its descendants with it.
    if (!MessageTargetStillExists(gameObject, instanceID))
        return true;
    // Asked for only after the object's own receivers have run, so the children are those of the
    // hierarchy they left behind.
    const Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return received;
    // Receivers may reparent or destroy children, so the children are named
    // by identifier before anything is sent to them.
    dynamic_array<InstanceID> children(MemLabel::TempAlloc);
    children.reserve(transform->GetChildrenCount());
    for (const Transform* child : transform->GetChildren())
    {
        if (child != nullptr && child->GetGameObjectPtr() != nullptr)
            children.push_back(child->GetGameObjectPtr()->GetInstanceID());
    }
    // From here on the parent is not touched, so it may be destroyed by a child's receiver. A
    // child moved elsewhere by an earlier receiver still gets the message, as it was already
    // listed.
    for (InstanceID childID : children)
    {
        // The recursive call stands to the left of the "or" so that it runs for each remaining
        // child even after an earlier one received the message.
        if (GameObject* child = ResolveBroadcastChild(childID))
            received = BroadcastToHierarchy(*child, methodName, value, options) || received;
    }
    return received;
}

// ---- Destruction -------------------------------------------------------------

void AppendBehaviourIDsToDisable(const GameObject& gameObject, dynamic_array<InstanceID>& behaviours)
{
    // Adds to the list without clearing it, which lets the caller gather several game objects into
    // one.
    const size_t count = gameObject.GetComponentCount();
    for (size_t i = 0; i < count; ++i)
    {
        const auto typeIndex = static_cast<uint32_t>(gameObject.GetComponentTypeIndexAtIndex(i));
        const Korva::Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr && ClassRecord::IsDerivedFrom(typeIndex, Behaviour::GetClassRecordStatic()))
            behaviours.push_back(component->GetInstanceID());
    }
}

// Disabling runs OnDisable, which may destroy or move anything, so the
// behaviours are named first and each is looked up again before it is disabled.
void DisableBehavioursOfGameObjectAndChildren(const GameObject& gameObject)
{
    // Covers the game object and its direct children; the whole list is complete before the first
    // behaviour is disabled.
    dynamic_array<InstanceID> behaviours(MemLabel::TempAlloc);
    AppendBehaviourIDsToDisable(gameObject, behaviours);
    if (const Transform* transform = gameObject.QueryTransform())
    {
        for (const Transform* child : transform->GetChildren())
        {
            if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                AppendBehaviourIDsToDisable(*child->GetGameObjectPtr(), behaviours);
        }
    }
    for (InstanceID behaviourID : behaviours)
    {
        // Looks among the objects that exist now, and the class is tested again before the cast,
        // so an identifier whose object is gone is simply skipped.
        Object* object = Object::IDToPointer(behaviourID);
        if (object != nullptr && object->IsDerivedFrom(Behaviour::GetClassRecordStatic()))
            static_cast<Behaviour*>(object)->SetEnabled(false);
    }
}

// ---- Delayed invocations -----------------------------------------------------

// Invoke entries: the method name, a heap copy of its UTF-8 bytes, is the
// entry's user data and is freed by the entry's clean-up.
constexpr int32_t kScriptInvokeMode = kRunFixedFrameRate | kRunDynamicFrameRate;
// An exclusive lower bound: a repeat rate has to lie above it, with exactly zero as the one
// exception.
constexpr float kMinimumInvokeRepeatRate = 0.00001f;

// The address of this function also serves as a key: cancelling and querying pass it to pick out
// the entries made by InvokeScriptMethodDelayed. The cast relies on that method registering it
// under the identifier of a MonoBehaviour.
int32_t InvokeScriptMethodCallback(Object* object, void* userData)
{
    auto* behaviour = static_cast<MonoBehaviour*>(object);
    // A behaviour can lack its managed instance when the call comes due; the entry then does
    // nothing.
    if (behaviour->GetInstance() != nullptr)
        behaviour->CallMethodNoArgsByName(static_cast<const char*>(userData));
    return 1;
}

// The counterpart of the malloc in InvokeScriptMethodDelayed, so both must stay with the same
// allocator.
void FreeInvokeMethodName(void* userData)
{
    std::free(userData);
}

// Compares byte by byte, so case matters. Neither string may be null; the callers below replace a
// null name with the empty string.
int32_t InvokeMethodNameMatches(void* userData, void* matchData)
{
    return std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(matchData)) == 0 ? 1 : 0;
}
} // namespace

// ---- Scriptable objects --------------------------------------------------------

void ResetAndAwakeScriptObject(Object& object, bool awake)
{
    // Defaults come first and waking last, so script code run by waking finds the fields already
    // reset.
    object.ResetToDefaults();
    object.ResetAndNotify();
    if (awake)
        object.AwakeAfterLoad(kInstantiateOrCreateFromCode);
}

ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType, bool awake)
{
    ScriptingClassPtr klass = scripting_class_from_system_type(systemType);
    // A type without a class ends here, before a carrier is created that would have to be
    // destroyed again.
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = NewScriptObjectCarrier();
    if (behaviour == nullptr)
        return nullptr;
    // The null instance says that no managed object exists yet, unlike in
    // CreateNativeObjectForScriptableObject, which passes the one it was given.
    CreateScriptableObjectInstance(*behaviour, klass, nullptr);
    return ResetAndAwakeCarrier(*behaviour, awake);
}

ScriptingObjectPtr CreateScriptableObjectByName(const char* className)
{
    // Keeps the lookup and the %s in the messages below from receiving a null pointer.
    if (className == nullptr)
        className = "";
    ScriptingManager* manager = GetScriptingManager();
    // A missing manager is treated like an unknown name and reported with the same message.
    MonoScript* script = manager != nullptr ? FindMonoScriptByClassName(manager->GetScripts(), className) : nullptr;
    if (script == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created because there is no script with that name.", className));
        return nullptr;
    }
    // A script without class has no kind either, so the class is asked for
    // first: otherwise a script that failed to build would be reported as one
    // of the wrong kind.
    if (script->GetClass() == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created. All script needs to successfully compile first!", className));
        return nullptr;
    }
    if (script->GetScriptType() != kScriptKindScriptableObject)
    {
        ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", className));
        return nullptr;
    }
    MonoBehaviour* behaviour = NewScriptObjectCarrier();
    if (behaviour == nullptr)
        return nullptr;
    // Here the carrier gets its class through the script object, whereas
    // CreateScriptableObjectFromType hands it the class directly.
    behaviour->SetScript(PPtr<MonoScript>(script));
    return ResetAndAwakeCarrier(*behaviour, true);
}

void CreateNativeObjectForScriptableObject(ScriptingObjectPtr instance)
{
    // An instance that already has its native object is left alone, so a repeated call neither
    // warns nor creates a second carrier.
    if (instance == nullptr || GetCachedPtrFromScriptingWrapper(instance) != nullptr)
        return;
    ScriptingClassPtr klass = scripting_object_get_class(instance);
    WarningString(Format("%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                         GetScriptingClassFullName(klass).c_str(), scripting_class_get_name(klass)));
    MonoBehaviour* behaviour = NewScriptObjectCarrier();
    if (behaviour == nullptr)
        return;
    // Passing the instance attaches the new carrier to the managed object that already exists.
    CreateScriptableObjectInstance(*behaviour, klass, instance);
    // The result is dropped because the caller already holds the managed instance.
    ResetAndAwakeCarrier(*behaviour, true);
}

// ---- Component search ----------------------------------------------------------

ScriptingObjectPtr FindComponentsOfType(const ComponentSearchRequest& request)
{
    // Checked before the game object, so a null type is reported even when there is no game object
    // to search.
    if (request.searchType == nullptr)
        RaiseArgumentException("Type cannot be null.");
    // Leaves a supplied results list untouched: it is neither cleared nor given a new version.
    if (request.gameObject == nullptr)
        return nullptr;
    const ComponentSearchType type = ClassifyComponentSearchType(request.searchType);
    const GameObject& gameObject = *request.gameObject;
    const bool single = request.singleResult != 0;
    const bool recursive = request.recursive != 0;
    // Without recursion this game object is searched whatever its state.
    ComponentSearchWalk walk(type, single, request.includeInactive != 0);
    // Direction matters only for recursive requests: 1 climbs to the ancestors, any other value
    // goes down to the descendants.
    if (!recursive)
        walk.SearchGameObject(gameObject);
    else if (request.direction == 1)
        walk.SearchAncestors(gameObject);
    else
        walk.SearchDescendants(gameObject);

    // Single requests return here, so the results list and the typed-array flag have no effect on
    // them.
    if (single)
        return walk.First() != nullptr ? ScriptingWrapperFor(walk.First()) : nullptr;

    // The requested class becomes the element type only if asked for; otherwise the array is one
    // of plain components, whatever was searched.
    ScriptingClassPtr elementClass = request.typedArray != 0 && type.klass != nullptr ? type.klass : GetCommonScriptingClasses().component;
    const dynamic_array<Korva::Component*>& matches = walk.Matches();
    // The list is filled even without matches, which sets its size to 0, and null is returned
    // because the result is in the list.
    if (request.resultsList != nullptr)
    {
        FillResultsList(request.resultsList, elementClass, matches);
        return nullptr;
    }
    const auto count = static_cast<int32_t>(matches.size());
    // No match gives an empty array and not null, so a null result of a search for all matches
    // means a missing game object or a filled list.
    ScriptingArrayPtr array = scripting_array_new(elementClass, sizeof(ScriptingObjectPtr), count);
    for (int32_t i = 0; i < count; ++i)
        SetScriptingArrayObjectElement(array, i, ScriptingWrapperFor(matches[static_cast<size_t>(i)]));
    return reinterpret_cast<ScriptingObjectPtr>(array);
}

// When the room is too small nothing is written and the needed count is returned, so the caller
// must compare the result with the capacity. Five components with room for 4 give 5 and leave the
// room untouched; with room for 8 and one empty slot among the five, 4 are written and 4 is
// returned.
size_t CollectComponentWrappers(const GameObject& gameObject, ScriptingObjectPtr* room, size_t capacity)
{
    const size_t count = gameObject.GetComponentCount();
    if (count > capacity)
        return count;
    size_t written = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // Empty slots are closed up, so the wrappers stand without gaps from index 0.
        if (Korva::Component* component = gameObject.GetComponentAtIndex(i))
            room[written++] = ScriptingWrapperFor(component);
    }
    return written;
}

ScriptingObjectPtr FindComponentOfTypeFast(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    const ComponentSearchType type = ClassifyComponentSearchType(systemType);
    if (type.kind == kComponentSearchNativeType)
    {
        // For a native type the game object is asked directly, without a walk or a request.
        Korva::Component* component = gameObject.QueryComponentByType(*type.nativeType);
        if (component == nullptr)
            return nullptr;
        // A wrapper the component already carries is returned as it is; only without one is the
        // general route taken.
        auto cached = reinterpret_cast<ScriptingObjectPtr>(component->GetCachedScriptingObject());
        return cached != nullptr ? cached : ScriptingWrapperFor(component);
    }
    // Script classes and interfaces go through the general search, asking for the first match and
    // for inactive objects as well.
    ComponentSearchRequest request;
    request.gameObject = &gameObject;
    request.searchType = systemType;
    request.singleResult = 1;
    request.includeInactive = 1;
    request.typedArray = 1;
    return FindComponentsOfType(request);
}

ScriptingObjectPtr FindComponentByTypeName(GameObject& gameObject, const char* typeName)
{
    if (typeName == nullptr)
        typeName = "";
    const ClassRecord* nativeType = FindClassByName(typeName);
    // Native component names win: once the name belongs to one, the result is that component or
    // null, and scripts of the same name are not considered.
    if (nativeType != nullptr && nativeType->IsDerivedFrom(Korva::Component::GetClassRecordStatic()))
    {
        Korva::Component* component = gameObject.QueryComponentByType(*nativeType);
        return component != nullptr ? ScriptingWrapperFor(component) : nullptr;
    }

    ScriptingManager* manager = GetScriptingManager();
    MonoScript* script = manager != nullptr ? FindMonoScriptByClassName(manager->GetScripts(), typeName) : nullptr;
    // A script that exists but has no class leaves this null and skips the fallback below, so the
    // search ends without a result.
    ScriptingClassPtr klass = script != nullptr ? script->GetClass() : nullptr;
    const size_t count = gameObject.GetComponentCount();
    if (script == nullptr)
    {
        // An empty name is turned away here, before it can be compared with the class names of
        // components.
        if (typeName[0] == '\0')
            return nullptr;
        // The last script component whose full class name is the name.
        for (size_t i = 0; i < count; ++i)
        {
            if (!IsScriptComponentForSearch(static_cast<uint32_t>(gameObject.GetComponentTypeIndexAtIndex(i))))
                continue;
            const auto* behaviour = static_cast<const MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
            // The loop does not stop at a match, so a later component with the same full name
            // replaces an earlier one.
            if (behaviour->GetScriptFullClassName() == typeName)
                klass = behaviour->GetClass();
        }
    }
    // Catches both a script without a class and a name that no component on the object carries.
    if (klass == nullptr)
        return nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        if (!IsScriptComponentForSearch(static_cast<uint32_t>(gameObject.GetComponentTypeIndexAtIndex(i))))
            continue;
        const auto* behaviour = static_cast<const MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
        ScriptingClassPtr behaviourClass = behaviour->GetClass();
        // The class test admits components of derived classes, so the first fitting one is
        // returned even if the name belongs to a base class. Those without a managed instance are
        // passed over.
        if (behaviour->GetInstance() != nullptr && behaviourClass != nullptr && scripting_class_has_parent(behaviourClass, klass))
            return behaviour->GetInstance();
    }
    return nullptr;
}

// ---- Object search -------------------------------------------------------------

ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, FindObjectsMode mode)
{
    ScriptingClassPtr klass = scripting_class_from_system_type(systemType);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const MonoManager* manager = GetMonoManager();
    // The native type limits which objects are gathered; a class without one cannot belong to an
    // engine object and is reported as an error.
    const ClassRecord* nativeType = manager != nullptr ? manager->FindNativeTypeForScriptClass(klass) : nullptr;
    if (nativeType == nullptr)
    {
        ErrorString(Format("FindAllObjectsOfType: The type has to be derived from KorvaEngine.Object. Type is %s.",
                           scripting_class_get_name(klass)));
        return nullptr;
    }

    dynamic_array<Object*> objects(MemLabel::TempAlloc);
    Object::FindObjectsOfType(*nativeType, objects, true);
    // Up to 249 wrappers stay on the stack, where the collector sees them; the
    // heap buffer of larger searches holds only wrappers their objects pin.
    ScriptingObjectPtr* kept = nullptr;
    // Sized for every object found, so the filters below can only leave part of it unused and the
    // index cannot run past the end.
    KORVA_ALLOC_TEMP(kept, ScriptingObjectPtr, objects.size());
    int32_t keptCount = 0;
    constexpr uint32_t kHideFlagDontUnloadUnusedAsset = 4;
    for (Object* object : objects)
    {
        // Tests one bit in both modes: hide flags of 5 contain 4 and exclude the object, flags of
        // 3 do not.
        if ((object->GetHideFlags() & kHideFlagDontUnloadUnusedAsset) != 0)
            continue;
        if (mode == kFindSceneObjectsOnly)
        {
            // Persistent objects belong to stored data rather than to the scene.
            if (object->IsPersistent())
                continue;
            if (object->IsDerivedFrom(GameObject::GetClassRecordStatic()) && !static_cast<GameObject*>(object)->IsActiveInHierarchy())
                continue;
            if (object->IsDerivedFrom(Korva::Component::GetClassRecordStatic()))
            {
                const GameObject* owner = static_cast<Korva::Component*>(object)->GetGameObjectPtr();
                // A scriptable object is carried by a MonoBehaviour without a game object, so the
                // missing owner must not exclude it as it does other components.
                const bool scriptableObject = IsScriptComponentForSearch(object->GetRuntimeTypeIndex()) &&
                                              static_cast<MonoBehaviour*>(object)->GetScriptType() == kScriptKindScriptableObject;
                if ((owner == nullptr || !owner->IsActiveInHierarchy()) && !scriptableObject)
                    continue;
            }
        }
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
        // Several script classes can share one native type, so the managed class of each wrapper
        // decides whether it really fits the request.
        if (wrapper != nullptr && scripting_class_has_parent(scripting_object_get_class(wrapper), klass))
            kept[keptCount++] = wrapper;
    }
    // Created only now that the number kept is known, so the array has no empty slots at its end.
    ScriptingArrayPtr array = scripting_array_new(klass, sizeof(ScriptingObjectPtr), keptCount);
    for (int32_t i = 0; i < keptCount; ++i)
        SetScriptingArrayObjectElement(array, i, kept[i]);
    return array;
}

// ---- Messages ------------------------------------------------------------------

bool SendScriptMessageToGameObject(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value, int32_t)
{
    // An inactive object receives nothing and counts as not having received, yet an upward send
    // still goes on to its parent.
    if (!gameObject.IsActiveInHierarchy())
        return false;
    // This only warns; the message is delivered all the same.
    if ((IsImmediateDestructionDisallowed() & kAwakingOrCheckingObjects) != 0)
        WarningString("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.");
    const InstanceID instanceID = gameObject.GetInstanceID();
    const auto scriptTypeIndex = static_cast<uint32_t>(MonoBehaviour::GetClassRecordStatic().runtimeTypeIndex);
    bool received = false;
    // Receivers may add or remove components: the count is read at every step.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // Demands the exact type index of MonoBehaviour, unlike the searches above, which accept
        // derived native types as well.
        if (static_cast<uint32_t>(gameObject.GetComponentTypeIndexAtIndex(i)) != scriptTypeIndex)
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        // The lookup goes by the component's own class, so one message name can lead to a
        // different method on each component.
        ScriptingMethodPtr method = FindScriptMethodByNameCached(behaviour->GetClass(), methodName);
        if (method.IsNull())
            continue;
        behaviour->CallMethodHandlingCoroutine(method, value);
        // Must come before the loop condition reads the component count again, since the method
        // just called may have destroyed the object. The message was received in that case, hence
        // true.
        if (!MessageTargetStillExists(gameObject, instanceID))
            return true;
        received = true;
    }
    return received;
}

bool SendScriptMessageToGameObject(GameObject& gameObject, const EngineString& methodName, ScriptingObjectPtr value, int32_t options)
{
    return SendScriptMessageToGameObject(gameObject, methodName.c_str(), value, options);
}

bool SendScriptMessageUpwards(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value, int32_t options)
{
    bool received = false;
    for (GameObject* current = &gameObject; current != nullptr;)
    {
        const InstanceID instanceID = current->GetInstanceID();
        // The send stands to the left of the "or" so that each level gets the message even when a
        // lower one has already received it.
        received = SendScriptMessageToGameObject(*current, methodName, value, options) || received;
        // Without the game object there is no hierarchy left to climb.
        if (!MessageTargetStillExists(*current, instanceID))
            return true;
        // The parent is read after the send, so a receiver that moves the object also changes the
        // path of the climb.
        const Transform* transform = current->QueryTransform();
        const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return received;
}

bool SendScriptMessageUpwards(GameObject& gameObject, const EngineString& methodName, ScriptingObjectPtr value, int32_t options)
{
    return SendScriptMessageUpwards(gameObject, methodName.c_str(), value, options);
}

bool BroadcastScriptMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value, int32_t options)
{
    return BroadcastToHierarchy(gameObject, methodName, value, options);
}

bool BroadcastScriptMessage(GameObject& gameObject, const EngineString& methodName, ScriptingObjectPtr value, int32_t options)
{
    return BroadcastToHierarchy(gameObject, methodName.c_str(), value, options);
}

// ---- Destruction ---------------------------------------------------------------

void DestroyObjectFromScript(InstanceID instanceID, float delay)
{
    // Zero stands for no object, so destroying an empty reference does nothing.
    if (instanceID == 0)
        return;
    Object* object = DereferenceInstanceID(instanceID);
    if (object == nullptr)
        return;
    // A zero or negative delay counts as immediate, and OnDisable then runs within this call. With
    // a positive delay the object stays enabled for now.
    if (delay <= 0.0f)
    {
        // A behaviour is disabled alone, a game object through its behaviours and those of its
        // children; other objects have nothing to disable.
        if (object->IsDerivedFrom(Behaviour::GetClassRecordStatic()))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->IsDerivedFrom(GameObject::GetClassRecordStatic()))
            DisableBehavioursOfGameObjectAndChildren(*static_cast<GameObject*>(object));
        // OnDisable may have destroyed it already.
        object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            return;
    }
    // Gets either the object looked up again after disabling or, with a positive delay, the one
    // first found.
    DestroyObjectDelayed(object, delay);
}

void DestroyObjectImmediateFromScript(Object* object, bool)
{
    DestroyObjectHighLevel(object, false);
}

// ---- Delayed invocations -------------------------------------------------------

void InvokeScriptMethodDelayed(MonoBehaviour& behaviour, ScriptingStringPtr methodName, float delay, float repeatRate)
{
    // Written as a negated condition so that NaN, which fails both comparisons, is refused too. 0
    // means no repetition and 0.5 passes, while -1 and 0.00001 itself are refused.
    if (!(repeatRate > kMinimumInvokeRepeatRate || repeatRate == 0.0f))
        RaiseKorvaException("Invoke repeat rate has to be larger than 0.00001F)");
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    // Checked before the name is copied, so there is nothing to free on this way out.
    if (manager == nullptr)
        return;
    // The converted string is gone when this method returns, while the entry may run much later;
    // that is why a separate copy is made.
    const EngineString name = ScriptingStringToEngineString(methodName);
    // One byte more than the length for the terminator: "Fire" takes 5 bytes, and the copy below
    // brings the zero along.
    auto* copy = static_cast<char*>(std::malloc(name.size() + 1));
    if (copy == nullptr)
        return;
    std::memcpy(copy, name.c_str(), name.size() + 1);
    // The entry names the behaviour by identifier and not by pointer. From here on the copy
    // belongs to the entry, which frees it through the clean-up function, so this method must not.
    manager->CallDelayed(&InvokeScriptMethodCallback, behaviour.GetInstanceID(), copy, &FreeInvokeMethodName, kScriptInvokeMode, delay,
                         repeatRate);
}

void CancelScriptMethodInvoke(MonoBehaviour& behaviour, const char* methodName)
{
    // Entries are picked by behaviour, callback and name together. The const_cast only satisfies
    // the void pointer parameter, since the matcher does not write to the name.
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(behaviour.GetInstanceID(), &InvokeScriptMethodCallback, &InvokeMethodNameMatches,
                                   const_cast<char*>(methodName != nullptr ? methodName : ""));
}

void CancelAllScriptMethodInvokes(MonoBehaviour& behaviour)
{
    // With no matcher the names play no part: behaviour and callback alone select the entries to
    // remove.
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(behaviour.GetInstanceID(), &InvokeScriptMethodCallback, nullptr, nullptr);
}

bool IsInvokingScriptMethod(MonoBehaviour& behaviour, const char* methodName)
{
    const DelayedCallManager* manager = GetDelayedCallManagerPtr();
    // Uses the same three-part key as CancelScriptMethodInvoke, so it reports what that call would
    // find. Without a manager nothing can be pending and the answer is false.
    return manager != nullptr && manager->HasDelayedCall(behaviour.GetInstanceID(), &InvokeScriptMethodCallback, &InvokeMethodNameMatches,
                                                         const_cast<char*>(methodName != nullptr ? methodName : ""));
}

bool IsInvokingAnyScriptMethod(MonoBehaviour& behaviour)
{
    const DelayedCallManager* manager = GetDelayedCallManagerPtr();
    // The query counterpart of CancelAllScriptMethodInvokes: the null matcher leaves the method
    // name out of the comparison.
    return manager != nullptr && manager->HasDelayedCall(behaviour.GetInstanceID(), &InvokeScriptMethodCallback, nullptr, nullptr);
}
