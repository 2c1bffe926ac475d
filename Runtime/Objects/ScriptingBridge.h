#pragma once

#include <cstdint>

class Object;
// A managed object as the engine sees it: opaque.
struct ScriptingObject;

// The engine's GC handle: the runtime's 32-bit handle of a pinned handle,
// zero-extended to 64 bits.
using ScriptingGCHandle = uint64_t;
// The handle of a null object: all bits set.
constexpr ScriptingGCHandle kInvalidScriptingGCHandle = ~ScriptingGCHandle(0);
// What a cell that holds no handle holds.
constexpr ScriptingGCHandle kNoScriptingGCHandle = 0;

// What the object model needs of the scripting side: handles that keep managed
// wrappers alive, and the wrapper's cached pointer to its native object. The
// scripting bridge installs its implementation; until then the null bridge below
// answers: every handle is invalid and wrappers are not touched.
class ScriptingBridge
{
public:
    virtual ~ScriptingBridge() = default;

    // A pinned handle that keeps the object alive; the invalid handle for null.
    virtual ScriptingGCHandle GCHandleNew(ScriptingObject* object);
    // The invalid handle and the absent handle (0) are ignored.
    virtual void GCHandleFree(ScriptingGCHandle handle);
    // Stores the native pointer in the wrapper's cached-pointer field, which the
    // managed side tests to know whether the native object is alive.
    virtual void SetCachedPtrInScriptingWrapper(ScriptingObject* wrapper, Object* native);
};

// The installed bridge, or the null bridge. Installed on the main thread before
// objects bind wrappers; null restores the null bridge.
ScriptingBridge& GetScriptingBridge();
void SetScriptingBridge(ScriptingBridge* bridge);
