/*
 * Adds components to game objects in two phases. PlanAddComponent first walks the request and its
 * requirements recursively, checks the rules and fills a list without creating a component;
 * AddComponentWithRequirements then creates the listed components in order through
 * AddComponentInternal. The name-based and script-facing entry points turn their input into a
 * class ID, plus a managed class for script behaviours, and feed that path, while the game object
 * factories go through the name-based one. Failures come back as a null result with text in a
 * caller-supplied string, which the outermost callers log. AddComponentToGameObject stands apart
 * and creates its component without a plan.
 */
#include "Runtime/Lifecycle/AddComponent.h"

#include <cstdarg>
#include <cstring>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/ComponentRules.h"
#include "Runtime/Lifecycle/LifecycleScripting.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Hide flag of a generated prefab.
constexpr uint32_t kHideFlagNotEditable = 8;

// Always returns false, so a planning step can store its message and leave in one statement. A
// null message means the caller wants no text.
bool Fail(EngineString* message, const EngineString& text)
{
    if (message != nullptr)
        *message = text;
    return false;
}

// Unknown IDs give an empty string, not null, so the result can go straight into string building.
const char* NameOf(int32_t classID)
{
    const ClassRecord* record = FindClassByClassID(classID);
    return record != nullptr ? record->className : "";
}

// An ID without a class record counts as not abstract; PlanAddComponent reports such IDs itself.
bool IsAbstractClass(int32_t classID)
{
    const ClassRecord* record = FindClassByClassID(classID);
    return record != nullptr && record->isAbstract;
}

bool HasComponentDerivedFrom(const GameObject& gameObject, int32_t classID)
{
    return QueryComponentByClassID(gameObject, classID) != nullptr;
}

// "Adding component failed" for a requirement on an abstract class: every
// concrete class derived from it, each in single quotes, joined with " or ".
EngineString AbstractRequirementMessage(int32_t classID, const GameObject& gameObject)
{
    dynamic_array<int32_t> concrete(MemLabel::TempAlloc);
    FindAllDerivedClassIDs(classID, concrete, true);
    EngineString names;
    for (size_t i = 0; i < concrete.size(); ++i)
    {
        if (i > 0)
            names += " or ";
        names += "'";
        names += NameOf(concrete[i]);
        names += "'";
    }
    return Format("Adding component failed. Add required component of type %s to the game object '%s' first.", names.c_str(),
                  gameObject.GetName());
}

// The managed class that stands for a component or a plan entry, as the
// script attributes name classes.
ScriptingClass* ManagedClassOfEntry(const PlannedComponent& entry)
{
    if (entry.scriptClass != nullptr)
        return entry.scriptClass;
    return GetLifecycleScripting().GetManagedClassOfEngineClass(entry.classID);
}

// Script behaviours share one engine class, so their managed class must come from the instance.
// For other components the class ID is enough.
ScriptingClass* ManagedClassOfComponent(const Korva::Component& component)
{
    LifecycleScripting& scripting = GetLifecycleScripting();
    if (component.IsScriptBehaviour())
        return scripting.GetScriptClassOfBehaviour(component);
    return scripting.GetManagedClassOfEngineClass(component.GetClassRecord().classID);
}

