// The JSON serialization module's line of the engine's module list.

#include "Runtime/Mono/JsonSerializationModule.h"
#include "Runtime/PlatformQueries/EngineModuleList.h"
#include "Runtime/PlatformQueries/ModuleCallbacks.h"

void RegisterJsonSerializationModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&JsonSerializationModule::Initialize);
    callbacks.cleanup.Register(&JsonSerializationModule::Cleanup);
}
