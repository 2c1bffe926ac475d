#pragma once

class ApplicationShellServices;

// What the shell has of the application shell services: the integer
// preferences of the user defaults. The host passes it to InstallEngineModules,
// which installs it; start-up, main thread, before scripts run.
ApplicationShellServices& GetScriptingShellServices();
