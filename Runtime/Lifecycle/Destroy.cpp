/*
 * Destroys single objects, components and whole game object hierarchies, at once or after a delay,
 * and can clear the world. DestroyObjectHighLevel is the common entrance: it tests the hide flags,
 * then picks the path by class, and each path makes its refusals before it changes anything. A
 * hierarchy is then deactivated, notified, detached from its parent and released through delete
 * batches. Callbacks run between these steps and may destroy objects themselves, so instance IDs
 * are saved beforehand and looked up again afterwards.
 */
#include "Runtime/Lifecycle/Destroy.h"

#include <chrono>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/BatchDelete.h"
#include "Runtime/Lifecycle/ComponentRules.h"
#include "Runtime/Lifecycle/LifecycleScripting.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr uint32_t kHideFlagDontUnloadUnusedAsset = 4;
constexpr uint32_t kHideFlagNotDestroyableNow = 64;
constexpr int32_t kDestroyDelayedMode = kRunFixedFrameRate | kRunDynamicFrameRate | kCanRunOnShutdown;
// Component::Deactivate argument of a component being removed, and
// GameObject::Deactivate argument of a hierarchy being destroyed.
constexpr DeactivateOperation kDeactivateForRemoval = 1;
constexpr DeactivateOperation kDeactivateForDestruction = 2;

const char* const kDestroyedMultipleTimes =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char* const kGameObjectBeingActivated = "Cannot destroy GameObject while it is being activated or deactivated.";

WorldUnloadCleanup s_WorldUnloadCleanup = nullptr;

void LogError(const EngineString& message, InstanceID instanceID)
{
    ErrorStringObject(message, instanceID);
}

// Tells whether a pointer saved before a callback is still good, without dereferencing it: the ID
// must still lead to the same address. The ID therefore has to be read before the callback runs; 0
// counts as gone.
bool ObjectStillExists(const Object* object, InstanceID instanceID)
{
    return instanceID != 0 && Object::IDToPointer(instanceID) == object;
}

bool ImmediateDestructionDisallowed()
{
    // Tests one bit of the mask; other bits that may be set do not forbid destruction.
    return (IsImmediateDestructionDisallowed() & kDisallowImmediateDestruction) != 0;
}

// "Camera", or the script's class name with " (Script)" for a script behaviour.
EngineString DisplayName(const Korva::Component& component)
{
    if (component.IsScriptBehaviour())
    {
        LifecycleScripting& scripting = GetLifecycleScripting();
        if (ScriptingClass* klass = scripting.GetScriptClassOfBehaviour(component))
            return Format("%s (Script)", scripting.GetClassName(klass));
    }
    return EngineString(component.GetClassRecord().className);
}

// Script behaviours can share one class record, so they are told apart by script class. A
// behaviour whose script class is null matches no other, not even a second one without a class.
bool SameKind(const Korva::Component& a, const Korva::Component& b)
{
    if (&a.GetClassRecord() != &b.GetClassRecord())
        return false;
    if (!a.IsScriptBehaviour())
        return true;
    LifecycleScripting& scripting = GetLifecycleScripting();
    ScriptingClass* klass = scripting.GetScriptClassOfBehaviour(a);
    return klass != nullptr && klass == scripting.GetScriptClassOfBehaviour(b);
}

// The game objects of the hierarchy, parents before children.
void CollectHierarchyParentsFirst(GameObject& gameObject, dynamic_array<GameObject*>& out)
{
    // Added before the children are visited: a root A with children B and C, where B has a child
    // D, gives A, B, D, C.
    out.push_back(&gameObject);
    if (Transform* transform = gameObject.QueryTransform())
    {
        for (Transform* child : transform->GetChildren())
        {
            if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                CollectHierarchyParentsFirst(*child->GetGameObjectPtr(), out);
        }
    }
}

// Every object of the hierarchy, children before parents; a game object's
// components, in list order, before the game object.
void CollectHierarchyChildrenFirst(GameObject& gameObject, dynamic_array<Object*>& out)
{
    // Children are visited before anything of this game object is added: for a root A with
    // children B and C, where B has a child D, the game objects come out as D, B, C, A.
    if (Transform* transform = gameObject.QueryTransform())
    {
        for (Transform* child : transform->GetChildren())
        {
            if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                CollectHierarchyChildrenFirst(*child->GetGameObjectPtr(), out);
        }
    }
    for (const ComponentPair& pair : gameObject.GetComponentContainer())
    {
        if (pair.component != nullptr)
            out.push_back(pair.component);
    }
    out.push_back(&gameObject);
}

