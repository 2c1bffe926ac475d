/*
 * Answers what lower modules ask about script objects by turning their opaque pointers and plain
 * Object references back into the scripting types and asking those. An object that turns out not
 * to be of the script type gets a neutral answer (null, false, a not-a-script code) or is left
 * alone. InstallScriptBehaviourHooks hands the addresses of four static objects to the modules'
 * setters, and RemoveScriptBehaviourHooks takes back those that are still in place. The one piece
 * of state here is the full class name text kept by the lifecycle object.
 */
#include "Runtime/Mono/ScriptBehaviourHooks.h"

#include "Runtime/Behaviours/ScriptExecutionOrder.h"
#include "Runtime/Cloning/CloneScriptHooks.h"
#include "Runtime/Lifecycle/LifecycleScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
// The lower modules hold managed classes and objects as opaque types.
ScriptingClassPtr ToScriptingClass(ScriptingClass* klass)
{
    // The address is unchanged and only its static type differs, so null stays null in both
    // directions.
    return reinterpret_cast<ScriptingClassPtr>(klass);
}

ScriptingClass* ToOpaqueClass(ScriptingClassPtr klass)
{
    return reinterpret_cast<ScriptingClass*>(klass);
}

MonoBehaviour* AsScriptBehaviour(Object& object)
{
    // Gives null for an object of another class; the callers below test for that before they use
    // the result.
    return dynamic_cast<MonoBehaviour*>(&object);
}

const MonoBehaviour* AsScriptBehaviour(const Object& object)
{
    return dynamic_cast<const MonoBehaviour*>(&object);
}

const char* ClassNameOrEmpty(ScriptingClassPtr klass)
{
    // A null class and a class without a name both read as the empty string, so the result can be
    // used as text without a null test.
    const char* name = klass != nullptr ? scripting_class_get_name(klass) : nullptr;
    return name != nullptr ? name : "";
}

class BridgeLifecycleScripting final : public LifecycleScripting
{
public:
    ScriptingClass* GetScriptClassOfBehaviour(const Korva::Component& component) override
    {
        const MonoBehaviour* behaviour = AsScriptBehaviour(component);
        return behaviour != nullptr ? ToOpaqueClass(behaviour->GetClass()) : nullptr;
    }

    bool HasManagedInstance(const Korva::Component& component) override
    {
        const MonoBehaviour* behaviour = AsScriptBehaviour(component);
        // A behaviour can exist without its managed object, so being a script behaviour is not
        // enough for a true answer.
        return behaviour != nullptr && behaviour->GetInstance() != nullptr;
    }

    bool IsScriptBehaviourBeingDestroyed(const Korva::Component& component) override
    {
        const MonoBehaviour* behaviour = AsScriptBehaviour(component);
        return behaviour != nullptr && behaviour->IsDestroying();
    }

    ScriptingClass* GetManagedClassOfEngineClass(int32_t classID) override
    {
        const ScriptingManager* manager = GetScriptingManager();
        const ClassRecord* record = GetClassRecordOfClassID(classID);
        // Null has three causes here: there is no scripting manager, the class ID has no record,
        // or the manager finds no managed class for the record.
        return manager != nullptr && record != nullptr ? ToOpaqueClass(manager->FindScriptingClassForNativeType(*record)) : nullptr;
    }

    bool IsSubclassOf(ScriptingClass* klass, ScriptingClass* parent) override
    {
        return klass != nullptr && parent != nullptr && scripting_class_is_subclass_of(ToScriptingClass(klass), ToScriptingClass(parent));
    }

    const char* GetClassName(ScriptingClass* klass) override { return ClassNameOrEmpty(ToScriptingClass(klass)); }

    const char* GetClassNamespace(ScriptingClass* klass) override
    {
        const char* namespaze = klass != nullptr ? scripting_class_get_namespace(ToScriptingClass(klass)) : nullptr;
        return namespaze != nullptr ? namespaze : "";
    }

    // The text lives until the next call; callers use it at once.
    const char* GetFullClassName(ScriptingClass* klass) override
    {
        // The name is kept in a member because the returned pointer would dangle if it pointed
        // into a local string. A caller that needs two names at once must copy the first one,
        // since the second call overwrites it.
        m_FullClassName = GetScriptingClassFullName(ToScriptingClass(klass));
        return m_FullClassName.c_str();
    }

