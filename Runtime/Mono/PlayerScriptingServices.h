#pragma once

// The scripting provider of a player that started the managed runtime: the
// loading thread attaches to the domain through the attached-thread table, the
// scene notices reach the managed scene API, garbage is collected after a
// scene replaced the world, the quit path stops the runtime through the
// given function (ShutdownScriptingRuntime of the program the executable
// links; none stops nothing), and the frame's native-message phase delivers
// through the shell's function (none delivers nothing). Installed by
// InstallEngineModules when the host passes them.

class ILoadingScriptingServices;
class ScriptingServices;

ILoadingScriptingServices& GetPlayerLoadingScriptingServices();
ScriptingServices& GetPlayerScriptingServices(void (*stopRuntime)(), void (*deliverNativeSendMessages)());
