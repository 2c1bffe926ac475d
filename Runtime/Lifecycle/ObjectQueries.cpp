/*
 * Answers lookups by walking the Transform hierarchy and the component lists of game objects, and
 * turns objects into text for messages. Upward searches share one parent walk that takes the test
 * for a single game object as a functor, while the downward collection recurses through the
 * children. Script class lookups go through the installed LifecycleScripting, so with the null
 * implementation they find nothing. No state is kept here between calls.
 */
#include "Runtime/Lifecycle/ObjectQueries.h"

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/ComponentRules.h"
#include "Runtime/Lifecycle/LifecycleScripting.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr uint16_t kMainCameraTag = 5;

// Starts at the game object itself, so a match there wins over one on a parent. The first non-null
// answer of the query ends the walk.
template <class Query> Korva::Component* FindInParents(GameObject& gameObject, Query query)
{
    for (Transform* transform = gameObject.QueryTransform(); transform != nullptr; transform = transform->GetParent())
    {
        GameObject* holder = transform->GetGameObjectPtr();
        // A Transform without a game object is stepped over; the loop still moves on to its
        // parent.
        if (holder == nullptr)
            continue;
        if (Korva::Component* found = query(*holder))
            return found;
    }
    return nullptr;
}

// Recurses up to the root before it appends anything, so names come out root first: for C under B
// under A the pieces are A, slash, B, slash, C. The recursion is as deep as the hierarchy.
void AppendPath(const GameObject& gameObject, TempAllocString& out)
{
    const Transform* transform = gameObject.QueryTransform();
    const Transform* father = transform != nullptr ? transform->GetParent() : nullptr;
    // Without a Transform, a parent or the parent's game object, the path begins at this name and
    // has no leading slash.
    if (father != nullptr && father->GetGameObjectPtr() != nullptr)
    {
        AppendPath(*father->GetGameObjectPtr(), out);
        out += "/";
    }
    out += gameObject.GetName();
}

// The class tests must come before the casts, which check nothing themselves. An object of another
// kind gives null.
GameObject* GameObjectOf(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->IsDerivedFrom(GameObject::GetClassRecordStatic()))
        return static_cast<GameObject*>(object);
    if (object->IsDerivedFrom(Korva::Component::GetClassRecordStatic()))
        return static_cast<Korva::Component*>(object)->GetGameObjectPtr();
    return nullptr;
}
} // namespace

Transform* GetTransformOfObject(Object* object)
{
    GameObject* gameObject = GameObjectOf(object);
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

Korva::Component* FindExactComponentInParents(GameObject& gameObject, int32_t classID)
{
    return FindInParents(gameObject, [classID](GameObject& holder) { return QueryExactComponentByClassID(holder, classID); });
}

Korva::Component* FindComponentInParents(GameObject& gameObject, int32_t classID)
{
    return FindInParents(gameObject, [classID](GameObject& holder) { return QueryComponentByClassID(holder, classID); });
}

void GetComponentsOfTypeInChildren(GameObject& gameObject, bool includeInactive, const ClassRecord& type,
                                   dynamic_array<Korva::Component*>& out)
{
    // The activity test covers only this game object's own components; the children are visited
    // either way and tested for themselves. Results are appended, so what the caller already has
    // in the array stays.
    if (includeInactive || gameObject.IsActiveInHierarchy())
    {
        for (const ComponentPair& pair : gameObject.GetComponentContainer())
        {
            if (pair.component != nullptr && ClassRecord::IsDerivedFrom(static_cast<uint32_t>(pair.typeIndex), type))
                out.push_back(pair.component);
        }
    }
    if (Transform* transform = gameObject.QueryTransform())
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                GetComponentsOfTypeInChildren(*child, includeInactive, type, out);
        }
    }
}

