#pragma once

// Hands every log entry to the engine assembly's "CallLogCallback" while the
// runtime runs: a callback on the engine's log-message list, on the thread
// that logged. A thread not attached to the runtime attaches through the
// foreign-thread table for the call; with the table full the entry reaches no
// handler. The log holds no lock while managed code runs.

// Between the runtime's start and its shutdown.
void InstallScriptingLogCallback();
void RemoveScriptingLogCallback();
