// The platform queries' line of the engine module list. It carries the JSON
// module's part in script-field serialization (Runtime/Mono), which sits below
// the module init and cleanup arrays, and the director manager's entry in the
// start-up registry, which writes the director's frame steps when it runs.

#include "Runtime/PlatformQueries/PlatformQueriesModule.h"

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Mono/JsonSerializationModule.h"
#include "Runtime/Player/ModuleCallbacks.h"

void RegisterPlatformQueriesModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&JsonSerializationModule::Initialize);
    callbacks.cleanup.Register(&JsonSerializationModule::Cleanup);
    // Once per process: the registry keeps its entries and runs them at every
    // start and clean-up.
    RegisterDirectorManagerCreation();
}

void RemovePlatformQueriesModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Unregister(&JsonSerializationModule::Initialize);
    callbacks.cleanup.Unregister(&JsonSerializationModule::Cleanup);
}
