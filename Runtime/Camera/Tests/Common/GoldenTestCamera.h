#pragma once

// The OpenGL ES goldens' camera: at z = -5 looking along +z onto the back
// buffer, orthographic over -1 to 1, cleared to black.
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Transform/Transform.h"

// The caller destroys the game objects whose IDs it adds to made.
inline Camera& MakeGoldenTestCamera(const char* name, std::vector<InstanceID>& made)
{
    GameObject& gameObject = *CreateGameObjectWithName(name);
    made.push_back(gameObject.GetInstanceID());
    gameObject.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -5.0f));
    auto& camera = *static_cast<Camera*>(AddComponentByName(gameObject, "Camera", nullptr));
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color = device.GetBackBufferColorSurface();
    camera.SetTargetBuffers(nullptr, 1, &color, device.GetBackBufferDepthSurface(), nullptr);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.0f);
    camera.SetNear(0.3f);
    camera.SetFar(100.0f);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    return camera;
}