Korva::Component* GetComponentByClassIDOrScript(GameObject& gameObject, int32_t classID, ScriptingClass* script)
{
    if (classID != ClassID::kMonoBehaviour)
        return QueryComponentByClassID(gameObject, classID);
    if (script == nullptr)
        return nullptr;
    LifecycleScripting& scripting = GetLifecycleScripting();
    for (const ComponentPair& pair : gameObject.GetComponentContainer())
    {
        Korva::Component* component = pair.component;
        // A behaviour whose managed instance does not exist is passed over even if its script
        // class would match.
        if (component == nullptr || !component->IsScriptBehaviour() || !scripting.HasManagedInstance(*component))
            continue;
        ScriptingClass* klass = scripting.GetScriptClassOfBehaviour(*component);
        if (klass != nullptr && scripting.IsSubclassOf(klass, script))
            return component;
    }
    return nullptr;
}

Korva::Component* FindMainCamera()
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    // The list is a ring whose head is a node too, so coming back to the head ends the walk.
    for (ActiveGameObjectNode* node = lists->tagged.next; node != nullptr && node != &lists->tagged; node = node->next)
    {
        GameObject* gameObject = node->owner;
        if (gameObject == nullptr || gameObject->GetTag() != kMainCameraTag)
            continue;
        // A disabled Camera does not end the search; the next tagged game object is tried.
        Korva::Component* camera = QueryComponentByClassID(*gameObject, ClassID::kCamera);
        if (camera != nullptr && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    // Identifiers are collected instead of pointers because a receiver may destroy game objects
    // that are still to come. Such an identifier no longer resolves and is skipped.
    dynamic_array<InstanceID> gameObjects(MemLabel::TempAlloc);
    Object::FindInstanceIDsOfType(GameObject::GetClassRecordStatic(), gameObjects, false);
    for (InstanceID instanceID : gameObjects)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr || !object->IsDerivedFrom(GameObject::GetClassRecordStatic()))
            continue;
        GameObject* gameObject = static_cast<GameObject*>(object);
        // Activity is read when the turn comes, so a game object that an earlier receiver
        // deactivated gets no message.
        if (gameObject->IsActiveInHierarchy())
            gameObject->SendMessage(message, data);
    }
}

EngineString ObjectToString(Object* object)
{
    if (object == nullptr)
        return EngineString("null");
    if (object->GetClassRecord().classID == ClassID::kMonoBehaviour || object->IsScriptBehaviour())
    {
        LifecycleScripting& scripting = GetLifecycleScripting();
        ScriptingClass* klass = scripting.GetScriptClassOfBehaviour(*static_cast<Korva::Component*>(object));
        // A behaviour without a script class prints empty brackets, as in "Name ()".
        return Format("%s (%s)", object->GetName(), klass != nullptr ? scripting.GetFullClassName(klass) : "");
    }
    return Format("%s (%s)", object->GetName(), Format("KorvaEngine.%s", object->GetClassRecord().className).c_str());
}

EngineString GetSceneHierarchyPath(Object* object)
{
    GameObject* gameObject = GameObjectOf(object);
    if (gameObject == nullptr)
        return EngineString();
    TempAllocString path;
    AppendPath(*gameObject, path);
    return EngineString(path.c_str(), path.size());
}

EngineString GetSceneHierarchyPathMessage(Object* object)
{
    const EngineString path = GetSceneHierarchyPath(object);
    // The path is empty for an object without a game object, and also for a root game object whose
    // name is empty.
    if (path.empty())
        return path;
    return "Scene hierarchy path \"" + path + "\"";
}

int32_t StringToTagOrRaise(const char* name)
{
    LifecycleScripting& scripting = GetLifecycleScripting();
    if (name == nullptr)
    {
        // Raising may return normally, as the null implementation does, so the function has to
        // leave here before the name is used.
        scripting.RaiseNullReferenceException("Tag: tag name is null.");
        return -1;
    }
    const EngineString tagName(name);
    const TagManager* tags = GetTagManagerPtr();
    // A missing tag manager counts as an unknown tag and ends in the same exception.
    const int32_t tag = tags != nullptr ? tags->StringToTag(tagName) : -1;
    if (tag == -1)
        scripting.RaiseEngineException(Format("Tag: %s is not defined.", tagName.c_str()).c_str());
    return tag;
}