    Object* FindFirstLoadedScriptObject(ScriptingClass* klass) override
    {
        ScriptingManager* manager = GetScriptingManager();
        // Without a scripting manager there is no script list to search, so the answer is null,
        // the same as for a class that has no script object.
        return manager != nullptr && klass != nullptr ? FindMonoScriptByClass(manager->GetScripts(), ToScriptingClass(klass)) : nullptr;
    }

    Object* FindScriptObjectByClassName(const char* className) override
    {
        ScriptingManager* manager = GetScriptingManager();
        return manager != nullptr && className != nullptr ? FindMonoScriptByClassName(manager->GetScripts(), className) : nullptr;
    }

    Object* CreateScriptObjectForClass(ScriptingClass* klass) override { return CreateMonoScriptForClass(ToScriptingClass(klass)); }

    ScriptingClass* GetClassOfScriptObject(Object& object) override
    {
        const MonoScript* script = dynamic_cast<const MonoScript*>(&object);
        return script != nullptr ? ToOpaqueClass(script->GetClass()) : nullptr;
    }

    // The cache's kind in the terms of the component rules: a script of the
    // scriptable kinds is no script behaviour, and a class the script could
    // not find counts as not compiled.
    int32_t GetScriptCheckResult(Object& object) override
    {
        const MonoScript* script = dynamic_cast<const MonoScript*>(&object);
        if (script == nullptr)
            return kScriptKindNotAScript;
        // For example, kind 1 (scriptable object) becomes -2 and kind -7 (missing) becomes -1,
        // while 0 (behaviour) and -4 (abstract) come back as they are.
        const int32_t kind = script->GetScriptType();
        if (kind == kScriptKindScriptableObject || kind == kScriptKindOtherValid)
            return kScriptKindNotAScript;
        if (kind == kScriptKindMissing)
            return kScriptKindNotBuilt;
        return kind;
    }

    bool IsEditorScript(Object& object) override
    {
        const MonoScript* script = dynamic_cast<const MonoScript*>(&object);
        return script != nullptr && script->IsEditorScript();
    }

    ScriptingClass* GetParentTypeDisallowingMultipleInclusion(ScriptingClass* klass) override
    {
        ManagedAttributeManager* attributes = GetManagedAttributeManager();
        return attributes != nullptr && klass != nullptr
                   ? ToOpaqueClass(attributes->GetParentTypeDisallowingMultipleInclusion(ToScriptingClass(klass)))
                   : nullptr;
    }

    void GetRequiredComponents(ScriptingClass* klass, dynamic_array<ScriptingClass*>& out) override
    {
        ManagedAttributeManager* attributes = GetManagedAttributeManager();
        if (attributes == nullptr || klass == nullptr)
            return;
        // Results are appended to out, which is not cleared first. An element that yields no class
        // is skipped, so out can grow by less than the size of the array.
        ScriptingArrayPtr types = attributes->GetRequiredComponents(ToScriptingClass(klass));
        const uint32_t count = GetScriptingArraySize(types);
        for (uint32_t i = 0; i < count; ++i)
        {
            if (ScriptingClassPtr required =
                    scripting_class_from_system_type(GetScriptingArrayObjectElement(types, static_cast<int32_t>(i))))
                out.push_back(ToOpaqueClass(required));
        }
    }

    void BindScript(Korva::Component& component, Object* script, ScriptingClass* klass) override
    {
        MonoBehaviour* behaviour = AsScriptBehaviour(component);
        if (behaviour == nullptr)
            return;
        // A script object that really is a MonoScript wins, and klass is then ignored. With a null
        // script, or an object of another type, the behaviour is set up from klass instead.
        MonoScript* monoScript = script != nullptr ? dynamic_cast<MonoScript*>(script) : nullptr;
        if (monoScript != nullptr)
            behaviour->SetScript(PPtr<MonoScript>(monoScript));
        else
            CreateScriptableObjectInstance(*behaviour, ToScriptingClass(klass), nullptr);
    }

    ScriptingClass* GetClassFromSystemType(ScriptingObject* systemType) override
    {
        return ToOpaqueClass(scripting_class_from_system_type(reinterpret_cast<ScriptingObjectPtr>(systemType)));
    }

    ScriptingClass* GetScriptBehaviourBaseClass() override { return ToOpaqueClass(GetCommonScriptingClasses().monoBehaviour); }

