#pragma once

// Gives the internal calls of the engine's managed API what the shell has of
// the application shell services: the integer preferences of the user
// defaults. Start-up, main thread, before scripts run.
void InstallScriptingShellServices();
