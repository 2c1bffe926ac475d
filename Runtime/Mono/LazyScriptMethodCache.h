#pragma once

#include <cstddef>

#include "Runtime/Scripting/ScriptingTypes.h"

// Methods looked up by name on script classes (messages sent by name, animation
// events): one engine-wide map from {class, hash of the name} to the method
// entry found, misses included, so that a name is searched once per class. The
// name itself is not kept: two names of one class whose hashes collide share an
// entry. Made at engine start and freed at shutdown through the init-and-cleanup
// table; emptied when the world is unloaded, since a reload may bring new
// classes at old addresses. Main thread only, no lock.
namespace LazyScriptMethodCache
{
void Create(void* userData);
void Destroy(void* userData);
// Drops every entry.
void Clear();
// 0 while the cache does not exist.
size_t GetEntryCount();
} // namespace LazyScriptMethodCache

// The instance method of that name in the class or a parent, any parameter
// count, through the cache; {null, 0} when there is none. Without the cache
// (before engine start) every call searches.
ScriptingMethodPtr FindScriptMethodByNameCached(ScriptingClassPtr klass, const char* methodName);
