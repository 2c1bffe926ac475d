#pragma once

// The platform queries' registration in the engine module list: the JSON
// module's Initialize and Cleanup on the module init and cleanup arrays, and
// their removal. InstallEngineModules and RemoveEngineModules call them; tests
// call them directly. Main thread.
void RegisterPlatformQueriesModule();
void RemovePlatformQueriesModule();
