#pragma once

// Answers the engine's questions about attributes of script classes through
// the engine assembly's attribute helpers. Each call goes through a scripting
// invocation that logs a managed exception.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class ManagedAttributeManager
{
public:
    // The class whose instances may occur once per game object that the class
    // derives from or is; null when none.
    ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass);
    // A managed array of System.Type objects, or null.
    ScriptingArrayPtr GetRequiredComponents(ScriptingClassPtr klass);
    // 0 when the helper raised.
    int32_t GetDefaultExecutionOrderFor(ScriptingClassPtr klass);
};

// The one manager, made by the engine's initialisation and freed by its cleanup.
void CreateManagedAttributeManager();
void DestroyManagedAttributeManager();
ManagedAttributeManager* GetManagedAttributeManager();
