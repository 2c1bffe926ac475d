// The camera module's line of the engine module list: the camera page.
// The render manager itself lives with the graphics settings class.

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/BillboardGlobals.h"
#include "Runtime/Camera/CameraPage.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Services/Cameras.h"

namespace
{
void RegisterCameraKeywords()
{
    RegisterBillboardKeyword();
}

// The blit shaders are found through the name map, which the graphics pass of
// the global managers loads just before this callback runs.
void LoadBlitMaterialsAtGraphicsStart()
{
    ImageFilters::LoadBlitMaterials();
}

void UnloadBlitMaterialsAtCleanup()
{
    ImageFilters::UnloadBlitMaterials();
}
} // namespace

void RegisterCameraModule()
{
    GetModuleCallbacks().initialize.Register(&RegisterCameraKeywords);
    GetModuleCallbacks().cleanup.Register(&UnloadBlitMaterialsAtCleanup);
    GetGlobalCallbacks().playerGraphicsInitialized.Register(&LoadBlitMaterialsAtGraphicsStart);
    CreateCullingGroupList();
    // A camera provider installed before start-up (a test's) keeps its place.
    if (IsDefaultCameraServices())
        SetCameraServices(&GetCameraPage());
}

void RemoveCameraModule()
{
    GetModuleCallbacks().initialize.Unregister(&RegisterCameraKeywords);
    GetModuleCallbacks().cleanup.Unregister(&UnloadBlitMaterialsAtCleanup);
    GetGlobalCallbacks().playerGraphicsInitialized.Unregister(&LoadBlitMaterialsAtGraphicsStart);
    DestroyCullingGroupList();
    if (&GetCameraServices() == &GetCameraPage())
        SetCameraServices(nullptr);
}
