#include "Runtime/EngineClasses/EngineModules.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Services/Shell.h"

// No audio, physics, animation, networking, analytics, rendering, GUI or
// graphics module is built yet, so those providers keep their defaults; each
// module's install call goes here when it is.
void InstallEngineModules(const EngineShellProviders& shell)
{
    KORVA_ASSERT_MAIN_THREAD();
    SetApplicationShellServices(shell.application);
    SetShellDeviceServices(shell.device);
}

void RemoveEngineModules()
{
    KORVA_ASSERT_MAIN_THREAD();
    SetApplicationShellServices(nullptr);
    SetShellDeviceServices(nullptr);
}
