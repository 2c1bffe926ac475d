// A library at the modules layer writes its frame step and its init entry, as a
// module's registration does; the case compiles it against the real headers.
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"

namespace
{
void CloudServicesStep()
{
}

void CloudServicesInitialize()
{
}
} // namespace

void RegisterCloudServicesModule()
{
    GetPlayerLoopCallbacks().steps[PlayerLoopSlot::CloudServicesUpdate] = &CloudServicesStep;
    GetModuleCallbacks().initialize.Register(&CloudServicesInitialize);
}