    ScriptingObject* GetWrapperFor(Object* object) override { return reinterpret_cast<ScriptingObject*>(ScriptingWrapperFor(object)); }

    // The leading :: reaches the free function, because the bare name would find this member. The
    // message goes through "%s" so that a percent sign in it is printed and not taken as a format
    // directive.
    void RaiseNullReferenceException(const char* message) override { ::RaiseNullReferenceException("%s", message); }
    void RaiseEngineException(const char* message) override { RaiseKorvaException("%s", message); }

private:
    EngineString m_FullClassName;
};

class BridgeScriptExecutionOrder final : public ScriptExecutionOrder
{
public:
    int32_t GetExecutionOrder(const Behaviour& behaviour) const override { return GetBehaviourExecutionOrder(behaviour); }
};

class BridgeScriptBehaviourLoadHooks final : public ScriptBehaviourLoadHooks
{
public:
    // Compares the class ID itself, so a record with another ID is refused whatever it derives
    // from.
    bool IsScriptBehaviourClass(const ClassRecord& record) override { return record.classID == MonoBehaviour::kClassID; }
    const ClassRecord* FindScriptClass() override { return FindClassByClassID(MonoScript::kClassID); }
    int32_t GetScriptExecutionOrder(Object& behaviour) override { return GetBehaviourExecutionOrder(behaviour); }

    void PrepareForRead(Object& object, InstanceID scriptInstanceID, Object* script) override
    {
        // The script's instance ID is handed on even when the script pointer is null or no
        // MonoScript, so the behaviour still learns which script it refers to.
        if (MonoBehaviour* behaviour = AsScriptBehaviour(object))
            behaviour->PrepareScriptForRead(scriptInstanceID, script != nullptr ? dynamic_cast<MonoScript*>(script) : nullptr);
    }

    bool IsLayoutAwaitingScript(Object& object) override
    {
        // A behaviour without a class has no known script fields yet, so its layout has to wait.
        // An object that is no script behaviour never waits. The cast to const selects the const
        // overload of AsScriptBehaviour.
        const MonoBehaviour* behaviour = AsScriptBehaviour(static_cast<const Object&>(object));
        return behaviour != nullptr && behaviour->GetClass() == nullptr;
    }
};

class BridgeCloneScriptHooks final : public CloneScriptHooks
{
public:
    void InitializeScriptInstance(Object& copy, Object& source) override
    {
        MonoBehaviour* copyBehaviour = AsScriptBehaviour(copy);
        const MonoBehaviour* sourceBehaviour = AsScriptBehaviour(static_cast<const Object&>(source));
        // Both sides must be script behaviours; for any other pair the copy is left untouched.
        if (copyBehaviour != nullptr && sourceBehaviour != nullptr)
            copyBehaviour->InitializeScriptInstance(*sourceBehaviour);
    }
};

// The setters receive the addresses of these objects, so they need static storage: a hook may be
// called at any time between installation and removal.
BridgeLifecycleScripting s_BridgeLifecycleScripting;
BridgeScriptExecutionOrder s_BridgeScriptExecutionOrder;
BridgeScriptBehaviourLoadHooks s_BridgeScriptBehaviourLoadHooks;
BridgeCloneScriptHooks s_BridgeCloneScriptHooks;
} // namespace

void InstallScriptBehaviourHooks()
{
    SetLifecycleScripting(&s_BridgeLifecycleScripting);
    SetScriptExecutionOrder(&s_BridgeScriptExecutionOrder);
    SetScriptBehaviourLoadHooks(&s_BridgeScriptBehaviourLoadHooks);
    SetCloneScriptHooks(&s_BridgeCloneScriptHooks);
}

void RemoveScriptBehaviourHooks()
{
    // Each hook is cleared only while it is still the one installed here. If another object has
    // taken the place since, it stays, and calling this function twice does no harm.
    if (&GetLifecycleScripting() == &s_BridgeLifecycleScripting)
        SetLifecycleScripting(nullptr);
    if (&GetScriptExecutionOrder() == &s_BridgeScriptExecutionOrder)
        SetScriptExecutionOrder(nullptr);
    if (&GetScriptBehaviourLoadHooks() == &s_BridgeScriptBehaviourLoadHooks)
        SetScriptBehaviourLoadHooks(nullptr);
    if (&GetCloneScriptHooks() == &s_BridgeCloneScriptHooks)
        SetCloneScriptHooks(nullptr);
}
