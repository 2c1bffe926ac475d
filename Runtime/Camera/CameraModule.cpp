// The camera module's line of the engine module list: the camera page.
// The render manager itself lives with the graphics settings class.

#include "Runtime/Camera/BillboardGlobals.h"
#include "Runtime/Camera/CameraPage.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Services/Cameras.h"

namespace
{
void RegisterCameraKeywords()
{
    RegisterBillboardKeyword();
}
} // namespace

void RegisterCameraModule()
{
    GetModuleCallbacks().initialize.Register(&RegisterCameraKeywords);
    CreateCullingGroupList();
    // A camera provider installed before start-up (a test's) keeps its place.
    if (IsDefaultCameraServices())
        SetCameraServices(&GetCameraPage());
}

void RemoveCameraModule()
{
    GetModuleCallbacks().initialize.Unregister(&RegisterCameraKeywords);
    DestroyCullingGroupList();
    if (&GetCameraServices() == &GetCameraPage())
        SetCameraServices(nullptr);
}
