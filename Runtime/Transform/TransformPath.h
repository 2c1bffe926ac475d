#pragma once

#include "Runtime/Strings/EngineString.h"

class GameObject;
class Transform;

// Lookup by "/"-separated paths of game object names. Main thread only.

// Searches the active game objects, tagged first; a leading "/" asks for a root.
// Null for an empty path.
Transform* FindGameObjectByPath(const char* path);
// The transform of gameObject when its name begins the path, resolved further
// below it with the rest of the path.
Transform* FindTransformInRoot(const char* path, GameObject& gameObject, bool mustBeRoot);
// The names from the child of ancestor down to transform, joined by "/"; empty
// when both are the same. The walk also stops at a root.
EngineString CalculateTransformPath(const Transform& transform, const Transform* ancestor);
