#pragma once

#include "Runtime/Callbacks/CallbackArray.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

// The hook lists that engine modules fill when they register (InstallEngineModules
// runs the registrations), and the once-only start that follows them. Main
// thread, during start-up and shutdown.
struct ModuleCallbacks
{
    // Run by engine initialisation after every module registered.
    CallbackArray<> initialize;
    // Filled by the modules; nothing runs it.
    CallbackArray<> reserved;
    // Run by engine clean-up.
    CallbackArray<> cleanup;
    // Run once the modules registered and the start-up registry ran, with the object.
    CallbackArray<ModuleCallbacks&> modulesInitialized;
    // Set when InitializeEngineModulesOnce has finished.
    bool done = false;
};

// The object, created on first use under the label Manager and destroyed by the
// start-up registry's clean-up at shutdown.
ModuleCallbacks& GetModuleCallbacks();

// Unless already done: runs InitCleanupRegistry::InitializeAll, invokes
// modulesInitialized with the object and sets the done flag; the modules filled
// the lists when InstallEngineModules registered them. Engine initialisation and
// engine clean-up both call it, whichever comes first.
void InitializeEngineModulesOnce(ModuleCallbacks& callbacks);

// The same with a registration to run first (null: none) and the registry given,
// so both can be replaced where the process-wide ones are not wanted.
void InitializeEngineModulesOnce(ModuleCallbacks& callbacks, void (*registerModules)(), InitCleanupRegistry::Table& registry);