// Turns a nonzero script check result into text. The order decides the wording: an editor script
// with result -4 gets the editor folder message, not the abstract one, while -3 is reported before
// the editor test. Codes not listed fall through to the final message about deriving from
// MonoBehaviour.
EngineString ScriptCheckMessage(int32_t result, Object& script)
{
    const char* name = script.GetName();
    if (result == -3)
        return Format("Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!",
                      name);
    if (GetLifecycleScripting().IsEditorScript(script))
        return Format(
            "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the 'Editor' folder.",
            name);
    if (result == -5)
        return Format("Can't add script behaviour %s. The script can't be an interface!", name);
    if (result == -4)
        return Format("Can't add script behaviour %s. The script class can't be abstract!", name);
    if (result == -1)
        return Format("Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.",
                      name);
    if (result == -6)
        return Format("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name);
    return Format("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name);
}

// Step 11 of the plan: the script-side rules of a script behaviour.
bool PlanScriptBehaviour(GameObject& gameObject, ScriptingClass* scriptClass, PlannedComponentList& toAdd, PlannedComponentList& seen,
                         EngineString* message)
{
    LifecycleScripting& scripting = GetLifecycleScripting();
    Object* script = scripting.FindFirstLoadedScriptObject(scriptClass);
    // A class without a loaded script object has no check result to read, so planning goes on
    // without this test.
    if (script != nullptr)
    {
        const int32_t result = scripting.GetScriptCheckResult(*script);
        if (result != 0)
            return Fail(message, ScriptCheckMessage(result, *script));
    }

    // The limit can come from a parent class. If A disallows multiples and B and C derive from it,
    // adding C to an object that holds B is refused, because B is also a subclass of A.
    if (ScriptingClass* single = scripting.GetParentTypeDisallowingMultipleInclusion(scriptClass))
    {
        for (const ComponentPair& pair : gameObject.GetComponentContainer())
        {
            if (pair.component == nullptr || !pair.component->IsScriptBehaviour())
                continue;
            ScriptingClass* existing = scripting.GetScriptClassOfBehaviour(*pair.component);
            if (existing == nullptr || !scripting.IsSubclassOf(existing, single))
                continue;
            const char* newName = scripting.GetClassName(scriptClass);
            const char* existingName = scripting.GetClassName(existing);
            // When the existing component is exactly the limiting class, the short text says it
            // all. Otherwise the second sentence names the parent, since neither of the two names
            // explains the refusal.
            if (existing == single)
                return Fail(message, Format("Can't add '%s' to %s because a '%s' is already added to the game object!", newName,
                                            gameObject.GetName(), existingName));
            return Fail(message, Format("Can't add '%s' to %s because a '%s' is already added to the game object!\nA GameObject can only "
                                        "contain one '%s' component.",
                                        newName, gameObject.GetName(), existingName, scripting.GetClassName(single)));
        }
    }

    dynamic_array<ScriptingClass*> required(MemLabel::TempAlloc);
    scripting.GetRequiredComponents(scriptClass, required);
    for (ScriptingClass* type : required)
    {
        if (type == nullptr)
            continue;
        // Planned entries and components already on the object both satisfy a requirement. Testing
        // seen rather than toAdd also counts classes whose own requirements are still being
        // planned, which stops scripts that require each other from recursing forever.
        bool satisfied = false;
        for (const PlannedComponent& entry : seen)
        {
            ScriptingClass* klass = ManagedClassOfEntry(entry);
            satisfied |= klass != nullptr && scripting.IsSubclassOf(klass, type);
        }
        for (const ComponentPair& pair : gameObject.GetComponentContainer())
        {
            ScriptingClass* klass = pair.component != nullptr ? ManagedClassOfComponent(*pair.component) : nullptr;
            satisfied |= klass != nullptr && scripting.IsSubclassOf(klass, type);
        }
        if (satisfied)
            continue;

        // A requirement starts out as a script and becomes an engine class only if its namespace
        // is KorvaEngine, ignoring case, and its name belongs to a class derived from Component.
        // The engine class ID then identifies it, so the script class is cleared.
        int32_t classID = ClassID::kMonoBehaviour;
        ScriptingClass* requiredScript = type;
        const ClassRecord* engineClass = FindClassByName(scripting.GetClassName(type));
        if (StrICmp(scripting.GetClassNamespace(type), "KorvaEngine") == 0 && engineClass != nullptr &&
            engineClass->IsDerivedFrom(Korva::Component::GetClassRecordStatic()))
        {
            classID = engineClass->classID;
            requiredScript = nullptr;
        }
        else if (scripting.FindFirstLoadedScriptObject(type) == nullptr)
        {
            // A required type that is neither an engine component nor backed by a loaded script
            // object is skipped, and the request goes on without it.
            continue;
        }
        if (IsAbstractClass(classID))
            return Fail(message, AbstractRequirementMessage(classID, gameObject));
        if (!PlanAddComponent(gameObject, classID, requiredScript, toAdd, seen, message))
            return false;
    }

    // Appended after the loop so that the required components precede the script in the creation
    // order.
    toAdd.push_back(PlannedComponent{ClassID::kMonoBehaviour, scriptClass});
    return true;
}

// Looks the ID up again and compares addresses only. The object is never dereferenced, so the test
// also works once the component has been destroyed.
bool StillExists(const Object* object, InstanceID instanceID)
{
    return Object::IDToPointer(instanceID) == object;
}

// Reads class names until a null pointer, so the argument list must end with one. The caller owns
// the va_list and has to call va_end. A null hideFlags leaves the flags of the new object alone.
GameObject* CreateGameObjectFromList(const char* name, bool activate, const uint32_t* hideFlags, const char* firstComponent,
                                     va_list components)
{
    Object* object = CreateObjectFromClassRecord(&GameObject::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    GameObject* gameObject = static_cast<GameObject*>(object);
    if (hideFlags != nullptr)
        gameObject->SetHideFlags(*hideFlags);
    gameObject->ResetToDefaults();
    gameObject->SetName(name);
    gameObject->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    if (activate)
        gameObject->Activate();

    for (const char* component = firstComponent; component != nullptr; component = va_arg(components, const char*))
    {
        EngineString message;
        // A component that can't be added is logged, and the loop moves on to the next name; the
        // game object is returned regardless. A failure without text is not logged.
        if (AddComponentByName(*gameObject, component, &message) == nullptr && !message.empty())
            ErrorStringObject(message, gameObject->GetInstanceID());
    }
    return gameObject;
}
} // namespace

// Appends classID to toAdd after its requirements, giving an order in which dependencies are
// created first and the requested component last. On false the lists may hold a partial plan and
// should be discarded. The message is written only on failure.
bool PlanAddComponent(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass, PlannedComponentList& toAdd,
                      PlannedComponentList& seen, EngineString* message)
{
    if (gameObject.IsBeingDestroyed())
        return Fail(message, "Can't add component to object that is being destroyed.");

    char numberBuffer[16];
    const char* className = ComponentClassName(classID, numberBuffer);
    const ClassRecord* record = FindClassByClassID(classID);
    if (record == nullptr || !record->IsDerivedFrom(Korva::Component::GetClassRecordStatic()))
        return Fail(message, Format("Can't add component because '%s' is not derived from Component.", className));

    if (Korva::Component* conflicting = FindConflictingComponent(gameObject, classID))
        return Fail(message, Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                                    className, gameObject.GetName(), conflicting->GetClassRecord().className));

    // The check above covers components on the object; this one covers classes accepted earlier in
    // the same plan, which the object doesn't know about yet.
    const ComponentRules::ClassList conflicts = ComponentRules::GetConflictingClasses(classID);
    for (const PlannedComponent& entry : seen)
    {
        for (int32_t conflicting : conflicts)
        {
            if (entry.classID == conflicting || IsDerivedFromClassID(entry.classID, conflicting))
            {
                // A buffer of its own, because className was obtained with numberBuffer and is
                // still needed in the same Format call.
                char conflictBuffer[16];
                return Fail(message, Format("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                            className, gameObject.GetName(), ComponentClassName(conflicting, conflictBuffer)));
            }
        }
    }

    if (!CanAddComponent(gameObject, classID))
        return Fail(message, Format("Can't add component '%s' to %s because such a component is already added to the game object!",
                                    className, gameObject.GetName()));

    // Both conditions must hold. With flags 9, 9 & 8 is 8 and a persistent object is refused; with
    // flags 7 the result is 0 and planning continues. An object that isn't persistent passes
    // whatever its flags.
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kHideFlagNotEditable) != 0)
        return Fail(message, Format("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified "
                                    "through an AssetPostprocessor.",
                                    className, gameObject.GetName()));

    if (record->isAbstract)
        return Fail(
            message,
            Format("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                   className, className));

    // Must happen before the requirements are visited, as it ends cycles. If A and B require each
    // other, planning A gives seen = [A], then B gives [A, B]; B finds A in seen and goes into
    // toAdd first, so the plan becomes [B, A].
    seen.push_back(PlannedComponent{classID, scriptClass});

    for (int32_t required : ComponentRules::GetRequiredClasses(classID))
    {
        if (HasComponentDerivedFrom(gameObject, required))
            continue;
        bool planned = false;
        for (const PlannedComponent& entry : seen)
            planned |= entry.classID == required || IsDerivedFromClassID(entry.classID, required);
        if (planned)
            continue;
        // Caught before the recursion, whose own abstract check would name only the abstract
        // class. This message lists the concrete classes to choose from.
        if (IsAbstractClass(required))
            return Fail(message, AbstractRequirementMessage(required, gameObject));
        if (!PlanAddComponent(gameObject, required, nullptr, toAdd, seen, message))
            return false;
    }

    // Engine components are complete here. Script behaviours still have requirements of their own,
    // so PlanScriptBehaviour appends them once those are planned.
    if (classID != ClassID::kMonoBehaviour)
    {
        toAdd.push_back(PlannedComponent{classID, scriptClass});
        return true;
    }
    return PlanScriptBehaviour(gameObject, scriptClass, toAdd, seen, message);
}

// Returns the component that was asked for, which is the last entry of the plan. If planning
// fails, nothing has been created. Step messages are appended to the caller's string, so it should
// start out empty.
Korva::Component* AddComponentWithRequirements(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass, EngineString* message)
{
    PlannedComponentList toAdd(MemLabel::TempAlloc);
    PlannedComponentList seen(MemLabel::TempAlloc);
    if (!PlanAddComponent(gameObject, classID, scriptClass, toAdd, seen, message) || toAdd.empty())
        return nullptr;

    Korva::Component* last = nullptr;
    for (const PlannedComponent& entry : toAdd)
    {
        // The plan keeps just the managed class, so the script object is looked up at creation
        // time. Engine components have no script class and pass null.
        Object* script = entry.scriptClass != nullptr ? GetLifecycleScripting().FindFirstLoadedScriptObject(entry.scriptClass) : nullptr;
        EngineString stepMessage;
        last = AddComponentInternal(gameObject, entry.classID, entry.scriptClass, script, &stepMessage);
        if (message != nullptr)
            *message += stepMessage;
        // Components of earlier steps stay; the plan stops here.
        if (last == nullptr)
            return nullptr;
    }
    return last;
}

// Carries out one step of a plan: create, attach, reset, notify, awaken. Null can also mean that
// the component vanished during one of these steps, and in that case no message is set here.
Korva::Component* AddComponentInternal(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass, Object* script,
                                       EngineString* message)
{
    if (classID == ClassID::kTransform && QueryExactComponentByClassID(gameObject, ClassID::kTransform) != nullptr)
    {
        Fail(message, Format("Can't add a %s component because one is already added.", "Transform"));
        return nullptr;
    }

    Object* object = CreateObjectFromClassRecord(FindClassByClassID(classID), 0, MemLabel::BaseObject, kCreateObjectDefault);
    if (object == nullptr)
    {
        char numberBuffer[16];
        // The cast shows the ID as its 32-bit pattern; -1 would print as 0xFFFFFFFF.
        Fail(message, Format("Failure to create component of type '%s' (0x%08X)", ComponentClassName(classID, numberBuffer),
                             static_cast<uint32_t>(classID)));
        return nullptr;
    }
    Korva::Component* component = static_cast<Korva::Component*>(object);
    // Saved now because the component may be gone after later calls, when its ID could no longer
    // be read from it.
    const InstanceID instanceID = component->GetInstanceID();
    component->ResetToDefaults();
    gameObject.AddComponentInternal(*component);

    if (classID == ClassID::kTransform || classID == ClassID::kRectTransform)
    {
        component->ResetToDefaults();
        component->ResetAndNotify();
        // The first argument is true for a Transform and false for a RectTransform.
        gameObject.CheckComponentsAfterLoad(classID == ClassID::kTransform, true);
    }
    else if (component->IsScriptBehaviour())
    {
        // The script has to be bound before the reset below, so that the reset and notification
        // run on a behaviour that already has its class. Binding may end with the component gone,
        // hence the test that follows.
        GetLifecycleScripting().BindScript(*component, script, scriptClass);
        if (!StillExists(component, instanceID))
            return nullptr;
        component->ResetToDefaults();
        component->ResetAndNotify();
    }
    else
    {
        component->ResetToDefaults();
        component->ResetAndNotify();
    }
    // Covers all three branches: resetting and notifying can also destroy the component, and the
    // message below must not carry a dead pointer.
    if (!StillExists(component, instanceID))
        return nullptr;

    MessageData data;
    data.SetData<Object*>(component, kOnDidAddComponent.parameterClass);
    gameObject.SendMessage(kOnDidAddComponent, data);
    // Receivers of the message may have removed the component, so it is checked once more before
    // it is awakened.
    if (!StillExists(component, instanceID))
        return nullptr;
    component->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    return component;
}

// Shortcut without a plan: requirements, conflicts and duplicates are not examined, no script is
// bound and kOnDidAddComponent is not sent. Failure to create the object gives null without a
// message.
Korva::Component* AddComponentToGameObject(GameObject& gameObject, int32_t classID)
{
    Object* object = CreateObjectFromClassRecord(FindClassByClassID(classID), 0, MemLabel::BaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    Korva::Component* component = static_cast<Korva::Component*>(object);
    gameObject.AddComponentInternal(*component);
    component->ResetToDefaults();
    component->ResetAndNotify();
    component->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    return component;
}

// Engine component classes take precedence over scripts of the same name. A name that matches an
// engine class not derived from Component can still resolve to a script. A null name is treated as
// empty.
Korva::Component* AddComponentByName(GameObject& gameObject, const char* className, EngineString* message)
{
    if (className == nullptr)
        className = "";
    static const char kEnginePrefix[] = "KorvaEngine.";
    // The -1 leaves out the terminating zero, so 12 characters are compared and skipped:
    // "KorvaEngine.Transform" becomes "Transform". The comparison is case-sensitive.
    if (std::strncmp(className, kEnginePrefix, sizeof(kEnginePrefix) - 1) == 0)
        className += sizeof(kEnginePrefix) - 1;

    const ClassRecord* record = FindClassByName(className);
    if (record != nullptr && record->IsDerivedFrom(Korva::Component::GetClassRecordStatic()))
        return AddComponentWithRequirements(gameObject, record->classID, nullptr, message);

    LifecycleScripting& scripting = GetLifecycleScripting();
    if (Object* script = scripting.FindScriptObjectByClassName(className))
        return AddComponentWithRequirements(gameObject, ClassID::kMonoBehaviour, scripting.GetClassOfScriptObject(*script), message);

    // Both lookups have failed by now; the record tells an unknown name from a known class that
    // isn't a component.
    if (record == nullptr)
        Fail(message, Format("Can't add component because class '%s' doesn't exist!", className));
    else
        Fail(message, Format("Can't add component because '%s' is not derived from Component.", className));
    return nullptr;
}

// Returns the managed wrapper of the new component, or null after a failure. The type is examined
// before the game object, so a bad type is logged even when gameObject is null, with 0 as the
// object ID.
ScriptingObject* AddComponentFromScript(GameObject* gameObject, ScriptingObject* systemType)
{
    LifecycleScripting& scripting = GetLifecycleScripting();
    const InstanceID gameObjectID = gameObject != nullptr ? gameObject->GetInstanceID() : 0;
    ScriptingClass* klass = scripting.GetClassFromSystemType(systemType);
    if (klass == nullptr)
    {
        WarningStringObject("AddComponent asking for invalid type", gameObjectID);
        return nullptr;
    }
    ScriptingClass* behaviourBase = scripting.GetScriptBehaviourBaseClass();
    if (behaviourBase != nullptr && klass == behaviourBase)
    {
        ErrorStringObject(
            "AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and add it instead.",
            gameObjectID);
        return nullptr;
    }
    if (gameObject == nullptr)
        return nullptr;

    EngineString message;
    Korva::Component* component = nullptr;
    if (behaviourBase != nullptr && scripting.IsSubclassOf(klass, behaviourBase))
    {
        // Planning and creation both look up a loaded script object for the class, so one is made
        // first if none exists.
        if (scripting.FindFirstLoadedScriptObject(klass) == nullptr)
            scripting.CreateScriptObjectForClass(klass);
        component = AddComponentWithRequirements(*gameObject, ClassID::kMonoBehaviour, klass, &message);
    }
    else
    {
        const char* name = scripting.GetClassName(klass);
        // Only the existence of the class is tested here. One that isn't a component is refused by
        // the plan, and its message is logged below.
        const ClassRecord* record = FindClassByName(name);
        if (record == nullptr)
        {
            WarningStringObject(Format("AddComponent asking for \"%s\" which is not a Korva engine type.", name), gameObjectID);
            return nullptr;
        }
        component = AddComponentWithRequirements(*gameObject, record->classID, nullptr, &message);
    }

    if (component != nullptr)
        return scripting.GetWrapperFor(component);
    if (!message.empty())
    {
        // The game object may have gone while its components were made.
        const InstanceID logID = Object::IDToPointer(gameObjectID) != nullptr ? gameObjectID : 0;
        LogMessage(message, 0, "", __LINE__, kLogLog, logID);
    }
    return nullptr;
}

// The names after firstComponent must end with a null pointer. The object is activated before its
// components are added, and its hide flags are not set.
GameObject* CreateGameObjectWithComponents(const char* name, const char* firstComponent, ...)
{
    va_list components;
    va_start(components, firstComponent);
    GameObject* gameObject = CreateGameObjectFromList(name, true, nullptr, firstComponent, components);
    // va_end must run in the function that called va_start. The list was already consumed by the
    // call above and can't be read again.
    va_end(components);
    return gameObject;
}

// Passes the hide flags by address, so even 0 is applied, unlike the null pointer that leaves them
// untouched. With activate false the object isn't activated here.
GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags, const char* firstComponent, ...)
{
    va_list components;
    va_start(components, firstComponent);
    GameObject* gameObject = CreateGameObjectFromList(name, activate, &hideFlags, firstComponent, components);
    va_end(components);
    return gameObject;
}

// Only a null name is replaced; an empty one is kept. The final nullptr ends the component list.
GameObject* CreateGameObjectWithName(const char* name)
{
    return CreateGameObjectWithComponents(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}
