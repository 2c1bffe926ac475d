#pragma once

// The engine's modules in registration order, one X(Name) line each; a module
// named Name provides `void RegisterNameModule()`, which fills the module callbacks
// and installs its interfaces. A module adds its line when it joins the build.
#define KORVA_ENGINE_MODULE_LIST(X) X(JsonSerialization)

#define KORVA_DECLARE_ENGINE_MODULE(name) void Register##name##Module();
KORVA_ENGINE_MODULE_LIST(KORVA_DECLARE_ENGINE_MODULE)
#undef KORVA_DECLARE_ENGINE_MODULE

// Calls every module's registration function in list order.
void RegisterAllEngineModules();
