#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"

class Object;
class GameObject;
namespace Korva
{
class Component;
}
struct ScriptingObject;
// A managed class as the engine sees it: opaque.
struct ScriptingClass;

// What adding, destroying and describing objects need of the scripting side:
// the facts about script classes and script objects, binding a new script
// behaviour to its script, and raising managed exceptions. The scripting bridge
// installs its implementation; until then the null answers below hold: no
// script object is loaded and no class is a script class.
class LifecycleScripting
{
public:
    virtual ~LifecycleScripting() = default;

    // The script class of a script behaviour (null when it has none).
    virtual ScriptingClass* GetScriptClassOfBehaviour(const Korva::Component&) { return nullptr; }
    // Whether a script behaviour's managed instance exists.
    virtual bool HasManagedInstance(const Korva::Component&) { return false; }
    // Whether a script behaviour is already being destroyed by its own script.
    virtual bool IsScriptBehaviourBeingDestroyed(const Korva::Component&) { return false; }
    // The managed class that stands for an engine class, or null.
    virtual ScriptingClass* GetManagedClassOfEngineClass(int32_t) { return nullptr; }

    virtual bool IsSubclassOf(ScriptingClass* klass, ScriptingClass* parent) { return klass != nullptr && klass == parent; }
    virtual const char* GetClassName(ScriptingClass*) { return ""; }
    virtual const char* GetClassNamespace(ScriptingClass*) { return ""; }
    // Namespace-qualified, as scripts print it.
    virtual const char* GetFullClassName(ScriptingClass* klass) { return GetClassName(klass); }

    // Script objects (the script assets of script classes).
    virtual Object* FindFirstLoadedScriptObject(ScriptingClass*) { return nullptr; }
    virtual Object* FindScriptObjectByClassName(const char*) { return nullptr; }
    virtual Object* CreateScriptObjectForClass(ScriptingClass*) { return nullptr; }
    virtual ScriptingClass* GetClassOfScriptObject(Object&) { return nullptr; }
    // 0 usable, -1 not compiled, -3 file name differs, -4 abstract, -5 interface,
    // -6 generic, others not a script behaviour.
    virtual int32_t GetScriptCheckResult(Object&) { return -1; }
    virtual bool IsEditorScript(Object&) { return false; }

    // The class attributes that the planner follows.
    virtual ScriptingClass* GetParentTypeDisallowingMultipleInclusion(ScriptingClass*) { return nullptr; }
    virtual void GetRequiredComponents(ScriptingClass*, dynamic_array<ScriptingClass*>&) {}

    // Binds a new script behaviour: to its script object when there is one,
    // else to a fresh instance of the class.
    virtual void BindScript(Korva::Component&, Object*, ScriptingClass*) {}

    // The managed System.Type's class and the managed base of script behaviours.
    virtual ScriptingClass* GetClassFromSystemType(ScriptingObject*) { return nullptr; }
    virtual ScriptingClass* GetScriptBehaviourBaseClass() { return nullptr; }
    virtual ScriptingObject* GetWrapperFor(Object*) { return nullptr; }

    virtual void RaiseNullReferenceException(const char*) {}
    virtual void RaiseEngineException(const char*) {}
};

// The installed implementation or the null one; installed on the main thread.
LifecycleScripting& GetLifecycleScripting();
void SetLifecycleScripting(LifecycleScripting* scripting);
