#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Object;
class TempRemapTable;
class Transform;

// Instantiation: deep copies of objects. Cloning a game object, or any component
// of one, copies the game object's whole hierarchy (every descendant game object
// and every component of each); any other object is copied alone. Game objects
// and transforms are copied structurally, everything else by writing the source
// through its registered transfers (ObjectTransfers.h) and reading the bytes into the
// copy; references among the copied objects are then redirected to the copies,
// references to anything else (shared assets, the source's parent) stay.
//
// Each entry returns the copy of the object itself (for a component, the copy of
// that component inside the copied hierarchy), or null with an error logged when
// a copy could not be made; nothing is left behind then. The copy of the object
// is named with "(Clone)" appended. Synchronous, main thread; the collection of
// the copies holds the object-creation lock.

// Copies without a parent; the copies are awoken (awake mode 4).
Object* CloneObject(Object& object);
// Copies below parent (null: no parent). With keepWorldPose the copy's root gets
// the source's world pose, else its local values. Awakes the copies, then sends
// "OnTransformChildrenChanged" to the parent's game object.
Object* CloneObjectWithParent(Object& object, Transform* parent, bool keepWorldPose);
// Copies below parent (or none) and places the copy's transform at the world
// position and rotation. Leaves the awakening of the table's copies to the caller.
Object* CloneObjectWithPose(Object& object, Transform* parent, const Vector3f& position, const Quaternionf& rotation,
                            TempRemapTable& table);
// CloneObjectWithPose without a parent, then the awakening.
Object* InstantiateObject(Object& object, const Vector3f& position, const Quaternionf& rotation);
// CloneObjectWithPose below the parent, the awakening, then
// "OnTransformChildrenChanged" to the parent's game object.
Object* InstantiateObjectWithParent(Object& object, Transform* parent, const Vector3f& position, const Quaternionf& rotation);

// The steps the entries share.
// Collection and the copy loop; no name, pose or awakening.
Object* CloneObjectImpl(Object& object, Transform* parent, TempRemapTable& table);
// Creates every copy and fills the table, sorted by source identifier. False,
// with the error logged and no copy left, when a copy could not be made.
bool CollectObjectsToClone(Object& object, Transform* parent, TempRemapTable& table);
// Clears every copy's hide flags and awakes the copies by type bucket with awake
// mode 4; behaviours enter their managers when enabled and active.
void AwakeClonedObjects(const TempRemapTable& table);
// Gives the copy's transform (its own for a game object, its game object's for a
// component) the source's world pose; nothing when either has none.
void CopyTransformHierarchyPose(Object& source, Object& copy);
