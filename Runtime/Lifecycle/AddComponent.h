#pragma once

#include <cstdint>

#include "Runtime/Strings/EngineString.h"

class GameObject;
class Object;
namespace Korva
{
class Component;
}
struct ScriptingClass;
struct ScriptingObject;

// Adding components plans first: the components the new one requires and the
// game object lacks are added before it, recursively, and nothing at all is
// added when any step of the plan fails. Failures are reported through the
// message out (silently without one) and leave the game object unchanged.
// Main thread only.

// One planned component: its class and, for a script behaviour (114), its
// script class.
struct PlannedComponent
{
    int32_t classID;
    ScriptingClass* scriptClass;
};

template <class T> class dynamic_array;
using PlannedComponentList = dynamic_array<PlannedComponent>;

bool PlanAddComponent(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass, PlannedComponentList& toAdd,
                      PlannedComponentList& seen, EngineString* message);
// Plans, then creates the planned components in order; the requested (last)
// component, or null.
Korva::Component* AddComponentWithRequirements(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass, EngineString* message);
// By registered class name ("KorvaEngine." in front is ignored) or by the class
// name of a loaded script.
Korva::Component* AddComponentByName(GameObject& gameObject, const char* className, EngineString* message);
// One step of a plan: creates, attaches, resets and awakes one component.
Korva::Component* AddComponentInternal(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass, Object* script,
                                       EngineString* message);
// Creates and attaches without any rule.
Korva::Component* AddComponentToGameObject(GameObject& gameObject, int32_t classID);
// The managed AddComponent(Type): the component's managed wrapper, or null.
ScriptingObject* AddComponentFromScript(GameObject* gameObject, ScriptingObject* systemType);

// A new, active game object with the named components (null-terminated list);
// each component that cannot be added logs its message as an error.
GameObject* CreateGameObjectWithComponents(const char* name, const char* firstComponent, ...) __attribute__((sentinel));
// The same with hide flags set first; without activate the object stays inactive.
GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags, const char* firstComponent, ...)
    __attribute__((sentinel));
// A game object with only a Transform; "New Game Object" without a name.
GameObject* CreateGameObjectWithName(const char* name);