// The refusals that hold for the hierarchy as a whole, tested before anything
// changes: tearing down only part of it would leave the rest pointing at freed
// objects.
bool CanDestroyHierarchy(GameObject& root)
{
    dynamic_array<GameObject*> gameObjects(MemLabel::TempAlloc);
    CollectHierarchyParentsFirst(root, gameObjects);
    // The first refusal ends the test, so one message is logged however many members would refuse.
    for (GameObject* gameObject : gameObjects)
    {
        if (gameObject->IsActivating())
        {
            LogError(kGameObjectBeingActivated, gameObject->GetInstanceID());
            return false;
        }
    }
    for (GameObject* gameObject : gameObjects)
    {
        if (!CanDestroyObject(*gameObject))
            return false;
        // A single flagged component anywhere below the root keeps the whole hierarchy alive.
        for (const ComponentPair& pair : gameObject->GetComponentContainer())
        {
            if (pair.component != nullptr && !CanDestroyObject(*pair.component))
                return false;
        }
    }
    return true;
}

void AddToBatch(DeleteBatch& batch, Object& object)
{
    // Detached here, while the object is still registered; the commit unregisters it.
    if (object.IsPersistent())
        GetIPersistentManager().DetachObjectFromFile(object.GetInstanceID(), 1);
    // A full batch is committed and replaced by a new one. 600 objects go out as 256, 256 and 88,
    // and the commit nulls the 168 slots left in the last batch.
    if (batch.count >= batch.capacity)
    {
        CommitDeleteBatch(batch);
        batch = ReserveDeleteBatch(DeleteBatch::kMaxCapacity);
    }
    batch.objects[batch.count++] = &object;
}

