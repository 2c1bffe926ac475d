#pragma once

// The scripting provider of a player that started the managed runtime: the
// loading thread attaches to the domain through the attached-thread table, the
// scene notices reach the managed scene API, garbage is collected after a
// scene replaced the world, and the quit path stops the runtime through the
// given function (ShutdownScriptingRuntime of the program the executable
// links; none stops nothing). Installed by InstallEngineModules when the host
// passes them.

class ILoadingScriptingServices;
class ScriptingServices;

ILoadingScriptingServices& GetPlayerLoadingScriptingServices();
ScriptingServices& GetPlayerScriptingServices(void (*stopRuntime)());
