#pragma once

#include "Runtime/Strings/EngineString.h"

class GameObject;
class Object;
namespace Korva
{
class Component;
}

// The high-level destruction of objects as scripts and the engine request it:
// whether a destruction is allowed now, removal of components with respect to
// the components that require them, and the teardown of whole hierarchies,
// whose memory release goes to the batch-delete thread. Every refusal is an
// error log entry with a fixed message and leaves the objects unchanged. Main
// thread only.

// False, with an error, for an object flagged as not destroyable now (hide flag 64).
bool CanDestroyObject(Object& object);
// False for the Transform and for the only component of its kind that others
// on the game object require; the reason goes to the message.
bool CanRemoveComponent(Korva::Component& component, EngineString* message);
// The end of every requested destruction; null does nothing.
void DestroyObjectHighLevel(Object* object, bool forced = false);
// Deactivates, marks and unparents the hierarchy, then hands every object of it
// to delete batches, children before parents. Refused as a whole, with the
// object left untouched, while any member is being activated or deactivated or
// is flagged as not destroyable now.
void DestroyGameObjectHierarchy(GameObject& root);
// Destroys every game object of the loaded world (not persistent, no hide flag 4).
void DestroyWorldAndUnload();

// Destroys the object after delay seconds through the delayed calls, also when
// the manager is cleared at shutdown.
void DestroyObjectDelayed(Object* object, float delay);
int32_t DelayedDestroyCallback(Object* object, void* userData);

// The scene manager's step after a world unload; none until it installs one.
using WorldUnloadCleanup = void (*)();
void SetWorldUnloadCleanup(WorldUnloadCleanup cleanup);