void DestroyComponentHighLevel(Korva::Component& component, bool forced)
{
    if (component.IsScriptBehaviour() && GetLifecycleScripting().IsScriptBehaviourBeingDestroyed(component))
    {
        LogError(kDestroyedMultipleTimes, 0);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    // A component without a game object has no list to leave and no dependents, so it is only
    // notified and then destroyed, provided the callback has not already done so. This comes
    // before the test for disallowed immediate destruction, which therefore does not apply to it.
    if (gameObject == nullptr)
    {
        const InstanceID instanceID = component.GetInstanceID();
        component.WillDestroyGameObject();
        if (ObjectStillExists(&component, instanceID))
            DestroySingleObject(&component);
        return;
    }
    if (ImmediateDestructionDisallowed())
    {
        LogError("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or "
                 "OnValidate. You must use Destroy instead.",
                 component.GetInstanceID());
        return;
    }
    // The running teardown of the owner collects this component too; destroying it here as well
    // would release it twice.
    if (gameObject->IsBeingDestroyed())
    {
        LogError(kDestroyedMultipleTimes, 0);
        return;
    }
    if (gameObject->IsActivating())
    {
        LogError("Cannot destroy Component while GameObject is being activated or deactivated.", gameObject->GetInstanceID());
        return;
    }
    EngineString message;
    // With forced set, the dependency rules are not asked. A refusal can come without a message,
    // and then nothing is logged.
    if (!forced && !CanRemoveComponent(component, &message))
    {
        if (!message.empty())
            LogError(message, component.GetInstanceID());
        return;
    }
    const int32_t classID = component.GetClassRecord().classID;
    // Tested again because forced skips CanRemoveComponent, and because that function refuses
    // Transform but not RectTransform.
    if (classID == ClassID::kRectTransform || classID == ClassID::kTransform)
    {
        const char* className = component.GetClassRecord().className;
        LogError(Format("Can't destroy %s component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game "
                        "object instead. Destroying the %s component is not allowed.",
                        className, gameObject->GetName(), className),
                 component.GetInstanceID());
        return;
    }

    // Read before the first callback; every later existence test in this function relies on it.
    const InstanceID instanceID = component.GetInstanceID();
    // Deactivation is only for a component whose game object is active in the hierarchy.
    if (gameObject->IsActiveInHierarchy())
        component.Deactivate(kDeactivateForRemoval);
    if (!ObjectStillExists(&component, instanceID))
        return;
    component.WillDestroyGameObject();
    if (!ObjectStillExists(&component, instanceID))
        return;
    // The callbacks may have moved the component; its owner is asked again.
    GameObject* owner = component.GetGameObjectPtr();
    const int32_t index = owner != nullptr ? owner->GetComponentIndex(&component) : -1;
    if (index < 0)
    {
        ErrorString("Component Removing internal failure");
        return;
    }
    // The component leaves its owner's list before it is released, so the list never holds a
    // pointer to freed memory.
    owner->RemoveComponentAtIndex(index);
    if (ObjectStillExists(&component, instanceID))
        DestroySingleObject(&component);
}

void DestroyGameObjectHighLevel(GameObject& gameObject)
{
    if (ImmediateDestructionDisallowed())
    {
        LogError("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or "
                 "OnValidate. You must use Destroy instead.",
                 gameObject.GetInstanceID());
        return;
    }
    if (gameObject.IsBeingDestroyed())
    {
        LogError(kDestroyedMultipleTimes, 0);
        return;
    }
    if (gameObject.IsActivating())
    {
        LogError(kGameObjectBeingActivated, gameObject.GetInstanceID());
        return;
    }
    const Transform* transform = gameObject.QueryTransform();
    const Transform* father = transform != nullptr ? transform->GetParent() : nullptr;
    const GameObject* fatherObject = father != nullptr ? father->GetGameObjectPtr() : nullptr;
    // Teardown takes this object off its parent's child list, which must not change while the
    // parent is going through its children. Only the direct parent is tested.
    if (fatherObject != nullptr &&
        (fatherObject->GetActivationState() & (GameObject::kActivatingChildren | GameObject::kDeactivatingChildren)) != 0)
    {
        LogError("Cannot destroy GameObject while it's parent is being activated or deactivated.", gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}
} // namespace

bool CanDestroyObject(Object& object)
{
    // Reports the refusal as well as returning it, so callers need no message of their own.
    if ((object.GetHideFlags() & kHideFlagNotDestroyableNow) == 0)
        return true;
    LogError(Format("Destroying object \"%s\" is not allowed at this time.", object.GetName()), object.GetInstanceID());
    return false;
}

bool CanRemoveComponent(Korva::Component& component, EngineString* message)
{
    // Cleared first, so a refusal with an empty message means that the component is not in the
    // list of any game object.
    if (message != nullptr)
        message->clear();
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    if (component.GetClassRecord().classID == ClassID::kTransform)
    {
        if (message != nullptr)
            *message = Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on "
                              "the game object instead. Destroying the transform component is not allowed.",
                              gameObject->GetName());
        return false;
    }

    const int32_t classID = component.GetClassRecord().classID;
    EngineString dependents;
    // Stays true until another component of the same kind turns up. While one remains, the
    // dependents are still served and removal is allowed.
    bool onlyOfItsKind = true;
    for (const ComponentPair& pair : gameObject->GetComponentContainer())
    {
        Korva::Component* other = pair.component;
        if (other == nullptr || other == &component)
            continue;
        onlyOfItsKind &= !SameKind(component, *other);
        // The match is on the exact class ID, and one hit is enough to name this component. Class
        // 57 requires 54, so with one of each, removing the 54 is refused and the message names
        // the 57.
        for (int32_t required : ComponentRules::GetRequiredClasses(other->GetClassRecord().classID))
        {
            if (required != classID)
                continue;
            if (!dependents.empty())
                dependents += ", ";
            dependents += other->GetClassRecord().className;
            break;
        }
    }
    if (!dependents.empty() && onlyOfItsKind)
    {
        if (message != nullptr)
            *message = Format("Can't remove %s because %s depends on it", DisplayName(component).c_str(), dependents.c_str());
        return false;
    }
    return true;
}

void DestroyObjectHighLevel(Object* object, bool forced)
{
    // Null is accepted because a delayed call may arrive after its object is gone. The flag test
    // comes first and so holds for every kind of object.
    if (object == nullptr || !CanDestroyObject(*object))
        return;
    if (object->IsDerivedFrom(Korva::Component::GetClassRecordStatic()))
    {
        DestroyComponentHighLevel(*static_cast<Korva::Component*>(object), forced);
        return;
    }
    if (object->IsDerivedFrom(GameObject::GetClassRecordStatic()))
    {
        DestroyGameObjectHighLevel(*static_cast<GameObject*>(object));
        return;
    }
    const ClassRecord* assetBundle = FindClassByName("AssetBundle");
    // The lookup gives null when no such class is registered; the object is then treated like any
    // other.
    if (assetBundle != nullptr && object->IsDerivedFrom(*assetBundle))
    {
        LogError("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle.",
                 object->GetInstanceID());
        return;
    }
    // What is neither component nor game object has no owner or hierarchy to leave, so it is
    // destroyed directly, without a batch.
    DestroySingleObject(object);
}

void DestroyGameObjectHierarchy(GameObject& root)
{
    if (!CanDestroyHierarchy(root))
        return;
    const InstanceID rootID = root.GetInstanceID();

    // Deactivated first, while every object still exists: behaviours leave
    // their managers.
    root.Deactivate(kDeactivateForDestruction);
    // The callbacks of the deactivation may have destroyed the root; the reference must not be
    // used before this test.
    if (!ObjectStillExists(&root, rootID))
        return;

    // Marking, parents first, by identifier: the callbacks may destroy members.
    dynamic_array<GameObject*> members(MemLabel::TempAlloc);
    // Collected only after the deactivation, whose callbacks may have added, moved or destroyed
    // members.
    CollectHierarchyParentsFirst(root, members);
    dynamic_array<InstanceID> memberIDs(MemLabel::TempAlloc);
    for (GameObject* member : members)
        memberIDs.push_back(member->GetInstanceID());
    uint32_t count = 0;
    for (InstanceID memberID : memberIDs)
    {
        GameObject* member = static_cast<GameObject*>(Object::IDToPointer(memberID));
        // A member that is gone or already marked is neither notified again nor counted.
        if (member == nullptr || member->IsBeingDestroyed())
            continue;
        member->WillDestroyGameObject();
        // One for the game object plus its components: three components add 4. The sum only sizes
        // the first batch; AddToBatch copes with more objects than were counted.
        count += static_cast<uint32_t>(member->GetComponentCount()) + 1;
    }
    if (!ObjectStillExists(&root, rootID))
        return;

    // Done before the release, so the parent is not left with a child pointer into freed memory.
    if (Transform* transform = root.QueryTransform())
        transform->RemoveFromParent(Transform::kRemoveFromHierarchy);
    if (count == 0)
        return;

    dynamic_array<Object*> objects(MemLabel::TempAlloc);
    // Collected afresh, since the notifications may have changed the hierarchy since the marking.
    // The order is also the order of release: components before their game object, children before
    // their parent.
    CollectHierarchyChildrenFirst(root, objects);
    DeleteBatch batch = ReserveDeleteBatch(count);
    for (Object* object : objects)
    {
        // Flagged during the teardown itself: reported, and destroyed with the
        // hierarchy so that nothing is left pointing into it.
        CanDestroyObject(*object);
        AddToBatch(batch, *object);
    }
    CommitDeleteBatch(batch);
}

void DestroyWorldAndUnload()
{
    const auto start = std::chrono::steady_clock::now();

    dynamic_array<InstanceID> gameObjects(MemLabel::TempAlloc);
    dynamic_array<InstanceID> all(MemLabel::TempAlloc);
    Object::FindInstanceIDsOfType(GameObject::GetClassRecordStatic(), all, false);
    for (InstanceID instanceID : all)
    {
        Object* object = Object::IDToPointer(instanceID);
        // Persistent game objects and those flagged against unloading are left out and survive the
        // world.
        if (object != nullptr && !object->IsPersistent() && (object->GetHideFlags() & kHideFlagDontUnloadUnusedAsset) == 0)
            gameObjects.push_back(instanceID);
    }

    // Roots go first, each taking its whole subtree along, so most of the remaining identifiers
    // then lead to nothing. Destruction runs callbacks, so each one is looked up again and its
    // class tested before the cast.
    for (InstanceID instanceID : gameObjects)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr || !object->IsDerivedFrom(GameObject::GetClassRecordStatic()))
            continue;
        const Transform* transform = static_cast<GameObject*>(object)->QueryTransform();
        if (transform != nullptr && transform->GetParent() == nullptr)
            DestroyObjectHighLevel(object, false);
    }
    // Takes what the first pass left: game objects without a Transform, those below a parent that
    // was left out, and those refused before, which are tried once more.
    for (InstanceID instanceID : gameObjects)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            DestroyObjectHighLevel(object, false);
    }

    // The clean-up hook runs after the objects have been destroyed but before the worldDestroyed
    // listeners hear of it; both are part of the measured time.
    if (s_WorldUnloadCleanup != nullptr)
        s_WorldUnloadCleanup();
    GetGlobalCallbacks().worldDestroyed.Invoke();

    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    PrintConsole("UnloadTime: %f ms\n", elapsed);
}

int32_t DelayedDestroyCallback(Object* object, void*)
{
    // All refusals are judged now, when the call runs, not when it was scheduled. An object that
    // became protected in the meantime stays.
    DestroyObjectHighLevel(object, false);
    return 0;
}

void DestroyObjectDelayed(Object* object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
    {
        ErrorString("Delayed destruction needs the DelayedCallManager, which does not exist; the object is not destroyed.");
        return;
    }
    // Scheduled by identifier instead of pointer, so an object destroyed earlier by other means is
    // not reached through a stale address. A null object is scheduled as 0.
    manager->CallDelayed(&DelayedDestroyCallback, object != nullptr ? object->GetInstanceID() : 0, nullptr, nullptr, kDestroyDelayedMode,
                         delay, 0.0f);
}

void SetWorldUnloadCleanup(WorldUnloadCleanup cleanup)
{
    // There is one hook: setting another replaces it, and null removes it.
    s_WorldUnloadCleanup = cleanup;
}
