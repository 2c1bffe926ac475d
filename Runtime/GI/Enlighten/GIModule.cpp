// The GI module's line of the engine module list.

#include "Runtime/GI/Enlighten/GIModule.h"

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIModuleStatics.h"
#include "Runtime/Player/ModuleCallbacks.h"

void RegisterGIModule()
{
    GetModuleCallbacks().initialize.Register(&RegisterRealtimeGIModule);
}

void RemoveGIModule()
{
    GetModuleCallbacks().initialize.Unregister(&RegisterRealtimeGIModule);
    CleanupRealtimeGIModule();
}
