#include "Runtime/CloudServices/CloudWebServicesManager.h"

// The manager is a global manager, made with the others from the data and
// destroyed with them; its factory installs the frame step. The module has
// no callbacks of its own to register.
void RegisterCloudWebServicesModule()
{
}

void RemoveCloudWebServicesModule()
{
    KorvaEngine::CloudWebService::RemoveCloudServicesUpdateStep();
}
