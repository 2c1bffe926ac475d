// The camera module's line of the engine module list: the camera page.
// The render manager itself lives with the graphics settings class.

#include "Runtime/Camera/CameraPage.h"
#include "Runtime/Services/Cameras.h"

void RegisterCameraModule()
{
    // A camera provider installed before start-up (a test's) keeps its place.
    if (IsDefaultCameraServices())
        SetCameraServices(&GetCameraPage());
}

void RemoveCameraModule()
{
    if (&GetCameraServices() == &GetCameraPage())
        SetCameraServices(nullptr);
}
