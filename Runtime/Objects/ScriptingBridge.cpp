/*
 * Forwards scripting requests to the installed bridge, or to a built-in one that does nothing, so
 * GetScriptingBridge has a target from the start.
 */
#include "Runtime/Objects/ScriptingBridge.h"

namespace
{
ScriptingBridge s_NullBridge;
ScriptingBridge* s_Bridge = &s_NullBridge;
} // namespace

ScriptingGCHandle ScriptingBridge::GCHandleNew(ScriptingObject*)
{
    return kInvalidScriptingGCHandle;
}

void ScriptingBridge::GCHandleFree(ScriptingGCHandle)
{
}

void ScriptingBridge::SetCachedPtrInScriptingWrapper(ScriptingObject*, Object*)
{
}

ScriptingBridge& GetScriptingBridge()
{
    return *s_Bridge;
}

void SetScriptingBridge(ScriptingBridge* bridge)
{
    // The bridge is borrowed; nothing here deletes it.
    s_Bridge = bridge != nullptr ? bridge : &s_NullBridge;
}
