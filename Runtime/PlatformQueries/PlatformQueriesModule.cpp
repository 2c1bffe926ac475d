// The platform queries' line of the engine module list. It carries the JSON
// module's part in script-field serialization (Runtime/Mono), which sits below
// the module init and cleanup arrays.

#include "Runtime/PlatformQueries/PlatformQueriesModule.h"

#include "Runtime/Mono/JsonSerializationModule.h"
#include "Runtime/Player/ModuleCallbacks.h"

void RegisterPlatformQueriesModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&JsonSerializationModule::Initialize);
    callbacks.cleanup.Register(&JsonSerializationModule::Cleanup);
}

void RemovePlatformQueriesModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Unregister(&JsonSerializationModule::Initialize);
    callbacks.cleanup.Unregister(&JsonSerializationModule::Cleanup);
}
