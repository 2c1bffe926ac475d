#pragma once

// The JSON module's part in script-field serialization: at engine start it adds
// the two JSON kinds to every script class's command cache built afterwards
// (RegisterPlatformQueriesModule, in the engine module list, puts
// Initialize and Cleanup on the module callbacks).

#include "Runtime/Mono/ScriptTransferCommands.h"

namespace JsonSerializationModule
{
// Registers AddJsonReadCommands, then AddJsonWriteCommands, as command hooks.
void Initialize();
// Removes both.
void Cleanup();
} // namespace JsonSerializationModule

// Collect the class for the kind into a new entry of the cache (empty when it
// has no fields); the depth warning is carried in and out through the state.
void AddJsonReadCommands(ScriptingClassPtr klass, ScriptTransferCache& cache, ScriptTransferBuildState& state);
void AddJsonWriteCommands(ScriptingClassPtr klass, ScriptTransferCache& cache, ScriptTransferBuildState& state);
