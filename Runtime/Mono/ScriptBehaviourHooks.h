#pragma once

// The scripting bridge's answers to what lower modules ask of script
// behaviours: adding, destroying and describing objects (LifecycleScripting),
// update order (ScriptExecutionOrder), loading (ScriptBehaviourLoadHooks) and
// cloning (CloneScriptHooks). The class default message handler through which
// engine messages reach scripts is installed with the MonoBehaviour class
// itself. Installed by the runtime's start-up and removed at its shutdown;
// main thread.
void InstallScriptBehaviourHooks();
void RemoveScriptBehaviourHooks();
