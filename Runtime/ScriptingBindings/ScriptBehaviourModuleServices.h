#pragma once

// The script component's questions to rendering, the immediate-mode GUI, audio
// and physics (Runtime/Mono/MonoBehaviourServices.h), answered by those modules'
// service pages. The scripting runtime's start installs it and its shutdown
// removes it; main thread.
void InstallScriptBehaviourModuleServices();
// Removes it only when it is the one installed.
void RemoveScriptBehaviourModuleServices();
