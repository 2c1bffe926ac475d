#pragma once

#include <cstdint>

#include "Runtime/Strings/EngineString.h"

template <class T> class dynamic_array;
class GameObject;
class Object;
class Transform;
struct ClassRecord;
struct MessageData;
struct MessageIdentifier;
struct ScriptingClass;
namespace Korva
{
class Component;
}

// Lookups over game objects and components and the text forms of objects.
// Main thread only.

// A game object's own Transform, a component's game object's; null otherwise.
Transform* GetTransformOfObject(Object* object);
// Up the father chain from the game object itself: the first component of
// exactly the class, or of the class or a derived one.
Korva::Component* FindExactComponentInParents(GameObject& gameObject, int32_t classID);
Korva::Component* FindComponentInParents(GameObject& gameObject, int32_t classID);
// Depth first, a game object's components before its children's; inactive
// game objects contribute only with includeInactive.
void GetComponentsOfTypeInChildren(GameObject& gameObject, bool includeInactive, const ClassRecord& type,
                                   dynamic_array<Korva::Component*>& out);
// For 114 with a script, the first script behaviour of that script class or a
// subclass; otherwise the first component of the class or a derived one.
Korva::Component* GetComponentByClassIDOrScript(GameObject& gameObject, int32_t classID, ScriptingClass* script);
// The enabled Camera of the first active game object tagged "MainCamera" that has one.
Korva::Component* FindMainCamera();
// To every game object active now; ones made during the broadcast are left out.
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data);

// "null", or "<name> (KorvaEngine.<class>)" (a script behaviour's script class).
EngineString ObjectToString(Object* object);
// The names from the root down to the object's game object, joined with "/".
EngineString GetSceneHierarchyPath(Object* object);
// "Scene hierarchy path \"<path>\"", or empty.
EngineString GetSceneHierarchyPathMessage(Object* object);
// The tag of a name given by a script; a null name or an unknown one raises a
// managed exception (and gives -1 here).
int32_t StringToTagOrRaise(const char* name);
